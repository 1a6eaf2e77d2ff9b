#pragma once

#include "favourites/PendingPings.h"
#include "query/Records.h"
#include "toolkit/Controls.h"
#include "toolkit/Platform.h"
#include "toolkit/StringGrid.h"
#include "toolkit/Timer.h"
#include "toolkit/UdpSocket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cfg {
struct SettingsBlock;
}

namespace favourites {

// The refresh of the favourites: every favourite in turn, one per tick of
// favouriteTimer, gets the stamped "info" query that the ping sweep sends,
// its slot in the echo; each answer from the favourite asked, in time, fills
// in its game type, map, players and ping. With AutoPingFavs the cycles
// repeat after a pause of AutoInterval seconds.
class FavouritesRefresh {
public:
    // Sending a cycle, or pausing between two cycles. Kept here rather than
    // read from the timer's interval, which may be the same for both.
    enum class Phase { Sending, Pausing };

    FavouritesRefresh(tk::Platform& platform, const cfg::SettingsBlock& settings,
                      query::ServerRecords& records, tk::Timer& favouriteTimer,
                      tk::UdpSocket& udpfavping, tk::StringGrid& favouritestable,
                      tk::StatusBar& statusBar);
    FavouritesRefresh(const FavouritesRefresh&) = delete;
    FavouritesRefresh& operator=(const FavouritesRefresh&) = delete;

    // "Refresh all": stops a running refresh, or starts a cycle from the
    // first favourite now.
    void actQueryFavouritesExecute();
    // Starts a cycle from the first favourite now (start-up, import); a
    // refresh that runs starts over.
    void start();
    // One tick: ends a pause, sends to the next favourite, or ends a cycle.
    void favouriteTimerTimer();
    // One datagram on the refresh socket.
    void udpfavpingDataReceived(std::string_view datagram, const std::string& fromHost,
                                std::uint16_t fromPort);
    // Puts changed intervals into effect, also on a running refresh.
    void applyIntervals();

    // The favourite in slot was removed and those after it moved up one: the
    // cycle goes on with the favourite it was to ask next, and answers on
    // their way reach the favourite they were asked for.
    void slotRemoved(int slot);
    // Another list was loaded: answers on their way are no longer taken.
    void listReplaced();

    [[nodiscard]] Phase phase() const { return m_phase; }
    // The slot of the favourite that is sent to next.
    int refreshCursor = 1;
    // Runs after an answer has been stored in favourites[slot] and its row.
    std::function<void(int slot)> onStored;

private:
    [[nodiscard]] int sendInterval() const;
    [[nodiscard]] int pauseInterval() const;
    void sendTo(int slot);
    void store(int slot, std::string_view text, std::int32_t ping);

    tk::Platform& m_platform;
    const cfg::SettingsBlock& m_settings;
    query::ServerRecords& m_records;
    tk::Timer& m_timer;
    tk::UdpSocket& m_socket;
    tk::StringGrid& m_table;
    tk::StatusBar& m_statusBar;
    Phase m_phase = Phase::Sending;
    PendingPings m_pending;
};

} // namespace favourites
