/*
 * Tests the favourites refresh. Each timer tick sends one query to the next favourite, at the game
 * port plus one. The query is a 400-byte datagram padded with NUL bytes and stamped "ping_<send
 * tick>|<slot>". When the cycle ends, the timer stops, or with AutoPingFavs it pauses for
 * AutoInterval seconds and starts again. An answer is taken only from the host and port asked,
 * with a stamp that was sent and the slot it was sent for, and only once. It fills the favourite
 * and its row, and every datagram counts toward the byte total.
 */
#include "FavouritesRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_favourites {
namespace {

using Names = std::vector<std::string>;

// Three favourites, asked at a 20 ms pace in cycles that do not repeat.
void addThree(FavouritesRig& rig) {
    // At 20 ms a tick, with AutoPingFavs off, one cycle sends three queries.
    rig.settings.PingInterval = 20;
    rig.settings.AutoPingFavs = false;
    rig.addFavourite("One", "192.0.2.1", "7777");
    rig.addFavourite("Two", "192.0.2.2", "7790");
    // Port "abc" is not a number, so the query goes to the default port, 7778.
    rig.addFavourite("Three", "ut.example.net", "abc");
}

// The slots named in the echoes of the queries sent so far.
std::vector<int> sentSlots(const FavouritesRig& rig) {
    std::vector<int> slots;
    for (const auto& d : rig.sentQueries()) {
        const std::string text = d.bytes.substr(0, d.bytes.find('\0'));
        slots.push_back(std::stoi(text.substr(text.rfind('|') + 1)));
    }
    return slots;
}

// The send tick of the last query sent.
std::uint32_t lastSendTick(const FavouritesRig& rig) {
    const std::string bytes = rig.sentQueries().back().bytes;
    const std::size_t start = bytes.find("ping_") + 5;
    return static_cast<std::uint32_t>(std::stoul(bytes.substr(start, bytes.find('|') - start)));
}

// A server's answer to a query stamped at sendTick for slot.
std::string answer(std::uint32_t sendTick, int slot, const std::string& name,
                   const std::string& echoKey = "echo_replay") {
    return "\\hostname\\" + name +
           "\\hostport\\7777\\maptitle\\Facing Worlds\\mapname\\CTF-Face"
           "\\gametype\\CTFGame\\numplayers\\6\\maxplayers\\16\\gamemode\\openplaying\\" +
           echoKey + "\\ping_" + std::to_string(sendTick) + "|" + std::to_string(slot) +
           "\\queryid\\3.1\\final\\";
}

class FavouritesRefreshTest : public ::testing::Test {
protected:
    FavouritesRefreshTest() { addThree(rig); }

    // Adds the size of each datagram, taken or not, so the total can be compared with the records.
    void receive(const std::string& host, std::uint16_t port, const std::string& bytes) {
        m_bytes += static_cast<std::int64_t>(bytes.size());
        rig.favs.udpfavping.deliver(bytes, host, port);
    }

    FavouritesRig rig;
    std::int64_t m_bytes = 0;
};

TEST_F(FavouritesRefreshTest, RefreshAllAsksEachFavouriteOnceAndStops) {
    rig.actQueryFavourites.execute();
    EXPECT_TRUE(rig.timer.enabled());
    // The first query goes out one interval after the start. Forty more milliseconds send the
    // other two.
    rig.platform.clock.advance(20);
    const std::uint32_t first = rig.platform.tickCount();
    rig.platform.clock.advance(40);
    const auto sent = rig.sentQueries();
    ASSERT_EQ(sent.size(), 3U);
    const std::string text = "\\info\\\\echo\\ping_" + std::to_string(first) + "|1";
    // For favourite port 7777, the query goes to 7778; for 7790, it goes to 7791.
    EXPECT_EQ(sent[0].bytes, text + std::string(400 - text.size(), '\0'));
    EXPECT_EQ(sent[0].host, "192.0.2.1");
    EXPECT_EQ(sent[0].port, 7778);
    EXPECT_EQ(sent[1].port, 7791);
    EXPECT_EQ(sent[2].host, "ut.example.net");
    EXPECT_EQ(sent[2].port, 7778) << "a port that is no number is the default";
    EXPECT_TRUE(rig.timer.enabled());
    // The next tick finds no favourite left: the timer stops and the cursor goes back to slot 1.
    // Ten seconds later nothing more has been sent.
    rig.platform.clock.advance(20);
    EXPECT_FALSE(rig.timer.enabled());
    EXPECT_EQ(rig.refresh.refreshCursor, 1);
    rig.platform.clock.advance(10000);
    EXPECT_EQ(rig.sentQueries().size(), 3U);
}

TEST_F(FavouritesRefreshTest, WithAutoPingFavsTheCyclesRepeatAfterAPause) {
    // Intervals equal for sending and pausing used to send to the first
    // favourite only, for ever.
    struct Case {
        int pingInterval;
        int autoInterval;
    };
    for (const Case c : {Case{20, 5}, Case{5000, 5}, Case{1000, 1}}) {
        SCOPED_TRACE(c.pingInterval);
        FavouritesRig r;
        addThree(r);
        r.settings.PingInterval = c.pingInterval;
        r.settings.AutoInterval = c.autoInterval;
        r.settings.AutoPingFavs = true;
        r.actQueryFavourites.execute();
        // Four ticks: three sends, then the fourth starts the pause at AutoInterval × 1000 ms.
        r.platform.clock.advance(4 * static_cast<std::uint64_t>(c.pingInterval));
        EXPECT_EQ(sentSlots(r), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(r.timer.interval(), c.autoInterval * 1000);
        EXPECT_TRUE(r.timer.enabled());
        r.platform.clock.advance(static_cast<std::uint64_t>(c.autoInterval) * 1000);
        EXPECT_EQ(sentSlots(r), (std::vector<int>{1, 2, 3, 1})) << "at once after the pause";
        EXPECT_EQ(r.timer.interval(), c.pingInterval);
        r.platform.clock.advance(2 * static_cast<std::uint64_t>(c.pingInterval));
        EXPECT_EQ(sentSlots(r), (std::vector<int>{1, 2, 3, 1, 2, 3}));
        // Running the action during the cycle stops it and resets the cursor.
        r.actQueryFavourites.execute();
        EXPECT_FALSE(r.timer.enabled());
        EXPECT_EQ(r.refresh.refreshCursor, 1);
    }
}

TEST_F(FavouritesRefreshTest, ZeroIntervalsRefreshAtTheFastestPaceWithoutHanging) {
    rig.settings.PingInterval = 0;
    rig.settings.AutoInterval = 0;
    rig.settings.AutoPingFavs = true;
    rig.refresh.start();
    // Intervals of zero or below are raised to 1 ms, so the timer can never tick with no wait.
    rig.platform.clock.advance(8);
    // One millisecond per datagram and per pause: 3 sent, a pause, 3 sent.
    EXPECT_EQ(sentSlots(rig), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    rig.settings.PingInterval = -5;
    rig.settings.AutoInterval = -1;
    rig.refresh.applyIntervals();
    EXPECT_EQ(rig.timer.interval(), 1);
}

TEST_F(FavouritesRefreshTest, RefreshAllTwiceLeavesTheTimerAsItWas) {
    // The action toggles the refresh: the first run starts it, the second stops it. The cursor is
    // reset even from 3. Nothing is sent, because the clock did not move.
    rig.refresh.refreshCursor = 3;
    rig.actQueryFavourites.execute();
    rig.actQueryFavourites.execute();
    EXPECT_FALSE(rig.timer.enabled());
    EXPECT_EQ(rig.refresh.refreshCursor, 1);
    EXPECT_TRUE(rig.sentQueries().empty());
}

TEST_F(FavouritesRefreshTest, AnEmptyListEndsOrPausesAtTheFirstTick) {
    for (bool autoPing : {false, true}) {
        SCOPED_TRACE(autoPing);
        FavouritesRig empty;
        empty.settings.AutoPingFavs = autoPing;
        empty.actQueryFavourites.execute();
        // On an empty list, the first tick ends the refresh, or pauses when AutoPingFavs is on,
        // and sends nothing.
        empty.platform.clock.advance(empty.settings.PingInterval);
        EXPECT_EQ(empty.timer.enabled(), autoPing);
        EXPECT_EQ(empty.refresh.phase() == favourites::FavouritesRefresh::Phase::Pausing, autoPing);
        EXPECT_TRUE(empty.sentQueries().empty());
    }
}

// The ping shown is the round trip less 20 ms, never below 0. A round trip of 21 shows 1 and 100
// shows 80. Above 10018, the answer is dropped and the row stays unanswered.
TEST_F(FavouritesRefreshTest, AnAnswerInTimeFillsItsFavouriteAndRow) {
    // Round trip in ms -> the ping shown, or -1 when the answer is dropped.
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 0}, {20, 0}, {21, 1}, {100, 80}, {10018, 9998}, {10019, -1}, {60000, -1},
    };
    for (const auto& [roundTrip, ping] : cases) {
        SCOPED_TRACE(roundTrip);
        FavouritesRig r;
        r.addFavourite("My name", "192.0.2.1", "7777");
        r.actQueryFavourites.execute();
        r.platform.clock.advance(r.settings.PingInterval);
        const std::uint32_t sent = r.platform.tickCount();
        r.platform.clock.advance(roundTrip);
        r.favs.udpfavping.deliver(answer(sent, 1, "Lab CTF"), "192.0.2.1", 7778);
        if (ping < 0) {
            EXPECT_EQ(r.row(1), (Names{"", "My name", "No response", "", "", "9999"}));
            continue;
        }
        EXPECT_EQ(r.row(1), (Names{"", "Lab CTF", "Capture The Flag", "Facing Worlds", "6/16",
                                   std::to_string(ping)}));
        const auto& slot = r.favourite(1);
        EXPECT_EQ(slot.mapname, "CTF-Face");
        EXPECT_TRUE(slot.responded);
        EXPECT_EQ(slot.address, "192.0.2.1");
        EXPECT_EQ(slot.hostport, "7777");
    }
}

TEST_F(FavouritesRefreshTest, OnlyTheFavouriteAskedCanAnswerAndOnlyOnce) {
    rig.actQueryFavourites.execute();
    // Ticks at 20 and 40 ms have sent to slots 1 and 2. Thirty more milliseconds give the ping 10
    // checked below.
    rig.platform.clock.advance(40);
    const std::uint32_t second = lastSendTick(rig);
    rig.platform.clock.advance(30);
    const std::string fromTwo = answer(second, 2, "Two answered");
    // Wrong host, wrong port, a stamp never sent, a slot other than the one asked, slots 0 and 7,
    // and no echo at all are each dropped.
    receive("192.0.2.9", 7791, fromTwo);                        // another host
    receive("192.0.2.2", 7790, fromTwo);                        // another port
    receive("192.0.2.2", 7791, answer(second + 1, 2, "Later")); // a stamp never sent
    receive("192.0.2.2", 7791, answer(second, 1, "Slot one"));  // a slot not asked there
    receive("192.0.2.2", 7791, answer(second, 0, "Nothing"));
    receive("192.0.2.2", 7791, answer(second, 7, "Beyond"));
    receive("192.0.2.2", 7791, "\\hostname\\No echo\\final\\");
    EXPECT_EQ(rig.names(), (Names{"One", "Two", "Three"}));
    EXPECT_EQ(rig.row(2)[2], "No response");

    receive("192.0.2.2", 7791, answer(second, 2, "Two answered", "echo"));
    EXPECT_EQ(rig.names(), (Names{"One", "Two answered", "Three"}));
    EXPECT_EQ(rig.favourite(2).ping, 10);
    rig.favourite(2).hostname = "Renamed since";
    // A second copy of an answer already taken is dropped, even with a good stamp.
    receive("192.0.2.2", 7791, fromTwo);
    EXPECT_EQ(rig.favourite(2).hostname, "Renamed since") << "a second copy is not taken";
    // Every datagram counts for the bytes received, taken or not.
    EXPECT_EQ(rig.records.totalBytes, m_bytes);
    EXPECT_EQ(rig.statusBar.panel(2).text, std::to_string(m_bytes));
}

// Two queries are out when One is removed, and Two moves to slot 1. Two's answer, stamped for slot
// 2, still reaches Two. One's answer is dropped, because its favourite is gone.
TEST_F(FavouritesRefreshTest, AnAnswerAfterARemovalReachesTheFavouriteAsked) {
    rig.addFavourite("Four", "192.0.2.4", "7777");
    rig.actQueryFavourites.execute();
    rig.platform.clock.advance(20);
    const std::uint32_t toOne = lastSendTick(rig);
    rig.platform.clock.advance(20);
    const std::uint32_t toTwo = lastSendTick(rig);
    // One goes while the queries to One and Two are on their way; Two moves
    // to slot 1.
    rig.favouritestable.setSelectedRow(1);
    rig.actRemoveFavorite.execute();
    receive("192.0.2.2", 7791, answer(toTwo, 2, "Two answered"));
    receive("192.0.2.1", 7778, answer(toOne, 1, "One answered"));
    EXPECT_EQ(rig.names(), (Names{"Two answered", "Three", "Four"}));
    EXPECT_EQ(rig.row(2)[2], "No response") << "Three, now in slot 2, was not asked yet";

    // The cycle goes on with Three, then Four: nobody is left out.
    rig.platform.clock.advance(60);
    // The cursor moved up along with the list. The next sends go to slots 2 and 3, Three and Four,
    // and then the cycle ends.
    EXPECT_EQ(sentSlots(rig), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(rig.sentQueries()[2].host, "ut.example.net");
    EXPECT_EQ(rig.sentQueries()[3].host, "192.0.2.4");
    EXPECT_FALSE(rig.timer.enabled());
}

TEST_F(FavouritesRefreshTest, AnAnswerForAFavouriteEditedOrReloadedSinceIsDropped) {
    rig.actQueryFavourites.execute();
    rig.platform.clock.advance(60);
    const auto sent = rig.sentQueries();
    ASSERT_EQ(sent.size(), 3U);
    // Two gets another address while its query is out.
    rig.favourite(2).address = "198.51.100.2";
    // The third send was the last one, so Two's stamp is 20 ms earlier. Its address changed while
    // the query was out, so the answer is dropped.
    receive("192.0.2.2", 7791, answer(lastSendTick(rig) - 20, 2, "Old address"));
    EXPECT_EQ(rig.favourite(2).hostname, "Two");

    // Another list is opened: nothing on its way belongs to it.
    fake::writeFile(rig.iniPath(), "[Favorites]\r\nFavHost[1]=Other\r\nFavIP[1]=192.0.2.1\r\n"
                                   "FavPort[1]=7777\r\nFavCount=2\r\n");
    rig.actOpenFavorites.execute();
    // One's stamp is 40 ms before the last send. The list was opened again since then, so the
    // answer is dropped.
    receive("192.0.2.1", 7778, answer(lastSendTick(rig) - 40, 1, "Old list"));
    EXPECT_EQ(rig.names(), Names{"Other"});
}

// With HostAutoUpdate off, the answer fills the other fields but keeps the name the user gave.
TEST_F(FavouritesRefreshTest, WithoutHostAutoUpdateTheUsersNameStays) {
    rig.settings.HostAutoUpdate = false;
    rig.actQueryFavourites.execute();
    rig.platform.clock.advance(20);
    receive("192.0.2.1", 7778, answer(lastSendTick(rig), 1, "The server's own name"));
    EXPECT_EQ(rig.favourite(1).hostname, "One");
    EXPECT_EQ(rig.row(1)[2], "Capture The Flag");
}

TEST_F(FavouritesRefreshTest, SettingsStartTheRefreshFromTheBoundSocket) {
    rig.settings.qryFavsOnStartup = true;
    rig.settings.PingInterval = 35;
    // applySettings binds the favourites socket to port 40000. With qryFavsOnStartup set, it
    // starts the refresh at the configured pace.
    rig.favs.applySettings(40000);
    EXPECT_EQ(rig.favs.udpfavping.localPort(), 40000);
    EXPECT_TRUE(rig.timer.enabled());
    EXPECT_EQ(rig.timer.interval(), 35);
    // At 35 ms a tick, 105 ms covers three ticks, one query to each favourite, all sent from port
    // 40000.
    rig.platform.clock.advance(105);
    EXPECT_EQ(rig.platform.sentFrom(40000).size(), 3U);
    EXPECT_TRUE(rig.sentQueries().empty());
}

} // namespace
} // namespace testing_favourites
