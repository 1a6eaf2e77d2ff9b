/*
 * Serves WebhookEndpoint over loopback TCP from one background thread. run polls a wake pipe, the
 * listening socket and each connection. read feeds received bytes to the connection's
 * HttpRequestReader and queues each answer, and write drains that queue. stop wakes the loop
 * through the pipe and joins the thread. Log lines are also kept in m_lines under m_mutex, so
 * logLines can read them from another thread.
 */
#include "WebhookServer.h"

#include "ServerOptions.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace utlab {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// At this many open connections, accept stops taking new ones until some close.
constexpr std::size_t kMaxConnections = 64;

} // namespace

// The initializers depend on declaration order: m_options must be moved in before its port is
// read, and m_socket must be bound before localPort reads the port actually given, which differs
// when 0 asked for any free port.
WebhookServer::WebhookServer(WebhookOptions options)
    : m_options(std::move(options)), m_socket(bindLoopbackTcp(m_options.port, true)),
      m_port(localPort(m_socket)), m_wake(makeWakePipe()), m_endpoint(m_options.retryAfterMs) {
    if (!m_options.log.empty()) {
        m_log = std::fopen(m_options.log.c_str(), "a");
        if (m_log == nullptr) {
            throw ConfigError("cannot open the webhook log \"" + m_options.log + "\"");
        }
    }
}

WebhookServer::~WebhookServer() {
    stop();
    if (m_log != nullptr) {
        std::fclose(m_log);
    }
}

void WebhookServer::start() {
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
    }
}

// The byte makes the wake pipe readable, and run answers that by returning. The joinable test
// makes later calls do nothing.
void WebhookServer::stop() {
    if (m_thread.joinable()) {
        const char byte = 1;
        (void)::write(m_wake.write.get(), &byte, 1);
        m_thread.join();
    }
}

std::vector<std::string> WebhookServer::logLines() const {
    const std::lock_guard lock(m_mutex);
    return m_lines;
}

void WebhookServer::run() {
    std::vector<pollfd> fds;
    while (true) {
        fds.clear();
        // Slot 0 is the wake pipe, slot 1 the listener, and connection i is slot i + 2. A
        // connection with queued output waits only for POLLOUT, so no more requests are read from
        // it until its answers are sent.
        fds.push_back({m_wake.read.get(), POLLIN, 0});
        fds.push_back({m_socket.get(), POLLIN, 0});
        for (const Connection& c : m_connections) {
            fds.push_back(
                {c.socket.get(), static_cast<short>(c.writing.empty() ? POLLIN : POLLOUT), 0});
        }
        // There is no timeout. A poll error other than EINTR ends the thread.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        // Connections first: accepting adds to the list the events are read from.
        std::vector<Connection> kept;
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            Connection& c = m_connections[i];
            const short events = fds[i + 2].revents;
            bool alive = true;
            if ((events & POLLOUT) != 0) {
                alive = write(c);
            } else if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) {
                alive = read(c);
            }
            if (alive) {
                kept.push_back(std::move(c));
            }
        }
        m_connections = std::move(kept);
        if ((fds[1].revents & POLLIN) != 0) {
            accept();
        }
    }
}

void WebhookServer::accept() {
    while (m_connections.size() < kMaxConnections) {
        UniqueFd socket(::accept4(m_socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.valid()) {
            return;
        }
        m_connections.push_back(Connection{std::move(socket), {}, {}, false});
    }
}

bool WebhookServer::read(Connection& connection) {
    char buffer[kReadChunk];
    const ssize_t got = ::recv(connection.socket.get(), buffer, sizeof buffer, 0);
    // A return of 0 is an orderly close by the peer. Errors other than EAGAIN and EINTR also end
    // the connection, while those two keep it.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        return false;
    }
    if (got < 0) {
        return true;
    }
    connection.reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    // Several pipelined requests arriving in one read are all answered, in order, into the same
    // output queue.
    while (auto request = connection.reader.next()) {
        const WebhookReply reply = m_endpoint.answer(*request);
        log(reply.logLine);
        connection.writing += reply.response;
        if (auto c = request->header("Connection"); c && *c == "close") {
            connection.closeWhenSent = true;
        }
    }
    if (!connection.reader.broken().empty()) {
        const WebhookReply reply =
            WebhookEndpoint::broken(connection.reader.brokenStatus(), connection.reader.broken());
        log(reply.logLine);
        connection.writing += reply.response;
        connection.closeWhenSent = true;
    }
    // Sends right away instead of waiting for the next poll. A connection with nothing to send
    // stays open.
    return connection.writing.empty() || write(connection);
}

bool WebhookServer::write(Connection& connection) {
    while (!connection.writing.empty()) {
        const ssize_t sent = ::send(connection.socket.get(), connection.writing.data(),
                                    connection.writing.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            // A full socket keeps the connection, with the rest queued for POLLOUT. Any other send
            // error drops the connection.
            return errno == EAGAIN || errno == EINTR;
        }
        connection.writing.erase(0, static_cast<std::size_t>(sent));
    }
    return !connection.closeWhenSent;
}

void WebhookServer::log(const std::string& line) {
    {
        const std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    }
    // The file write happens outside the lock. log is reached only from run's thread, so lines do
    // not interleave.
    std::FILE* out = m_log != nullptr ? m_log : stdout;
    std::fputs((line + "\n").c_str(), out);
    std::fflush(out);
}

} // namespace utlab
