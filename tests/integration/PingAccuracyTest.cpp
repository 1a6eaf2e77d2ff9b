// The pings of the table of all servers are the round trips on the wire, at
// full speed too. A responder thread plays 300 servers on 127.0.0.1 that
// answer the sweep's pings after delays it measures itself, all within a few
// milliseconds of each other: the answers reach the program in one burst and
// wait in its socket while it stores the ones before them. Each ping shown
// is the delay less the 20 ms allowance, within 2 ms.

#include "app/QueryMain.h"
#include "qt/QtPlatform.h"
#include "query/Records.h"
#include "support/qt/BackendTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Servers on their own UDP ports that answer an "info" ping after a delay of
// their own, measured from the ping's arrival to the answer's departure.
class DelayedResponders {
public:
    static constexpr int kServers = 300;

    DelayedResponders() {
        for (int i = 0; i < kServers; ++i) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof local;
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
                if (fd >= 0) {
                    ::close(fd);
                }
                continue;
            }
            // The pings' arrival as the system stamps it: this thread may be
            // late to read them on a busy machine.
            const int on = 1;
            (void)::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
            m_servers.push_back(Server{fd, ntohs(local.sin_port), delayOf(i), -1});
        }
        m_thread = std::thread([this] { run(); });
    }
    ~DelayedResponders() {
        m_stop = true;
        m_thread.join();
        for (const Server& s : m_servers) {
            ::close(s.fd);
        }
    }
    DelayedResponders(const DelayedResponders&) = delete;
    DelayedResponders& operator=(const DelayedResponders&) = delete;

    [[nodiscard]] std::size_t size() const { return m_servers.size(); }
    [[nodiscard]] std::uint16_t port(std::size_t i) const { return m_servers[i].port; }
    // The delay measured for server i in microseconds; -1 before it answered.
    [[nodiscard]] std::int64_t measuredMicros(std::size_t i) {
        const std::lock_guard lock(m_mutex);
        return m_servers[i].measuredMicros;
    }

private:
    struct Server {
        int fd;
        std::uint16_t port;
        std::chrono::microseconds delay;
        std::int64_t measuredMicros;
    };
    struct Due {
        Clock::time_point at;
        std::int64_t receivedNs; // by the system's real-time clock
        std::size_t server;
        sockaddr_in to;
        std::string answer;
        bool operator>(const Due& other) const { return at > other.at; }
    };

    static std::int64_t realTimeNs() {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    }

    // 60 to 64 ms: every answer leaves within a few milliseconds of the others.
    static std::chrono::microseconds delayOf(int i) {
        return std::chrono::microseconds(60'000 + (i * 37 % 41) * 100);
    }

    void run() {
        std::vector<pollfd> polls;
        for (const Server& s : m_servers) {
            polls.push_back(pollfd{s.fd, POLLIN, 0});
        }
        std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
        while (!m_stop && Clock::now() < end) {
            int waitMs = 20;
            if (!due.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    due.top().at - Clock::now());
                waitMs = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 20));
            }
            if (waitMs > 0) {
                (void)::poll(polls.data(), polls.size(), waitMs);
            }
            receive(polls, due);
            // The answers due go out on time, to the microsecond: the last
            // millisecond is waited out here rather than in poll.
            while (!due.empty() && due.top().at <= Clock::now() + std::chrono::milliseconds(1)) {
                while (Clock::now() < due.top().at) {
                }
                const Due d = due.top();
                due.pop();
                (void)::sendto(m_servers[d.server].fd, d.answer.data(), d.answer.size(), 0,
                               reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
                const std::lock_guard lock(m_mutex);
                m_servers[d.server].measuredMicros = (realTimeNs() - d.receivedNs) / 1000;
            }
        }
    }

    void receive(std::vector<pollfd>& polls,
                 std::priority_queue<Due, std::vector<Due>, std::greater<>>& due) {
        for (std::size_t i = 0; i < polls.size(); ++i) {
            if ((polls[i].revents & POLLIN) == 0) {
                continue;
            }
            polls[i].revents = 0;
            char buffer[2048];
            sockaddr_in from{};
            iovec part{buffer, sizeof buffer};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(polls[i].fd, &message, 0);
            if (n <= 0) {
                continue;
            }
            // The delay runs from the ping's arrival, as the system stamped it.
            std::int64_t arrivedNs = realTimeNs();
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec stamp{};
                    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                    arrivedNs = std::int64_t{stamp.tv_sec} * 1'000'000'000 + stamp.tv_nsec;
                }
            }
            const auto late = std::chrono::nanoseconds(realTimeNs() - arrivedNs);
            const Clock::time_point received =
                Clock::now() - std::chrono::duration_cast<Clock::duration>(late);
            const std::string text(buffer, ::strnlen(buffer, static_cast<std::size_t>(n)));
            const std::size_t echo = text.find("\\echo\\");
            if (!text.starts_with("\\info\\") || echo == std::string::npos) {
                continue;
            }
            const std::string answer = "\\hostname\\Burst " + std::to_string(i) +
                                       "\\hostport\\7777\\gametype\\DeathMatchPlus"
                                       "\\mapname\\DM-Deck16][\\numplayers\\0\\maxplayers\\16" +
                                       text.substr(echo) + "\\final\\";
            due.push(Due{received + m_servers[i].delay, arrivedNs, i, from, answer});
        }
    }

    std::vector<Server> m_servers;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
};

TEST(PingAccuracyTest, AtFullSpeedThePingsAreTheRoundTripsOnTheWire) {
    DelayedResponders servers;
    ASSERT_EQ(servers.size(), static_cast<std::size_t>(DelayedResponders::kServers));

    QTemporaryDir folder;
    const std::uint16_t ports = backendtest::freeLocalPorts();
    ASSERT_TRUE(folder.isValid());
    ASSERT_NE(ports, 0);
    const std::string path = folder.filePath(QStringLiteral("skarvell.ini")).toStdString();
    std::ofstream(path, std::ios::binary)
        << "[Settings]\r\nFirstRun=0\r\nDoHTTP=0\r\nAutoPingFavs=0\r\nqryMasterOnStartup=0\r\n"
           "LoadListOnStartup=0\r\nPingInterval=0\r\nMasterservers=\r\nPorts="
        << ports << "\r\n";
    std::string list;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        list += "\\ip\\127.0.0.1:" + std::to_string(servers.port(i));
    }
    std::ofstream(folder.filePath(QStringLiteral("master.dat")).toStdString(), std::ios::binary)
        << list << "\\final\\";

    gui::QtPlatform platform(QStringLiteral("Skarvell test"));
    app::TQueryMain main(platform, path);
    main.FormCreate();
    main.actOpenServers.execute();
    const int expected = static_cast<int>(servers.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.records.serverRows >= expected; }, 20000))
        << main.records.serverRows << " of " << expected << " answers stored";

    int worst = 0;
    for (int slot = 1; slot <= expected; ++slot) {
        const query::ServerEntry& entry = main.records.serverList[static_cast<std::size_t>(slot)];
        const std::string name = entry.hostname.str();
        ASSERT_TRUE(name.starts_with("Burst ")) << name;
        const std::size_t server = static_cast<std::size_t>(std::stoi(name.substr(6)));
        const std::int64_t micros = servers.measuredMicros(server);
        ASSERT_GE(micros, 0) << name;
        const int wire = static_cast<int>((micros + 500) / 1000) - 20;
        EXPECT_NEAR(entry.ping, wire, 2) << name << ": the answer left after " << micros << " us";
        worst = std::max(worst, std::abs(entry.ping - wire));
    }
    RecordProperty("worst_error_ms", worst);
}

} // namespace
