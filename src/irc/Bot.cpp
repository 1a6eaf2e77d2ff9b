/*
 * Drives the reporter's IRC presence on top of IrcConnection. configure() stores clamped settings,
 * connect() builds the server and identity from them, and the callbacks set in wire() turn
 * connection events into state, log and timer changes. Once registered, the bot joins the main and
 * extra channels and greets them. Each received line goes through ircLine, which either passes it
 * on as chat or, for a known command within the per-user limits, hands it to the Reporter, the
 * WarControl or seasonLines. Outgoing text is cleaned and split by lines(), and markReport and
 * reportWaiting let the caller skip a timed report while the previous one is still queued.
 */
#include "irc/Bot.h"

#include "irc/HomePage.h"
#include "irc/IrcText.h"
#include "irc/OperatorMask.h"

#include "toolkit/Ascii.h"
#include "toolkit/IrcCodes.h"

#include <algorithm>

namespace irc {

namespace {

// Used when the settings give a port outside 1..65535, and by connect() when the stored port is 0.
constexpr std::uint16_t kDefaultPort = 6667;
constexpr const char* kNotAChannel = "This is not a valid channel";
constexpr const char* kGreeting = "Hi! I'm reporting a war to this channel.";
constexpr const char* kHelpHint = "Type '!UHelp' to get a list of available commands.";

// The commands, by the first word of a user's message.
enum class CommandKind { None, NameQuery, Start, Stop, Help, War, Kidnap, PlayerDetails, Season };

// The table words are lower case and compared with ==, so only an exact match counts; any other
// word, including the empty word of a line that carries no command, gives None.
CommandKind kindOf(std::string_view word) {
    struct Entry {
        std::string_view word;
        CommandKind kind;
    };
    // A linear scan over eight entries; their order does not matter because every word is
    // distinct.
    static constexpr Entry kCommands[] = {{"skarvell?", CommandKind::NameQuery},
                                          {"!ustart", CommandKind::Start},
                                          {"!ustop", CommandKind::Stop},
                                          {"!uhelp", CommandKind::Help},
                                          {"!uwar", CommandKind::War},
                                          {"!unap", CommandKind::Kidnap},
                                          {"!uplayer", CommandKind::PlayerDetails},
                                          {"!useason", CommandKind::Season}};
    for (const Entry& entry : kCommands) {
        if (entry.word == word) {
            return entry.kind;
        }
    }
    return CommandKind::None;
}

// Keeps any interval within 10..500 s: 5 becomes 10, 900 becomes 500, and 60 stays 60.
int reportSeconds(int seconds) {
    return std::clamp(seconds, Bot::kMinReportSeconds, Bot::kMaxReportSeconds);
}

} // namespace

BotSettings botSettingsOf(const cfg::SettingsBlock& settings) {
    BotSettings out;
    out.server = settings.server.str();
    // 0, negative values and 70000 all fall back to kDefaultPort; 6697 passes through unchanged.
    out.port = settings.Port >= 1 && settings.Port <= 65535
                   ? static_cast<std::uint16_t>(settings.Port)
                   : kDefaultPort;
    out.channel = settings.channel.str();
    out.nickname = settings.nickname.str();
    out.useTls = settings.UseTLS;
    out.acceptedFingerprint = settings.AcceptedCertificate.str();
    out.saslAccount = settings.SaslAccount.str();
    out.saslPassword = settings.SaslPassword.str();
    out.saslWithoutTls = settings.SaslWithoutTls;
    out.operators = settings.Operators.str();
    // Clamped here too, so a stored 3 comes out as 10 before configure() sees it.
    out.reportIntervalSeconds = reportSeconds(settings.ReportInterval);
    out.allowKidnap = settings.AllowKidnap;
    return out;
}

// The report timer starts at 60000 ms, the same as the default 60 s interval in BotSettings, so
// configuring the default does not count as a change.
Bot::Bot(tk::Platform& platform)
    : connection(platform), reporttimer(platform, 60000), m_platform(platform) {
    wire();
}

Bot::~Bot() {
    // Whoever listens may be gone already: a socket that ends with the bot
    // tells nobody.
    connection.onStatus = nullptr;
    connection.onHistory = nullptr;
    connection.onConnected = nullptr;
    connection.onDisconnected = nullptr;
    connection.onRegistered = nullptr;
    connection.onLine = nullptr;
    reporttimer.onTimer = nullptr;
}

void Bot::wire() {
    // Each tick first notifies the reportDue listeners and then calls the reporter, if one is set.
    // The timer only runs between onConnected and onDisconnected.
    reporttimer.onTimer = [this] {
        reportDue.notify();
        if (m_reporter) {
            m_reporter->reporttimerTimer();
        }
    };
    connection.onStatus = [this](const std::string& text) { setState(text); };
    connection.onHistory = [this](const std::string& text) { addLog(text); };
    // A new connection may show the held-back notice again, and it starts the report timer.
    connection.onConnected = [this] {
        m_heldBackShown = false;
        reporttimer.setEnabled(true);
    };
    // The timer stops with the connection. certificateRefused then checks whether the end came
    // from a refused certificate.
    connection.onDisconnected = [this] {
        reporttimer.setEnabled(false);
        certificateRefused();
    };
    connection.onRegistered = [this] { joinChannels(); };
    connection.onLine = [this](const std::string& line, const IrcMessage& message) {
        ircLine(line, message);
    };
}

void Bot::setState(const std::string& text) {
    m_state = text;
    stateChanged.notify();
}

void Bot::addLog(const std::string& line) {
    log.notify(line);
}

// --- Settings ---------------------------------------------------------------

void Bot::configure(const BotSettings& settings) {
    // Example: a setting of 5 s becomes 10. If the previous value was 10 s and the timer stands at
    // 10000 ms, the interval counts as unchanged and the timer keeps running as it is.
    const int seconds = reportSeconds(settings.reportIntervalSeconds);
    const bool intervalChanged =
        seconds != m_settings.reportIntervalSeconds || reporttimer.interval() != seconds * 1000;
    m_settings = settings;
    m_settings.reportIntervalSeconds = seconds;
    // An empty accepted fingerprint keeps the last offered one, so a later acceptCertificate(true)
    // can still take it.
    if (!m_settings.acceptedFingerprint.empty()) {
        m_offeredFingerprint = m_settings.acceptedFingerprint;
    }
    if (intervalChanged) {
        reporttimer.setInterval(seconds * 1000);
        m_heldBackShown = false; // the new interval may be too short too: say so again
    }
    settingsChanged.notify();
}

// Goes through configure() so the value is clamped and the timer is updated at once.
void Bot::setReportInterval(int seconds) {
    BotSettings s = m_settings;
    s.reportIntervalSeconds = seconds;
    configure(s);
}

void Bot::setAllowKidnap(bool allow) {
    // Listeners are notified only on a real change.
    if (allow == m_settings.allowKidnap) {
        return;
    }
    m_settings.allowKidnap = allow;
    settingsChanged.notify();
}

// No signal and no JOIN: the new channel is used by the next join or send that reads it.
void Bot::setChannel(std::string channel) {
    m_settings.channel = std::move(channel);
}

void Bot::storeSettings(const std::function<void(cfg::SettingsBlock&)>& change) {
    if (onStoreSettings) {
        onStoreSettings(change);
    }
}

// --- Connecting -------------------------------------------------------------

void Bot::resetCounts() {
    reportsCount = 0;
    queriesCount = 0;
}

void Bot::connect() {
    // The counters go to 0 first, also when there is no server and nothing connects.
    resetCounts();
    if (connection.active()) {
        connection.close(); // the new values take effect with a new connection
    }
    // A server name made only of blanks counts as none.
    const std::string host(tk::trimmed(m_settings.server));
    if (host.empty()) {
        addLog("No IRC server given");
        setState("offline: no IRC server");
        return;
    }
    IrcConnection::Server server;
    server.host = host;
    server.port = m_settings.port == 0 ? kDefaultPort : m_settings.port;
    server.tls.enabled = m_settings.useTls;
    server.tls.acceptedFingerprint = m_settings.acceptedFingerprint;
    // The nickname is trimmed and cleaned before the connection sees it.
    server.identity.nick = cleanText(tk::trimmed(m_settings.nickname));
    // When the login is refused here, the identity carries no account, so the connection still
    // opens, without SASL.
    if (!m_settings.saslAccount.empty() && !server.tls.enabled && !m_settings.saslWithoutTls) {
        // SASL PLAIN carries the password as it is: only inside TLS, unless
        // the user says otherwise.
        addLog("No SASL login: the connection is without TLS and the password would go out "
               "readable to anyone on the way (tick \"Send the password without TLS\" to "
               "send it all the same)");
    } else {
        server.identity.saslAccount = cleanText(m_settings.saslAccount);
        server.identity.saslPassword = m_settings.saslPassword;
    }
    connection.open(std::move(server));
}

void Bot::close() {
    connection.close();
}

void Bot::quit(std::string_view text) {
    connection.quit(text);
}

bool Bot::leave(std::string_view text) {
    // False when not connected. The server ends the connection itself.
    return connection.goodbye(text);
}

void Bot::TakeWarRecord(const war::WarRecord& record) {
    if (m_reporter) {
        m_reporter->TakeWarRecord(record);
    }
}

// --- Reports ----------------------------------------------------------------

void Bot::CountReport() {
    ++reportsCount;
    countsChanged.notify();
}

bool Bot::reportWaiting() const {
    // A mark of 0 means no report was marked, so nothing can be waiting. Otherwise the connection
    // is asked whether that marked line is still queued.
    return m_reportMark != 0 && connection.waiting(m_reportMark);
}

void Bot::markReport() {
    // Takes the mark of the last line queued so far, so it has to be called right after the
    // report's lines are sent.
    m_reportMark = connection.lastQueued();
}

void Bot::reportHeldBack() {
    // At most one log line, until the flag is cleared by a new connection or a changed interval.
    if (m_heldBackShown) {
        return;
    }
    m_heldBackShown = true;
    addLog("Reports held back: the server takes the lines of one report longer than " +
           std::to_string(reporttimer.interval() / 1000) + " sec");
}

// --- Sending ----------------------------------------------------------------

std::vector<std::string> Bot::channels() const {
    // Example: main "#War" with extras "#war" and "#Clan" gives "#War" and "#Clan". An invalid
    // main channel is skipped while the extras still count.
    std::vector<std::string> out;
    auto addOnce = [&out](const std::string& name) {
        if (!isValidChannel(name)) {
            return;
        }
        for (const std::string& known : out) {
            if (tk::equalsIgnoreAsciiCase(known, name)) {
                return;
            }
        }
        out.push_back(name);
    };
    addOnce(m_settings.channel);
    for (const std::string& item : m_extra) {
        addOnce(item);
    }
    return out;
}

std::vector<std::string> Bot::lines(std::string_view command,
                                    const std::vector<std::string>& targets,
                                    std::string_view separator, std::string_view text) {
    // The text is cleaned once. messageLines may put several targets in one line, up to the
    // server's privmsgTargets.
    std::vector<std::string> out = messageLines(command, targets, separator, cleanText(text),
                                                connection.support().privmsgTargets);
    // An empty result for a non-empty target list is reported as a target too long for a line;
    // only the first target is named.
    if (out.empty() && !targets.empty()) {
        addLog("Not sent: a target is too long for a line: " + targets.front());
    }
    return out;
}

void Bot::privmsg(const std::vector<std::string>& targets, std::string_view separator,
                  std::string_view text) {
    for (const std::string& line : lines("PRIVMSG", targets, separator, text)) {
        connection.send(line);
    }
}

bool Bot::answer(std::string_view command, std::string_view target,
                 const std::vector<std::string>& texts) {
    // The target is checked after cleaning. A bot that is not connected answers nothing and
    // returns false.
    const std::string clean = cleanText(target);
    if (!isValidTarget(clean) || !connection.connected()) {
        return false;
    }
    // The lines of every text are gathered first, so the connection takes or refuses them as one
    // set.
    std::vector<std::string> all;
    for (const std::string& text : texts) {
        for (std::string& line : lines(command, {clean}, " : ", text)) {
            all.push_back(std::move(line));
        }
    }
    // The answer lane takes all of these lines or none. On refusal nothing of this answer is
    // queued.
    if (!connection.answer(all)) {
        addLog("Answer to " + clean + " dropped: too many answers wait to be sent");
        return false;
    }
    return true;
}

bool Bot::AnswerTo(std::string_view target, const std::vector<std::string>& lines) {
    return answer("NOTICE", target, lines);
}

bool Bot::AnswerIn(std::string_view channel, const std::vector<std::string>& lines) {
    return answer("PRIVMSG", channel, lines);
}

void Bot::Say(std::string_view text) {
    privmsg(channels(), " : ", text);
}

void Bot::Say(std::string_view target, std::string_view text) {
    SayTo(target, text);
}

void Bot::SayTo(std::string_view target, std::string_view text) {
    const std::string clean = cleanText(target);
    if (!isValidTarget(clean)) {
        return; // nobody to send it to: never a line without a target
    }
    privmsg({clean}, " : ", text);
}

void Bot::sendTyped(std::string_view text) {
    // An empty text sends nothing.
    if (text.empty()) {
        return;
    }
    // "/mode #x +i" goes out as the raw line "mode #x +i", after the connection cleans and cuts
    // it.
    if (text.front() == '/') {
        connection.send(text.substr(1));
        return;
    }
    const std::string& main = m_settings.channel;
    if (!isValidChannel(main)) {
        addLog("Not sent: " + main + ": " + kNotAChannel);
        return;
    }
    privmsg({main}, " :", text);
}

void Bot::changeNick(std::string_view nick) {
    // Ignored while not connected. The server's reply decides whether the nick changes.
    if (connection.connected()) {
        connection.send("NICK " + std::string(nick));
    }
}

// --- Channels ---------------------------------------------------------------

void Bot::greet(std::string_view target) {
    SayTo(target, kGreeting);
    SayTo(target, kHelpHint);
}

void Bot::joinChannels() {
    // Runs on every registration, so channels are joined again after a reconnect.
    const std::string& main = m_settings.channel;
    if (isValidChannel(main)) {
        connection.send("JOIN " + main);
    } else {
        addLog(main.empty() ? std::string("No channel to join")
                            : "Not joined: " + main + ": " + kNotAChannel);
    }
    // After a lost connection the extra channels are joined again too.
    for (const std::string& item : m_extra) {
        // An extra channel equal to the main one in another letter case is skipped, so it is not
        // joined twice.
        if (isValidChannel(item) && !tk::equalsIgnoreAsciiCase(item, main)) {
            connection.send("join " + item);
        }
    }
    // Say goes to every valid channel from channels(), queued right after the JOIN lines.
    Say(kGreeting);
    Say(kHelpHint);
}

bool Bot::alreadyIn(std::string_view channel) const {
    for (const std::string& known : channels()) {
        if (tk::equalsIgnoreAsciiCase(known, channel)) {
            return true;
        }
    }
    return false;
}

bool Bot::JoinExtraChannel(std::string_view name) {
    const std::string channel = cleanText(name);
    // Also refused when the name matches the main channel in any letter case.
    if (!isValidChannel(channel) || alreadyIn(channel)) {
        return false;
    }
    m_extra.push_back(channel);
    channelsChanged.notify();
    connection.send("join " + channel);
    return true;
}

Bot::Kidnapping Bot::KidnapTo(std::string_view name) {
    const std::string channel = cleanText(name);
    if (!isValidChannel(channel)) {
        return Kidnapping::NotAChannel;
    }
    if (alreadyIn(channel)) {
        return Kidnapping::AlreadyThere;
    }
    // Checked after validity and presence, so a repeat kidnap to a known channel gives
    // AlreadyThere even at the limit. With 10 extras, a new channel gives TooMany.
    if (static_cast<int>(m_extra.size()) >= kMaxKidnaps) {
        return Kidnapping::TooMany;
    }
    // Both of its checks have already passed above.
    JoinExtraChannel(channel);
    return Kidnapping::Joined;
}

void Bot::addExtraChannel(const std::string& name) {
    // Checking here first lets a repeat be named in the log. A new name is joined and then
    // greeted.
    if (alreadyIn(name)) {
        addLog(name + " is one of the channels already");
        return;
    }
    JoinExtraChannel(name);
    greet(name);
}

void Bot::part(const std::string& channel) {
    // An invalid name sends nothing.
    if (isValidChannel(channel)) {
        connection.send("part " + channel + " :" + farewellText());
    }
}

void Bot::leaveExtraChannel(std::size_t index) {
    // An index out of range does nothing.
    if (index >= m_extra.size()) {
        return;
    }
    // The PART is sent before the erase because part() takes a reference into m_extra, which the
    // erase would invalidate.
    part(m_extra[index]);
    m_extra.erase(m_extra.begin() + static_cast<std::ptrdiff_t>(index));
    channelsChanged.notify();
}

void Bot::leaveAllExtraChannels() {
    for (const std::string& channel : m_extra) {
        part(channel);
    }
    // Every PART is queued first; then the list is cleared and listeners are told once.
    m_extra.clear();
    channelsChanged.notify();
}

// --- Receiving --------------------------------------------------------------

void Bot::ircLine(const std::string& line, const IrcMessage& message) {
    // The sender as received, before the line is lowered. Commands come
    // only in a user's PRIVMSG: never in a NOTICE (automatic replies, which
    // nobody answers automatically), never from a server (no sender), never
    // from the bot itself; and only as the first word of the text.
    const std::string sender(nickOf(message.prefix));
    const bool fromUser = message.is("PRIVMSG") && !sender.empty() &&
                          !tk::equalsIgnoreAsciiCase(sender, connection.nick());
    // Lines not from a user get an empty Command, whose word maps to None.
    const Command command = fromUser ? commandOf(message.last(), connection.nick()) : Command{};
    const CommandKind kind = kindOf(command.word);
    // The whole raw line, lowered, is what the chat listeners and the name-query and kidnap
    // handlers get.
    const std::string lower = tk::asciiLower(line);
    if (kind == CommandKind::None) {
        chat.notify(lower);
        return;
    }
    // Limits are checked per sender before any handling. Player details pass a flag that selects
    // their own limit, which the log texts below describe as once a minute.
    const AnswerLimits::Decision decision =
        m_limits.take(sender, kind == CommandKind::PlayerDetails, m_platform.tickCount());
    if (decision.verdict != AnswerLimits::Verdict::Answer) {
        // Only the first refusal is logged, so a user repeating a command does not flood the log.
        if (decision.firstRefusal) {
            addLog("Ignored " + command.word + " from " + sender +
                   (decision.verdict == AnswerLimits::Verdict::TooSoon
                        ? ": one answer per 10 s to each user"
                        : ": the player details once a minute to each user"));
        }
        return;
    }
    // Hands the command to the reporter; all but the name query count.
    auto hand = [this](bool counted, const std::function<void(Reporter&)>& call) {
        if (counted) {
            ++queriesCount;
        }
        if (m_reporter) {
            call(*m_reporter);
        }
    };
    switch (kind) {
    case CommandKind::NameQuery:
        hand(false, [&](Reporter& r) { r.AnswerNameQuery(sender, lower); });
        break;
    case CommandKind::Start:
    case CommandKind::Stop:
        // Start, Stop and Season are counted here because they do not go through hand.
        ++queriesCount;
        warCommand(message, kind == CommandKind::Start);
        break;
    case CommandKind::Help:
        hand(true, [&](Reporter& r) { r.SendHelp(sender); });
        break;
    case CommandKind::War:
        hand(true, [&](Reporter& r) { r.ReportWarTo(sender); });
        break;
    case CommandKind::Kidnap:
        hand(true, [&](Reporter& r) { r.Kidnap(sender, lower); });
        break;
    case CommandKind::PlayerDetails:
        hand(true, [&](Reporter& r) { r.SendPlayerDetails(sender); });
        break;
    case CommandKind::Season:
        ++queriesCount;
        // Control codes are stripped from the argument before it is used as a clan name.
        seasonCommand(sender, tk::withoutControlCodes(command.argument));
        break;
    case CommandKind::None:
        break;
    }
    // Reached for every accepted command, including the uncounted name query.
    countsChanged.notify();
}

void Bot::seasonCommand(const std::string& sender, const std::string& clan) {
    // Nothing is answered while not connected.
    if (!connected()) {
        return;
    }
    // Without seasonLines the sender gets a fixed refusal.
    if (!seasonLines) {
        AnswerTo(sender, {"Sorry " + sender + ", this reporter keeps no season."});
        return;
    }
    AnswerTo(sender, seasonLines(clan));
}

void Bot::warCommand(const IrcMessage& message, bool start) {
    const std::string sender(nickOf(message.prefix));
    const std::string command = start ? "!ustart" : "!ustop";
    // The full prefix is checked against the operator masks before anything else, so a refused
    // user learns nothing about the war state.
    if (!isOperator(m_settings.operators, message.prefix)) {
        addLog("Refused " + command + " from " + message.prefix);
        AnswerTo(sender,
                 {"Sorry " + sender + ", only this reporter's operators may start or stop a war."});
        return;
    }
    if (m_warControl == nullptr) {
        AnswerTo(sender, {"Sorry " + sender + ", this reporter cannot start or stop a war."});
        return;
    }
    if (!start) {
        // Stopping needs a running war; otherwise the sender is told so and nothing changes.
        if (!m_warControl->warRunning()) {
            AnswerTo(sender, {"No war is running."});
            return;
        }
        m_warControl->stopWar(sender);
        addLog("War stopped by " + message.prefix);
        Say("War stopped by " + sender + ".");
        return;
    }
    if (m_warControl->warRunning()) {
        AnswerTo(sender, {"A war is running already; !ustop ends it."});
        return;
    }
    // The team names: the words after the command, as they were written,
    // without control characters (colours, bold).
    std::vector<std::string> words;
    const std::string_view text = message.last();
    // The command is searched in a lowered copy, but the rest is cut from the original text, so
    // team names keep their case: "!UStart Red Blue" gives "Red" and "Blue". When the command is
    // not found, the rest is empty.
    const std::size_t at = tk::asciiLower(text).find(command);
    std::string rest(at == std::string::npos ? std::string_view()
                                             : text.substr(at + command.size()));
    // Tabs become spaces, so they separate words too.
    std::replace(rest.begin(), rest.end(), '\t', ' ');
    std::string word;
    for (const char c : tk::withoutControlCodes(rest)) {
        if (c == ' ') {
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    // Zero or two words are accepted; one word, or three and more, get the usage line.
    if (words.size() == 1 || words.size() > 2) {
        AnswerTo(sender, {"Usage: !ustart [TeamA TeamB]"});
        return;
    }
    // Without words both team names go empty. startWar returns the text naming the teams, which
    // goes to the log and to every channel.
    const std::string teams = words.empty() ? m_warControl->startWar({}, {}, sender)
                                            : m_warControl->startWar(words[0], words[1], sender);
    addLog("War started by " + message.prefix + ": " + teams);
    Say("War started by " + sender + ": " + teams + ".");
}

// --- TLS --------------------------------------------------------------------

void Bot::certificateRefused() {
    const std::string& fingerprint = connection.irc.rejectedFingerprint();
    // An empty fingerprint means the connection did not end on a refused certificate, so nothing
    // is offered.
    if (fingerprint.empty()) {
        return;
    }
    m_offeredFingerprint = fingerprint;
    certificateOffered.notify(fingerprint);
}

void Bot::acceptCertificate(bool accept) {
    // Refusing stores an empty fingerprint, so no certificate is accepted on the next connection.
    m_settings.acceptedFingerprint = accept ? m_offeredFingerprint : std::string();
    const std::string accepted = m_settings.acceptedFingerprint;
    // The closure captures its own copy of the fingerprint rather than reading the member later.
    storeSettings([accepted](cfg::SettingsBlock& s) { s.AcceptedCertificate = accepted; });
    if (!accepted.empty()) {
        addLog("The certificate " + accepted + " is accepted for the next connection");
    }
}

} // namespace irc
