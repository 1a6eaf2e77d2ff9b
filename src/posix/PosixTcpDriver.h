#pragma once

#include "posix/Stream.h"

#include "toolkit/TcpClientSocket.h"

namespace posix {

// A core TCP client on a Stream: every step of the connection comes back to
// the core as the socket's event: lookup, connecting, connected (after the
// TLS handshake, when there is one), data, disconnect, error. A certificate
// that fails the check is refused unless its SHA-256 fingerprint is the
// accepted one.
class PosixTcpDriver final : public tk::TcpDriver {
public:
    PosixTcpDriver(EventLoop& loop, tk::TcpClientSocket& socket);

    void open(const std::string& host, std::uint16_t port) override;
    [[nodiscard]] bool send(std::string_view bytes) override { return m_stream.send(bytes); }
    // The core reports the disconnect itself.
    void close() override { m_stream.close(); }
    void setTls(const tk::TlsOptions& options) override { m_tls = options; }

private:
    tk::TlsOptions m_tls;
    Stream m_stream;
};

} // namespace posix
