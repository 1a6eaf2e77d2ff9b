#include "irc/IrcWindow.h"

#include "irc/HomePage.h"
#include "irc/IrcText.h"
#include "irc/OperatorMask.h"

#include "toolkit/Ascii.h"
#include "toolkit/IrcCodes.h"
#include "toolkit/Number.h"

#include <algorithm>

namespace irc {

namespace {

constexpr std::uint16_t kDefaultPort = 6667;
constexpr std::uint16_t kTlsPort = 6697;
constexpr const char* kNotAChannel = "This is not a valid channel";
constexpr const char* kGreeting = "Hi! I'm reporting a war to this channel.";
constexpr const char* kHelpHint = "Type '!UHelp' to get a list of available commands.";

std::vector<tk::StatusBar::Panel> statusPanels() {
    using P = tk::StatusBar::Panel;
    using A = tk::StatusBar::Align;
    return {P{"Report interval", 100, A::Left, true, false},
            P{"60 sec", 50, A::Left, true, false},
            P{"Status", 50, A::Left, true, false},
            P{"offline", 100, A::Left, true, false},
            P{"Reports", 50, A::Left, true, false},
            P{"0", 50, A::Right, true, false},
            P{"Queries", 50, A::Left, true, false},
            P{"0", 50, A::Right, true, false},
            P{"", 50, A::Left, false, false}};
}

std::uint16_t portOf(std::string_view text) {
    const std::int32_t port = tk::toIntDef(text, kDefaultPort);
    return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : kDefaultPort;
}

// The commands, by the first word of a user's message.
enum class CommandKind { None, NameQuery, Start, Stop, Help, War, Kidnap, PlayerDetails };

CommandKind kindOf(std::string_view word) {
    struct Entry {
        std::string_view word;
        CommandKind kind;
    };
    static constexpr Entry kCommands[] = {{"skarvell?", CommandKind::NameQuery},
                                          {"!ustart", CommandKind::Start},
                                          {"!ustop", CommandKind::Stop},
                                          {"!uhelp", CommandKind::Help},
                                          {"!uwar", CommandKind::War},
                                          {"!unap", CommandKind::Kidnap},
                                          {"!uplayer", CommandKind::PlayerDetails}};
    for (const Entry& entry : kCommands) {
        if (entry.word == word) {
            return entry.kind;
        }
    }
    return CommandKind::None;
}

} // namespace

Tircform::Tircform(tk::Platform& platform)
    : connection(platform), reporttimer(platform, 60000), statusbar(statusPanels()),
      m_platform(platform) {
    allowNaps.setChecked(true);
    chkAcceptCertificate.setEnabled(false);
    buildMenu();
    wire();
    FormCreate();
}

void Tircform::buildMenu() {
    popnaps = std::make_shared<tk::Menu>();
    popnaps->name = "popnaps";
    popnaps->items = {tk::MenuItem::command("Add channel", "", [this] { Add1Click(); }),
                      tk::MenuItem::command("Remove channel", "", [this] { Remove1Click(); }),
                      tk::MenuItem::command("Remove all", "", [this] { Removeall1Click(); })};
}

void Tircform::wire() {
    cmdConnect.onClick = [this] { cmdConnectClick(); };
    cmdSend.onClick = [this] { cmdSendClick(); };
    cmdChangeNick.onClick = [this] { cmdChangeNickClick(); };
    timeselect.onChange = [this] { timeselectChange(); };
    chkUseTLS.changed.connect([this] { chkUseTLSClick(); });
    chkAcceptCertificate.changed.connect([this] { chkAcceptCertificateClick(); });
    reporttimer.onTimer = [this] {
        if (m_reporter) {
            m_reporter->reporttimerTimer();
        }
    };
    connection.onStatus = [this](const std::string& text) {
        statusbar.setPanelText(kStatePanel, text);
    };
    connection.onHistory = [this](const std::string& text) { AddHistory(text); };
    connection.onConnected = [this] {
        m_heldBackShown = false;
        reporttimer.setEnabled(true);
    };
    connection.onDisconnected = [this] {
        reporttimer.setEnabled(false);
        certificateOffered();
    };
    connection.onRegistered = [this] { joinChannels(); };
    connection.onLine = [this](const std::string& line, const IrcMessage& message) {
        ircLine(line, message);
    };
}

void Tircform::FormCreate() {
    statusbar.setPanelText(kIntervalPanel, "60 sec");
}

void Tircform::TakeSettings(const cfg::SettingsBlock& settings) {
    m_filling = true;
    txtChannel.setText(settings.channel.str());
    txtIRCHost.setText(settings.server.str());
    txtIRCPort.setText(std::to_string(settings.Port));
    txtNick.setText(settings.nickname.str());
    chkUseTLS.setChecked(settings.UseTLS);
    m_acceptedFingerprint = settings.AcceptedCertificate.str();
    if (!m_acceptedFingerprint.empty()) {
        m_offeredFingerprint = m_acceptedFingerprint;
        lblCertificate.setCaption("Certificate " + m_acceptedFingerprint);
    }
    chkAcceptCertificate.setEnabled(!m_offeredFingerprint.empty());
    chkAcceptCertificate.setChecked(!m_acceptedFingerprint.empty() &&
                                    m_acceptedFingerprint == m_offeredFingerprint);
    m_saslAccount = settings.SaslAccount.str();
    m_saslPassword = settings.SaslPassword.str();
    m_saslWithoutTls = settings.SaslWithoutTls;
    m_operators = settings.Operators.str();
    m_filling = false;
}

void Tircform::TakeWarRecord(const war::WarRecord& record) {
    if (m_reporter) {
        m_reporter->TakeWarRecord(record);
    }
}

void Tircform::AddHistory(std::string line) {
    IRCHistory.add(std::move(line));
}

void Tircform::CountReport() {
    ++reportsCount;
    statusbar.setPanelText(kReportsPanel, std::to_string(reportsCount));
}

bool Tircform::reportWaiting() const {
    return m_reportMark != 0 && connection.waiting(m_reportMark);
}

void Tircform::markReport() {
    m_reportMark = connection.lastQueued();
}

void Tircform::reportHeldBack() {
    if (m_heldBackShown) {
        return;
    }
    m_heldBackShown = true;
    AddHistory("Reports held back: the server takes the lines of one report longer than " +
               std::to_string(reporttimer.interval() / 1000) + " sec");
}

// --- Sending ----------------------------------------------------------------

std::vector<std::string> Tircform::channels() const {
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
    addOnce(txtChannel.text());
    for (const std::string& item : nappings.items()) {
        addOnce(item);
    }
    return out;
}

std::vector<std::string> Tircform::lines(std::string_view command,
                                         const std::vector<std::string>& targets,
                                         std::string_view separator, std::string_view text) {
    std::vector<std::string> out = messageLines(command, targets, separator, cleanText(text),
                                                connection.support().privmsgTargets);
    if (out.empty() && !targets.empty()) {
        AddHistory("Not sent: a target is too long for a line: " + targets.front());
    }
    return out;
}

void Tircform::privmsg(const std::vector<std::string>& targets, std::string_view separator,
                       std::string_view text) {
    for (const std::string& line : lines("PRIVMSG", targets, separator, text)) {
        connection.send(line);
    }
}

bool Tircform::answer(std::string_view command, std::string_view target,
                      const std::vector<std::string>& texts) {
    const std::string clean = cleanText(target);
    if (!isValidTarget(clean) || !connection.connected()) {
        return false;
    }
    std::vector<std::string> all;
    for (const std::string& text : texts) {
        for (std::string& line : lines(command, {clean}, " : ", text)) {
            all.push_back(std::move(line));
        }
    }
    if (!connection.answer(all)) {
        AddHistory("Answer to " + clean + " dropped: too many answers wait to be sent");
        return false;
    }
    return true;
}

bool Tircform::AnswerTo(std::string_view target, const std::vector<std::string>& lines) {
    return answer("NOTICE", target, lines);
}

bool Tircform::AnswerIn(std::string_view channel, const std::vector<std::string>& lines) {
    return answer("PRIVMSG", channel, lines);
}

void Tircform::Say(std::string_view text) {
    privmsg(channels(), " : ", text);
}

void Tircform::Say(std::string_view target, std::string_view text) {
    SayTo(target, text);
}

void Tircform::SayTo(std::string_view target, std::string_view text) {
    const std::string clean = cleanText(target);
    if (!isValidTarget(clean)) {
        return; // nobody to send it to: never a line without a target
    }
    privmsg({clean}, " : ", text);
}

void Tircform::greet(std::string_view target) {
    SayTo(target, kGreeting);
    SayTo(target, kHelpHint);
}

void Tircform::joinChannels() {
    const std::string& main = txtChannel.text();
    if (isValidChannel(main)) {
        connection.send("JOIN " + main);
    } else {
        AddHistory(main.empty() ? std::string("No channel to join")
                                : "Not joined: " + main + ": " + kNotAChannel);
    }
    // After a lost connection the extra channels are joined again too.
    for (const std::string& item : nappings.items()) {
        if (isValidChannel(item) && !tk::equalsIgnoreAsciiCase(item, main)) {
            connection.send("join " + item);
        }
    }
    Say(kGreeting);
    Say(kHelpHint);
}

bool Tircform::alreadyIn(std::string_view channel) const {
    for (const std::string& known : channels()) {
        if (tk::equalsIgnoreAsciiCase(known, channel)) {
            return true;
        }
    }
    return false;
}

bool Tircform::JoinExtraChannel(std::string_view name) {
    const std::string channel = cleanText(name);
    if (!isValidChannel(channel) || alreadyIn(channel)) {
        return false;
    }
    nappings.add(channel);
    connection.send("join " + channel);
    return true;
}

Tircform::Kidnapping Tircform::KidnapTo(std::string_view name) {
    const std::string channel = cleanText(name);
    if (!isValidChannel(channel)) {
        return Kidnapping::NotAChannel;
    }
    if (alreadyIn(channel)) {
        return Kidnapping::AlreadyThere;
    }
    if (nappings.count() >= kMaxKidnaps) {
        return Kidnapping::TooMany;
    }
    JoinExtraChannel(channel);
    return Kidnapping::Joined;
}

// --- Receiving --------------------------------------------------------------

void Tircform::ircLine(const std::string& line, const IrcMessage& message) {
    // The sender as received, before the line is lowered. Commands come
    // only in a user's PRIVMSG: never in a NOTICE (automatic replies, which
    // nobody answers automatically), never from a server (no sender), never
    // from the bot itself; and only as the first word of the text.
    const std::string sender(nickOf(message.prefix));
    const bool fromUser = message.is("PRIVMSG") && !sender.empty() &&
                          !tk::equalsIgnoreAsciiCase(sender, connection.nick());
    const Command command = fromUser ? commandOf(message.last(), connection.nick()) : Command{};
    const CommandKind kind = kindOf(command.word);
    const std::string lower = tk::asciiLower(line);
    if (kind == CommandKind::None) {
        AddHistory("???");
        AddHistory(lower);
        AddHistory("???");
        return;
    }
    const AnswerLimits::Decision decision =
        m_limits.take(sender, kind == CommandKind::PlayerDetails, m_platform.tickCount());
    if (decision.verdict != AnswerLimits::Verdict::Answer) {
        if (decision.firstRefusal) {
            AddHistory("Ignored " + command.word + " from " + sender +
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
    case CommandKind::None:
        break;
    }
    statusbar.setPanelText(kQueriesPanel, std::to_string(queriesCount));
}

void Tircform::warCommand(const IrcMessage& message, bool start) {
    const std::string sender(nickOf(message.prefix));
    const std::string command = start ? "!ustart" : "!ustop";
    if (!isOperator(m_operators, message.prefix)) {
        AddHistory("Refused " + command + " from " + message.prefix);
        AnswerTo(sender,
                 {"Sorry " + sender + ", only this reporter's operators may start or stop a war."});
        return;
    }
    if (m_warControl == nullptr) {
        AnswerTo(sender, {"Sorry " + sender + ", this reporter cannot start or stop a war."});
        return;
    }
    if (!start) {
        if (!m_warControl->warRunning()) {
            AnswerTo(sender, {"No war is running."});
            return;
        }
        m_warControl->stopWar(sender);
        AddHistory("War stopped by " + message.prefix);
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
    const std::size_t at = tk::asciiLower(text).find(command);
    std::string rest(at == std::string::npos ? std::string_view()
                                             : text.substr(at + command.size()));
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
    if (words.size() == 1 || words.size() > 2) {
        AnswerTo(sender, {"Usage: !ustart [TeamA TeamB]"});
        return;
    }
    const std::string teams = words.empty() ? m_warControl->startWar({}, {}, sender)
                                            : m_warControl->startWar(words[0], words[1], sender);
    AddHistory("War started by " + message.prefix + ": " + teams);
    Say("War started by " + sender + ": " + teams + ".");
}

// --- Commands ---------------------------------------------------------------

void Tircform::cmdConnectClick() {
    reportsCount = 0;
    queriesCount = 0;
    if (connection.active()) {
        connection.close(); // without QUIT
        return;
    }
    const std::string host(tk::trimmed(txtIRCHost.text()));
    if (host.empty()) {
        AddHistory("No IRC server given");
        statusbar.setPanelText(kStatePanel, "offline: no IRC server");
        return;
    }
    IrcConnection::Server server;
    server.host = host;
    server.port = portOf(txtIRCPort.text());
    server.tls.enabled = chkUseTLS.checked();
    server.tls.acceptedFingerprint = m_acceptedFingerprint;
    server.identity.nick = cleanText(tk::trimmed(txtNick.text()));
    if (!m_saslAccount.empty() && !server.tls.enabled && !m_saslWithoutTls) {
        // SASL PLAIN carries the password as it is: only inside TLS, unless
        // the user says otherwise.
        AddHistory("No SASL login: the connection is without TLS and the password would go out "
                   "readable to anyone on the way (tick \"Send the password without TLS\" to "
                   "send it all the same)");
    } else {
        server.identity.saslAccount = cleanText(m_saslAccount);
        server.identity.saslPassword = m_saslPassword;
    }
    connection.open(std::move(server));
}

void Tircform::cmdSendClick() {
    const std::string& text = txtSend.text();
    if (text.empty()) {
        return;
    }
    if (text.front() == '/') {
        connection.send(std::string_view(text).substr(1));
        return;
    }
    const std::string& main = txtChannel.text();
    if (!isValidChannel(main)) {
        AddHistory("Not sent: " + main + ": " + kNotAChannel);
        return;
    }
    privmsg({main}, " :", text);
}

void Tircform::cmdChangeNickClick() {
    if (connection.connected()) {
        connection.send("NICK " + txtNick.text());
    }
}

void Tircform::Add1Click() {
    const std::optional<std::string> name =
        m_platform.inputQuery("Add new channel", "Enter the name of the channel:", "#");
    if (!name || name->size() < 2 || !isValidChannel(*name)) {
        m_platform.showMessage(kNotAChannel);
        return;
    }
    for (const std::string& known : channels()) {
        if (tk::equalsIgnoreAsciiCase(known, *name)) {
            AddHistory(*name + " is one of the channels already");
            return;
        }
    }
    JoinExtraChannel(*name);
    greet(*name);
}

void Tircform::part(const std::string& channel) {
    if (isValidChannel(channel)) {
        connection.send("part " + channel + " :" + farewellText());
    }
}

void Tircform::Remove1Click() {
    const int index = nappings.itemIndex();
    if (index < 0) {
        return;
    }
    part(nappings.items()[static_cast<std::size_t>(index)]);
    nappings.remove(index);
}

void Tircform::Removeall1Click() {
    for (const std::string& channel : nappings.items()) {
        part(channel);
    }
    nappings.clear();
}

bool Tircform::FormCloseQuery() {
    if (connection.active()) {
        connection.quit(farewellText());
    }
    return true;
}

void Tircform::timeselectChange() {
    reporttimer.setInterval(timeselect.position() * 1000);
    statusbar.setPanelText(kIntervalPanel, std::to_string(timeselect.position()) + " sec");
    m_heldBackShown = false; // the new interval may be too short too: say so again
}

// --- TLS --------------------------------------------------------------------

void Tircform::chkUseTLSClick() {
    if (m_filling) {
        return;
    }
    const bool on = chkUseTLS.checked();
    // The usual ports: 6697 with TLS, 6667 without.
    if (on && portOf(txtIRCPort.text()) == kDefaultPort) {
        txtIRCPort.setText(std::to_string(kTlsPort));
    } else if (!on && portOf(txtIRCPort.text()) == kTlsPort) {
        txtIRCPort.setText(std::to_string(kDefaultPort));
    }
    store([on](cfg::SettingsBlock& s) { s.UseTLS = on; });
}

void Tircform::certificateOffered() {
    const std::string& fingerprint = connection.irc.rejectedFingerprint();
    if (fingerprint.empty()) {
        return;
    }
    m_offeredFingerprint = fingerprint;
    m_filling = true;
    lblCertificate.setCaption("Certificate " + fingerprint);
    chkAcceptCertificate.setEnabled(true);
    chkAcceptCertificate.setChecked(false);
    m_filling = false;
}

void Tircform::chkAcceptCertificateClick() {
    if (m_filling) {
        return;
    }
    m_acceptedFingerprint = chkAcceptCertificate.checked() ? m_offeredFingerprint : std::string();
    const std::string accepted = m_acceptedFingerprint;
    store([accepted](cfg::SettingsBlock& s) { s.AcceptedCertificate = accepted; });
    if (!accepted.empty()) {
        AddHistory("The certificate " + accepted + " is accepted for the next connection");
    }
}

void Tircform::store(const std::function<void(cfg::SettingsBlock&)>& change) {
    if (onStoreSettings) {
        onStoreSettings(change);
    }
}

} // namespace irc
