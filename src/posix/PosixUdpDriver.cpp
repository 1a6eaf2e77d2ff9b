/*
 * Sends and receives datagrams for a core UDP socket, resolving host names through HostLookups. A
 * datagram for a host still being looked up waits in m_waiting. It is written once lookedUp gets
 * the address, or dropped when the lookup fails.
 */
#include "posix/PosixUdpDriver.h"

namespace posix {

PosixUdpDriver::PosixUdpDriver(EventLoop& loop, tk::UdpSocket& socket)
    : m_owner(socket), m_socket(loop, tk::UdpSocket::kMaxDatagram,
                                [this](std::string_view bytes, const Address& from,
                                       std::chrono::microseconds waited) {
                                    m_owner.deliver(bytes, addressText(from), from.port(), waited);
                                }),
      m_hosts(loop, [this](const std::string& host, const std::optional<Address>& address) {
          lookedUp(host, address);
      }) {}

bool PosixUdpDriver::bind(std::uint16_t port) {
    // Binding again to the port already held succeeds without touching the socket. Port 0 is never
    // treated as already bound.
    if (port != 0 && m_boundPort == port) {
        return true;
    }
    m_boundPort.reset();
    if (m_socket.bind(port) == DatagramSocket::Bind::Bound) {
        m_boundPort = port;
        return true;
    }
    m_socket.close();
    if (port != 0) {
        // The port is taken: stay able to send from a port of the system's choice.
        (void)m_socket.bind(0);
    }
    return false;
}

bool PosixUdpDriver::sendTo(const std::string& host, std::uint16_t port, std::string_view bytes) {
    const HostLookups::Result found = m_hosts.find(host);
    switch (found.state) {
    case HostLookups::State::Ready:
        return writeTo(found.address, port, bytes);
    case HostLookups::State::Failed:
        return false;
    case HostLookups::State::Pending:
        break;
    }
    // At most kMaxWaiting datagrams wait per host, and the oldest is dropped first. Queuing counts
    // as sent, so the core gets true.
    std::deque<Waiting>& waiting = m_waiting[host];
    if (waiting.size() >= kMaxWaiting) {
        waiting.pop_front();
    }
    waiting.push_back(Waiting{port, std::string(bytes)});
    return true;
}

void PosixUdpDriver::lookedUp(const std::string& host, const std::optional<Address>& address) {
    const auto it = m_waiting.find(host);
    if (it == m_waiting.end()) {
        return;
    }
    // The queue is moved out and erased before writing, so the entry is gone even when the lookup
    // failed.
    const std::deque<Waiting> waiting = std::move(it->second);
    m_waiting.erase(it);
    if (!address) {
        return; // dropped: the core sees no reply, as for a lost datagram
    }
    for (const Waiting& w : waiting) {
        (void)writeTo(*address, w.port, w.bytes);
    }
}

bool PosixUdpDriver::writeTo(const Address& address, std::uint16_t port, std::string_view bytes) {
    // A socket that was never bound is bound to a system-chosen port at its first send.
    if (!m_socket.bound() && m_socket.bind(0) != DatagramSocket::Bind::Bound) {
        return false;
    }
    return m_socket.writeTo(address, port, bytes);
}

} // namespace posix
