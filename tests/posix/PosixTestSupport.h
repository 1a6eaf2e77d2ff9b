#pragma once

#include "posix/EventLoop.h"
#include "posix/ServicePlatform.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace posixtest {

// Runs the loop until `done` holds or the deadline passes; whether it held.
inline bool runUntil(posix::EventLoop& loop, const std::function<bool()>& done,
                     std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        loop.runOnce(static_cast<int>(std::min<long long>(left, 50)));
    }
    return true;
}

// A platform on a loop of its own whose log is kept.
struct Rig {
    posix::EventLoop loop;
    std::vector<std::string> log;
    posix::ServicePlatform platform{loop,
                                    [this](std::string_view line) { log.emplace_back(line); }};
};

// A TCP socket listening on 127.0.0.1 on a port of the system's choice.
struct Listener {
    int fd = -1;
    std::uint16_t port = 0;

    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
            ::close(fd);
            fd = -1;
            return;
        }
        port = ntohs(a.sin_port);
    }
    ~Listener() { stop(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Ends a blocked accept() of a server thread.
    void stop() {
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
            fd = -1;
        }
    }
};

// A port nothing listens on (bound for a moment, then given back).
inline std::uint16_t closedPort() {
    Listener l;
    const std::uint16_t port = l.port;
    return port;
}

} // namespace posixtest
