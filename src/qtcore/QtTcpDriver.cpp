/*
 * Drives a core TCP client connection over a QTcpSocket, or over a QSslSocket when TLS is on, and
 * reports each step to the owning tk::TcpClientSocket. open and close set m_quiet around abort, so
 * the signals of a deliberate teardown reach no one. makeSocket keeps one socket and rebuilds it
 * only when the TLS choice changes. A certificate that fails verification is accepted only if its
 * SHA-256 fingerprint equals the configured one. Otherwise checkCertificate notes the reason and
 * fingerprint, and failed reports them instead of a plain error.
 */
#include "qtcore/QtTcpDriver.h"

#include <QCryptographicHash>
#include <QSslConfiguration>

namespace qtcore {

QtTcpDriver::QtTcpDriver(tk::TcpClientSocket& socket) : m_owner(socket) {}

QtTcpDriver::~QtTcpDriver() {
    if (m_socket) {
        // Nothing may reach the core object that is being destroyed.
        QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
        m_socket->abort();
    }
}

void QtTcpDriver::makeSocket(bool tls) {
    // The same socket is reused across opens while the TLS choice stays the same.
    if (m_socket && m_socketTls == tls) {
        return;
    }
    if (m_socket) {
        QTcpSocket* old = m_socket.release();
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        old->abort();
        // The old socket is disconnected first, so its abort reports nothing to the owner; the
        // event loop deletes it later.
        old->deleteLater();
    }
    m_socketTls = tls;
    if (tls) {
        auto ssl = std::make_unique<QSslSocket>();
        QObject::connect(ssl.get(), &QSslSocket::encrypted, ssl.get(), [this] {
            if (!m_quiet) {
                m_owner.notifyConnected();
            }
        });
        QObject::connect(ssl.get(), &QSslSocket::sslErrors, ssl.get(),
                         [this](const QList<QSslError>& errors) { checkCertificate(errors); });
        m_socket = std::move(ssl);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    QTcpSocket* s = m_socket.get();
    QObject::connect(s, &QAbstractSocket::stateChanged, s,
                     [this](QAbstractSocket::SocketState state) { stateChanged(state); });
    QObject::connect(s, &QAbstractSocket::connected, s, [this] {
        // With TLS the connection stands only after the handshake.
        if (!m_quiet && !m_socketTls) {
            m_owner.notifyConnected();
        }
    });
    QObject::connect(s, &QIODevice::readyRead, s, [this] { readAvailable(); });
    QObject::connect(s, &QAbstractSocket::disconnected, s, [this] { disconnected(); });
    QObject::connect(s, &QAbstractSocket::errorOccurred, s,
                     [this](QAbstractSocket::SocketError e) { failed(e); });
}

std::string QtTcpDriver::fingerprintOf(const QSslCertificate& certificate) {
    // Example format: the 32-byte digest as 64 upper-case hex digits in pairs joined by colons,
    // "AB:CD:…".
    return certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper().toStdString();
}

void QtTcpDriver::open(const std::string& host, std::uint16_t port) {
    // Aborting the previous connection emits state and disconnect signals; m_quiet keeps them from
    // the owner.
    m_quiet = true;
    if (m_socket) {
        m_socket->abort();
    }
    m_quiet = false;
    // Cleared so that a rejection from an earlier attempt is not reported for this one.
    m_rejectedReason.clear();
    m_rejectedFingerprint.clear();
    const QString name = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
    if (!m_tls.enabled) {
        makeSocket(false);
        m_socket->connectToHost(name, port);
        return;
    }
    if (!QSslSocket::supportsSsl()) {
        // Never in plain text instead.
        m_owner.notifyError("TLS is not available on this system");
        return;
    }
    makeSocket(true);
    auto& ssl = static_cast<QSslSocket&>(*m_socket);
    // With this mode, verification failures raise sslErrors, which are handled in
    // checkCertificate.
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.connectToHostEncrypted(name, port);
}

bool QtTcpDriver::send(std::string_view bytes) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    return m_socket->write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

void QtTcpDriver::close() {
    if (!m_socket) {
        return;
    }
    m_quiet = true;
    // What was written last (a QUIT) goes out before the socket closes.
    m_socket->flush();
    m_socket->abort();
    m_quiet = false;
}

void QtTcpDriver::checkCertificate(const QList<QSslError>& errors) {
    if (m_quiet || errors.isEmpty()) {
        return;
    }
    auto& ssl = static_cast<QSslSocket&>(*m_socket);
    const std::string fingerprint = fingerprintOf(ssl.peerCertificate());
    // An empty accepted fingerprint matches nothing, so any failed check then becomes a rejection.
    if (!m_tls.acceptedFingerprint.empty() && fingerprint == m_tls.acceptedFingerprint) {
        ssl.ignoreSslErrors(errors);
        return;
    }
    // Not ignored, the errors fail the handshake; failed() reports them.
    QStringList reasons;
    for (const QSslError& error : errors) {
        reasons.append(error.errorString());
    }
    m_rejectedReason = reasons.join(QStringLiteral("; ")).toStdString();
    m_rejectedFingerprint = fingerprint;
}

void QtTcpDriver::stateChanged(QAbstractSocket::SocketState state) {
    if (m_quiet) {
        return;
    }
    if (state == QAbstractSocket::HostLookupState) {
        m_owner.notifyLookup();
    } else if (state == QAbstractSocket::ConnectingState) {
        m_owner.notifyConnecting();
    }
}

void QtTcpDriver::readAvailable() {
    if (m_quiet) {
        return;
    }
    const QByteArray data = m_socket->readAll();
    // An empty read is not passed on.
    if (!data.isEmpty()) {
        m_owner.notifyRead(
            std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    }
}

void QtTcpDriver::disconnected() {
    if (m_quiet) {
        return;
    }
    // Bytes that came with the close are delivered before the disconnect.
    readAvailable();
    m_owner.notifyDisconnected();
}

void QtTcpDriver::failed(QAbstractSocket::SocketError error) {
    // A peer that closes the connection is a disconnect, not an error; Qt
    // reports both, and the disconnect follows.
    if (m_quiet || error == QAbstractSocket::RemoteHostClosedError) {
        return;
    }
    // Set only by checkCertificate since this open, so the handshake failed on the certificate.
    if (!m_rejectedFingerprint.empty()) {
        m_owner.notifyCertificateRejected(m_rejectedReason, m_rejectedFingerprint);
        return;
    }
    m_owner.notifyError(m_socket->errorString().toStdString());
}

} // namespace qtcore
