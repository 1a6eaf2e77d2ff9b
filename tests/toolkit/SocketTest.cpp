/*
 * Tests the UDP and TCP client sockets against a fake platform that records what is sent, refuses
 * chosen ports and hosts, and lets a test inject incoming data and connection events. The UDP
 * tests push datagrams in through deliver and check how they are cut, which arrival tick the
 * socket derives from the fake clock, and what send reports for each remote. The TCP test drives
 * one socket through open, connect, read, close and error by calling its notify methods. It then
 * reads the per-socket driver the platform keeps to see what was opened and sent.
 */
#include "support/FakePlatform.h"
#include "toolkit/TcpClientSocket.h"
#include "toolkit/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(UdpSocket, DeliversAtMost2048BytesOfADatagram) {
    fake::FakePlatform platform;
    tk::UdpSocket socket(platform);
    std::vector<std::size_t> sizes;
    socket.onDataReceived = [&](std::string_view bytes, const std::string&, std::uint16_t) {
        sizes.push_back(bytes.size());
    };
    // A 5000-byte datagram reaches the callback cut to 2048 bytes, one of exactly 2048 passes
    // whole, and an empty one still arrives with size 0.
    socket.deliver(std::string(5000, 'x'), "127.0.0.1", 7778);
    socket.deliver(std::string(2048, 'x'), "127.0.0.1", 7778);
    socket.deliver("", "127.0.0.1", 7778);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2048, 2048, 0}));
}

// A ping sent at time s, answered at a and read at r (microseconds, s <= a <=
// r), with the tick count whole milliseconds: the arrival tick is the tick of
// a or the one after, never before the tick the ping was sent at. A LAN
// answer read a little late was stamped a tick early and thrown away as an
// answer from the future.
TEST(UdpSocket, AnAnswerIsNeverStampedBeforeItsPingWasSent) {
    fake::FakePlatform platform;
    tk::UdpSocket socket(platform);
    socket.onDataReceived = [](std::string_view, const std::string&, std::uint16_t) {};
    platform.clock.setTickBase(0);
    // The tick count taken with a base of 0 is subtracted from every base set below, so that what
    // the fake adds to its base cancels out of the test's arithmetic.
    const std::int64_t zero = platform.tickCount();
    for (std::int64_t sent = 0; sent < 3000; sent += 137) {
        for (const std::int64_t trip : {0, 100, 499, 500, 501, 999, 1000, 1500, 25000}) {
            for (const std::int64_t queued : {0, 300, 499, 500, 700, 1499, 1600, 2990}) {
                const std::int64_t arrived = sent + trip;
                const std::int64_t read = arrived + queued;
                // The base makes the clock read the moment the datagram is read, in whole
                // milliseconds; deliver is told that the datagram waited queued microseconds, and
                // the socket must work back to the arrival from that. Example: sent 137, trip 500
                // and queued 700 give arrival 637 and read 1337, so the clock reads tick 1 while
                // the stamp must be tick 0 or 1.
                platform.clock.setTickBase(
                    static_cast<std::uint64_t>(1000000 + read / 1000 - zero));
                socket.deliver("x", "192.0.2.7", 7778, std::chrono::microseconds(queued));
                // The 1000000 offset keeps the base positive through the unsigned cast and is
                // taken off again here, leaving the stamp on the test's millisecond scale.
                const auto tick = static_cast<std::int64_t>(socket.arrivalTick()) - 1000000;
                EXPECT_GE(tick, sent / 1000) << sent << " " << trip << " " << queued;
                EXPECT_GE(tick, arrived / 1000) << sent << " " << trip << " " << queued;
                EXPECT_LE(tick, arrived / 1000 + 1) << sent << " " << trip << " " << queued;
            }
        }
    }
}

TEST(UdpSocket, SendsToTheRemoteSetBeforeAndReportsFailures) {
    fake::FakePlatform platform;
    tk::UdpSocket socket(platform);
    EXPECT_TRUE(socket.setLocalPort(54322));
    // Without a remote, and for a host that the platform cannot reach, send returns false and
    // nothing is recorded, so exactly one send reaches the platform.
    EXPECT_FALSE(socket.send("no remote yet"));
    socket.setRemote("192.0.2.7", 7778);
    EXPECT_TRUE(socket.send("\\status\\"));
    platform.unreachableHosts.insert("no.such.host");
    socket.setRemote("no.such.host", 7778);
    EXPECT_FALSE(socket.send("\\status\\"));
    ASSERT_EQ(platform.sent.size(), 1u);
    EXPECT_EQ(platform.sent[0].localPort, 54322);
    EXPECT_EQ(platform.sent[0].host, "192.0.2.7");
    EXPECT_EQ(platform.sent[0].port, 7778);
    EXPECT_EQ(platform.sent[0].bytes, "\\status\\");

    // Binding a port that the platform marks as taken makes setLocalPort report failure.
    platform.takenPorts.insert(54323);
    EXPECT_FALSE(socket.setLocalPort(54323));
}

TEST(TcpClientSocket, ReportsEveryStepAndSendsOnlyWhenConnected) {
    fake::FakePlatform platform;
    tk::TcpClientSocket socket(platform);
    std::vector<std::string> events;
    socket.onConnect = [&] { events.emplace_back("connect"); };
    socket.onRead = [&](std::string_view b) { events.emplace_back("read " + std::string(b)); };
    socket.onDisconnect = [&] { events.emplace_back("disconnect"); };
    socket.onError = [&](const std::string& m) { events.emplace_back("error " + m); };

    socket.setHost("master.example.net");
    socket.setPort(28900);
    socket.open();
    // The fake platform keeps one driver for each socket, looked up by the socket's address, and
    // that driver records the open and the bytes sent.
    auto* driver = platform.tcp.at(&socket);
    EXPECT_EQ(driver->openedHost, "master.example.net");
    EXPECT_EQ(driver->openedPort, 28900);
    EXPECT_FALSE(socket.send("too early"));
    socket.open(); // already active: no second connect
    EXPECT_EQ(driver->opens, 1);

    // send only succeeds after the platform has reported the connection, so the earlier attempt
    // left nothing in the driver.
    socket.notifyConnected();
    EXPECT_TRUE(socket.send("\\list\\"));
    socket.notifyRead("\\final\\");
    // The second close reports nothing more, which is why the event list holds a single
    // disconnect.
    socket.close();
    socket.close();
    EXPECT_FALSE(socket.active());
    socket.open();
    // An error after the socket is reopened reaches onError with the platform's message and sends
    // nothing.
    socket.notifyError("refused");
    EXPECT_EQ(driver->sent, "\\list\\");
    EXPECT_EQ(events, (std::vector<std::string>{"connect", "read \\final\\", "disconnect",
                                                "error refused"}));
}

} // namespace
