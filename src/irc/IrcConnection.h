#pragma once

#include "irc/IrcMessage.h"
#include "irc/LineSplitter.h"
#include "irc/LinkWatch.h"
#include "irc/ReconnectSchedule.h"
#include "irc/Registration.h"
#include "irc/SendQueue.h"
#include "irc/ServerSupport.h"

#include "toolkit/Platform.h"
#include "toolkit/TcpClientSocket.h"
#include "toolkit/Timer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// The connection to the IRC server: the socket and its events, the
// registration, the answer to every PING, the paced queue of outgoing
// lines, the watch over a silent link and the attempts to connect again
// after a loss. It hands every received line, one at a time, to the window.
class IrcConnection {
public:
    struct Server {
        std::string host;
        std::uint16_t port = 6667;
        tk::TlsOptions tls;
        Identity identity;
    };

    explicit IrcConnection(tk::Platform& platform);
    IrcConnection(const IrcConnection&) = delete;
    IrcConnection& operator=(const IrcConnection&) = delete;

    // The user connects: the socket opens, and after every loss of the
    // connection it opens again, until close() or quit().
    void open(Server server);
    // The user disconnects: closes without QUIT and connects no more.
    void close();
    // Sends QUIT with the text at once, then closes; connects no more.
    void quit(std::string_view text);
    // Sends QUIT with the text at once, ahead of anything waiting (which is
    // dropped), and leaves the server to close; connects no more. False when
    // not connected.
    bool goodbye(std::string_view text);

    // Queues one line (without line end) while connected, paced; otherwise
    // it is dropped. CR, LF and NUL become blanks, and a line too long for
    // the server is cut. False when it was dropped.
    bool send(std::string_view line);
    // Queues the lines of one answer to somebody's command, behind the
    // bot's own lines (see SendQueue): all of them, or none when too many
    // answers wait already (false) or when not connected.
    bool answer(const std::vector<std::string>& lines);

    [[nodiscard]] bool connected() const {
        return irc.state() == tk::TcpClientSocket::State::Connected;
    }
    [[nodiscard]] bool registered() const { return connected() && m_registration.registered(); }
    // The socket is open, or an attempt to connect again is waiting.
    [[nodiscard]] bool active() const { return irc.active() || reconnectTimer.enabled(); }
    [[nodiscard]] const ServerSupport& support() const { return m_support; }
    [[nodiscard]] const std::string& nick() const { return m_registration.nick(); }
    [[nodiscard]] std::size_t queued() const { return m_queue.size(); }
    // The mark of the last line send() queued, and whether that line (or
    // any queued before it) still waits to leave.
    [[nodiscard]] std::uint64_t lastQueued() const { return m_queue.pushed(); }
    [[nodiscard]] bool waiting(std::uint64_t mark) const { return m_queue.holds(mark); }

    // Handlers.
    void ircLookup();
    void ircConnecting();
    void ircConnect();
    void ircDisconnect();
    void ircError(const std::string& message);
    void ircRead(std::string_view bytes);
    void paceTimerTimer();
    void reconnectTimerTimer();
    void linkTimerTimer();

    // Panel 3's text: "IRC lookup", "connecting", "connected", "offline",
    // or "offline: " and the reason the connection failed or ended.
    std::function<void(const std::string&)> onStatus;
    std::function<void(const std::string&)> onHistory;
    // The connection is made (registration starts).
    std::function<void()> onConnected;
    // The server welcomed the bot: channels may be joined now.
    std::function<void()> onRegistered;
    // Every received line but PING, raw (without its line end) and parsed.
    std::function<void(const std::string&, const IrcMessage&)> onLine;
    // The connection has ended, for whatever reason.
    std::function<void()> onDisconnected;

    tk::TcpClientSocket irc;
    tk::Timer paceTimer;      // the next paced line
    tk::Timer reconnectTimer; // the next attempt after a loss
    tk::Timer linkTimer;      // looks at the silence every second

private:
    void wire();
    void status(const std::string& text);
    void history(const std::string& text);
    void pump();
    void sendNow(std::string line);
    void takeLine(const std::string& line);
    // The connection ended or failed: show why, and connect again later
    // while the user wants to be connected.
    void ended(const std::string& reason);
    // Closes the socket for a reason of our own; connects again if wanted.
    void drop(const std::string& reason, bool again);

    tk::Platform& m_platform;
    Server m_server;
    bool m_wanted = false;     // the user wants to be connected
    bool m_closing = false;    // the socket is being closed by us
    std::string m_closeReason; // why we close it; empty when the user did
    bool m_reconnectAfterClose = false;
    std::string m_serverError; // the text of the server's ERROR line
    bool m_botModeSent = false;
    LineSplitter m_splitter;
    SendQueue m_queue;
    Registration m_registration;
    ServerSupport m_support;
    LinkWatch m_link;
    ReconnectSchedule m_schedule;
};

} // namespace irc
