/*
 * Keeps one IRC server connection. open() stores the server and opens the socket; the socket
 * callbacks set in wire() drive registration, reading and ending, and three timers pace sending,
 * retry connecting and watch the link. Outgoing lines are cleaned, cut to kMaxLineBytes and
 * released through pump(), except QUIT, which goes straight to the socket. Incoming bytes are
 * split into lines: PING is answered ahead of the queue, registration and server support see each
 * message, and the rest reaches onLine. m_wanted decides whether ended() schedules another
 * attempt, and m_closing marks a disconnect caused by close() or drop().
 */
#include "irc/IrcConnection.h"

#include "irc/IrcText.h"

#include <algorithm>

namespace irc {

namespace {

constexpr const char* kLineEnd = "\n";
constexpr int kLinkCheckMs = 1000;

} // namespace

IrcConnection::IrcConnection(tk::Platform& platform)
    : irc(platform), paceTimer(platform, 1000), reconnectTimer(platform, 5000),
      linkTimer(platform, kLinkCheckMs), m_platform(platform) {
    wire();
}

void IrcConnection::wire() {
    irc.onLookup = [this] { ircLookup(); };
    irc.onConnecting = [this] { ircConnecting(); };
    irc.onConnect = [this] { ircConnect(); };
    irc.onDisconnect = [this] { ircDisconnect(); };
    irc.onError = [this](const std::string& message) { ircError(message); };
    irc.onRead = [this](std::string_view bytes) { ircRead(bytes); };
    paceTimer.onTimer = [this] { paceTimerTimer(); };
    reconnectTimer.onTimer = [this] { reconnectTimerTimer(); };
    linkTimer.onTimer = [this] { linkTimerTimer(); };
}

void IrcConnection::status(const std::string& text) {
    if (onStatus) {
        onStatus(text);
    }
}

void IrcConnection::history(const std::string& text) {
    if (onHistory) {
        onHistory(text);
    }
}

void IrcConnection::open(Server server) {
    m_server = std::move(server);
    m_wanted = true;
    // The retry schedule restarts and any pending retry is cancelled before the socket opens.
    m_schedule.reset();
    reconnectTimer.setEnabled(false);
    irc.setHost(m_server.host);
    irc.setPort(m_server.port);
    irc.setTls(m_server.tls);
    irc.open();
}

void IrcConnection::close() {
    m_wanted = false;
    // Read before the timer stops, so a called-off retry can still be reported.
    const bool waiting = reconnectTimer.enabled();
    reconnectTimer.setEnabled(false);
    if (irc.active()) {
        // m_closing is set only while irc.close() runs, so ircDisconnect treats a disconnect
        // reported inside that call as ours. The empty reason there gives plain "offline".
        m_closing = true;
        m_closeReason.clear();
        m_reconnectAfterClose = false;
        irc.close();
        m_closing = false;
    } else if (waiting) {
        history("No more attempts to connect");
        status("offline");
    }
}

void IrcConnection::quit(std::string_view text) {
    if (connected()) {
        // At once, ahead of anything waiting: the socket closes right after.
        m_queue.reset();
        (void)irc.send(cutAtCharacter(cleanText("QUIT :" + std::string(text)), kMaxLineBytes) +
                       kLineEnd);
    }
    close();
}

bool IrcConnection::goodbye(std::string_view text) {
    if (!connected()) {
        return false;
    }
    // Nothing is closed here: the server ends the connection, and with m_wanted false ended()
    // schedules no retry.
    m_wanted = false;
    reconnectTimer.setEnabled(false);
    m_queue.reset();
    paceTimer.setEnabled(false);
    return irc.send(cutAtCharacter(cleanText("QUIT :" + std::string(text)), kMaxLineBytes) +
                    kLineEnd);
}

bool IrcConnection::send(std::string_view line) {
    if (!connected()) {
        return false;
    }
    // A full queue drops this line, with a history note and false.
    if (!m_queue.push(cutAtCharacter(cleanText(line), kMaxLineBytes) + kLineEnd)) {
        history("Too many lines waiting to be sent: one dropped");
        return false;
    }
    pump();
    return true;
}

bool IrcConnection::answer(const std::vector<std::string>& lines) {
    if (!connected()) {
        return false;
    }
    std::vector<std::string> ready;
    ready.reserve(lines.size());
    for (const std::string& line : lines) {
        ready.push_back(cutAtCharacter(cleanText(line), kMaxLineBytes) + kLineEnd);
    }
    // pushAnswer takes all the lines or none.
    if (!m_queue.pushAnswer(std::move(ready))) {
        return false;
    }
    pump();
    return true;
}

void IrcConnection::sendNow(std::string line) {
    // Put at the front of the queue, which is used for PONG and the keep-alive PING.
    m_queue.pushFront(cutAtCharacter(cleanText(line), kMaxLineBytes) + kLineEnd);
    pump();
}

void IrcConnection::pump() {
    const std::uint32_t now = m_platform.tickCount();
    // Sends what the queue releases at this time; a failed socket send stops the loop.
    for (const std::string& line : m_queue.take(now)) {
        if (!irc.send(line)) {
            break;
        }
    }
    paceTimer.setEnabled(false);
    // The timer is armed only when the queue reports a wait and the link is still up. A wait of 0
    // becomes 1 ms.
    if (const auto wait = m_queue.waitMs(now); wait && connected()) {
        paceTimer.setInterval(static_cast<int>(std::max<std::uint32_t>(*wait, 1)));
        paceTimer.setEnabled(true);
    }
}

void IrcConnection::paceTimerTimer() {
    pump();
}

void IrcConnection::ircLookup() {
    status("IRC lookup");
}

void IrcConnection::ircConnecting() {
    history("Attemptimg to connect to: " + irc.host());
    status("connecting");
}

void IrcConnection::ircConnect() {
    // The queue, splitter, server support, error text and bot-mode flag start fresh with each
    // connection.
    m_queue.reset();
    m_splitter.reset();
    m_support = ServerSupport{};
    m_serverError.clear();
    m_botModeSent = false;
    m_link.heard(m_platform.tickCount());
    linkTimer.setEnabled(true);
    status("connected");
    // onConnected runs before the registration lines are sent.
    if (onConnected) {
        onConnected();
    }
    for (const std::string& line : m_registration.start(m_server.identity)) {
        send(line);
    }
}

void IrcConnection::ircDisconnect() {
    if (m_closing) {
        // Closed by us: by the user, or for a reason of our own.
        const std::string reason = m_closeReason;
        const bool again = m_reconnectAfterClose;
        linkTimer.setEnabled(false);
        paceTimer.setEnabled(false);
        m_queue.reset();
        if (onDisconnected) {
            onDisconnected();
        }
        // close() leaves the reason empty. drop() gives one, and then a retry happens only if a
        // connection was still wanted and drop asked for it.
        if (reason.empty()) {
            status("offline");
        } else {
            m_wanted = m_wanted && again;
            ended(reason);
        }
        return;
    }
    // The server's ERROR text, if one came, names the reason.
    ended(m_serverError.empty() ? std::string("connection closed by the server") : m_serverError);
}

void IrcConnection::ircError(const std::string& message) {
    // The socket is closed already; no disconnect follows.
    const bool certificate = !irc.rejectedFingerprint().empty();
    if (certificate) {
        history("The server's certificate was not accepted: " + message);
        history("Its SHA-256 fingerprint: " + irc.rejectedFingerprint());
        // Trying again meets the same certificate.
        m_wanted = false;
    }
    ended(message);
}

void IrcConnection::ended(const std::string& reason) {
    // While m_closing is set, ircDisconnect has done this teardown already.
    if (!m_closing) {
        linkTimer.setEnabled(false);
        paceTimer.setEnabled(false);
        m_queue.reset();
        if (onDisconnected) {
            onDisconnected();
        }
    }
    history("Connection ended: " + reason);
    status("offline: " + reason);
    if (m_wanted) {
        // The schedule gives the pause in seconds. It is reset in open() and on registration.
        const int pause = m_schedule.next();
        history("Connecting again in " + std::to_string(pause) + " s");
        reconnectTimer.setEnabled(false);
        reconnectTimer.setInterval(pause * 1000);
        reconnectTimer.setEnabled(true);
    }
}

void IrcConnection::drop(const std::string& reason, bool again) {
    m_closing = true;
    m_closeReason = reason;
    m_reconnectAfterClose = again;
    irc.close();
    m_closing = false;
}

void IrcConnection::reconnectTimerTimer() {
    reconnectTimer.setEnabled(false);
    if (m_wanted && !irc.active()) {
        irc.open();
    }
}

void IrcConnection::linkTimerTimer() {
    if (!connected()) {
        return;
    }
    // Polled every kLinkCheckMs ms. LinkWatch decides the steps from the last time a line was
    // heard.
    switch (m_link.poll(m_platform.tickCount())) {
    case LinkWatch::Step::None:
        break;
    case LinkWatch::Step::SendPing:
        history("No word from the server for 240 s: asking it with a PING");
        sendNow("PING :skarvell");
        break;
    case LinkWatch::Step::Drop:
        // A silent link is dropped with a retry, unlike a failed registration.
        drop("no answer from the server for 300 s", true);
        break;
    }
}

void IrcConnection::ircRead(std::string_view bytes) {
    // Any bytes count as a sign of life.
    m_link.heard(m_platform.tickCount());
    const LineSplitter::Lines lines = m_splitter.feed(bytes);
    if (lines.dropped > 0) {
        history("A line longer than 8 KB from the server was dropped");
    }
    for (const std::string& line : lines.lines) {
        if (!connected()) {
            return; // a line before this one ended the connection
        }
        takeLine(line);
    }
}

void IrcConnection::takeLine(const std::string& line) {
    const IrcMessage message = parseMessage(line);
    if (message.is("PING")) {
        // Its own token, at once: servers of the ircu family finish the
        // registration only with it.
        sendNow("PONG :" + std::string(message.last()));
        history("Ping & Pong, just went along...");
        return;
    }
    if (message.is("ERROR")) {
        // Kept so the disconnect that follows reports the server's own reason.
        m_serverError = std::string(message.last());
    }
    const Registration::Outcome outcome = m_registration.take(message);
    for (const std::string& note : outcome.notes) {
        history(note);
    }
    for (const std::string& send : outcome.send) {
        this->send(send);
    }
    if (!outcome.failure.empty()) {
        // A registration failure closes the connection without a retry.
        drop(outcome.failure, false);
        return;
    }
    if (outcome.registered) {
        m_schedule.reset();
        history("Registered as " + m_registration.nick());
        if (onRegistered) {
            onRegistered();
        }
    }
    m_support.take(message);
    // The bot mode is asked for once per connection, as soon as the client is registered and the
    // server has named the mode.
    if (m_registration.registered() && !m_botModeSent && !m_support.botMode.empty()) {
        m_botModeSent = true;
        send("MODE " + m_registration.nick() + " +" + m_support.botMode);
    }
    // Checked again because a step above may have dropped the connection.
    if (onLine && connected()) {
        onLine(line, message);
    }
}

} // namespace irc
