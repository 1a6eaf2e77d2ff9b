#pragma once

#include "irc/AnswerLimits.h"
#include "irc/IrcConnection.h"
#include "irc/IrcMessage.h"
#include "irc/Reporter.h"
#include "irc/WarControl.h"

#include "settings/SettingsBlock.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/ListBox.h"
#include "toolkit/Memo.h"
#include "toolkit/Menu.h"
#include "toolkit/Platform.h"
#include "toolkit/Timer.h"
#include "toolkit/TrackBar.h"
#include "war/WarRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// The IRC window: the connection to the IRC server, its channels and the
// war reports posted there. It keeps its own copies of the settings it needs
// and of the war record (through its reporter).
class Tircform {
public:
    // Panels of the status bar.
    enum Panel { kIntervalPanel = 1, kStatePanel = 3, kReportsPanel = 5, kQueriesPanel = 7 };

    explicit Tircform(tk::Platform& platform);
    Tircform(const Tircform&) = delete;
    Tircform& operator=(const Tircform&) = delete;

    // Fills the connection boxes and the TLS and login settings from the
    // main window's settings, empty ones included.
    void TakeSettings(const cfg::SettingsBlock& settings);
    // Hands the war record to the reporter.
    void TakeWarRecord(const war::WarRecord& record);

    // One message to the main channel and every extra channel.
    void Say(std::string_view text);
    // One message to one target: Say with a target is SayTo.
    void Say(std::string_view target, std::string_view text);
    void SayTo(std::string_view target, std::string_view text);
    // Answers somebody's command: NOTICEs to the target, which nobody
    // answers automatically, in the answer lane of the send queue. All the
    // lines or, when too many answers wait already, none (false, with a
    // history line).
    bool AnswerTo(std::string_view target, const std::vector<std::string>& lines);
    // Answers a command in a channel (the name query, the greetings after a
    // kidnapping): PRIVMSGs in the answer lane, all or none as AnswerTo.
    bool AnswerIn(std::string_view channel, const std::vector<std::string>& lines);
    // Adds a channel to the extra channels and joins it. False (and nothing
    // changes) for a name that is not one valid channel, or a channel the
    // bot is in already (the main one or an extra one, in any letter case).
    bool JoinExtraChannel(std::string_view name);
    // Extra channels a kidnapping may bring the bot to, at most.
    static constexpr int kMaxKidnaps = 10;
    enum class Kidnapping { Joined, NotAChannel, AlreadyThere, TooMany };
    // A user kidnaps the bot: JoinExtraChannel, unless kMaxKidnaps extra
    // channels are there already.
    Kidnapping KidnapTo(std::string_view name);
    // Counts a war report built and shows the count.
    void CountReport();
    // The timed report: whether lines of the previous one still wait in the
    // send queue, and marking the lines just said as the latest one.
    [[nodiscard]] bool reportWaiting() const;
    void markReport();
    // A timed report was held back because the previous one still waits:
    // says so in the history once per connection and report interval.
    void reportHeldBack();
    void AddHistory(std::string line);
    [[nodiscard]] bool connected() const { return connection.connected(); }
    void setReporter(Reporter* reporter) { m_reporter = reporter; }
    // What !ustart and !ustop act on; unset: they are answered with a refusal.
    void setWarControl(WarControl* control) { m_warControl = control; }

    // Handlers.
    void FormCreate();
    // Always allows the close; the window is hidden, not destroyed.
    bool FormCloseQuery();
    void cmdConnectClick();
    void cmdSendClick();
    void cmdChangeNickClick();
    void Add1Click();
    void Remove1Click();
    void Removeall1Click();
    void timeselectChange();
    void chkUseTLSClick();
    void chkAcceptCertificateClick();
    // The receive rules, for one line from the server.
    void ircLine(const std::string& line, const IrcMessage& message);

    // Stores changed settings of this window (the TLS box, the accepted
    // certificate) into the main window's settings and its file.
    std::function<void(const std::function<void(cfg::SettingsBlock&)>&)> onStoreSettings;

    // --- Controls -------------------------------------------------------
    tk::Form form{"IRC War reporting", 540, 357};
    IrcConnection connection; // its socket is `irc`
    tk::Label lblIRCHost{"IRC Server"};
    tk::Edit txtIRCHost;
    tk::Label lblIRCPort{"Port"};
    tk::Edit txtIRCPort;
    tk::Button cmdConnect{"Connect"};
    tk::Label lblChannel{"Channel"};
    tk::Edit txtChannel;
    tk::Label lblNick{"Nick"};
    tk::Edit txtNick;
    tk::Button cmdChangeNick{"Change"};
    tk::CheckBox chkUseTLS{"Use TLS"};
    tk::CheckBox chkAcceptCertificate{"Accept this server's certificate"};
    tk::Label lblCertificate; // the fingerprint of the certificate on offer
    tk::Memo IRCHistory;
    tk::Edit txtSend;
    tk::Button cmdSend{"Send"};
    tk::ListBox nappings;
    std::shared_ptr<tk::Menu> popnaps;
    tk::CheckBox allowNaps{"Allow kidnapping?"};
    tk::TrackBar timeselect{10, 500, 60};
    tk::Label lblTimeTop{"10 sec"};
    tk::Label lblTimeBottom{"5 min"};
    tk::Timer reporttimer;
    tk::StatusBar statusbar;

    // Counters, set to 0 at every press of Connect.
    std::int32_t reportsCount = 0;
    std::int32_t queriesCount = 0;

private:
    void wire();
    void buildMenu();
    void greet(std::string_view target);
    void joinChannels();
    void part(const std::string& channel);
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
    void certificateOffered();
    void store(const std::function<void(cfg::SettingsBlock&)>& change);
    // !ustart [TeamA TeamB] and !ustop, from an operator only.
    void warCommand(const IrcMessage& message, bool start);

    tk::Platform& m_platform;
    Reporter* m_reporter = nullptr;
    WarControl* m_warControl = nullptr;
    std::string m_operators;           // the masks that may start and stop a war
    std::string m_acceptedFingerprint; // stored: taken although unverified
    std::string m_offeredFingerprint;  // the last certificate refused
    std::string m_saslAccount;
    std::string m_saslPassword;
    bool m_saslWithoutTls = false; // the password may go out without TLS
    AnswerLimits m_limits;
    bool m_filling = false; // the program sets the boxes: no click

    std::uint64_t m_reportMark = 0; // the last line of the last timed report
    bool m_heldBackShown = false;   // the history told of held-back reports
};

} // namespace irc
