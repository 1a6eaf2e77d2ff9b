#include "serverlist/MasterClient.h"

#include "query/ReceivedBytes.h"
#include "serverlist/MasterHandshake.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <utility>

namespace serverlist {

namespace {

constexpr std::string_view kListKey = "ip";

constexpr std::string_view kCannotConnect = "Fehler beim Verbinden mit Masterserver";
constexpr std::string_view kConnectionFailed = "Fehler beim Verbinden mit dem Master Server";
constexpr const char* kCannotSend = "Query konnte nicht an Master Server gesendet werden!";
constexpr const char* kNothingToSave =
    "There is no server list to save yet: query the master server or open a server list first.";
constexpr const char* kReceiving = "Servers: Receiving...";
constexpr const char* kCancelled = "Servers: 0 \xE2\x80\x94 query cancelled"; // an em dash
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Why a query ended without its list.
constexpr std::string_view kClosedEarly =
    "the master closed the connection before sending its list";
constexpr std::string_view kTooMuch = "the master sent more than a server list";
constexpr std::string_view kSilent = "the master sent nothing for 30 seconds";
constexpr std::string_view kNoConnection = "no connection within 60 seconds";
constexpr std::string_view kTooSlow = "the master did not send its whole list within 60 seconds";

std::string withReason(std::string_view text, std::string_view reason) {
    std::string out(text);
    if (!reason.empty()) {
        out += " (";
        out += reason;
        out += ")";
    }
    return out;
}

void restart(tk::Timer& timer) {
    timer.setEnabled(false);
    timer.setEnabled(true);
}

} // namespace

MasterClient::MasterClient(tk::Platform& platform, tk::TcpClientSocket& mastercon,
                           query::ServerRecords& records, ServerListControls controls,
                           std::filesystem::path masterFile)
    : masterList(static_cast<std::size_t>(kMasterListSize)),
      greetingTimer(platform, kGreetingWaitMs), silenceTimer(platform, kSilenceMs),
      deadlineTimer(platform, kDeadlineMs), m_platform(platform), m_mastercon(mastercon),
      m_records(records), m_controls(controls), m_masterFile(std::move(masterFile)) {}

void MasterClient::wire() {
    m_mastercon.onConnect = [this] { masterconConnect(); };
    m_mastercon.onRead = [this](std::string_view chunk) { masterconRead(chunk); };
    m_mastercon.onError = [this](const std::string& reason) { masterconError(reason); };
    m_mastercon.onDisconnect = [this] { masterconDisconnect(); };
    greetingTimer.onTimer = [this] { greetingTimerTimer(); };
    silenceTimer.onTimer = [this] { silenceTimerTimer(); };
    deadlineTimer.onTimer = [this] { deadlineTimerTimer(); };
    m_controls.actQueryMaster.onExecute = [this] { actQueryMasterExecute(); };
    m_controls.actOpenServers.onExecute = [this] { actOpenServersExecute(); };
    m_controls.actSaveServers.onExecute = [this] { actSaveServersExecute(); };
}

void MasterClient::emptyList() {
    masterCount = 0;
    m_records.serverRows = 0;
    tk::StringGrid& table = m_controls.servertable;
    // A new list starts in the order its answers come: a sort of the old one
    // would scatter them among the empty rows.
    table.clearSort();
    for (int row = table.fixedRows(); row < table.rowCount(); ++row) {
        table.clearRow(row);
    }
    masterReply.clear();
    masterReply.shrink_to_fit();
    if (onListEmptied) {
        onListEmptied();
    }
}

void MasterClient::actQueryMasterExecute() {
    const bool underWay = querying() || m_mastercon.active();
    emptyList();
    if (underWay) {
        cancelQuery();
        return;
    }
    if (m_mastercon.host().empty() || m_mastercon.port() == 0) {
        m_platform.showMessage(kCannotConnect);
        return;
    }
    m_phase = Phase::Connecting;
    m_controls.lblNumServers.setCaption("Connecting to " + m_mastercon.host() + ":" +
                                        tk::intText(m_mastercon.port()) + std::string(kEllipsis));
    deadlineTimer.setInterval(kDeadlineMs);
    restart(deadlineTimer);
    // A connection that fails while it is being started reports here, once.
    m_connecting = true;
    m_failedAtOnce.reset();
    m_mastercon.open();
    m_connecting = false;
    if (m_failedAtOnce) {
        const std::string text = withReason(kCannotConnect, *m_failedAtOnce);
        endConnection();
        m_controls.lblNumServers.setCaption(text);
        m_platform.showMessage(text);
    }
}

void MasterClient::cancelQuery() {
    if (!querying() && !m_mastercon.active()) {
        return;
    }
    endConnection();
    m_controls.lblNumServers.setCaption(kCancelled);
}

void MasterClient::masterconConnect() {
    if (m_phase != Phase::Connecting) {
        return;
    }
    // Today's masters greet first and refuse a request that does not answer
    // the greeting; older ones wait for the request.
    m_phase = Phase::AwaitingGreeting;
    m_greeting.clear();
    m_controls.lblNumServers.setCaption(kReceiving);
    greetingTimer.setInterval(kGreetingWaitMs);
    restart(greetingTimer);
}

void MasterClient::greetingTimerTimer() {
    greetingTimer.setEnabled(false);
    if (m_phase != Phase::AwaitingGreeting) {
        return;
    }
    // Whatever came is no greeting that could be answered: the start of one
    // cut short, or nothing at all.
    m_greeting.clear();
    m_phase = Phase::Receiving;
    if (sendRequest(kPlainListRequest)) {
        requestSent();
    }
}

bool MasterClient::sendRequest(std::string_view request) {
    if (m_mastercon.send(request)) {
        return true;
    }
    // A connection that takes no request gives no list.
    endConnection();
    m_controls.lblNumServers.setCaption(kCannotSend);
    m_platform.showMessage(kCannotSend);
    return false;
}

void MasterClient::requestSent() {
    silenceTimer.setInterval(kSilenceMs);
    restart(silenceTimer);
}

void MasterClient::masterconRead(std::string_view chunk) {
    query::countReceived(m_records, m_controls.statusBar, chunk.size());
    if (m_phase == Phase::Receiving) {
        restart(silenceTimer);
        collectReply(chunk);
        return;
    }
    if (m_phase != Phase::AwaitingGreeting) {
        return; // nothing asked for it
    }

    // A greeting is at most a few dozen bytes: what came before this chunk is
    // the start of one, and a few bytes of the chunk decide.
    const std::string before = std::exchange(m_greeting, {});
    std::string head = before;
    head.append(chunk.substr(0, kSecureGreeting.size() + kEndMarker.size()));
    const Greeting greeting = readGreeting(head);
    if (greeting.kind == Greeting::Kind::Incomplete) {
        m_greeting = std::move(head);
        m_controls.lblNumServers.setCaption(kReceiving);
        return; // the greeting timer goes on
    }
    greetingTimer.setEnabled(false);
    m_phase = Phase::Receiving;
    if (greeting.kind == Greeting::Kind::Secure) {
        if (!sendRequest(greetingAnswer(greeting.challenge)) || !sendRequest(kListRequest)) {
            return;
        }
        requestSent();
        m_greetingFinalDue = true;
        collectReply(chunk.substr(greeting.length - before.size()));
        return;
    }
    // A master that speaks first without a greeting wants no answer, and
    // what it said is the reply.
    if (!sendRequest(kPlainListRequest)) {
        return;
    }
    requestSent();
    collectReply(before);
    if (querying()) {
        collectReply(chunk);
    }
}

void MasterClient::collectReply(std::string_view data) {
    if (m_greetingFinalDue) {
        // The greeting's own "\final\" may follow it, cut anywhere.
        const std::size_t take = std::min(data.size(), kEndMarker.size() - m_held.size());
        m_held.append(data.substr(0, take));
        data.remove_prefix(take);
        if (m_held.size() < kEndMarker.size() && kEndMarker.starts_with(m_held)) {
            m_controls.lblNumServers.setCaption(kReceiving);
            return;
        }
        m_greetingFinalDue = false;
        const std::string held = std::exchange(m_held, {});
        if (held != kEndMarker) {
            // No final: what was held starts the reply.
            const Took took = takeReply(held);
            if (took != Took::More) {
                took == Took::Complete ? replyComplete() : failQuery(kTooMuch);
                return;
            }
        }
    }
    switch (takeReply(data)) {
    case Took::Complete:
        replyComplete();
        break;
    case Took::TooMuch:
        failQuery(kTooMuch);
        break;
    case Took::More:
        m_controls.lblNumServers.setCaption(kReceiving);
        break;
    }
}

MasterClient::Took MasterClient::takeReply(std::string_view part) {
    const std::size_t before = masterReply.size();
    const std::size_t room = kMaxReplyBytes - std::min(before, kMaxReplyBytes);
    masterReply.append(part.substr(0, room));
    // The first end marker ends the list, also one cut between two parts.
    const std::size_t from = before - std::min(before, kEndMarker.size() - 1);
    const std::size_t end = masterReply.find(kEndMarker, from);
    if (end != std::string::npos) {
        masterReply.resize(end + kEndMarker.size());
        return Took::Complete;
    }
    return part.size() > room ? Took::TooMuch : Took::More;
}

void MasterClient::replyComplete() {
    // Nothing after the list is read: the connection ends here.
    endConnection();
    lastMasterReply = std::exchange(masterReply, {});
    masterCount = ParseMasterReply(kListKey, *lastMasterReply);
    listComplete();
}

void MasterClient::failQuery(std::string_view reason) {
    const std::string text = withReason(kConnectionFailed, reason);
    endConnection();
    m_controls.lblNumServers.setCaption(text);
    m_platform.showMessage(text);
}

void MasterClient::endConnection() {
    // Idle first: the close below reports a disconnect, which is no failure.
    m_phase = Phase::Idle;
    greetingTimer.setEnabled(false);
    silenceTimer.setEnabled(false);
    deadlineTimer.setEnabled(false);
    m_greeting.clear();
    m_greetingFinalDue = false;
    m_held.clear();
    m_mastercon.close();
}

void MasterClient::masterconError(const std::string& reason) {
    if (m_connecting) {
        m_failedAtOnce = reason;
        return;
    }
    if (!querying()) {
        return;
    }
    failQuery(reason);
}

void MasterClient::masterconDisconnect() {
    if (!querying()) {
        return; // closed here, or after the list
    }
    // A master that refuses the answer to its greeting closes without a word;
    // a list cut off by the close is no whole list.
    failQuery(kClosedEarly);
}

void MasterClient::silenceTimerTimer() {
    silenceTimer.setEnabled(false);
    if (m_phase == Phase::Receiving) {
        failQuery(kSilent);
    }
}

void MasterClient::deadlineTimerTimer() {
    deadlineTimer.setEnabled(false);
    if (querying()) {
        failQuery(m_phase == Phase::Connecting ? kNoConnection : kTooSlow);
    }
}

void MasterClient::actOpenServersExecute() {
    MasterFileText file = readMasterFile(m_masterFile);
    if (!file.text) {
        m_platform.showMessage(file.error);
        return;
    }
    // An opened list replaces a query under way.
    if (querying()) {
        endConnection();
    }
    emptyList();
    lastMasterReply = std::move(*file.text);
    masterCount = ParseMasterReply(kListKey, listText(*lastMasterReply));
    listComplete();
}

void MasterClient::actSaveServersExecute() {
    if (!lastMasterReply) {
        m_platform.showMessage(kNothingToSave);
        return;
    }
    if (const auto error = writeMasterFile(m_masterFile, *lastMasterReply)) {
        m_platform.showMessage(*error);
    }
}

int MasterClient::ParseMasterReply(std::string_view key, std::string_view text) {
    return parseMasterReply(key, text, masterList, masterCount);
}

void MasterClient::listComplete() {
    m_controls.lblNumServers.setCaption("Servers: " + tk::intText(masterCount));
    if (onListComplete) {
        onListComplete();
    }
}

} // namespace serverlist
