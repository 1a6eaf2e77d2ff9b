#include "qtcore/NativeDatagramSocket.h"

#if defined(__linux__)
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <vector>

namespace qtcore {

namespace {

#if defined(__linux__)

// Room for every answer of a full server list arriving in one burst; the
// system caps what a program may ask at net.core.rmem_max unless it may go
// past (CAP_NET_ADMIN, SO_RCVBUFFORCE).
constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;
// Datagrams read in one wake-up at most, and the time their handling may take:
// a flood must not starve the event loop (a table that fills would not be
// painted until the flood ends); the notifier wakes again at once for the
// rest, which waits in the system's queue with its arrival time.
constexpr int kMaxReadsPerWakeUp = 4096;
constexpr std::chrono::milliseconds kMaxReadTimePerWakeUp{8};

void enlargeReceiveBuffer(int fd) {
    const int wanted = kReceiveBufferBytes;
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    int granted = 0;
    socklen_t size = sizeof granted;
    // The system reports twice the size it was asked for (its bookkeeping).
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &size) == 0 && granted / 2 < wanted) {
        (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted);
    }
}

// How long ago the system stamped a datagram, by its own clock.
std::chrono::microseconds waitedSince(const timespec& stamp) {
    if (stamp.tv_sec == 0 && stamp.tv_nsec == 0) {
        return std::chrono::microseconds(0);
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t ns = (static_cast<std::int64_t>(now.tv_sec) - stamp.tv_sec) * 1'000'000'000 +
                            (static_cast<std::int64_t>(now.tv_nsec) - stamp.tv_nsec);
    return std::chrono::microseconds(ns / 1000);
}

int openBound(int family, std::uint16_t port, int& error) {
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    int rc = 0;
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
    const int on = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    enlargeReceiveBuffer(fd);
    return fd;
}

#endif

} // namespace

NativeDatagramSocket::NativeDatagramSocket(std::size_t maxBytes, Received onReceived)
    : m_maxBytes(maxBytes), m_onReceived(std::move(onReceived)) {}

NativeDatagramSocket::~NativeDatagramSocket() {
    close();
}

void NativeDatagramSocket::close() {
    if (m_notifier) {
        // close() may run inside the notifier's own signal (a handler binds
        // again): it goes once the signal has returned.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
#if defined(__linux__)
    if (m_fd >= 0) {
        ::close(m_fd);
    }
#endif
    m_fd = -1;
}

NativeDatagramSocket::Bind NativeDatagramSocket::bind(std::uint16_t port) {
    close();
#if defined(__linux__)
    int error = 0;
    int fd = openBound(AF_INET6, port, error);
    m_ipv6 = fd >= 0;
    if (fd < 0 && error != EADDRINUSE) {
        // A system without IPv6.
        fd = openBound(AF_INET, port, error);
    }
    if (fd < 0) {
        return error == EADDRINUSE ? Bind::InUse : Bind::Failed;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readAll(); });
    return Bind::Bound;
#else
    static_cast<void>(port);
    return Bind::Failed;
#endif
}

bool NativeDatagramSocket::writeTo(const QHostAddress& address, std::uint16_t port,
                                   std::string_view bytes) {
#if defined(__linux__)
    if (m_fd < 0) {
        return false;
    }
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also a mapped ::ffff:a.b.c.d
    ssize_t sent = -1;
    if (m_ipv6) {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(port);
        if (isV4) {
            to.sin6_addr.s6_addr[10] = 0xFF;
            to.sin6_addr.s6_addr[11] = 0xFF;
            const quint32 net = htonl(v4);
            std::memcpy(&to.sin6_addr.s6_addr[12], &net, sizeof net);
        } else {
            const Q_IPV6ADDR v6 = address.toIPv6Address();
            std::memcpy(&to.sin6_addr, &v6, sizeof to.sin6_addr);
            to.sin6_scope_id = address.scopeId().toUInt();
        }
        sent = ::sendto(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } else if (isV4) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(v4);
        sent = ::sendto(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    return sent == static_cast<ssize_t>(bytes.size());
#else
    static_cast<void>(address);
    static_cast<void>(port);
    static_cast<void>(bytes);
    return false;
#endif
}

void NativeDatagramSocket::readAll() {
#if defined(__linux__)
    std::vector<char> buffer(m_maxBytes);
    const int fd = m_fd;
    const auto until = std::chrono::steady_clock::now() + kMaxReadTimePerWakeUp;
    for (int i = 0; i < kMaxReadsPerWakeUp && m_fd == fd && fd >= 0; ++i) {
        if (i > 0 && std::chrono::steady_clock::now() >= until) {
            break;
        }
        sockaddr_storage from{};
        iovec part{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(fd, &message, MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            continue; // an error the system reports once (an ICMP answer): go on
        }
        timespec stamp{};
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            }
        }
        const QHostAddress sender(reinterpret_cast<const sockaddr*>(&from));
        std::uint16_t port = 0;
        if (from.ss_family == AF_INET6) {
            port = ntohs(reinterpret_cast<const sockaddr_in6*>(&from)->sin6_port);
        } else if (from.ss_family == AF_INET) {
            port = ntohs(reinterpret_cast<const sockaddr_in*>(&from)->sin_port);
        }
        const std::size_t size = std::min(static_cast<std::size_t>(received), buffer.size());
        m_onReceived(std::string_view(buffer.data(), size), sender, port, waitedSince(stamp));
    }
#endif
}

} // namespace qtcore
