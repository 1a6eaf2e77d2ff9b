/*
 * Wraps one non-blocking UDP socket that the event loop watches for input. bind opens a dual-stack
 * IPv6 socket, falling back to IPv4, and registers readAll with the loop. readAll drains the
 * datagrams waiting, reads the kernel's receive timestamp for each and passes bytes, sender and
 * queue time to the callback. writeTo shapes the target address for whichever family the socket
 * was opened with. close removes the watch before closing the descriptor, so no watch is left on a
 * closed descriptor.
 */
#include "posix/DatagramSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace posix {

namespace {

// Room for every answer of a full server list arriving in one burst; the
// system caps what a program may ask at net.core.rmem_max unless it may go
// past (CAP_NET_ADMIN, SO_RCVBUFFORCE).
constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;
// Datagrams read in one wake-up at most: a flood must not starve the event
// loop; poll() reports the rest at once on the next pass.
constexpr int kMaxReadsPerWakeUp = 4096;

// Failures are ignored, and the socket keeps whatever buffer size the system grants.
void enlargeReceiveBuffer(int fd) {
    const int wanted = kReceiveBufferBytes;
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
#ifdef SO_RCVBUFFORCE
    int granted = 0;
    socklen_t size = sizeof granted;
    // The system reports twice the size it was asked for (its bookkeeping).
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &size) == 0 && granted / 2 < wanted) {
        (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted);
    }
#endif
}

// How long ago the system stamped a datagram, by its own clock.
std::chrono::microseconds waitedSince(const timespec& stamp) {
    // An all-zero stamp means no timestamp arrived, and it is reported as no wait.
    if (stamp.tv_sec == 0 && stamp.tv_nsec == 0) {
        return std::chrono::microseconds(0);
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Seconds and nanoseconds are subtracted separately in 64 bits, so a negative nanosecond part
    // is absorbed: a stamp of 5.9 s read at 6.1 s gives 1e9 - 8e8 = 2e8 ns, which is 200000 µs.
    const std::int64_t ns = (static_cast<std::int64_t>(now.tv_sec) - stamp.tv_sec) * 1'000'000'000 +
                            (static_cast<std::int64_t>(now.tv_nsec) - stamp.tv_nsec);
    return std::chrono::microseconds(ns / 1000);
}

// Returns the descriptor, or -1 with errno saved in error; a failed bind closes the descriptor
// before returning.
int openBound(int family, std::uint16_t port, int& error) {
    const int fd = ::socket(family, SOCK_DGRAM, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    int rc = 0;
    // IPV6_V6ONLY is cleared before bind so the one socket also receives IPv4, with those senders
    // shown as mapped addresses that Address::ipv4 unwraps.
    if (family == AF_INET6) {
        const int off = 0; // IPv4 too, as mapped addresses
        (void)::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 local{};
        local.sin6_family = AF_INET6;
        local.sin6_addr = in6addr_any;
        local.sin6_port = htons(port);
        rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    } else {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(port);
        rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    }
    if (rc != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
#ifdef SO_TIMESTAMPNS
    // Timestamps are requested only once the bind has succeeded; where SO_TIMESTAMPNS is missing,
    // every wait is reported as 0.
    const int on = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
#endif
    enlargeReceiveBuffer(fd);
    return fd;
}

} // namespace

DatagramSocket::DatagramSocket(EventLoop& loop, std::size_t maxBytes, Received onReceived)
    : m_loop(loop), m_maxBytes(maxBytes), m_onReceived(std::move(onReceived)) {}

DatagramSocket::~DatagramSocket() {
    close();
}

void DatagramSocket::close() {
    // Id 0 means no watch. The watch is removed first, so the loop holds no callback for this
    // socket once its descriptor is closed.
    if (m_watch != 0) {
        m_loop.unwatch(m_watch);
        m_watch = 0;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
}

DatagramSocket::Bind DatagramSocket::bind(std::uint16_t port) {
    // A rebind starts from nothing: the old watch and descriptor are gone even if the new bind
    // fails.
    close();
    int error = 0;
    int fd = openBound(AF_INET6, port, error);
    // Records which family writeTo must build target addresses for.
    m_ipv6 = fd >= 0;
    // EADDRINUSE on IPv6 is reported as InUse without an IPv4 attempt; any other IPv6 failure
    // falls back to IPv4.
    if (fd < 0 && error != EADDRINUSE) {
        // A system without IPv6.
        fd = openBound(AF_INET, port, error);
    }
    if (fd < 0) {
        return error == EADDRINUSE ? Bind::InUse : Bind::Failed;
    }
    m_fd = fd;
    // The callback captures this; close and the destructor unwatch it before the object goes away.
    m_watch = m_loop.watch(fd, POLLIN, [this](short) { readAll(); });
    return Bind::Bound;
}

bool DatagramSocket::writeTo(const Address& address, std::uint16_t port, std::string_view bytes) {
    if (m_fd < 0) {
        return false;
    }
    // The target's IPv4 form, taken from a mapped IPv6 address as well, decides the path below.
    const std::optional<std::uint32_t> v4 = address.ipv4();
    ssize_t sent = -1;
    if (m_ipv6) {
        sockaddr_in6 to{};
        // On the IPv6 socket an IPv4 target is built in place as ::ffff:a.b.c.d: bytes 0 to 9
        // zero, 0xFF at bytes 10 and 11, and the address at bytes 12 to 15.
        if (v4) {
            to.sin6_family = AF_INET6;
            to.sin6_addr.s6_addr[10] = 0xFF;
            to.sin6_addr.s6_addr[11] = 0xFF;
            std::memcpy(&to.sin6_addr.s6_addr[12], &*v4, sizeof *v4);
        } else if (address.family() == AF_INET6) {
            // A plain IPv6 target is copied whole, which keeps its scope id; only the port is
            // replaced below.
            std::memcpy(&to, &address.storage, sizeof to);
        } else {
            return false;
        }
        to.sin6_port = htons(port);
        // MSG_DONTWAIT keeps a full send buffer from blocking the loop, and MSG_NOSIGNAL keeps a
        // failed send from raising SIGPIPE.
        sent = ::sendto(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } else if (v4) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = *v4;
        sent = ::sendto(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // A short or failed send counts as not sent, and nothing is queued to try again.
    return sent == static_cast<ssize_t>(bytes.size());
}

void DatagramSocket::readAll() {
    // One buffer of m_maxBytes serves the whole pass; recvmsg cuts a longer datagram to that size.
    std::vector<char> buffer(m_maxBytes);
    const int fd = m_fd;
    const std::weak_ptr<char> alive = m_alive;
    // A handler may close or bind the socket again, or destroy it: reading
    // stops there.
    for (int i = 0; i < kMaxReadsPerWakeUp && !alive.expired() && m_fd == fd && fd >= 0; ++i) {
        sockaddr_storage from{};
        iovec part{buffer.data(), buffer.size()};
        // Room for exactly one timestamp control message; the CMSG macros need cmsghdr alignment.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_name = &from;
        // Reset every round because recvmsg overwrites msg_namelen and msg_controllen with what it
        // filled in.
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(fd, &message, MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR) {
                // A retried interrupted read still counts toward kMaxReadsPerWakeUp.
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            continue; // an error the system reports once (an ICMP answer): go on
        }
        // Stays all zero when no timestamp came, which waitedSince reads as no wait.
        timespec stamp{};
#ifdef SCM_TIMESTAMPNS
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            }
        }
#endif
        const Address sender =
            addressOf(reinterpret_cast<const sockaddr*>(&from), message.msg_namelen);
        const std::size_t size = std::min(static_cast<std::size_t>(received), buffer.size());
        // The callback may close, rebind or destroy this socket; the loop condition catches that
        // before the next read.
        m_onReceived(std::string_view(buffer.data(), size), sender, waitedSince(stamp));
    }
}

} // namespace posix
