#pragma once

#include "posix/Address.h"
#include "posix/EventLoop.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace posix {

// A UDP socket watched by the event loop that tells when the system received
// each datagram (SO_TIMESTAMPNS, where the system has it). A ping is the round
// trip on the wire; during a sweep the answers queue up faster than the
// program reads them, and the time they waited in the queue must not count.
//
// Each wake-up reads every datagram waiting (up to a limit, so a flood does
// not starve the loop). The socket takes IPv6 with IPv4 mapped where the
// system has IPv6, else IPv4 alone.
class DatagramSocket {
public:
    // bytes (at most maxBytes), sender, how long the datagram waited in the
    // system's queue (0 when the system did not say).
    using Received =
        std::function<void(std::string_view, const Address&, std::chrono::microseconds)>;

    DatagramSocket(EventLoop& loop, std::size_t maxBytes, Received onReceived);
    ~DatagramSocket();
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    enum class Bind { Bound, InUse, Failed };
    // Binds a new socket on every local address; the old one is closed first.
    // Without SO_REUSEADDR: a port already used by another program fails
    // here rather than be shared silently (the replies would be split).
    [[nodiscard]] Bind bind(std::uint16_t port);
    [[nodiscard]] bool bound() const { return m_fd >= 0; }
    [[nodiscard]] bool writeTo(const Address& address, std::uint16_t port, std::string_view bytes);
    void close();

private:
    void readAll();

    EventLoop& m_loop;
    std::size_t m_maxBytes;
    Received m_onReceived;
    int m_fd = -1;
    bool m_ipv6 = false;
    EventLoop::Id m_watch = 0;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace posix
