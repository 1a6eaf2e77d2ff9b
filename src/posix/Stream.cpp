/*
 * Drives one TCP connection through a state machine on the event loop. open() resets the stream
 * and looks up the host; lookedUp() and connectNext() try each address with a non-blocking
 * connect. ready() sends each loop event, by state, to connectFinished(), to stepHandshake() or to
 * the read and write paths, and drop() returns the stream to Idle. Any handler call may reopen or
 * destroy the stream, so every call is followed by a check of the weak alive token and the
 * generation counter. Failures found inside a caller's own call go through failLater(), which
 * posts them to the loop.
 */
#include "posix/Stream.h"

#include "posix/OpenSsl.h"
#include "posix/Tls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace posix {

namespace {

// Each read step pulls at most 16 KiB into a stack buffer. readAvailable() loops until nothing
// more is available, so this size only bounds one step.
constexpr std::size_t kReadChunk = 16 * 1024;

std::string systemReason(int error) {
    return std::strerror(error);
}

// Called only once a TLS connection has its context, so OpenSSL is loaded.
const OpenSsl& lib() {
    return *openSsl();
}

// A reset or a broken pipe counts as the peer closing, not as a failure, both when reading and
// when writing.
bool closedByPeer(int error) {
    return error == ECONNRESET || error == EPIPE;
}

} // namespace

Stream::Stream(EventLoop& loop, Handlers handlers)
    : m_loop(loop), m_handlers(std::move(handlers)) {}

Stream::~Stream() {
    drop();
}

void Stream::open(const std::string& host, std::uint16_t port, const Options& options) {
    // Dropping first releases the previous connection's watch, TLS object and descriptor. The
    // generation bump then makes a lookup result or posted failure of the old connection ignore
    // itself.
    drop();
    ++m_generation;
    m_host = trimmed(host);
    m_port = port;
    m_options = options;
    m_lastError.clear();
    m_state = State::LookingUp;
    const std::uint64_t generation = m_generation;
    // The handler may call open() again or destroy the stream; the copied alive token and
    // generation show whether this call still owns it.
    const std::weak_ptr<char> alive = m_alive;
    if (m_handlers.lookingUp) {
        m_handlers.lookingUp();
        if (alive.expired() || generation != m_generation) {
            return;
        }
    }
    // clientContext() is null when no TLS context could be made. The failure is posted rather than
    // reported from inside open().
    if (m_options.tls && clientContext() == nullptr) {
        // Never in plain text instead.
        failLater(takeTlsError("TLS is not available on this system"));
        return;
    }
    if (m_host.empty()) {
        failLater("Host not found");
        return;
    }
    // A numeric address skips the background lookup, so the connecting handler then runs within
    // this call of open().
    if (const std::optional<Address> literal = literalAddress(m_host)) {
        LookupResult found;
        found.addresses.push_back(*literal);
        lookedUp(std::move(found));
        return;
    }
    // The callback runs later on the loop. It is ignored if the stream was destroyed or reopened
    // meanwhile, or has left LookingUp by being closed or failing.
    lookUpInBackground(m_loop, m_host, SOCK_STREAM, [this, alive, generation](LookupResult found) {
        if (!alive.expired() && generation == m_generation && m_state == State::LookingUp) {
            lookedUp(std::move(found));
        }
    });
}

void Stream::lookedUp(LookupResult found) {
    // With no address, the lookup's own error is reported, or "Host not found" when it gave none.
    if (found.addresses.empty()) {
        fail(found.error.empty() ? "Host not found" : found.error);
        return;
    }
    // The addresses are kept so that connectNext() can try the remaining ones if this one refuses.
    m_addresses = std::move(found.addresses);
    m_state = State::Connecting;
    const std::uint64_t generation = m_generation;
    const std::weak_ptr<char> alive = m_alive;
    if (m_handlers.connecting) {
        m_handlers.connecting();
        if (alive.expired() || generation != m_generation) {
            return;
        }
    }
    connectNext();
}

void Stream::connectNext() {
    // Addresses are taken from the front, in the lookup's order. A socket or connect that fails at
    // once records its reason and moves on to the next address.
    while (!m_addresses.empty()) {
        Address to = m_addresses.front();
        m_addresses.erase(m_addresses.begin());
        to.setPort(m_port);
        const int fd = ::socket(to.family(), SOCK_STREAM, 0);
        if (fd < 0) {
            m_lastError = systemReason(errno);
            continue;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        // EINPROGRESS is the normal answer of a non-blocking connect; the outcome arrives later as
        // a writable event, read in connectFinished().
        if (::connect(fd, to.get(), to.length) != 0 && errno != EINPROGRESS) {
            m_lastError = systemReason(errno);
            ::close(fd);
            continue;
        }
        m_fd = fd;
        // Writable once the connect has ended, either way.
        m_watch = m_loop.watch(fd, POLLOUT, [this](short events) { ready(events); });
        return;
    }
    // With every address tried, the last system reason is reported, or "Host not found" if none
    // was recorded. This is posted because it can run inside open().
    failLater(m_lastError.empty() ? "Host not found" : m_lastError);
}

// While connecting or handshaking, an event only signals progress and its mask is ignored; the
// mask matters only once connected.
void Stream::ready(short events) {
    switch (m_state) {
    case State::Connecting:
        connectFinished();
        return;
    case State::Handshaking:
        stepHandshake();
        return;
    case State::Connected:
        break;
    case State::Idle:
    case State::LookingUp:
        return;
    }
    const std::uint64_t generation = m_generation;
    const std::weak_ptr<char> alive = m_alive;
    // m_sslWantsWrite, set when SSL_read needed to write, makes a flush happen even on an event
    // without POLLOUT.
    if ((events & POLLOUT) != 0 || m_sslWantsWrite) {
        // A false return means a failure was already posted and the stream dropped, so nothing
        // more is read.
        if (!flush()) {
            return;
        }
    }
    // POLLHUP and POLLERR also lead to a read, and that read is where the close or the error is
    // found.
    if ((events & (POLLIN | POLLHUP | POLLERR)) != 0 && !alive.expired() &&
        generation == m_generation && m_state == State::Connected) {
        readAvailable();
    }
}

void Stream::connectFinished() {
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the connect's outcome. If getsockopt itself fails, its errno is taken as the
    // outcome.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        error = errno;
    }
    // Still in progress: wait for the next writable event.
    if (error == EINPROGRESS || error == EALREADY) {
        return;
    }
    // This address refused. Its watch and descriptor are released before the next address is
    // tried, and its reason is kept in case no address works.
    if (error != 0) {
        m_lastError = systemReason(error);
        m_loop.unwatch(m_watch);
        m_watch = 0;
        ::close(m_fd);
        m_fd = -1;
        connectNext(); // the next address of the name, if there is one
        return;
    }
    // Once one address connects, the others are discarded.
    m_addresses.clear();
    if (m_options.tls) {
        startHandshake();
    } else {
        becomeConnected();
    }
}

void Stream::startHandshake() {
    m_state = State::Handshaking;
    // The TLS object comes from the shared client context and works on the already connected
    // non-blocking descriptor.
    m_ssl = lib().SSL_new(clientContext());
    if (m_ssl == nullptr || lib().SSL_set_fd(m_ssl, m_fd) != 1) {
        fail(takeTlsError("TLS could not start"));
        return;
    }
    // SNI is sent only for a host name, not for a literal address.
    if (!literalAddress(m_host)) {
        (void)lib().SSL_ctrl(m_ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                             const_cast<char*>(m_host.c_str())); // SNI
    }
    // The name (or the address) the certificate must be for.
    (void)lib().SSL_set1_host(m_ssl, m_host.c_str());
    lib().SSL_set_connect_state(m_ssl);
    stepHandshake();
}

void Stream::stepHandshake() {
    // The thread's error queue and errno are cleared first, so whatever they hold after the call
    // belongs to this handshake step.
    lib().ERR_clear_error();
    errno = 0;
    const int rc = lib().SSL_do_handshake(m_ssl);
    if (rc == 1) {
        checkCertificate();
        return;
    }
    const int error = lib().SSL_get_error(m_ssl, rc);
    // OpenSSL needs the socket readable or writable before it can go on. The watch mask is
    // switched, and ready() calls stepHandshake() again on that event.
    if (error == SSL_ERROR_WANT_READ) {
        m_loop.setEvents(m_watch, POLLIN);
        return;
    }
    if (error == SSL_ERROR_WANT_WRITE) {
        m_loop.setEvents(m_watch, POLLOUT);
        return;
    }
    const int saved = errno;
    std::string reason = takeTlsError("TLS handshake failed");
    // A syscall error with errno set reports the system reason. A syscall error without errno, or
    // a clean TLS close, reads as the server closing the connection.
    if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN) {
        reason = saved != 0 && error == SSL_ERROR_SYSCALL
                     ? "TLS handshake failed: " + systemReason(saved)
                     : "TLS handshake failed: the server closed the connection";
    }
    fail(reason);
}

void Stream::checkCertificate() {
    // The context verifies nothing during the handshake, so the verify result is read here. A
    // certificate failing it still passes when its SHA-256 fingerprint equals the accepted one.
    X509* certificate = lib().SSL_get1_peer_certificate(m_ssl);
    if (certificate == nullptr) {
        fail("The server presented no certificate");
        return;
    }
    const std::string fingerprint = fingerprintOf(certificate);
    lib().X509_free(certificate);
    const long result = lib().SSL_get_verify_result(m_ssl);
    // An empty accepted fingerprint is never compared, so it accepts nothing beyond a verified
    // chain.
    if (result == X509_V_OK ||
        (!m_options.acceptedFingerprint.empty() && fingerprint == m_options.acceptedFingerprint)) {
        becomeConnected();
        return;
    }
    const std::string reason =
        std::string("The certificate was refused: ") + lib().X509_verify_cert_error_string(result);
    // The stream is dropped before the handler runs, so the handler may open() again.
    // certificateRejected takes precedence over error; with neither set, nothing is reported.
    drop();
    if (m_handlers.certificateRejected) {
        m_handlers.certificateRejected(reason, fingerprint);
    } else if (m_handlers.error) {
        m_handlers.error(reason);
    }
}

void Stream::becomeConnected() {
    m_state = State::Connected;
    // The state is now Connected, so updateEvents() sets the watch to POLLIN, plus POLLOUT while
    // bytes are queued.
    updateEvents();
    const std::uint64_t generation = m_generation;
    const std::weak_ptr<char> alive = m_alive;
    if (m_handlers.connected) {
        m_handlers.connected();
        if (alive.expired() || generation != m_generation) {
            return;
        }
    }
    // Data may have come with the handshake's last bytes.
    if (m_ssl != nullptr && lib().SSL_pending(m_ssl) > 0) {
        readAvailable();
    }
}

// Drains everything available into one string. It then makes at most one data call, followed by
// closed, error or a mask update.
void Stream::readAvailable() {
    std::string received;
    bool closed = false;
    std::string failure;
    char buffer[kReadChunk];
    for (;;) {
        if (m_ssl != nullptr) {
            lib().ERR_clear_error();
            errno = 0;
            const int n = lib().SSL_read(m_ssl, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // WANT_READ means no more decrypted data for now. WANT_WRITE is remembered so that the
            // next ready() flushes.
            const int error = lib().SSL_get_error(m_ssl, n);
            if (error == SSL_ERROR_WANT_READ) {
                break;
            }
            if (error == SSL_ERROR_WANT_WRITE) {
                m_sslWantsWrite = true;
                break;
            }
            // A close_notify, or a syscall error with no errno or with a reset, counts as the peer
            // closing. Any other failure is reported with OpenSSL's reason.
            if (error == SSL_ERROR_ZERO_RETURN ||
                (error == SSL_ERROR_SYSCALL && (errno == 0 || closedByPeer(errno)))) {
                closed = true;
            } else {
                failure =
                    takeTlsError(error == SSL_ERROR_SYSCALL ? systemReason(errno) : "TLS failed");
            }
            break;
        }
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // recv returning 0 is an orderly close. EINTR retries, and EAGAIN ends the drain with
        // nothing lost.
        if (n == 0) {
            closed = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            if (closedByPeer(errno)) {
                closed = true; // a reset is the peer's close, as the Qt backend sees it
            } else {
                failure = systemReason(errno);
            }
        }
        break;
    }
    const std::uint64_t generation = m_generation;
    const std::weak_ptr<char> alive = m_alive;
    // What came with the close is delivered before it.
    if (!received.empty() && m_handlers.data) {
        m_handlers.data(received);
        // If the data handler closed, reopened or destroyed the stream, the close or failure found
        // above belongs to an ended connection and is not reported.
        if (alive.expired() || generation != m_generation) {
            return;
        }
    }
    if (!failure.empty()) {
        fail(failure);
    } else if (closed) {
        // drop() resets the stream to Idle before the closed handler runs, so the handler may
        // open() anew.
        drop();
        if (m_handlers.closed) {
            m_handlers.closed();
        }
    } else {
        // Still open: the watch returns to reading, plus writing while bytes are queued.
        updateEvents();
    }
}

bool Stream::send(std::string_view bytes) {
    // Fails whenever the stream is not Connected, including while it looks up, connects or
    // handshakes.
    if (m_state != State::Connected) {
        return false;
    }
    // New bytes go after whatever is still queued, so order is kept across partial writes.
    m_out.append(bytes);
    // Straight out when the system takes it; a failure is reported from the loop.
    if (!flush()) {
        return true;
    }
    updateEvents();
    return true;
}

// Writes from the front of m_out until it is empty or the system would block, erasing only what
// was taken. For example, 10000 bytes queued with 4096 taken leaves 5904 for the next POLLOUT.
bool Stream::flush() {
    m_sslWantsWrite = false;
    while (!m_out.empty()) {
        if (m_ssl != nullptr) {
            lib().ERR_clear_error();
            errno = 0;
            // The context's partial-write mode lets SSL_write take fewer bytes than given. Its
            // moving-buffer mode allows a retry from the shifted m_out.
            const int n = lib().SSL_write(m_ssl, m_out.data(), static_cast<int>(m_out.size()));
            if (n > 0) {
                m_out.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            const int error = lib().SSL_get_error(m_ssl, n);
            // Either want result leaves the rest queued for a later event.
            if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
                break;
            }
            failLater(
                takeTlsError(error == SSL_ERROR_SYSCALL ? systemReason(errno) : "TLS failed"));
            return false;
        }
        // MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE on this plain path.
        const ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            m_out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // The peer has gone: reading tells whether it closed or failed.
        if (n < 0 && closedByPeer(errno)) {
            // The queued bytes are discarded rather than retried.
            m_out.clear();
            break;
        }
        failLater(systemReason(errno));
        return false;
    }
    // Refreshing the mask drops POLLOUT once the queue is empty, so an idle socket does not wake
    // the loop on every poll.
    updateEvents();
    return true;
}

void Stream::updateEvents() {
    // Only a connected stream's mask is set here; while handshaking, stepHandshake() sets its own.
    if (m_watch != 0 && m_state == State::Connected) {
        m_loop.setEvents(m_watch, static_cast<short>(POLLIN | (m_out.empty() ? 0 : POLLOUT)));
    }
}

void Stream::close() {
    // Only a connected stream has bytes to flush or a TLS session to end. SSL_shutdown is called
    // once, without waiting for the peer's reply.
    if (m_state == State::Connected) {
        (void)flush();
        if (m_ssl != nullptr) {
            (void)lib().SSL_shutdown(m_ssl); // close_notify, as far as it goes now
        }
    }
    // The generation bump makes a posted failure or a lookup still under way ignore itself, so
    // close() raises no later event.
    ++m_generation;
    drop();
}

// Releases the watch, then the TLS object, then the descriptor, so the loop stops watching before
// the descriptor closes. A second call finds nothing to release, which is why the destructor,
// open() and every ending path call it.
void Stream::drop() {
    if (m_watch != 0) {
        m_loop.unwatch(m_watch);
        m_watch = 0;
    }
    if (m_ssl != nullptr) {
        lib().SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_out.clear();
    m_addresses.clear();
    m_sslWantsWrite = false;
    m_state = State::Idle;
}

// Dropping first means the error handler sees an idle stream and may reopen it.
void Stream::fail(const std::string& message) {
    drop();
    if (m_handlers.error) {
        m_handlers.error(message);
    }
}

// Used where the caller is still inside a method of this stream. The error reaches the handler
// from the loop, unless the stream is destroyed or reopened first.
void Stream::failLater(const std::string& message) {
    drop();
    // Bumping the generation also cancels any earlier posted failure or pending lookup, so only
    // this failure is reported.
    const std::uint64_t generation = ++m_generation;
    const std::weak_ptr<char> alive = m_alive;
    m_loop.post([this, alive, generation, message] {
        if (!alive.expired() && generation == m_generation) {
            fail(message);
        }
    });
}

} // namespace posix
