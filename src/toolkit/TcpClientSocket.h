#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tk {

class Platform;

// TLS on a TCP connection. The server's certificate is checked against the
// system's trusted authorities and the host name; a certificate that fails
// the check is taken only when its SHA-256 fingerprint is the accepted one.
struct TlsOptions {
    bool enabled = false;
    // Upper-case hexadecimal bytes joined by colons ("AB:01:..."); empty for
    // none.
    std::string acceptedFingerprint;
};

class TcpDriver {
public:
    virtual ~TcpDriver() = default;
    // Starts a non-blocking connect; progress comes back through the socket's
    // events.
    virtual void open(const std::string& host, std::uint16_t port) = 0;
    // Applies to the connections opened from now on. A driver that cannot
    // speak TLS must refuse such a connection with an error, never open it
    // in plain text.
    virtual void setTls(const TlsOptions& options) = 0;
    [[nodiscard]] virtual bool send(std::string_view bytes) = 0;
    virtual void close() = 0;
};

// A non-blocking TCP client: every step of the connection is an event.
class TcpClientSocket {
public:
    enum class State { Closed, LookingUp, Connecting, Connected };

    explicit TcpClientSocket(Platform& platform);
    ~TcpClientSocket();
    TcpClientSocket(const TcpClientSocket&) = delete;
    TcpClientSocket& operator=(const TcpClientSocket&) = delete;

    void setHost(std::string host) { m_host = std::move(host); }
    void setPort(std::uint16_t port) { m_port = port; }
    [[nodiscard]] const std::string& host() const { return m_host; }
    [[nodiscard]] std::uint16_t port() const { return m_port; }
    void setTls(TlsOptions options) { m_tls = std::move(options); }
    [[nodiscard]] const TlsOptions& tls() const { return m_tls; }
    // The fingerprint of the certificate that failed the last TLS check;
    // empty when the last connection had no such failure.
    [[nodiscard]] const std::string& rejectedFingerprint() const { return m_rejectedFingerprint; }
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool active() const { return m_state != State::Closed; }

    void open();
    void close();
    [[nodiscard]] bool send(std::string_view bytes);

    std::function<void()> onLookup;
    std::function<void()> onConnecting;
    std::function<void()> onConnect;
    std::function<void(std::string_view)> onRead;
    std::function<void()> onDisconnect;
    std::function<void(const std::string&)> onError;

    // Called by the driver.
    void notifyLookup();
    void notifyConnecting();
    void notifyConnected();
    void notifyRead(std::string_view bytes);
    void notifyDisconnected();
    void notifyError(const std::string& message);
    // The server's certificate failed the check and was not accepted: an
    // error, with the certificate's fingerprint kept for the user to accept.
    void notifyCertificateRejected(const std::string& message, const std::string& fingerprint);

private:
    std::unique_ptr<TcpDriver> m_driver;
    std::string m_host;
    std::uint16_t m_port = 0;
    TlsOptions m_tls;
    std::string m_rejectedFingerprint;
    State m_state = State::Closed;
};

} // namespace tk
