#pragma once

#include "posix/Address.h"
#include "posix/DatagramSocket.h"

#include "toolkit/UdpSocket.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace posix {

// A core UDP socket on a DatagramSocket, bound on every local address, IPv4
// and IPv6 where the system has both. Host names are looked up in the
// background: a datagram for a name whose lookup is under way waits for the
// answer (the newest kMaxWaiting per host), and sendTo reports it sent. A
// name that did not resolve fails at once for a while.
class PosixUdpDriver final : public tk::UdpDriver {
public:
    static constexpr std::size_t kMaxWaiting = 4;

    PosixUdpDriver(EventLoop& loop, tk::UdpSocket& socket);
    PosixUdpDriver(const PosixUdpDriver&) = delete;
    PosixUdpDriver& operator=(const PosixUdpDriver&) = delete;

    [[nodiscard]] bool bind(std::uint16_t port) override;
    [[nodiscard]] bool sendTo(const std::string& host, std::uint16_t port,
                              std::string_view bytes) override;
    // A host name matches the address its lookup gave.
    [[nodiscard]] bool sameHost(const std::string& host,
                                const std::string& address) const override {
        return m_hosts.sameHost(host, address);
    }

private:
    struct Waiting {
        std::uint16_t port;
        std::string bytes;
    };

    bool writeTo(const Address& address, std::uint16_t port, std::string_view bytes);
    void lookedUp(const std::string& host, const std::optional<Address>& address);

    tk::UdpSocket& m_owner;
    DatagramSocket m_socket;
    // The port asked for by the last successful bind; empty while unbound or
    // when the port was taken.
    std::optional<std::uint16_t> m_boundPort;
    std::map<std::string, std::deque<Waiting>> m_waiting; // by host name
    HostLookups m_hosts;
};

} // namespace posix
