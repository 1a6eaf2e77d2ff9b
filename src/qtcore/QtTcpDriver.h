#pragma once

#include "toolkit/TcpClientSocket.h"

#include <QSslSocket>

#include <memory>
#include <string>

namespace qtcore {

// A core TCP client, in plain text on a QTcpSocket or with TLS on a
// QSslSocket. The socket is made when the connection is opened, of the kind
// asked for: a program that never speaks TLS never loads the TLS backend and
// OpenSSL (4 MB resident), one that never connects makes no socket. Every step
// of the connection comes back to the core as an event: lookup, connecting,
// connected (after the TLS handshake, when there is one), data, disconnect,
// error. A certificate that fails the check is refused unless its SHA-256
// fingerprint is the accepted one.
class QtTcpDriver final : public tk::TcpDriver {
public:
    explicit QtTcpDriver(tk::TcpClientSocket& socket);
    ~QtTcpDriver() override;
    QtTcpDriver(const QtTcpDriver&) = delete;
    QtTcpDriver& operator=(const QtTcpDriver&) = delete;

    void open(const std::string& host, std::uint16_t port) override;
    [[nodiscard]] bool send(std::string_view bytes) override;
    void close() override;
    void setTls(const tk::TlsOptions& options) override { m_tls = options; }

    // The fingerprint as the core keeps it: SHA-256, upper-case hexadecimal
    // bytes joined by colons.
    [[nodiscard]] static std::string fingerprintOf(const QSslCertificate& certificate);

private:
    // The socket for the next connection: the one there is when it is of the
    // kind asked for, else a new one (the old one goes at the next turn of the
    // event loop, as open() may be called from one of its own signals).
    void makeSocket(bool tls);
    void stateChanged(QAbstractSocket::SocketState state);
    void readAvailable();
    void disconnected();
    void failed(QAbstractSocket::SocketError error);
    void checkCertificate(const QList<QSslError>& errors);

    tk::TcpClientSocket& m_owner;
    std::unique_ptr<QTcpSocket> m_socket;
    // m_socket is a QSslSocket.
    bool m_socketTls = false;
    tk::TlsOptions m_tls;
    // The certificate refused in this handshake, and why.
    std::string m_rejectedReason;
    std::string m_rejectedFingerprint;
    // Set while the core itself closes or drops the socket: it reports the
    // disconnect on its own.
    bool m_quiet = false;
};

} // namespace qtcore
