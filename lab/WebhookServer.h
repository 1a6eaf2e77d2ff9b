#pragma once

#include "Socket.h"
#include "WebhookEndpoint.h"
#include "WebhookOptions.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace utlab {

// The webhook endpoint served over HTTP/1.1 on 127.0.0.1 by a thread of its
// own: connections stay open for more requests, each request is answered by
// the endpoint and logged as one JSON line (to the options' log file, else
// standard output), flushed at once.
class WebhookServer {
public:
    // Binds the port and opens the log; throws std::system_error or ConfigError.
    explicit WebhookServer(WebhookOptions options);
    ~WebhookServer();
    WebhookServer(const WebhookServer&) = delete;
    WebhookServer& operator=(const WebhookServer&) = delete;

    void start();
    // Stops serving and joins the thread. Idempotent.
    void stop();

    [[nodiscard]] std::uint16_t port() const { return m_port; }
    // Every log line so far, for tests in the same process.
    [[nodiscard]] std::vector<std::string> logLines() const;

private:
    struct Connection {
        UniqueFd socket;
        HttpRequestReader reader;
        std::string writing;
        bool closeWhenSent = false;
    };

    void run();
    void accept();
    // False when the connection is done.
    bool read(Connection& connection);
    static bool write(Connection& connection);
    void log(const std::string& line);

    WebhookOptions m_options;
    UniqueFd m_socket;
    std::uint16_t m_port = 0;
    WakePipe m_wake;
    std::FILE* m_log = nullptr;
    WebhookEndpoint m_endpoint;
    std::vector<Connection> m_connections;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::thread m_thread;
};

} // namespace utlab
