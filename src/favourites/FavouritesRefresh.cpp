/*
 * Drives the timed refresh of the favourites, one info query per tick of the shared timer, and
 * stores the answers in the records and the table. The phase decides the timer's interval: the
 * send interval while a cycle runs, the pause between cycles when AutoPingFavs repeats them. Each
 * successful send is kept in PendingPings, and an answer is stored only when it matches a pending
 * ping by slot, send tick, host and port, arrives in time, and finds the slot still holding that
 * server.
 */
#include "favourites/FavouritesRefresh.h"

#include "query/InfoPing.h"
#include "query/QueryPort.h"
#include "query/ReceivedBytes.h"
#include "query/ReplyIndex.h"
#include "query/ReplyText.h"
#include "query/ServerTables.h"
#include "settings/SettingsBlock.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <limits>

namespace favourites {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;

} // namespace

FavouritesRefresh::FavouritesRefresh(tk::Platform& platform, const cfg::SettingsBlock& settings,
                                     query::ServerRecords& records, tk::Timer& favouriteTimer,
                                     tk::UdpSocket& udpfavping, tk::StringGrid& favouritestable,
                                     tk::StatusBar& statusBar)
    : m_platform(platform), m_settings(settings), m_records(records), m_timer(favouriteTimer),
      m_socket(udpfavping), m_table(favouritestable), m_statusBar(statusBar) {}

// A timer of 0 ms never ticks, and a negative pause is none: the shortest
// wait is one millisecond, one datagram per pass of the event loop at most.
int FavouritesRefresh::sendInterval() const {
    return std::max(m_settings.PingInterval, 1);
}

// Computed in 64 bits so that a large AutoInterval cannot overflow: 30 seconds gives 30000 ms, and
// zero or a negative value gives 1 ms.
int FavouritesRefresh::pauseInterval() const {
    const std::int64_t ms = static_cast<std::int64_t>(m_settings.AutoInterval) * kMsPerSecond;
    return static_cast<int>(std::clamp<std::int64_t>(ms, 1, std::numeric_limits<int>::max()));
}

void FavouritesRefresh::applyIntervals() {
    // Called on every phase change, so the timer always runs at the interval of the current phase.
    m_timer.setInterval(m_phase == Phase::Sending ? sendInterval() : pauseInterval());
}

void FavouritesRefresh::actQueryFavouritesExecute() {
    // Reset in both branches, so that "Refresh all" after a stop always begins again with the
    // first favourite.
    refreshCursor = 1;
    if (m_timer.enabled()) {
        m_timer.setEnabled(false);
        return;
    }
    start();
}

void FavouritesRefresh::start() {
    refreshCursor = 1;
    m_phase = Phase::Sending;
    applyIntervals();
    m_timer.setEnabled(true);
}

void FavouritesRefresh::favouriteTimerTimer() {
    // The tick that ends a pause also sends to the first favourite, so a cycle begins with no
    // extra tick of delay.
    if (m_phase == Phase::Pausing) {
        refreshCursor = 1;
        m_phase = Phase::Sending;
        applyIntervals();
    }
    // The cursor is a public field and slotRemoved lowers it, so it is kept from falling below the
    // first slot.
    refreshCursor = std::max(refreshCursor, 1);
    // With favouriteEnd 4, three ticks send to slots 1, 2 and 3, and the fourth ends the cycle.
    if (refreshCursor < m_records.favouriteEnd) {
        sendTo(refreshCursor);
        ++refreshCursor;
        return;
    }
    if (m_settings.AutoPingFavs) {
        m_phase = Phase::Pausing;
        applyIntervals();
    } else {
        refreshCursor = 1;
        m_timer.setEnabled(false);
    }
}

void FavouritesRefresh::sendTo(int slot) {
    // Guards the array: favourites holds kFavouriteSlots entries.
    if (slot >= query::kFavouriteSlots) {
        return;
    }
    const query::ServerEntry& favourite = m_records.favourites[static_cast<std::size_t>(slot)];
    // The send tick and the slot also travel in the echo, which lets the answer be matched to this
    // ping.
    PendingPings::Ping ping{slot, m_platform.tickCount(), favourite.address.str(),
                            query::queryPort(favourite.hostport)};
    m_socket.setRemote(ping.host, ping.port);
    // A send that fails (a name that does not resolve) is passed over.
    if (m_socket.send(query::infoPing(ping.sendTick, tk::intText(slot)))) {
        m_pending.add(slot, std::move(ping));
    }
}

void FavouritesRefresh::udpfavpingDataReceived(std::string_view datagram,
                                               const std::string& fromHost,
                                               std::uint16_t fromPort) {
    const std::string_view text = query::infoAnswerText(datagram);
    // Counted before any check, so late or unmatched answers are counted among the received bytes
    // too.
    query::countReceived(m_records, m_statusBar, text.size());

    const query::EchoParts echo = query::splitEcho(query::echoValue(text));
    const std::uint32_t sendTick = echo.sendTick.value_or(query::kEchoDefaultTick);
    const std::uint32_t now = m_socket.arrivalTick();
    // A missing tick in the echo falls back to kEchoDefaultTick before this test.
    if (!query::answerInTime(now, sendTick)) {
        return;
    }
    const auto answered =
        m_pending.take(tk::toIntDef(echo.target, 0), sendTick, [&](const PendingPings::Ping& ping) {
            return ping.port == fromPort && m_socket.sameHost(ping.host, fromHost);
        });
    // The list may have shrunk since the ping was sent.
    if (!answered || answered->slot >= m_records.favouriteEnd) {
        return;
    }
    // The favourite must still be the server that was asked: an edit may
    // have given the slot another address since.
    const query::ServerEntry& favourite =
        m_records.favourites[static_cast<std::size_t>(answered->slot)];
    if (favourite.address != answered->ping.host ||
        query::queryPort(favourite.hostport) != answered->ping.port) {
        return;
    }
    store(answered->slot, text, query::echoPing(now, sendTick));
}

void FavouritesRefresh::store(int slot, std::string_view text, std::int32_t ping) {
    const query::ReplyIndex reply(text);
    query::ServerEntry& favourite = m_records.favourites[static_cast<std::size_t>(slot)];
    // The name the user gave stays unless names may follow the servers.
    if (m_settings.HostAutoUpdate) {
        favourite.hostname = reply.value("hostname");
    }
    // The answer is read into the stored entry itself, so fields it does not carry keep their
    // values.
    query::readInfoAnswer(reply, favourite);
    favourite.responded = true;
    favourite.ping = ping;
    query::ShowFavouriteRow(m_records, m_table, slot);
    if (onStored) {
        onStored(slot);
    }
}

void FavouritesRefresh::slotRemoved(int slot) {
    m_pending.slotRemoved(slot);
    // With the cursor at 5 and slot 3 removed, the cursor becomes 4, where the favourite that was
    // in slot 5 now is; a cursor at or before the removed slot already points at the right
    // favourite.
    if (refreshCursor > slot) {
        --refreshCursor;
    }
}

void FavouritesRefresh::listReplaced() {
    m_pending.clear();
}

} // namespace favourites
