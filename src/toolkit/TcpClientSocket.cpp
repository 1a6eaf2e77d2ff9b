/*
 * Forwards connection control to a driver made by the platform and turns the driver's callbacks
 * into state changes and user events. open resets the state and any rejected fingerprint, then
 * hands the TLS options and address to the driver, which reports progress through the notify
 * methods.
 */
#include "toolkit/TcpClientSocket.h"

#include "toolkit/Platform.h"

namespace tk {

TcpClientSocket::TcpClientSocket(Platform& platform) : m_driver(platform.createTcpDriver(*this)) {}

TcpClientSocket::~TcpClientSocket() = default;

void TcpClientSocket::open() {
    if (active()) {
        return;
    }
    m_state = State::LookingUp;
    m_rejectedFingerprint.clear();
    // Handed over on every open, since the driver applies TLS options only to connections opened
    // afterwards.
    m_driver->setTls(m_tls);
    m_driver->open(m_host, m_port);
}

void TcpClientSocket::close() {
    if (!active()) {
        return;
    }
    m_driver->close();
    // A later notifyDisconnected from the driver finds the state Closed and returns, so
    // onDisconnect runs once.
    notifyDisconnected();
}

bool TcpClientSocket::send(std::string_view bytes) {
    // Also refused while looking up or connecting.
    return m_state == State::Connected && m_driver->send(bytes);
}

void TcpClientSocket::notifyLookup() {
    m_state = State::LookingUp;
    if (onLookup) {
        onLookup();
    }
}

void TcpClientSocket::notifyConnecting() {
    m_state = State::Connecting;
    if (onConnecting) {
        onConnecting();
    }
}

void TcpClientSocket::notifyConnected() {
    m_state = State::Connected;
    if (onConnect) {
        onConnect();
    }
}

void TcpClientSocket::notifyRead(std::string_view bytes) {
    if (onRead) {
        onRead(bytes);
    }
}

void TcpClientSocket::notifyDisconnected() {
    if (m_state == State::Closed) {
        return;
    }
    m_state = State::Closed;
    if (onDisconnect) {
        onDisconnect();
    }
}

void TcpClientSocket::notifyError(const std::string& message) {
    // Closes without running onDisconnect.
    m_state = State::Closed;
    if (onError) {
        onError(message);
    }
}

void TcpClientSocket::notifyCertificateRejected(const std::string& message,
                                                const std::string& fingerprint) {
    // Stored first so that onError can already read rejectedFingerprint.
    m_rejectedFingerprint = fingerprint;
    notifyError(message);
}

} // namespace tk
