#pragma once

#include "query/PlayerNames.h"
#include "query/Records.h"
#include "query/ReplyAssembly.h"
#include "toolkit/Timer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tk {
class Platform;
class UdpSocket;
} // namespace tk

namespace query {

// A server asked for its players, and where it shows in the tables.
struct SurveyTarget {
    std::string host;
    std::uint16_t port = 0; // the query port
    WatchSource source = WatchSource::ServerList;
    int slot = 0;
    std::string server; // its name and map when it was asked
    std::string map;
};

// Asks servers for their players (`\players\`) through a socket that another
// conversation owns (the ping sweep's, the favourites refresh's), one server
// per tick of its own timer at that conversation's pace. The owner hands
// every datagram to takeDatagram() first: a datagram from a server asked
// (same address and port) that is no "info" answer belongs to the survey.
// The datagrams of a reply are gathered until it is whole; a server that
// has not answered whole within kAnswerTimeoutMs is given up, never waited
// for.
class PlayerSurvey {
public:
    static constexpr std::uint32_t kAnswerTimeoutMs = 3000;
    // How often given-up servers are looked for once everything is sent.
    static constexpr int kExpiryCheckMs = 250;
    static constexpr std::string_view kRequest = "\\players\\";

    PlayerSurvey(tk::Platform& platform, tk::UdpSocket& socket);
    PlayerSurvey(const PlayerSurvey&) = delete;
    PlayerSurvey& operator=(const PlayerSurvey&) = delete;

    // The pace: PingInterval ms between two requests; 0 or below as fast as
    // the program goes.
    void setPace(int pingInterval);
    // Queues a server. One already queued or waiting for its answer is not
    // asked twice.
    void ask(SurveyTarget target);
    // Forgets every queued and waiting server.
    void clear();
    // True when the datagram answers a waiting server: it is then taken.
    bool takeDatagram(std::string_view datagram, const std::string& fromHost,
                      std::uint16_t fromPort);

    [[nodiscard]] std::size_t queued() const { return m_queue.size(); }
    [[nodiscard]] std::size_t waiting() const { return m_waiting.size(); }
    [[nodiscard]] bool busy() const { return !m_queue.empty() || !m_waiting.empty(); }

    // A server's whole reply, its players in reply order.
    std::function<void(const SurveyTarget&, const std::vector<ListedPlayer>&)> onPlayers;
    // A server that could not be sent to or did not answer in time.
    std::function<void(const SurveyTarget&)> onSilent;

    tk::Timer timer;

private:
    struct Waiting {
        SurveyTarget target;
        std::uint32_t sentTick = 0;
        ReplyAssembly assembly;
    };

    void tick();
    void sendNext(std::uint32_t now);
    void expire(std::uint32_t now);
    void schedule();
    [[nodiscard]] Waiting* findSender(const std::string& fromHost, std::uint16_t fromPort);

    tk::Platform& m_platform;
    tk::UdpSocket& m_socket;
    int m_interval = 20;
    std::deque<SurveyTarget> m_queue;
    std::unordered_set<std::string> m_queuedKeys;
    // By "host:port" as asked.
    std::unordered_map<std::string, Waiting> m_waiting;
    // Keys and send ticks in the order sent: the oldest give up first.
    std::deque<std::pair<std::string, std::uint32_t>> m_sent;
    // Waiting servers whose host is a name rather than an address: their
    // answers come from the address the name resolved to.
    std::unordered_set<std::string> m_namedHosts;
};

} // namespace query
