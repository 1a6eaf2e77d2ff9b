#include "toolkit/UdpSocket.h"

#include "toolkit/Platform.h"

namespace tk {

UdpSocket::UdpSocket(Platform& platform)
    : m_platform(platform), m_driver(platform.createUdpDriver(*this)) {}

UdpSocket::~UdpSocket() = default;

bool UdpSocket::setLocalPort(std::uint16_t port) {
    m_localPort = port;
    return m_driver->bind(port);
}

void UdpSocket::setRemote(std::string host, std::uint16_t port) {
    m_remoteHost = std::move(host);
    m_remotePort = port;
}

bool UdpSocket::send(std::string_view bytes) {
    if (m_remoteHost.empty()) {
        return false;
    }
    return m_driver->sendTo(m_remoteHost, m_remotePort, bytes);
}

void UdpSocket::deliver(std::string_view bytes, const std::string& fromHost, std::uint16_t fromPort,
                        std::chrono::microseconds waited) {
    if (bytes.size() > kMaxDatagram) {
        bytes = bytes.substr(0, kMaxDatagram);
    }
    // In whole milliseconds, rounded down: the tick count is itself whole
    // milliseconds rounded down, and a wait rounded up could stamp an answer
    // from the LAN a tick before its ping went out, which no round trip can
    // be. A wait beyond the tick count's range (or a negative one from a
    // clock that stepped) counts as none.
    const auto waitedMs = waited.count() / 1000;
    const bool plausible = waitedMs > 0 && waitedMs < std::int64_t{1} << 31;
    m_arrivalTick =
        m_platform.tickCount() - (plausible ? static_cast<std::uint32_t>(waitedMs) : 0U);
    if (onDataReceived) {
        onDataReceived(bytes, fromHost, fromPort);
    }
}

} // namespace tk
