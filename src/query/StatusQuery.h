#pragma once

#include "query/Records.h"
#include "query/ReplyAssembly.h"
#include "toolkit/Platform.h"
#include "toolkit/Signal.h"
#include "toolkit/Timer.h"
#include "toolkit/UdpSocket.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace cfg {
struct SettingsBlock;
}

namespace query {

// The status query of the watched server: every QueryInterval + 1 ticks of
// qrytimer one query goes to the watched slot's query port; the datagrams of
// the reply are assembled until it is whole; a silent server is given up
// after more than MaxTimeout timeouts in a row. Owns its timers and socket
// and touches no window control: what happens goes out as signals.
class StatusQuery {
public:
    // The whole query datagram, zero-padded.
    static constexpr std::size_t kDatagramSize = 700;
    // Echo stamps remembered for replies that come in late.
    static constexpr std::size_t kRememberedQueries = 8;

    StatusQuery(tk::Platform& platform, const cfg::SettingsBlock& settings, ServerRecords& records);
    StatusQuery(const StatusQuery&) = delete;
    StatusQuery& operator=(const StatusQuery&) = delete;

    // Installs the handlers of its timers and its socket.
    void wire();
    // The local port of the query socket.
    void applySettings(std::uint16_t localPort);

    // Starts the queries, or stops them (the action "Query selected").
    void toggle();
    // Starts or stops the queries; nothing happens when they already are so.
    void setWatching(bool on);
    [[nodiscard]] bool watching() const { return qrytimer.enabled(); }

    // Handlers: qrytimer, udpsock, timeout.
    void qrytimerTimer();
    // One datagram as the socket delivered it, with its sender.
    void udpsockDataReceived(std::string_view datagram, const std::string& fromHost,
                             std::uint16_t fromPort);
    void timeoutTimer();

    // The value of key in the last whole reply, "" when absent.
    [[nodiscard]] std::string ReplyValue(std::string_view key) const;

    // The ticks of qrytimer since the last query; 0 when one went out.
    tk::Signal<int> ticked;
    // The queries were started or stopped, by hand or given up.
    tk::Signal<bool> watchingChanged;
    // A query went out.
    tk::Signal<> sent;
    // A datagram of the watched server arrived (its bytes, already added to
    // records.totalBytes).
    tk::Signal<std::size_t> received;
    // A query went unanswered for QueryTimeout.
    tk::Signal<> timedOut;
    // A whole reply of the watched server is parsed into currentServer and
    // players, with the address and port the queries go to.
    tk::Signal<> replied;
    // The watched server was given up after too many timeouts: its entry
    // is marked as not responding and the queries stopped.
    tk::Signal<WatchSource, int> gaveUp;

    [[nodiscard]] const std::string& replyText() const { return m_assembly.reply(); }
    [[nodiscard]] std::size_t heldDatagrams() const { return m_assembly.heldDatagrams(); }
    [[nodiscard]] int fireTicks() const { return m_fireTicks; }
    [[nodiscard]] int timeoutCount() const { return m_timeoutCount; }
    [[nodiscard]] std::int64_t replyBytes() const { return m_replyBytes; }

    tk::Timer qrytimer;
    tk::Timer timeout;
    tk::UdpSocket udpsock;

private:
    // Where the queries of the watched slot go.
    struct Target {
        WatchSource source = WatchSource::Favourites;
        int slot = 0;
        std::string host;
        std::uint16_t port = 0;
        bool operator==(const Target&) const = default;
    };

    [[nodiscard]] std::optional<Target> watchedTarget() const;
    // The query text for the watched slot at the given tick count.
    [[nodiscard]] std::string queryText(std::uint32_t tickCount) const;
    void send(std::string_view datagram, std::uint32_t tickCount);
    // A whole reply that answers one of this target's queries.
    [[nodiscard]] bool answersOurQuery(std::string_view reply) const;
    void StatusReply();
    void giveUp();

    tk::Platform& m_platform;
    const cfg::SettingsBlock& m_settings;
    ServerRecords& m_records;

    ReplyAssembly m_assembly;
    std::optional<Target> m_target;   // of the latest query sent
    std::deque<std::string> m_echoes; // of the latest queries to m_target
    int m_timeoutCount = 0;
    int m_fireTicks = 0;
    std::int64_t m_replyBytes = 0;
};

} // namespace query
