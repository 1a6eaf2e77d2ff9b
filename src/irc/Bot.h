#pragma once

#include "irc/AnswerLimits.h"
#include "irc/IrcConnection.h"
#include "irc/IrcMessage.h"
#include "irc/Reporter.h"
#include "irc/WarControl.h"

#include "settings/SettingsBlock.h"
#include "toolkit/Platform.h"
#include "toolkit/Signal.h"
#include "toolkit/Timer.h"
#include "war/WarRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// What the bot is told to do: the server, its channel and nickname, TLS and
// the login, who may start and stop a war, how often it reports and whether
// it may be kidnapped.
struct BotSettings {
    std::string server;
    std::uint16_t port = 6667;
    std::string channel;
    std::string nickname;
    bool useTls = false;
    std::string acceptedFingerprint; // taken although unverified
    std::string saslAccount;
    std::string saslPassword;
    bool saslWithoutTls = false; // the password may go out without TLS
    std::string operators;       // the masks that may start and stop a war
    int reportIntervalSeconds = 60;
    bool allowKidnap = true;
};

// The [IRC] and [Reporter] values of the settings block; a port outside
// 1..65535 is 6667.
[[nodiscard]] BotSettings botSettingsOf(const cfg::SettingsBlock& settings);

// The IRC bot: the connection to the IRC server, its channels, the receive
// rules that hand commands to the reporter, the war reports the reporter
// posts through it and its counters. It owns no window control: what a view
// shows it learns from the signals.
class Bot {
public:
    // The report interval, in seconds, at most and at least.
    static constexpr int kMinReportSeconds = 10;
    static constexpr int kMaxReportSeconds = 500;
    // Extra channels a kidnapping may bring the bot to, at most.
    static constexpr int kMaxKidnaps = 10;
    enum class Kidnapping { Joined, NotAChannel, AlreadyThere, TooMany };

    explicit Bot(tk::Platform& platform);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Takes the values. A changed report interval takes effect at once, also
    // while connected; the others at the next connect().
    void configure(const BotSettings& settings);
    [[nodiscard]] const BotSettings& settings() const { return m_settings; }
    // Single values that a view changes while the bot runs.
    void setReportInterval(int seconds);
    void setAllowKidnap(bool allow);
    void setChannel(std::string channel);

    // Sets the counters to 0 and connects with the configured values (after
    // closing a connection that stands); values it cannot use are named in
    // the log, and nothing connects.
    void connect();
    // Closes without QUIT; connects no more.
    void close();
    // Sends QUIT with the text at once, then closes; connects no more.
    void quit(std::string_view text);
    // Sends QUIT with the text at once, ahead of anything waiting, and
    // leaves the server to close the connection (a connection closed from
    // here at once may lose the QUIT); connects no more. False when not
    // connected.
    bool leave(std::string_view text);
    // Sets both counters to 0; the views show them from their next change.
    void resetCounts();
    [[nodiscard]] bool connected() const { return connection.connected(); }
    // The socket is open (a QUIT may still be on its way to the server).
    [[nodiscard]] bool socketOpen() const { return connection.irc.active(); }
    // The connection state: "offline", "IRC lookup", "connecting",
    // "connected", or "offline: " and why.
    [[nodiscard]] const std::string& stateText() const { return m_state; }

    void setReporter(Reporter* reporter) { m_reporter = reporter; }
    // What !ustart and !ustop act on; unset: they are answered with a refusal.
    void setWarControl(WarControl* control) { m_warControl = control; }
    // The answer to "!useason [clan]": the lines of the clan's record in the
    // season (the home clan's without a name). Unset: the bot says it keeps
    // no season. The night fills it.
    std::function<std::vector<std::string>(const std::string& clan)> seasonLines;

    // Hands the war record to the reporter.
    void TakeWarRecord(const war::WarRecord& record);

    // One message to the main channel and every extra channel.
    void Say(std::string_view text);
    // One message to one target: Say with a target is SayTo.
    void Say(std::string_view target, std::string_view text);
    void SayTo(std::string_view target, std::string_view text);
    // Answers somebody's command: NOTICEs to the target, which nobody
    // answers automatically, in the answer lane of the send queue. All the
    // lines or, when too many answers wait already, none (false, with a log
    // line).
    bool AnswerTo(std::string_view target, const std::vector<std::string>& lines);
    // Answers a command in a channel (the name query, the greetings after a
    // kidnapping): PRIVMSGs in the answer lane, all or none as AnswerTo.
    bool AnswerIn(std::string_view channel, const std::vector<std::string>& lines);
    // What the user typed: a raw line after "/", otherwise a message to the
    // main channel.
    void sendTyped(std::string_view text);
    // While connected: asks the server for the nickname.
    void changeNick(std::string_view nick);

    // Adds a channel to the extra channels and joins it. False (and nothing
    // changes) for a name that is not one valid channel, or a channel the
    // bot is in already (the main one or an extra one, in any letter case).
    bool JoinExtraChannel(std::string_view name);
    // A user kidnaps the bot: JoinExtraChannel, unless kMaxKidnaps extra
    // channels are there already.
    Kidnapping KidnapTo(std::string_view name);
    // The user adds a channel: joined and greeted, unless the bot is in it
    // already (said in the log).
    void addExtraChannel(const std::string& name);
    // Parts one extra channel (by its place in extraChannels()) or all.
    void leaveExtraChannel(std::size_t index);
    void leaveAllExtraChannels();
    // Sends the PART line for a channel.
    void part(const std::string& channel);
    // The extra channels, in the order they were added. They stay for the
    // bot's life and are joined again after a lost connection.
    [[nodiscard]] const std::vector<std::string>& extraChannels() const { return m_extra; }

    // Counts a war report built.
    void CountReport();
    // The timed report: whether lines of the previous one still wait in the
    // send queue, and marking the lines just said as the latest one.
    [[nodiscard]] bool reportWaiting() const;
    void markReport();
    // A timed report was held back because the previous one still waits:
    // says so in the log once per connection and report interval.
    void reportHeldBack();
    // Tells the log listeners a line.
    void addLog(const std::string& line);
    // Accepts the certificate last offered for the next connection, or no
    // certificate; stored in the settings.
    void acceptCertificate(bool accept);
    [[nodiscard]] const std::string& offeredFingerprint() const { return m_offeredFingerprint; }
    // Stores a changed setting through onStoreSettings.
    void storeSettings(const std::function<void(cfg::SettingsBlock&)>& change);

    // The receive rules, for one line from the server.
    void ircLine(const std::string& line, const IrcMessage& message);

    // What happened: connected, joined, refused, errors, reports held back.
    tk::Signal<const std::string&> log;
    // Lines of others the bot did not act on (chat, server notices), in
    // lower case.
    tk::Signal<const std::string&> chat;
    // The connection state changed (stateText()).
    tk::Signal<> stateChanged;
    // A counter changed, or a command was handled.
    tk::Signal<> countsChanged;
    // The extra channels changed.
    tk::Signal<> channelsChanged;
    // The report interval or the kidnapping permission changed.
    tk::Signal<> settingsChanged;
    // The report interval has passed while connected: the reporter posts
    // its timed report next (unless the last one still waits).
    tk::Signal<> reportDue;
    // The server offered a certificate that was not accepted: its
    // fingerprint, which acceptCertificate(true) takes.
    tk::Signal<const std::string&> certificateOffered;
    // Stores settings the bot changes (the accepted certificate) into the
    // settings block and its file.
    std::function<void(const std::function<void(cfg::SettingsBlock&)>&)> onStoreSettings;

    IrcConnection connection; // its socket is `irc`
    tk::Timer reporttimer;

    // Counters, set to 0 at every connect().
    std::int32_t reportsCount = 0;
    std::int32_t queriesCount = 0;

private:
    void wire();
    void setState(const std::string& text);
    void greet(std::string_view target);
    void joinChannels();
    // The channels a message without target goes to: the main channel and
    // the extra channels, each valid one once.
    [[nodiscard]] std::vector<std::string> channels() const;
    // The lines that carry text to the targets, as many at once as the
    // server takes and every line within its length.
    [[nodiscard]] std::vector<std::string> lines(std::string_view command,
                                                 const std::vector<std::string>& targets,
                                                 std::string_view separator, std::string_view text);
    void privmsg(const std::vector<std::string>& targets, std::string_view separator,
                 std::string_view text);
    bool answer(std::string_view command, std::string_view target,
                const std::vector<std::string>& texts);
    [[nodiscard]] bool alreadyIn(std::string_view channel) const;
    void certificateRefused();
    // !useason [clan]: the lines of seasonLines, to the sender.
    void seasonCommand(const std::string& sender, const std::string& clan);
    // !ustart [TeamA TeamB] and !ustop, from an operator only.
    void warCommand(const IrcMessage& message, bool start);

    tk::Platform& m_platform;
    BotSettings m_settings;
    Reporter* m_reporter = nullptr;
    WarControl* m_warControl = nullptr;
    std::vector<std::string> m_extra;
    std::string m_state = "offline";
    std::string m_offeredFingerprint; // the last certificate refused
    AnswerLimits m_limits;

    std::uint64_t m_reportMark = 0; // the last line of the last timed report
    bool m_heldBackShown = false;   // the log told of held-back reports
};

} // namespace irc
