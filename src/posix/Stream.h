#pragma once

#include "posix/Address.h"
#include "posix/EventLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using SSL = struct ssl_st;

namespace posix {

// A TCP connection on the event loop, in plain text or with TLS (OpenSSL),
// for the TCP and the HTTP driver. Every step is an event: the lookup
// (on a thread of its own, so the loop never blocks), connecting (each
// address of the name in turn until one answers), connected (after the TLS
// handshake and the certificate check, when there is TLS), data, closed by
// the peer, or an error with the system's reason. After closed or an error
// the stream is idle; close() ends it quietly.
//
// TLS checks the server's certificate against the system's trusted
// authorities and the host name (sent as SNI, for a name). A certificate that
// fails is refused, with its fingerprint, unless that is the accepted one;
// nothing goes in plain text on a stream that asked for TLS.
class Stream {
public:
    struct Handlers {
        std::function<void()> lookingUp;
        std::function<void()> connecting;
        std::function<void()> connected;
        std::function<void(std::string_view)> data;
        std::function<void()> closed; // by the peer
        std::function<void(const std::string&)> error;
        // reason, fingerprint
        std::function<void(const std::string&, const std::string&)> certificateRejected;
    };
    struct Options {
        bool tls = false;
        std::string acceptedFingerprint;
    };

    Stream(EventLoop& loop, Handlers handlers);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Ends what there is (quietly) and starts a new connection. The first
    // event (lookingUp) comes from within; the others from the loop.
    void open(const std::string& host, std::uint16_t port, const Options& options);
    // Queues the bytes on a connected stream; they go as the peer takes them.
    [[nodiscard]] bool send(std::string_view bytes);
    // What is queued goes out as far as the system takes it now, then the
    // connection ends, without events.
    void close();
    [[nodiscard]] bool connected() const { return m_state == State::Connected; }

private:
    enum class State { Idle, LookingUp, Connecting, Handshaking, Connected };

    void lookedUp(LookupResult found);
    void connectNext();
    void ready(short events);
    void connectFinished();
    void startHandshake();
    void stepHandshake();
    void checkCertificate();
    void becomeConnected();
    void readAvailable();
    // Writes what the system takes; false after a failure was reported.
    bool flush();
    void updateEvents();
    void drop();
    void fail(const std::string& message);
    void failLater(const std::string& message);

    EventLoop& m_loop;
    Handlers m_handlers;
    State m_state = State::Idle;
    std::string m_host;
    std::uint16_t m_port = 0;
    Options m_options;
    std::vector<Address> m_addresses; // still to try
    std::string m_lastError;
    int m_fd = -1;
    EventLoop::Id m_watch = 0;
    SSL* m_ssl = nullptr;
    bool m_sslWantsWrite = false;
    std::string m_out;
    // Reports for an earlier connection (a lookup, a deferred failure) are
    // dropped: each open() is a new generation.
    std::uint64_t m_generation = 0;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace posix
