// The POSIX backend's UDP socket against a plain socket of the test on
// 127.0.0.1.

#include "PosixTestSupport.h"

#include "toolkit/Timer.h"
#include "toolkit/UdpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

using posixtest::Rig;
using posixtest::runUntil;

// The test's end of the conversation: a plain IPv4 UDP socket.
struct Peer {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::uint16_t port = 0;

    Peer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~Peer() { ::close(fd); }

    void sendTo(std::uint16_t to, std::string_view bytes) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(to);
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // The next datagram, waiting at most 5 s; the sender's port with it.
    std::pair<std::string, std::uint16_t> receive() const {
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[4096];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) {
            return {};
        }
        return {std::string(buffer, static_cast<std::size_t>(n)), ntohs(from.sin_port)};
    }
};

struct Received {
    std::string bytes;
    std::string from;
    std::uint16_t port;
    std::uint32_t arrivalTick;
    std::uint32_t readTick;
};

TEST(PosixUdp, SendsReceivesEveryWaitingDatagramAndStampsTheKernelsArrival) {
    Rig rig;
    tk::UdpSocket socket(rig.platform);
    std::vector<Received> got;
    socket.onDataReceived = [&](std::string_view bytes, const std::string& from,
                                std::uint16_t port) {
        got.push_back(
            {std::string(bytes), from, port, socket.arrivalTick(), rig.platform.tickCount()});
    };
    ASSERT_TRUE(socket.setLocalPort(0));
    Peer peer;
    socket.setRemote("127.0.0.1", peer.port);
    ASSERT_TRUE(socket.send("\\status\\"));
    const auto [query, localPort] = peer.receive();
    EXPECT_EQ(query, "\\status\\");
    ASSERT_NE(localPort, 0);

    // Three answers come while the program is busy for 200 ms (a timer's
    // handler that draws for that long) and wait in the queue; each is
    // stamped when the kernel took it, not when it was read.
    std::uint32_t sent = 0;
    tk::Timer busy(rig.platform, 1);
    busy.onTimer = [&] {
        busy.setEnabled(false);
        sent = rig.platform.tickCount();
        peer.sendTo(localPort, "one");
        peer.sendTo(localPort, "two");
        peer.sendTo(localPort, std::string(3000, 'x')); // longer than the core takes
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    busy.setEnabled(true);
    ASSERT_TRUE(runUntil(rig.loop, [&] { return got.size() == 3; }));
    EXPECT_EQ(got[0].bytes, "one");
    EXPECT_EQ(got[1].bytes, "two");
    EXPECT_EQ(got[2].bytes.size(), tk::UdpSocket::kMaxDatagram);
    for (const Received& r : got) {
        EXPECT_EQ(r.from, "127.0.0.1"); // not ::ffff:127.0.0.1
        EXPECT_EQ(r.port, peer.port);
        EXPECT_TRUE(socket.sameHost("127.0.0.1", r.from));
        EXPECT_TRUE(socket.sameHost(" 127.0.0.1 ", r.from));
        EXPECT_FALSE(socket.sameHost("127.0.0.2", r.from));
        EXPECT_GE(r.readTick - sent, 200U);
        EXPECT_LE(r.arrivalTick - sent, 50U) << "read " << r.readTick - sent << " ms after";
    }
}

TEST(PosixUdp, AHostNameIsLookedUpInTheBackgroundAndMatchesItsAddress) {
    Rig rig;
    tk::UdpSocket socket(rig.platform);
    std::vector<std::string> from;
    socket.onDataReceived = [&](std::string_view, const std::string& address, std::uint16_t) {
        from.push_back(address);
    };
    Peer peer;
    socket.setRemote("localhost", peer.port);
    // Pending: reported sent, it goes once the name has resolved.
    ASSERT_TRUE(socket.send("first"));
    const std::uint16_t localPort = [&] {
        std::pair<std::string, std::uint16_t> got;
        std::thread reader([&] { got = peer.receive(); });
        EXPECT_TRUE(runUntil(rig.loop, [&] { return !got.first.empty(); }));
        reader.join();
        EXPECT_EQ(got.first, "first");
        return got.second;
    }();
    peer.sendTo(localPort, "answer");
    ASSERT_TRUE(runUntil(rig.loop, [&] { return !from.empty(); }));
    EXPECT_TRUE(socket.sameHost("localhost", from.front())) << from.front();

    // A name that does not resolve drops its datagram; the next send fails at once.
    socket.setRemote("no-such-host.invalid", peer.port);
    ASSERT_TRUE(socket.send("lost"));
    ASSERT_TRUE(runUntil(rig.loop, [&] { return !socket.send("again"); }));
}

TEST(PosixUdp, AHandlerMayDestroyItsSocketWhileMoreDatagramsWait) {
    Rig rig;
    auto socket = std::make_unique<tk::UdpSocket>(rig.platform);
    Peer peer;
    int received = 0;
    socket->onDataReceived = [&](std::string_view, const std::string&, std::uint16_t) {
        ++received;
        socket.reset(); // the server list goes while its answers come in
    };
    socket->setRemote("127.0.0.1", peer.port);
    ASSERT_TRUE(socket->send("hello"));
    const std::uint16_t localPort = peer.receive().second;
    tk::Timer sender(rig.platform, 1);
    sender.onTimer = [&] {
        sender.setEnabled(false);
        for (int i = 0; i < 5; ++i) {
            peer.sendTo(localPort, "answer");
        }
    };
    sender.setEnabled(true);
    ASSERT_TRUE(runUntil(rig.loop, [&] { return received > 0; }));
    rig.loop.runOnce(0);
    EXPECT_EQ(received, 1);
}

TEST(PosixUdp, APortInUseFailsTheBindAndSendingStillWorks) {
    Rig rig;
    Peer taken; // where both sockets send
    tk::UdpSocket socket(rig.platform);
    tk::UdpSocket first(rig.platform);
    ASSERT_TRUE(first.setLocalPort(0));
    // The port of the first socket: a second bind on it fails (no sharing).
    first.setRemote("127.0.0.1", taken.port);
    ASSERT_TRUE(first.send("who"));
    const std::uint16_t firstPort = taken.receive().second;
    ASSERT_NE(firstPort, 0);
    EXPECT_FALSE(socket.setLocalPort(firstPort));
    socket.setRemote("127.0.0.1", taken.port);
    EXPECT_TRUE(socket.send("still"));
    const auto [bytes, port] = taken.receive();
    EXPECT_EQ(bytes, "still");
    EXPECT_NE(port, firstPort);
}

} // namespace
