// The buddies in the main window: the favourites refresh asks the favourites
// that have players for them, and a buddy found there is announced in the
// tray; a click on the notification watches his server.
#include "MainWindowRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_app::MainWindow;

// Matches Ports=40000 in each test's settings; the favourites refresh sends its datagrams from
// this port, so only those are looked at here.
constexpr std::uint16_t kRefreshPort = 40000;

// Every host:port asked for its player list, in the order the datagrams went out.
std::vector<std::string> playersAsked(const fake::FakePlatform& platform) {
    std::vector<std::string> hosts;
    for (const fake::SentDatagram& d : platform.sentFrom(kRefreshPort)) {
        if (d.bytes == "\\players\\") {
            hosts.push_back(d.host + ":" + std::to_string(d.port));
        }
    }
    return hosts;
}

// The single buddy "[SK]*" must match "[SK]Ragnar" in the player reply below. With
// PingInterval=20, each favourite's ping leaves one interval after the last.
TEST(BuddiesWiring, TheRefreshLooksForBuddiesOnFavouritesWithPlayers) {
    MainWindow w;
    w.prepare("[Settings]\r\nPorts=40000\r\nDoHTTP=0\r\nqryFavsOnStartup=1\r\nPingInterval=20\r\n"
              "[Favorites]\r\n"
              "FavHost[1]=A\r\nFavIP[1]=192.0.2.1\r\nFavPort[1]=7777\r\n"
              "FavHost[2]=B\r\nFavIP[2]=192.0.2.2\r\nFavPort[2]=7777\r\n"
              "FavCount=3\r\n"
              "[Buddies]\r\nBuddy1=[SK]*\r\nCount=1\r\n");
    auto& m = w.start();
    ASSERT_EQ(m.buddies.count(), 1u);
    ASSERT_EQ(m.BuddiesPage.caption(), "Buddies");
    EXPECT_TRUE(m.actFindPlayer.enabled());
    w.platform.clock.advance(20);
    // The tick at which each favourite's ping went out; a reply is only taken as that favourite's
    // answer if its echo carries that tick and the slot after the bar.
    const std::uint32_t first = w.platform.tickCount();
    w.platform.clock.advance(20);
    const std::uint32_t second = w.platform.tickCount();
    // Fakes a favourite's status reply from 192.0.2.<slot>, port 7778, with the given player
    // count.
    const auto answer = [&](int slot, std::uint32_t sent, const std::string& players) {
        m.favouriteServers.udpfavping.deliver(
            "\\hostname\\Skarvell Lab | Live CTF 469\\gametype\\CTFGame\\maptitle\\Face"
            "\\numplayers\\" +
                players + "\\maxplayers\\12\\echo_replay\\ping_" + std::to_string(sent) + "|" +
                std::to_string(slot) + "\\final\\",
            "192.0.2." + std::to_string(slot), 7778);
    };
    w.platform.clock.advance(30);
    answer(1, first, "2");
    answer(2, second, "0");
    w.platform.clock.advance(40);
    // Only A reported players, so only A is asked for them; B, with 0 players, is not.
    EXPECT_EQ(playersAsked(w.platform), std::vector<std::string>{"192.0.2.1:7778"});

    m.favouriteServers.udpfavping.deliver(
        "\\player_0\\Vex\\frags_0\\1\\team_0\\0\\player_1\\[SK]Ragnar\\frags_1\\4\\team_1\\1"
        "\\queryid\\2.1\\final\\",
        "192.0.2.1", 7778);
    EXPECT_EQ(m.trayicon.messages(), 1);
    EXPECT_EQ(m.trayicon.messageText(), "[SK]Ragnar joined Skarvell Lab | Live CTF 469");
    // The buddies table now shows the server he was found on.
    EXPECT_EQ(m.buddies.buddytable.cell(2, 1), "Skarvell Lab | Live CTF 469");
    // The player reply is no favourite's answer.
    EXPECT_EQ(m.favouritestable.cell(1, 1), "Skarvell Lab | Live CTF 469");

    // From the tray, minimised: the window comes back and watches him.
    m.watch.tables.WatchEntry(query::WatchSource::Favourites, 2);
    // Hides the window to the tray, as the test's comment has it.
    m.actShowHide.execute();
    m.trayicon.messageClick();
    EXPECT_EQ(m.records.watchSource, query::WatchSource::Favourites);
    // Slot 1 is where the buddy was found, not slot 2, which was watched just before.
    EXPECT_EQ(m.records.watchSlot, 1);
    EXPECT_EQ(m.form.windowState(), tk::Form::WindowState::Normal);
}

// Same refresh with no [Buddies]: even a favourite reporting 5 players is never asked for its
// list.
TEST(BuddiesWiring, WithoutBuddiesTheRefreshAsksForNoPlayers) {
    MainWindow w;
    w.prepare("[Settings]\r\nPorts=40000\r\nDoHTTP=0\r\nqryFavsOnStartup=1\r\nPingInterval=20\r\n"
              "[Favorites]\r\nFavHost[1]=A\r\nFavIP[1]=192.0.2.1\r\nFavPort[1]=7777\r\n"
              "FavCount=2\r\n");
    auto& m = w.start();
    w.platform.clock.advance(20);
    m.favouriteServers.udpfavping.deliver("\\hostname\\A\\numplayers\\5\\echo_replay\\ping_" +
                                              std::to_string(w.platform.tickCount()) + "|1",
                                          "192.0.2.1", 7778);
    // Long past any delay in which a players query would have gone out.
    w.platform.clock.advance(200);
    EXPECT_TRUE(playersAsked(w.platform).empty());
}

} // namespace
