/*
 * Drives a QSslSocket for a tk::TcpClientSocket owner, turning Qt's signals into the owner's
 * notify calls. m_quiet is set around the abort in open and close, so the owner hears no lookup,
 * disconnect or error from a connection it ended itself. With TLS on, only encrypted, not
 * connected, reports the connection. A certificate that fails verification passes only when its
 * SHA-256 fingerprint equals the accepted one; otherwise checkCertificate keeps the reasons and
 * fingerprint for failed to report.
 */
#include "headless/QtTcpDriver.h"

#include <QCryptographicHash>
#include <QSslConfiguration>

namespace gui {

// Each connection uses m_socket as its context, so the lambdas run only while the socket lives;
// the destructor cuts them before it aborts.
QtTcpDriver::QtTcpDriver(tk::TcpClientSocket& socket) : m_owner(socket) {
    QObject::connect(&m_socket, &QAbstractSocket::stateChanged, &m_socket,
                     [this](QAbstractSocket::SocketState s) { stateChanged(s); });
    QObject::connect(&m_socket, &QAbstractSocket::connected, &m_socket, [this] {
        // With TLS the connection stands only after the handshake.
        if (!m_quiet && !m_tls.enabled) {
            m_owner.notifyConnected();
        }
    });
    QObject::connect(&m_socket, &QSslSocket::encrypted, &m_socket, [this] {
        if (!m_quiet) {
            m_owner.notifyConnected();
        }
    });
    QObject::connect(&m_socket, &QSslSocket::sslErrors, &m_socket,
                     [this](const QList<QSslError>& errors) { checkCertificate(errors); });
    QObject::connect(&m_socket, &QIODevice::readyRead, &m_socket, [this] { readAvailable(); });
    QObject::connect(&m_socket, &QAbstractSocket::disconnected, &m_socket,
                     [this] { disconnected(); });
    QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, &m_socket,
                     [this](QAbstractSocket::SocketError e) { failed(e); });
}

QtTcpDriver::~QtTcpDriver() {
    // Nothing may reach the core object that is being destroyed.
    QObject::disconnect(&m_socket, nullptr, nullptr, nullptr);
    m_socket.abort();
}

std::string QtTcpDriver::fingerprintOf(const QSslCertificate& certificate) {
    // Gives the digest as upper-case hex pairs joined by colons, the form compared with
    // acceptedFingerprint.
    return certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper().toStdString();
}

void QtTcpDriver::open(const std::string& host, std::uint16_t port) {
    // While quiet, the abort of an earlier connection raises no notifications; the rejection from
    // an earlier handshake is then cleared so it cannot be reported for this one.
    m_quiet = true;
    m_socket.abort();
    m_quiet = false;
    m_rejectedReason.clear();
    m_rejectedFingerprint.clear();
    const QString name = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
    if (!m_tls.enabled) {
        m_socket.connectToHost(name, port);
        return;
    }
    if (!QSslSocket::supportsSsl()) {
        // Never in plain text instead.
        m_owner.notifyError("TLS is not available on this system");
        return;
    }
    // VerifyPeer makes a certificate that fails verification stop the handshake unless
    // checkCertificate ignores its errors.
    m_socket.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket.connectToHostEncrypted(name, port);
}

bool QtTcpDriver::send(std::string_view bytes) {
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    // A short write counts as failure, as does any state but connected, so nothing is sent during
    // lookup or connecting.
    return m_socket.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

void QtTcpDriver::close() {
    m_quiet = true;
    // What was written last (a QUIT) goes out before the socket closes.
    m_socket.flush();
    m_socket.abort();
    m_quiet = false;
}

void QtTcpDriver::checkCertificate(const QList<QSslError>& errors) {
    if (m_quiet || errors.isEmpty()) {
        return;
    }
    const std::string fingerprint = fingerprintOf(m_socket.peerCertificate());
    // An empty accepted fingerprint matches nothing, so only a certificate whose fingerprint was
    // set beforehand passes despite its errors.
    if (!m_tls.acceptedFingerprint.empty() && fingerprint == m_tls.acceptedFingerprint) {
        m_socket.ignoreSslErrors(errors);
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
    const QByteArray data = m_socket.readAll();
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
    // A rejected certificate is reported as such, with its reasons and fingerprint, instead of
    // Qt's general handshake error text.
    if (!m_rejectedFingerprint.empty()) {
        m_owner.notifyCertificateRejected(m_rejectedReason, m_rejectedFingerprint);
        return;
    }
    m_owner.notifyError(m_socket.errorString().toStdString());
}

} // namespace gui
