#include "serverlist/MasterQuery.h"

#include "serverlist/MasterHandshake.h"
#include "serverlist/MasterReply.h"

#include <algorithm>
#include <utility>

namespace serverlist {

namespace {

// Why a query ended without its list.
constexpr std::string_view kClosedEarly =
    "the master closed the connection before sending its list";
constexpr std::string_view kTooMuch = "the master sent more than a server list";
constexpr std::string_view kSilent = "the master sent nothing for 30 seconds";
constexpr std::string_view kNoConnection = "no connection within 60 seconds";
constexpr std::string_view kTooSlow = "the master did not send its whole list within 60 seconds";

void restart(tk::Timer& timer) {
    timer.setEnabled(false);
    timer.setEnabled(true);
}

} // namespace

std::string withReason(std::string_view text, std::string_view reason) {
    std::string out(text);
    if (!reason.empty()) {
        out += " (";
        out += reason;
        out += ")";
    }
    return out;
}

MasterQuery::MasterQuery(tk::Platform& platform, tk::TcpClientSocket& mastercon)
    : greetingTimer(platform, kGreetingWaitMs), silenceTimer(platform, kSilenceMs),
      deadlineTimer(platform, kDeadlineMs), m_mastercon(mastercon) {}

void MasterQuery::wire() {
    m_mastercon.onConnect = [this] { masterconConnect(); };
    m_mastercon.onRead = [this](std::string_view chunk) { masterconRead(chunk); };
    m_mastercon.onError = [this](const std::string& reason) { masterconError(reason); };
    m_mastercon.onDisconnect = [this] { masterconDisconnect(); };
    greetingTimer.onTimer = [this] { greetingTimerTimer(); };
    silenceTimer.onTimer = [this] { silenceTimerTimer(); };
    deadlineTimer.onTimer = [this] { deadlineTimerTimer(); };
}

void MasterQuery::start() {
    reply.clear();
    reply.shrink_to_fit();
    if (m_mastercon.host().empty() || m_mastercon.port() == 0) {
        fail(std::string(kCannotConnect));
        return;
    }
    m_phase = Phase::Connecting;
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
        fail(text);
    }
}

void MasterQuery::cancel() {
    endConnection();
}

void MasterQuery::masterconConnect() {
    if (m_phase != Phase::Connecting) {
        return;
    }
    // Today's masters greet first and refuse a request that does not answer
    // the greeting; older ones wait for the request.
    m_phase = Phase::AwaitingGreeting;
    m_greeting.clear();
    receiving();
    greetingTimer.setInterval(kGreetingWaitMs);
    restart(greetingTimer);
}

void MasterQuery::receiving() {
    if (onReceiving) {
        onReceiving();
    }
}

void MasterQuery::greetingTimerTimer() {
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

bool MasterQuery::sendRequest(std::string_view request) {
    if (m_mastercon.send(request)) {
        return true;
    }
    // A connection that takes no request gives no list.
    endConnection();
    fail(std::string(kCannotSend));
    return false;
}

void MasterQuery::requestSent() {
    silenceTimer.setInterval(kSilenceMs);
    restart(silenceTimer);
}

void MasterQuery::masterconRead(std::string_view chunk) {
    if (onBytes) {
        onBytes(chunk.size());
    }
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
        receiving();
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

void MasterQuery::collectReply(std::string_view data) {
    if (m_greetingFinalDue) {
        // The greeting's own "\final\" may follow it, cut anywhere.
        const std::size_t take = std::min(data.size(), kEndMarker.size() - m_held.size());
        m_held.append(data.substr(0, take));
        data.remove_prefix(take);
        if (m_held.size() < kEndMarker.size() && kEndMarker.starts_with(m_held)) {
            receiving();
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
        receiving();
        break;
    }
}

MasterQuery::Took MasterQuery::takeReply(std::string_view part) {
    const std::size_t before = reply.size();
    const std::size_t room = kMaxReplyBytes - std::min(before, kMaxReplyBytes);
    reply.append(part.substr(0, room));
    // The first end marker ends the list, also one cut between two parts.
    const std::size_t from = before - std::min(before, kEndMarker.size() - 1);
    const std::size_t end = reply.find(kEndMarker, from);
    if (end != std::string::npos) {
        reply.resize(end + kEndMarker.size());
        return Took::Complete;
    }
    return part.size() > room ? Took::TooMuch : Took::More;
}

void MasterQuery::replyComplete() {
    // Nothing after the list is read: the connection ends here.
    endConnection();
    std::string list = std::exchange(reply, {});
    if (onComplete) {
        onComplete(std::move(list));
    }
}

void MasterQuery::fail(const std::string& text) {
    if (onFailed) {
        onFailed(text);
    }
}

void MasterQuery::failQuery(std::string_view reason) {
    endConnection();
    fail(withReason(kConnectionFailed, reason));
}

void MasterQuery::endConnection() {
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

void MasterQuery::masterconError(const std::string& reason) {
    if (m_connecting) {
        m_failedAtOnce = reason;
        return;
    }
    if (!querying()) {
        return;
    }
    failQuery(reason);
}

void MasterQuery::masterconDisconnect() {
    if (!querying()) {
        return; // closed here, or after the list
    }
    // A master that refuses the answer to its greeting closes without a word;
    // a list cut off by the close is no whole list.
    failQuery(kClosedEarly);
}

void MasterQuery::silenceTimerTimer() {
    silenceTimer.setEnabled(false);
    if (m_phase == Phase::Receiving) {
        failQuery(kSilent);
    }
}

void MasterQuery::deadlineTimerTimer() {
    deadlineTimer.setEnabled(false);
    if (querying()) {
        failQuery(m_phase == Phase::Connecting ? kNoConnection : kTooSlow);
    }
}

} // namespace serverlist
