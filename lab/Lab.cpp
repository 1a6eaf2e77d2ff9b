/*
 * Runs the lab. start binds a socket pair for each configured server and each server of the
 * generated crowd, gives every master server a list of their query ports, and hands the servers
 * and masters to a Loop. The Loop owns them and serves them on a thread of its own, waiting in
 * ppoll on a wake pipe, an epoll set of the servers' sockets and the masters' sockets. Each reply
 * datagram is sent at once or queued by due time and sent when it falls due. stop destroys the
 * loop, which stops and joins the thread.
 */
#include "Lab.h"

#include "EmulatedServer.h"
#include "ManyServers.h"
#include "MasterList.h"
#include "MasterServer.h"
#include "Socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <queue>
#include <span>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace utlab {
namespace {

using Clock = std::chrono::steady_clock;

// recvfrom takes at most this many bytes of a datagram; UDP discards the rest of a longer one.
constexpr std::size_t kReceiveBuffer = 4096;
// Datagrams read from one socket per wake-up, so a busy server cannot starve the others.
constexpr int kReadsPerWake = 64;
// Ready sockets taken from the kernel at a time.
constexpr int kEventsPerCall = 256;
// Files kept free when the crowd is sized to the limit: the master's connections and the like.
constexpr std::size_t kSpareFiles = 128;

// A reply datagram waiting out its delay. sequence breaks ties between equal due times, so
// datagrams due together leave in the order they were queued, which the priority queue alone does
// not keep.
struct Pending {
    Clock::time_point due;
    std::uint64_t sequence = 0;
    std::size_t server = 0;
    sockaddr_in peer{};
    std::string payload;

    bool operator>(const Pending& other) const {
        return due != other.due ? due > other.due : sequence > other.sequence;
    }
};

struct Hosted {
    EmulatedServer server;
    PortPair ports;
};

} // namespace

class Lab::Loop {
public:
    Loop(std::vector<Hosted> hosted, std::vector<MasterServer> masters)
        : m_hosted(std::move(hosted)), m_masters(std::move(masters)), m_wake(makeWakePipe()),
          m_start(Clock::now()), m_thread([this] { run(); }) {}

    // The byte in the wake pipe makes ppoll return even when it waits with no timeout, so the
    // thread sees m_stopping and join does not wait for ever.
    ~Loop() {
        m_stopping = true;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(m_wake.write.get(), &byte, 1);
        m_thread.join();
    }

    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

private:
    void run() {
        // The servers' sockets wait in an epoll set, so that a wake-up costs what is ready and
        // not what is open: a crowd of thousands otherwise spends its time scanning, and every
        // reply leaves late. The set, the wake pipe and the master's few sockets are polled.
        const UniqueFd servers(::epoll_create1(EPOLL_CLOEXEC));
        // Without an epoll set the thread ends at once and no server answers.
        if (!servers.valid()) {
            return;
        }
        // Keys encode both server and socket: 2i is server i's query socket and 2i+1 its game
        // socket; serveReady decodes them.
        for (std::size_t i = 0; i < m_hosted.size(); ++i) {
            watch(servers.get(), m_hosted[i].ports.query.get(), 2 * i);
            watch(servers.get(), m_hosted[i].ports.game.get(), 2 * i + 1);
        }
        std::vector<pollfd> fds{{m_wake.read.get(), POLLIN, 0}, {servers.get(), POLLIN, 0}};
        constexpr std::size_t kOwnFds = 2;
        while (!m_stopping) {
            // Rebuilt on each pass from what the masters append; m_masterFds keeps each master's
            // count so that its own slice of fds can be handed back to it below.
            fds.resize(kOwnFds);
            // Each master's sockets follow the last one's.
            m_masterFds.clear();
            for (const MasterServer& master : m_masters) {
                const std::size_t before = fds.size();
                master.appendPollFds(fds);
                m_masterFds.push_back(fds.size() - before);
            }
            const std::optional<timespec> timeout = pollTimeout();
            // An interrupted wait goes round again; any other failure ends the loop and the
            // thread.
            if (::ppoll(fds.data(), fds.size(), timeout ? &*timeout : nullptr, nullptr) < 0 &&
                errno != EINTR) {
                break;
            }
            // The wake pipe is emptied so it does not stay readable and wake every pass.
            if (fds[0].revents != 0) {
                drain(m_wake.read.get());
            }
            if (fds[1].revents != 0) {
                serveReady(servers.get());
            }
            std::size_t first = kOwnFds;
            for (std::size_t m = 0; m < m_masters.size(); ++m) {
                m_masters[m].handleEvents(std::span(fds).subspan(first, m_masterFds[m]),
                                          Clock::now());
                first += m_masterFds[m];
            }
            // Runs on every pass, whatever woke it, so queued datagrams leave once their time has
            // come, including after a timeout.
            sendDue();
        }
    }

    static void watch(int set, int fd, std::size_t key) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = key;
        (void)::epoll_ctl(set, EPOLL_CTL_ADD, fd, &event);
    }

    // Serves every server socket that has something to read.
    void serveReady(int set) {
        // Takes ready sockets without waiting, 256 at a time, and asks again while a batch comes
        // back full, since more may be ready; key 7, for example, is server 3's game socket.
        std::array<epoll_event, kEventsPerCall> events{};
        int ready = 0;
        do {
            ready = ::epoll_wait(set, events.data(), kEventsPerCall, 0);
            for (int e = 0; e < ready; ++e) {
                const std::uint64_t key = events[static_cast<std::size_t>(e)].data.u64;
                const std::size_t index = key / 2;
                if (key % 2 == 0) {
                    receive(index);
                } else {
                    // Game sockets are read only to discard the data, so a ready game socket does
                    // not keep waking the loop.
                    drain(m_hosted[index].ports.game.get()); // nobody plays here
                }
            }
        } while (ready == kEventsPerCall);
    }

    // How long to wait for the next datagram or master event that falls due; none to wait
    // for ever. Waits to the microsecond, so a reply leaves at its latency, not up to a
    // millisecond after.
    [[nodiscard]] std::optional<timespec> pollTimeout() const {
        std::optional<Clock::time_point> next;
        if (!m_pending.empty()) {
            next = m_pending.top().due;
        }
        for (const MasterServer& master : m_masters) {
            if (const auto masterDue = master.nextDue();
                masterDue && (!next || *masterDue < *next)) {
                next = masterDue;
            }
        }
        if (!next) {
            return std::nullopt;
        }
        // Rounds the wait up to whole microseconds and clamps an overdue time to zero, so ppoll
        // returns at once; a wait of 2.5 s gives tv_sec 2 and tv_nsec 500000000.
        const auto wait =
            std::max(std::chrono::ceil<std::chrono::microseconds>(*next - Clock::now()).count(),
                     std::chrono::microseconds::rep{0});
        constexpr std::chrono::microseconds::rep kPerSecond = 1'000'000;
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(wait / kPerSecond);
        timeout.tv_nsec = static_cast<long>((wait % kPerSecond) * 1000);
        return timeout;
    }

    static void drain(int fd) {
        char buffer[kReceiveBuffer];
        // Reads until a read fails or kReadsPerWake reads are done; whatever is left keeps the fd
        // readable and is read on a later pass.
        for (int i = 0; i < kReadsPerWake && ::read(fd, buffer, sizeof buffer) >= 0; ++i) {
        }
    }

    void receive(std::size_t index) {
        Hosted& hosted = m_hosted[index];
        char buffer[kReceiveBuffer];
        for (int i = 0; i < kReadsPerWake; ++i) {
            sockaddr_in peer{};
            socklen_t peerLength = sizeof peer;
            const ssize_t length = ::recvfrom(hosted.ports.query.get(), buffer, sizeof buffer, 0,
                                              reinterpret_cast<sockaddr*>(&peer), &peerLength);
            if (length < 0) {
                return;
            }
            const Clock::time_point now = Clock::now();
            const auto sinceStart =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start);
            for (Outgoing& out : hosted.server.handle(
                     std::string_view(buffer, static_cast<std::size_t>(length)), sinceStart)) {
                // A datagram without delay leaves at once; the others wait in m_pending, each with
                // the next sequence number.
                if (out.delay.count() == 0) {
                    sendNow(index, peer, out.payload);
                } else {
                    m_pending.push(
                        {now + out.delay, m_sequence++, index, peer, std::move(out.payload)});
                }
            }
        }
    }

    void sendDue() {
        const Clock::time_point now = Clock::now();
        // Sends every queued datagram whose time has come, earliest first, then lets each master
        // send what it has due.
        while (!m_pending.empty() && m_pending.top().due <= now) {
            const Pending& next = m_pending.top();
            sendNow(next.server, next.peer, next.payload);
            m_pending.pop();
        }
        for (MasterServer& master : m_masters) {
            master.sendDue(now);
        }
    }

    void sendNow(std::size_t index, const sockaddr_in& peer, const std::string& payload) {
        // Like the game: a datagram that cannot be sent is simply lost.
        [[maybe_unused]] const auto sent =
            ::sendto(m_hosted[index].ports.query.get(), payload.data(), payload.size(), 0,
                     reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    }

    std::vector<Hosted> m_hosted;
    std::vector<MasterServer> m_masters;
    std::vector<std::size_t> m_masterFds; // how many sockets each master polls
    WakePipe m_wake;
    Clock::time_point m_start;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> m_pending;
    std::uint64_t m_sequence = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread; // last: starts once everything above exists
};

// A lab of servers only: no master, no crowd, no webhook.
Lab::Lab(std::vector<ServerOptions> servers) : Lab(LabConfig{std::move(servers), {}, {}, {}, {}}) {}

Lab::Lab(LabConfig config) : m_many(config.many) {
    if (config.master) {
        // Further masters are kept only when there is a first one, which stays first in m_masters.
        m_masters.push_back(*config.master);
        std::ranges::copy(config.moreMasters, std::back_inserter(m_masters));
    }
    for (ServerOptions& options : config.servers) {
        m_servers.push_back(completed(std::move(options)));
    }
}

Lab::~Lab() {
    stop();
}

namespace {

Hosted host(ServerOptions options, PortPair ports, std::vector<Endpoint>& endpoints) {
    options.gamePort = ports.gamePort;
    endpoints.push_back(
        {options.name, ports.gamePort, static_cast<std::uint16_t>(ports.gamePort + 1)});
    return {EmulatedServer(std::move(options)), std::move(ports)};
}

// Starts as much of the crowd as the limit of open files and the free ports allow.
ManyReport hostMany(const ManyOptions& many, std::vector<Hosted>& hosted,
                    std::vector<Endpoint>& endpoints) {
    ManyReport report{many.count, 0, {}};
    if (many.count == 0) {
        return report;
    }
    const std::size_t limit = raiseOpenFileLimit();
    const std::size_t open = openFileCount();
    // Each server holds two sockets, so room is half of what the limit leaves after the open files
    // and the spare: with a limit of 4096 and 20 files open, (4096 - 20 - 128) / 2 = 1974 servers.
    const std::size_t room = limit > open + kSpareFiles ? (limit - open - kSpareFiles) / 2 : 0;
    int count = many.count;
    if (room < static_cast<std::size_t>(count)) {
        count = static_cast<int>(room);
        report.shortfall = "the limit of " + std::to_string(limit) +
                           " open files leaves room for " + std::to_string(room) + " servers";
    }
    for (ServerOptions& options : manyServers(many, count)) {
        try {
            // The first bind that fails ends the crowd but keeps the servers already started; its
            // message replaces any shortfall set above, and started counts only servers that were
            // hosted.
            hosted.push_back(host(completed(std::move(options)), bindPortPair(0), endpoints));
        } catch (const std::system_error& error) {
            report.shortfall = error.what();
            break;
        }
        ++report.started;
    }
    return report;
}

bool nothingListensOn(std::uint16_t port) {
    try {
        (void)bindLoopbackUdp(port);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

void Lab::start() {
    // A running lab refuses a second start; after stop it can be started again.
    if (m_loop) {
        throw std::logic_error("utlab::Lab is already running");
    }
    std::vector<Hosted> hosted;
    std::vector<Endpoint> endpoints;
    for (const ServerOptions& configured : m_servers) {
        // Configured servers bind at their own game ports, in configuration order.
        hosted.push_back(host(configured, bindPortPair(configured.gamePort), endpoints));
    }
    // The crowd is hosted after the configured servers, so their ports come first in each master's
    // list before rotation.
    ManyReport report = hostMany(m_many, hosted, endpoints);
    std::vector<MasterServer> masters;
    std::vector<std::uint16_t> masterPorts;
    masters.reserve(m_masters.size());
    for (const MasterOptions& options : m_masters) {
        MasterServer& master = masters.emplace_back(options);
        std::vector<std::uint16_t> queryPorts;
        for (const Endpoint& endpoint : endpoints) {
            queryPorts.push_back(endpoint.queryPort);
        }
        // A master that lists another part of the lab starts further on.
        if (!queryPorts.empty()) {
            // Rotates the list to begin at skip modulo its length: with 5 query ports and skip 7,
            // the list starts at the third port.
            std::ranges::rotate(
                queryPorts, queryPorts.begin() +
                                static_cast<std::ptrdiff_t>(static_cast<std::size_t>(options.skip) %
                                                            queryPorts.size()));
        }
        master.setList(masterListText(listedPorts(queryPorts, options.entries, nothingListensOn)));
        masterPorts.push_back(master.port());
    }
    // The members are set only after every socket is bound and the loop exists, so a start that
    // throws before this point leaves the lab as it was.
    m_loop = std::make_unique<Loop>(std::move(hosted), std::move(masters));
    m_endpoints = std::move(endpoints);
    m_masterPorts = std::move(masterPorts);
    m_manyReport = std::move(report);
}

void Lab::stop() {
    // Destroying the loop stops and joins its thread and drops the servers and masters it holds;
    // the endpoints keep the last start's values.
    m_loop.reset();
}

const std::vector<Endpoint>& Lab::endpoints() const {
    return m_endpoints;
}

} // namespace utlab
