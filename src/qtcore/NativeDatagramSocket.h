#pragma once

#include <QHostAddress>
#include <QSocketNotifier>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace qtcore {

// A UDP socket of the system's own, watched by the Qt event loop, for what
// QUdpSocket does not give: the time the system received each datagram
// (SO_TIMESTAMPNS). A ping is the round trip on the wire; during a sweep the
// answers queue up faster than the program reads them, and the time they
// waited in the queue must not count.
//
// Each wake-up reads the datagrams waiting, for at most a few milliseconds
// (the rest at the next one, after the events waiting meanwhile). The socket
// takes IPv6 with IPv4 mapped where the system has IPv6, else IPv4 alone.
// Built where the system offers SO_TIMESTAMPNS (Linux); elsewhere
// QtUdpDriver keeps QUdpSocket.
class NativeDatagramSocket {
public:
    // bytes (at most maxBytes), sender, sender port, how long the datagram
    // waited in the system's queue (0 when the system did not say).
    using Received = std::function<void(std::string_view, const QHostAddress&, std::uint16_t,
                                        std::chrono::microseconds)>;

    NativeDatagramSocket(std::size_t maxBytes, Received onReceived);
    ~NativeDatagramSocket();
    NativeDatagramSocket(const NativeDatagramSocket&) = delete;
    NativeDatagramSocket& operator=(const NativeDatagramSocket&) = delete;

    enum class Bind { Bound, InUse, Failed };
    // Binds a new socket on every local address; the old one is closed first.
    [[nodiscard]] Bind bind(std::uint16_t port);
    [[nodiscard]] bool bound() const { return m_fd >= 0; }
    [[nodiscard]] bool writeTo(const QHostAddress& address, std::uint16_t port,
                               std::string_view bytes);
    void close();

    // Whether this system can build it.
    static constexpr bool kAvailable =
#if defined(__linux__)
        true;
#else
        false;
#endif

private:
    void readAll();

    std::size_t m_maxBytes;
    Received m_onReceived;
    int m_fd = -1;
    bool m_ipv6 = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace qtcore
