/*
 * Forwards every Stream event to the core socket's matching notification, and opens the stream
 * with the TLS options set last.
 */
#include "posix/PosixTcpDriver.h"

namespace posix {

namespace {

// The handlers hold the socket by reference, so the socket must outlive the driver's stream.
Stream::Handlers handlersOf(tk::TcpClientSocket& socket) {
    Stream::Handlers h;
    h.lookingUp = [&socket] { socket.notifyLookup(); };
    h.connecting = [&socket] { socket.notifyConnecting(); };
    h.connected = [&socket] { socket.notifyConnected(); };
    h.data = [&socket](std::string_view bytes) { socket.notifyRead(bytes); };
    h.closed = [&socket] { socket.notifyDisconnected(); };
    h.error = [&socket](const std::string& message) { socket.notifyError(message); };
    h.certificateRejected = [&socket](const std::string& reason, const std::string& fingerprint) {
        socket.notifyCertificateRejected(reason, fingerprint);
    };
    return h;
}

} // namespace

PosixTcpDriver::PosixTcpDriver(EventLoop& loop, tk::TcpClientSocket& socket)
    : m_stream(loop, handlersOf(socket)) {}

void PosixTcpDriver::open(const std::string& host, std::uint16_t port) {
    // TLS options are read here at open, so setTls takes effect from the next connection.
    m_stream.open(host, port, Stream::Options{m_tls.enabled, m_tls.acceptedFingerprint});
}

} // namespace posix
