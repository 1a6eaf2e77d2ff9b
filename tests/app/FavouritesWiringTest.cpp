// The favourites through the main window's own wiring: the refresh at
// start-up, removing a watched favourite while it is queried, the menu's
// check marks, and a failed save that the close must not write after all.

#include "MainWindowRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_app::MainWindow;
using Names = std::vector<std::string>;

// Three favourites in slots 1 to 3; FavCount is one past the last slot, as records.favouriteEnd is
// (the one-favourite test below ends at 1 once its favourite is removed).
constexpr const char* kThree = "[Settings]\r\nPorts=40000\r\nDoHTTP=0\r\n"
                               "[Favorites]\r\n"
                               "FavHost[1]=A\r\nFavIP[1]=192.0.2.1\r\nFavPort[1]=7777\r\n"
                               "FavHost[2]=B\r\nFavIP[2]=192.0.2.2\r\nFavPort[2]=7777\r\n"
                               "FavHost[3]=C\r\nFavIP[3]=192.0.2.3\r\nFavPort[3]=7777\r\n"
                               "FavCount=4\r\n";
constexpr std::uint16_t kRefreshPort = 40000;
// The watched server's status queries go from the port after the refresh port.
constexpr std::uint16_t kStatusPort = 40001;

// Host names of the used slots, 1 up to favouriteEnd - 1; slot 0 holds no favourite.
std::vector<std::string> favouriteNames(const app::TQueryMain& m) {
    std::vector<std::string> names;
    for (int slot = 1; slot < m.records.favouriteEnd; ++slot) {
        names.push_back(m.records.favourites[static_cast<std::size_t>(slot)].hostname.str());
    }
    return names;
}

TEST(FavouritesWiring, TheRefreshAtStartUpFillsTheRows) {
    MainWindow w;
    // The second [Settings] section adds the start-up refresh and a 25 ms ping interval to
    // kThree's settings.
    w.prepare(std::string(kThree) + "[Settings]\r\nqryFavsOnStartup=1\r\nPingInterval=25\r\n");
    auto& m = w.start();
    for (tk::Action* action :
         {&m.actAddFavorite, &m.actEditFavorite, &m.actRemoveFavorite, &m.actFromClip, &m.actToClip,
          &m.actAddToFavorites, &m.actOpenFavorites, &m.actSaveFavorites, &m.actQueryFavourites,
          &m.actSearchFav}) {
        EXPECT_TRUE(action->enabled()) << action->caption();
    }
    EXPECT_TRUE(m.favouriteServers.favouriteTimer.enabled());
    w.platform.clock.advance(25);
    // The first ping leaves after one interval; its tick must be echoed for the reply to be taken.
    const std::uint32_t sentAt = w.platform.tickCount();
    w.platform.clock.advance(50);
    const auto sent = w.platform.sentFrom(kRefreshPort);
    // 50 ms later all three favourites have been pinged, A first.
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0].host, "192.0.2.1");

    m.favouriteServers.udpfavping.deliver(
        "\\hostname\\Lab A\\gametype\\TeamGamePlus\\maptitle\\Deck16\\numplayers\\4"
        "\\maxplayers\\12\\echo_replay\\ping_" +
            std::to_string(sentAt) + "|1\\final\\",
        "192.0.2.1", 7778);
    EXPECT_EQ(m.favouritestable.cell(1, 1), "Lab A");
    EXPECT_EQ(m.favouritestable.cell(2, 1), "Team Deathmatch");
    EXPECT_EQ(m.favouritestable.cell(4, 1), "4/12");
    EXPECT_EQ(m.favouritestable.cell(5, 1), "30"); // 75 - 25 ms, less 20
    // The status bar's third panel shows the running count of bytes received.
    EXPECT_EQ(m.StatusBar.panel(2).text, std::to_string(m.records.totalBytes));
}

TEST(FavouritesWiring, RemovingTheQueriedFavouriteWatchesTheRowAboveAndDropsTheOldReply) {
    MainWindow w;
    w.prepare(kThree);
    auto& m = w.start();
    // Column 1, row 2: favourite B.
    m.favouritestable.select(1, 2); // B
    m.actQueryServer.execute();
    w.platform.clock.advance(3000);
    ASSERT_EQ(w.platform.sentFrom(kStatusPort).size(), 1U);
    const std::string query = w.platform.sentFrom(kStatusPort)[0].bytes;
    // The echo text from "ping_" to the query's terminating NUL, so the late reply below can echo
    // it exactly; it ends in B's slot, 2.
    const std::string echo =
        query.substr(query.find("ping_"), query.find('\0') - query.find("ping_"));
    ASSERT_EQ(echo.back(), '2');

    m.actRemoveFavorite.execute();
    EXPECT_EQ(favouriteNames(m), (Names{"A", "C"}));
    // With B gone, the selection moves to the row above, A, and the watch follows it.
    EXPECT_EQ(m.favouritestable.selectedRow(), 1);
    EXPECT_EQ(m.records.watchSlot, 1);
    EXPECT_EQ(m.records.currentServer.address, "192.0.2.1") << "A is taken in as a click would";
    EXPECT_EQ(m.ServerInfos.cell(1, 2), "192.0.2.1:7777");

    // B's answer, late: it belongs to no favourite now, least of all to C,
    // which took B's slot.
    m.watch.statusQuery.udpsock.deliver("\\hostname\\B live\\hostport\\7777\\numplayers\\0"
                                        "\\maxplayers\\8\\echo_replay\\" +
                                            echo + "\\queryid\\5.1\\final\\",
                                        "192.0.2.2", 7778);
    EXPECT_EQ(favouriteNames(m), (Names{"A", "C"}));
    // C's row, now slot 2, still shows "No response": B's reply was not filled into it.
    EXPECT_EQ(m.favouritestable.cell(2, 2), "No response");

    w.platform.clock.advance(3000);
    // The next status query goes to A, the server now watched.
    const auto sent = w.platform.sentFrom(kStatusPort);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[1].host, "192.0.2.1");
}

TEST(FavouritesWiring, RemovingTheOnlyFavouriteWhileQueryingLeavesNothingToAsk) {
    MainWindow w;
    w.prepare("[Favorites]\r\nFavHost[1]=A\r\nFavIP[1]=192.0.2.1\r\nFavPort[1]=7777\r\n"
              "FavCount=2\r\n[Settings]\r\nPorts=40000\r\n");
    auto& m = w.start();
    m.favouritestable.select(1, 1);
    m.actQueryServer.execute();
    w.platform.clock.advance(3000);
    m.actRemoveFavorite.execute();
    EXPECT_EQ(m.records.favouriteEnd, 1);
    // Long past the timeouts: no query went out, and no row was drawn for
    // the emptied slot.
    w.platform.clock.advance(60000);
    // Still only the query sent before the removal.
    EXPECT_EQ(w.platform.sentFrom(kStatusPort).size(), 1U);
    EXPECT_EQ(m.favouritestable.cell(1, 1), "");
    EXPECT_EQ(m.favouritestable.cell(2, 1), "");
}

// The check marks follow the status query timer and warRecording each time the popup opens, not
// when the state changes.
TEST(FavouritesWiring, TheMenuChecksQueryAndWarWhenItOpens) {
    MainWindow w;
    w.prepare(kThree);
    auto& m = w.start();
    m.pop_Favourites->onPopup();
    EXPECT_FALSE(m.actQueryServer.checked());
    EXPECT_FALSE(m.actWarRecord.checked());
    m.watch.statusQuery.qrytimer.setEnabled(true);
    m.records.warRecording = true;
    m.pop_Favourites->onPopup();
    EXPECT_TRUE(m.actQueryServer.checked());
    EXPECT_TRUE(m.actWarRecord.checked());
}

#if __has_include(<sys/stat.h>)
TEST(FavouritesWiring, AListThatCouldNotBeSavedIsNotWrittenByACloseThatDeclinesIt) {
    namespace fs = std::filesystem;
    MainWindow w;
    w.prepare(kThree);
    const fs::path path = w.folder.file("skarvell.ini");
    auto& m = w.start();
    // Replaces all modes with read-only, so the save after the removal fails.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Row 3 is C, the favourite removed.
    m.favouritestable.setSelectedRow(3);
    m.actRemoveFavorite.execute();
    m.actSaveFavorites.execute();
    EXPECT_EQ(w.platform.messages, Names{"Favourites could not be saved!"});
    // The file keeps the list as it was, C included.
    EXPECT_EQ(w.ini(), kThree);

    // Writable again; the close asks, the user says No.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    w.platform.confirmAnswers = {false};
    // The list still counts as changed after the failed save, so the close asks; with No it writes
    // nothing and C stays in the file.
    m.FormCloseQuery();
    EXPECT_EQ(w.platform.confirmations, Names{"The favorites list changed. Save now?"});
    EXPECT_NE(w.ini().find("FavHost[3]=C\r\n"), std::string::npos) << w.ini();
    EXPECT_NE(w.ini().find("FavCount=4\r\n"), std::string::npos);
}
#endif

} // namespace
