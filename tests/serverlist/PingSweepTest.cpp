/*
 * Drives the server-list ping sweep end to end on a fake platform. A list file is opened and a
 * virtual clock is advanced to fire the sweep timer; the datagrams the sweep sends are inspected,
 * and forged or genuine replies are fed back through the ping socket. Each test then reads the
 * stored records, table cells, progress bar and caption to check pacing, round-trip arithmetic,
 * reply matching, slot filling, sorting and when the count reads done. A reply only counts when it
 * echoes the stamp of the ping it answers and comes from the pinged host and port, so tests keep
 * the send tick that tick() returns.
 */
#include "ServerListRig.h"

#include "query/ReplyText.h"
#include "serverlist/PingSweep.h"
#include "settings/SettingsBlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using serverlist::PingSweep;
using testing_serverlist::ServerListRig;

// Column indices into the server table; in every row checked below column 0 is empty and column 1
// holds the host name.
constexpr int kPlayersCol = 4;
constexpr int kPingCol = 5;

// A rig whose master list was opened from master.dat, so the sweep runs.
struct SweepRig : ServerListRig {
    // Writes the list where the open action reads it and runs that action at once, so each test
    // starts with one sweep counted in sweeps and the ping timer on.
    explicit SweepRig(const std::string& list) {
        fake::writeFile(folder.file("master.dat"), list);
        actOpenServers.execute();
    }
    // One tick of the sweep; the send tick of the ping it sent.
    std::uint32_t tick() {
        // Twenty ms is one step of the paced sweep here. Advancing fires the timer, and the
        // returned clock value is the tick the ping of that step was stamped with, which a reply
        // must echo.
        platform.clock.advance(20);
        return platform.clock.tickCount();
    }
    void answer(const std::string& host, std::uint16_t port, const std::string& text) {
        // The sweep checks the sender address and port given here against the pinged entry,
        // besides the echoed stamp in the text.
        list.udpping.deliver(text, host, port);
    }
    // The answer a server gives to a ping sent at sendTick.
    static std::string reply(std::uint32_t sendTick, const std::string& host,
                             const std::string& name, const std::string& players = "5",
                             const std::string& gametype = "DeathMatchPlus") {
        // Players is a string so a test can pass a non-number. The stamp part ties the reply to
        // the ping sent at sendTick and names host, which must equal the pinged server for the
        // reply to count.
        return "\\hostname\\" + name + "\\hostport\\7777\\gametype\\" + gametype +
               "\\maptitle\\Deck 16\\mapname\\DM-Deck16][\\numplayers\\" + players +
               "\\maxplayers\\16" + query::PingStamp(sendTick) + host + "\\final\\";
    }
    // Walks every column of display row r from column 0; a row with no answer yields six empty
    // strings.
    [[nodiscard]] std::vector<std::string> row(int r) const {
        std::vector<std::string> cells;
        for (int c = 0; c < servertable.colCount(); ++c) {
            cells.push_back(servertable.cell(c, r));
        }
        return cells;
    }
};

// Two servers on port 7778 and one on 7800, so a test can tell a wrong port from a right one.
const std::string kThree =
    "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\ip\\192.0.2.12:7800\\final\\";

TEST(PingSweep, PingsOneListedServerPerTickAndEndsAfterTheLast) {
    SweepRig rig(kThree);
    ASSERT_EQ(rig.sweeps, 1);
    // Marked before the first tick, so on the second tick the sweep tries .11, sends nothing, and
    // still moves on to .12.
    rig.platform.unreachableHosts.insert("192.0.2.11");
    const std::uint32_t first = rig.tick();
    ASSERT_EQ(rig.platform.sent.size(), 1U);
    const fake::SentDatagram& ping = rig.platform.sent[0];
    EXPECT_EQ(ping.localPort, ServerListRig::kPingPort);
    EXPECT_EQ(ping.host, "192.0.2.10");
    EXPECT_EQ(ping.port, 7778);
    // The ping is the query text with its stamp and target, then zero bytes up to the fixed
    // datagram size, so every ping has the same length.
    const std::string text = "\\info\\\\echo\\ping_" + std::to_string(first) + "|192.0.2.10";
    EXPECT_EQ(ping.bytes, text + std::string(PingSweep::kDatagramSize - text.size(), '\0'));

    rig.tick(); // the unreachable host is passed over
    rig.tick();
    ASSERT_EQ(rig.platform.sent.size(), 2U);
    EXPECT_EQ(rig.platform.sent[1].host, "192.0.2.12");
    EXPECT_EQ(rig.platform.sent[1].port, 7800);
    // The bar's maximum counts every listed server, the unreachable one included.
    EXPECT_EQ(rig.progPing.max(), 3);
    EXPECT_EQ(rig.progPing.position(), 2);
    EXPECT_TRUE(rig.list.pingtimer.enabled());
    // The fourth tick finds the cursor past the end and stops the timer: a list of n entries takes
    // n + 1 ticks when one ping goes per tick.
    rig.tick();
    EXPECT_FALSE(rig.list.pingtimer.enabled());
    EXPECT_EQ(rig.sweep().pingCursor, 3);
    // A full second later no further ping has gone out, so the stopped timer stays stopped.
    rig.platform.clock.advance(1000);
    EXPECT_EQ(rig.platform.sent.size(), 2U);
}

TEST(PingSweep, AnEmptyListEndsAtTheFirstTick) {
    SweepRig rig("\\final\\");
    EXPECT_EQ(rig.sweeps, 1);
    EXPECT_TRUE(rig.list.pingtimer.enabled());
    // With nothing to ping, the first tick ends the sweep and fills the bar, and the count reads
    // done at once because no answer is awaited.
    rig.tick();
    EXPECT_FALSE(rig.list.pingtimer.enabled());
    EXPECT_TRUE(rig.platform.sent.empty());
    EXPECT_EQ(rig.progPing.position(), rig.progPing.max()) << "a full bar";
    EXPECT_EQ(rig.caption(), "Servers: 0 of 0 \xE2\x80\x94 done");
    // A stray datagram finds nothing to answer.
    rig.answer("192.0.2.10", 7778,
               SweepRig::reply(rig.platform.clock.tickCount(), "192.0.2.10", "X"));
    // The reply names a server that was never pinged, so nothing is stored and the table keeps
    // only its header row.
    EXPECT_EQ(rig.records.serverRows, 0);
    EXPECT_EQ(rig.servertable.rowCount(), 1);
}

// The bar is full once every ping is out; the count says "done" only when
// the last answer is in, or when no answer can come in time any more.
TEST(PingSweep, TheCountSaysDoneOnlyWhenTheLastAnswerIsIn) {
    SweepRig rig(kThree);
    const std::uint32_t first = rig.tick();
    rig.answer("192.0.2.10", 7778, SweepRig::reply(first, "192.0.2.10", "Alpha"));
    EXPECT_EQ(rig.caption(), "Servers: 1 of 3");
    const std::uint32_t second = rig.tick();
    const std::uint32_t third = rig.tick();
    // Three pings are out, but the bar stays short of full until the ending tick.
    EXPECT_LT(rig.progPing.position(), 3);
    rig.tick();
    EXPECT_FALSE(rig.list.pingtimer.enabled());
    EXPECT_EQ(rig.progPing.position(), 3);
    EXPECT_EQ(rig.progPing.max(), 3);
    EXPECT_EQ(rig.caption(), "Servers: 1 of 3") << "two answers may still come";
    rig.answer("192.0.2.12", 7800, SweepRig::reply(third, "192.0.2.12", "Charlie"));
    EXPECT_EQ(rig.caption(), "Servers: 2 of 3") << "one answer may still come";
    rig.answer("192.0.2.11", 7778, SweepRig::reply(second, "192.0.2.11", "Bravo"));
    EXPECT_EQ(rig.caption(), "Servers: 3 of 3 \xE2\x80\x94 done");
    // Nothing more is waited for.
    rig.platform.clock.advance(query::kMaxRoundTrip + 1000);
    EXPECT_EQ(rig.caption(), "Servers: 3 of 3 \xE2\x80\x94 done");

    // "Continue querying" sweeps again: not done until it ends once more.
    rig.actStopMaster.execute();
    const std::uint32_t again = rig.tick();
    rig.answer("192.0.2.10", 7778, SweepRig::reply(again, "192.0.2.10", "Alpha"));
    // The first number is the stored record count across sweeps, not the number of entries
    // answered in this list.
    EXPECT_EQ(rig.caption(), "Servers: 4 of 3");

    // A sweep stopped by the user is not done either, however long it waits.
    rig.actStopMaster.execute();
    rig.platform.clock.advance(query::kMaxRoundTrip + 1000);
    EXPECT_EQ(rig.caption(), "Servers: 4 of 3");
}

TEST(PingSweep, TheCountSaysDoneWhenTheLastPingIsOutOfTime) {
    SweepRig rig(kThree);
    const std::uint32_t first = rig.tick();
    rig.tick();
    const std::uint32_t third = rig.tick();
    rig.tick();
    // Only the first of three answers; the pings of the second and third entries are still
    // awaited.
    rig.answer("192.0.2.10", 7778, SweepRig::reply(first, "192.0.2.10", "Alpha"));
    // The last ping's answer would still count: not done.
    rig.platform.clock.advance(third + query::kMaxRoundTrip - rig.platform.clock.tickCount());
    EXPECT_EQ(rig.caption(), "Servers: 1 of 3");
    // One millisecond later no answer can come in time.
    rig.platform.clock.advance(1);
    EXPECT_EQ(rig.caption(), "Servers: 1 of 3 \xE2\x80\x94 done");
    // Charlie answers after the window has closed, so the reply is dropped and the done count is
    // unchanged.
    rig.answer("192.0.2.12", 7800, SweepRig::reply(third, "192.0.2.12", "Charlie"));
    EXPECT_EQ(rig.records.serverRows, 1) << "too late to count";
    EXPECT_EQ(rig.caption(), "Servers: 1 of 3 \xE2\x80\x94 done");
}

// Pings that could not be sent are not waited for.
TEST(PingSweep, ASweepWithoutAPingSentIsDoneWhenItEnds) {
    SweepRig rig(kThree);
    for (const char* host : {"192.0.2.10", "192.0.2.11", "192.0.2.12"}) {
        rig.platform.unreachableHosts.insert(host);
    }
    // Three entries plus the ending tick. None of them sends, so no answer is awaited and the
    // count is done as soon as the sweep ends.
    for (int i = 0; i < 4; ++i) {
        rig.tick();
    }
    EXPECT_TRUE(rig.platform.sent.empty());
    EXPECT_EQ(rig.caption(), "Servers: 0 of 3 \xE2\x80\x94 done");
}

TEST(PingSweep, ANewListEndsTheSweepOfTheOldOne) {
    SweepRig rig(kThree);
    const std::uint32_t first = rig.tick();
    // Querying the master for a new list stops the running sweep before any reply to it comes in.
    rig.actQueryMaster.execute();
    EXPECT_FALSE(rig.list.pingtimer.enabled());
    rig.platform.clock.advance(1000);
    EXPECT_EQ(rig.platform.sent.size(), 1U);
    EXPECT_EQ(rig.caption(), "Connecting to master.example.net:28900\xE2\x80\xA6")
        << "the old sweep says nothing about the new query";
    // Alpha was pinged from the old list and its stamp is valid, yet the reply is ignored once the
    // list is replaced.
    rig.answer("192.0.2.10", 7778, SweepRig::reply(first, "192.0.2.10", "Alpha"));
    EXPECT_EQ(rig.records.serverRows, 0) << "an answer to the old list";
}

TEST(PingSweep, ANewListStartsUnsortedAndItsAnswersFillTheTopRows) {
    // Sorted by Ping, then the list opened again.
    for (const bool query : {false, true}) {
        SCOPED_TRACE(query ? "queried" : "opened");
        SweepRig rig(kThree);
        std::vector<std::uint32_t> sent;
        for (int i = 0; i < 3; ++i) {
            sent.push_back(rig.tick());
        }
        rig.answer("192.0.2.12", 7800, SweepRig::reply(sent[2], "192.0.2.12", "Charlie"));
        rig.answer("192.0.2.10", 7778, SweepRig::reply(sent[0], "192.0.2.10", "Alpha"));
        rig.servertable.doubleClick(kPingCol, 0); // descending: Alpha (20 ms) first
        ASSERT_EQ(rig.servertable.sortColumn(), kPingCol);
        // Confirms the sort really moved rows, so the reset checked below is not trivially true.
        ASSERT_NE(rig.servertable.dataRow(1), 1);

        if (query) {
            // Queried path: the rig connects and then receives the same three-server list from the
            // master.
            rig.connectSecure();
            rig.receive(kThree);
        } else {
            rig.actOpenServers.execute();
        }
        EXPECT_EQ(rig.servertable.sortColumn(), -1) << "no sort column, no header arrow";
        EXPECT_TRUE(rig.servertable.sortAscending());
        // After the new list every display row maps to the data slot of the same number.
        for (int r = 0; r < rig.servertable.rowCount(); ++r) {
            ASSERT_EQ(rig.servertable.dataRow(r), r);
        }
        const std::uint32_t pinged = rig.tick();
        rig.tick();
        const std::uint32_t last = rig.tick();
        // Charlie answers first and takes slot 1, Alpha slot 2; with no sort active, rows show
        // slots in arrival order.
        rig.answer("192.0.2.12", 7800, SweepRig::reply(last, "192.0.2.12", "Charlie"));
        rig.answer("192.0.2.10", 7778, SweepRig::reply(pinged, "192.0.2.10", "Alpha"));
        EXPECT_EQ(rig.row(1)[1], "Charlie");
        EXPECT_EQ(rig.row(2)[1], "Alpha");
        EXPECT_EQ(rig.row(3)[1], "");

        // Each answer can be clicked at once.
        std::vector<int> watched;
        rig.sweep().onWatch = [&](int slot) { watched.push_back(slot); };
        // Row 3 holds no answer, so selecting it calls onWatch no more; rows 2 and 1 give slots 2
        // and 1.
        rig.servertable.select(1, 2);
        rig.servertable.select(1, 1);
        rig.servertable.select(1, 3);
        EXPECT_EQ(watched, (std::vector<int>{2, 1}));
        // The first sort of the new list is a first sort: descending.
        rig.servertable.doubleClick(kPingCol, 0);
        EXPECT_FALSE(rig.servertable.sortAscending());
    }
}

TEST(PingSweep, APortThatIsNoPortNumberIsPingedOn7778) {
    // Port text that is zero, negative, above 65535, empty or not a number falls back to 7778; a
    // valid number is used as it stands.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"7778", 7778}, {"28902", 28902}, {"abc", 7778}, {"", 7778},
        {"0", 7778},    {"65536", 7778},  {"-5", 7778},
    };
    for (const auto& [text, port] : cases) {
        EXPECT_EQ(serverlist::pingPort(text), port) << text;
    }
}

TEST(PingSweep, AnAnswerInTimeIsStoredWithItsPing) {
    // Round trip in ms -> the ping listed, or -1 when the answer is dropped.
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 0}, {5, 0}, {20, 0}, {21, 1}, {100, 80}, {10018, 9998}, {10019, -1}, {60000, -1},
    };
    // The ping is the round trip less 20 ms, never below 0: 21 gives 1, 100 gives 80. 10018 ms is
    // the longest trip kept (ping 9998); 10019 ms is dropped.
    for (const auto& [roundTrip, ping] : cases) {
        SCOPED_TRACE(roundTrip);
        // A fresh rig for each case, so every kept reply lands in slot 1.
        SweepRig rig("\\ip\\192.0.2.10:7778\\final\\");
        const std::uint32_t sent = rig.tick();
        rig.platform.clock.advance(roundTrip);
        rig.answer("192.0.2.10", 7778, SweepRig::reply(sent, "192.0.2.10", "Alpha"));
        if (ping < 0) {
            EXPECT_EQ(rig.records.serverRows, 0);
            // A dropped answer leaves row 1 as six empty cells.
            EXPECT_EQ(rig.row(1), std::vector<std::string>(6));
            continue;
        }
        ASSERT_EQ(rig.records.serverRows, 1);
        const query::ServerEntry& entry = rig.records.serverList[1];
        EXPECT_EQ(entry.ping, ping);
        EXPECT_EQ(entry.address, "192.0.2.10");
        EXPECT_EQ(entry.hostport, "7777");
        EXPECT_EQ(entry.mapname, "DM-Deck16][");
        EXPECT_TRUE(entry.responded);
        // The gametype DeathMatchPlus is shown as Deathmatch, and players as
        // numplayers/maxplayers.
        EXPECT_EQ(rig.row(1), (std::vector<std::string>{"", "Alpha", "Deathmatch", "Deck 16",
                                                        "5/16", std::to_string(ping)}));
    }
}

TEST(PingSweep, OnlyTheAnswerToOurOwnPingCounts) {
    struct Case {
        const char* name;
        std::string from;
        std::uint16_t port;
        std::string echoTarget;
    };
    // Each forged reply fails a single check: the sender address, the sender port, being a server
    // already pinged, the echoed target, or having a target at all.
    const Case cases[] = {
        {"another sender", "198.51.100.7", 7778, "192.0.2.10"},
        {"another port", "192.0.2.10", 7779, "192.0.2.10"},
        {"a server never pinged", "192.0.2.11", 7778, "192.0.2.11"},
        {"an echo naming another server", "192.0.2.10", 7778, "192.0.2.11"},
        {"no echo target", "192.0.2.10", 7778, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two servers but one tick, so only .10 has been pinged; .11 is listed but still waits for
        // its ping.
        SweepRig rig("\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\final\\");
        const std::uint32_t sent = rig.tick();
        rig.answer(c.from, c.port, SweepRig::reply(sent, c.echoTarget, "Forged"));
        // A forged reply does not use up the pending ping, so the genuine one below still counts.
        EXPECT_EQ(rig.records.serverRows, 0);
        // The real answer is still taken, once.
        rig.answer("192.0.2.10", 7778, SweepRig::reply(sent, "192.0.2.10", "Alpha"));
        // A second genuine reply to the same ping is ignored, so Alpha keeps slot 1 alone.
        rig.answer("192.0.2.10", 7778, SweepRig::reply(sent, "192.0.2.10", "Alpha again"));
        EXPECT_EQ(rig.records.serverRows, 1);
        EXPECT_EQ(rig.records.serverList[1].hostname, "Alpha");
    }
}

TEST(PingSweep, AnswersFillTheSlotsInTheOrderTheyArrive) {
    SweepRig rig("\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\ip\\192.0.2.12:7778\\ip\\192.0.2."
                 "13:7778\\ip\\192.0.2.14:7778\\final\\");
    std::vector<std::uint32_t> sent;
    for (int i = 0; i < 5; ++i) {
        sent.push_back(rig.tick());
    }
    const std::string b = SweepRig::reply(sent[1], "192.0.2.11", "Bravo", "7");
    const std::string a = SweepRig::reply(sent[0], "192.0.2.10", "Alpha", "2");
    // Echo reports players as x, which is stored as 0.
    const std::string e = SweepRig::reply(sent[4], "192.0.2.14", "Echo", "x");
    rig.answer("192.0.2.11", 7778, b);
    rig.answer("192.0.2.10", 7778, a);
    // Only the text before the zero byte counts toward the received bytes, as the total checked
    // below shows.
    rig.answer("192.0.2.14", 7778, e + std::string(1, '\0') + "\\hostname\\Hidden");
    // Slots follow arrival order: Bravo 1, Alpha 2, Echo 3, although Alpha was pinged first.
    EXPECT_EQ(rig.records.serverRows, 3);
    EXPECT_EQ(rig.records.serverList[1].hostname, "Bravo");
    EXPECT_EQ(rig.records.serverList[2].hostname, "Alpha");
    EXPECT_EQ(rig.records.serverList[3].numplayers, 0);
    EXPECT_EQ(rig.row(3)[4], "0/16");
    EXPECT_EQ(rig.caption(), "Servers: 3 of 5");
    // One header row plus one row for each listed server, answered or not; row 4 stays blank.
    EXPECT_EQ(rig.servertable.rowCount(), 6);
    EXPECT_EQ(rig.row(4), std::vector<std::string>(6));
    // Bytes received: the texts up to their first zero byte.
    EXPECT_EQ(rig.records.totalBytes, static_cast<std::int64_t>(a.size() + b.size() + e.size()));
    EXPECT_EQ(rig.statusBar.panel(2).text, std::to_string(rig.records.totalBytes));
}

TEST(PingSweep, StopAndContinueSweepFromTheFirstEntryAndAppend) {
    SweepRig rig(kThree);
    const std::uint32_t sent = rig.tick();
    rig.answer("192.0.2.10", 7778, SweepRig::reply(sent, "192.0.2.10", "Alpha"));

    // Stop halts the timer mid-sweep, with two entries still unpinged.
    rig.actStopMaster.execute();
    EXPECT_EQ(rig.actStopMaster.caption(), "Continue querying");
    EXPECT_FALSE(rig.list.pingtimer.enabled());
    rig.platform.clock.advance(1000);
    EXPECT_EQ(rig.platform.sent.size(), 1U);

    // Continue restarts at the first entry rather than where the stop left off, so .10 is pinged a
    // second time.
    rig.actStopMaster.execute();
    EXPECT_EQ(rig.actStopMaster.caption(), "Stop querying");
    const std::uint32_t again = rig.tick();
    ASSERT_EQ(rig.platform.sent.size(), 2U);
    EXPECT_EQ(rig.platform.sent[1].host, "192.0.2.10");
    rig.answer("192.0.2.10", 7778, SweepRig::reply(again, "192.0.2.10", "Alpha 2"));
    // The second answer from the same server takes a new slot instead of updating slot 1.
    EXPECT_EQ(rig.records.serverRows, 2);
    EXPECT_EQ(rig.records.serverList[1].hostname, "Alpha");
    EXPECT_EQ(rig.records.serverList[2].hostname, "Alpha 2");

    // After a sweep that ended by itself the caption still offers to stop,
    // and using it starts a new sweep.
    rig.platform.clock.advance(200);
    EXPECT_FALSE(rig.list.pingtimer.enabled());
    rig.actStopMaster.execute();
    EXPECT_TRUE(rig.list.pingtimer.enabled());
    EXPECT_EQ(rig.actStopMaster.caption(), "Continue querying");
    EXPECT_EQ(rig.sweep().pingCursor, 0);
}

TEST(PingSweep, AnAnswerBeyondTheLastSlotIsDroppedAndTheSweepGoesOn) {
    SweepRig rig(kThree);
    const std::uint32_t first = rig.tick();
    const std::uint32_t second = rig.tick();
    // Moves the record count so the next answer lands in the last slot, kServerListSlots - 1; slot
    // numbers start at 1.
    rig.records.serverRows = query::kServerListSlots - 2;
    rig.answer("192.0.2.10", 7778, SweepRig::reply(first, "192.0.2.10", "Last"));
    EXPECT_EQ(rig.records.serverRows, query::kServerListSlots - 1);
    EXPECT_EQ(rig.records.serverList[query::kServerListSlots - 1].hostname, "Last");
    EXPECT_EQ(rig.row(query::kServerListSlots - 1)[1], "Last");
    // Every slot is taken, so this reply is dropped without replacing the last one.
    rig.answer("192.0.2.11", 7778, SweepRig::reply(second, "192.0.2.11", "Too many"));
    EXPECT_EQ(rig.records.serverRows, query::kServerListSlots - 1);
    EXPECT_EQ(rig.records.serverList[query::kServerListSlots - 1].hostname, "Last");
    // The sweep still pings the rest of the list.
    EXPECT_TRUE(rig.list.pingtimer.enabled());
    rig.tick();
    ASSERT_EQ(rig.platform.sent.size(), 3U);
    EXPECT_EQ(rig.platform.sent[2].host, "192.0.2.12");
}

// A list of count servers on 192.0.2.1, ports 7000 and up.
std::string sharedAddressList(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        // Every server is on one address, on ports 7000, 7001 and upward, so only the port tells
        // them apart.
        list += "\\ip\\192.0.2.1:" + std::to_string(7000 + i);
    }
    return list + "\\final\\";
}

// The send tick a ping datagram carries.
std::uint32_t stampOf(const fake::SentDatagram& ping) {
    // The stamp is the decimal number right after ping_; stoul stops at the first non-digit, which
    // leaves the host part that follows out of it.
    const std::size_t at = ping.bytes.find("ping_") + 5;
    return static_cast<std::uint32_t>(std::stoul(ping.bytes.substr(at)));
}

TEST(PingSweep, PingIntervalZeroSendsTheDuePingsInBurstsOfOnePass) {
    // Ten more servers than one burst allows, so two passes are needed.
    const int listed = PingSweep::kMaxBurst + 10;
    SweepRig rig(sharedAddressList(listed));
    cfg::SettingsBlock settings;
    settings.PingInterval = 0;
    // Applied after the rig has opened the list; the running sweep picks up the zero interval and
    // switches from one ping per tick to bursts.
    rig.list.applySettings(settings, ServerListRig::kPingPort);
    rig.platform.clock.advance(fake::VirtualClock::kPassMs);
    ASSERT_EQ(rig.platform.sent.size(), static_cast<std::size_t>(PingSweep::kMaxBurst))
        << "a burst is bounded, the loop gets its turn";
    EXPECT_TRUE(rig.list.pingtimer.enabled());
    EXPECT_EQ(rig.progPing.position(), PingSweep::kMaxBurst - 1);
    // The second pass sends the remaining ten and ends the sweep in that same pass, with no extra
    // tick.
    rig.platform.clock.advance(fake::VirtualClock::kPassMs);
    ASSERT_EQ(rig.platform.sent.size(), static_cast<std::size_t>(listed));
    EXPECT_EQ(rig.platform.sent.back().port, 7000 + listed - 1);
    EXPECT_FALSE(rig.list.pingtimer.enabled())
        << "the pass that sends the last ping ends the sweep";
    EXPECT_EQ(rig.progPing.position(), rig.progPing.max());

    // A paced sweep still sends one per tick.
    SweepRig paced(kThree);
    paced.tick();
    EXPECT_EQ(paced.platform.sent.size(), 1U);
}

TEST(PingSweep, ABurstStampsEachPingWhenItGoesAndYieldsAfterItsTime) {
    // Handing a datagram to the system takes 1 ms here: each ping carries
    // its own send time, and a burst stops after kMaxBurstMs.
    SweepRig rig(sharedAddressList(10));
    cfg::SettingsBlock settings;
    settings.PingInterval = 0;
    rig.list.applySettings(settings, ServerListRig::kPingPort);
    // Every send now moves the clock by 1 ms, so a burst runs out of time after kMaxBurstMs sends.
    rig.platform.clock.setSendDuration(1);
    const std::uint32_t pass = rig.platform.clock.tickCount() + fake::VirtualClock::kPassMs;
    rig.platform.clock.advance(fake::VirtualClock::kPassMs);
    ASSERT_EQ(rig.platform.sent.size(), static_cast<std::size_t>(PingSweep::kMaxBurstMs));
    for (std::size_t i = 0; i < rig.platform.sent.size(); ++i) {
        // Ping i is stamped pass + i: the clock value when it left, after i earlier 1 ms sends.
        EXPECT_EQ(stampOf(rig.platform.sent[i]), pass + i);
    }
    // The last ping of the burst answers 30 ms after it went: its ping is
    // its own round trip less the 20 ms allowance, not the burst's start.
    // A copy: the clock sends the next burst while it advances.
    const fake::SentDatagram last = rig.platform.sent.back();
    // Moves to exactly 30 ms after that ping's own stamp, and 30 less the 20 ms allowance gives
    // the expected 10.
    rig.platform.clock.advance(stampOf(last) + 30 - rig.platform.clock.tickCount());
    rig.answer("192.0.2.1", last.port, SweepRig::reply(stampOf(last), "192.0.2.1", "Last"));
    ASSERT_EQ(rig.records.serverRows, 1);
    EXPECT_EQ(rig.records.serverList[1].ping, 10);
}

TEST(PingSweep, ServersOnOneAddressAreToldApartByTheirPort) {
    SweepRig rig(sharedAddressList(3));
    const std::uint32_t sent[] = {rig.tick(), rig.tick(), rig.tick()};
    // The replies come out of order; each is matched to the ping sent to the port it came from.
    rig.answer("192.0.2.1", 7002, SweepRig::reply(sent[2], "192.0.2.1", "Third"));
    rig.answer("192.0.2.1", 7000, SweepRig::reply(sent[0], "192.0.2.1", "First"));
    // Once per ping, and never from a port that was not pinged.
    rig.answer("192.0.2.1", 7002, SweepRig::reply(sent[2], "192.0.2.1", "Third again"));
    // Port 7003 was never pinged, so even a valid stamp for 7002 does not make its reply count.
    rig.answer("192.0.2.1", 7003, SweepRig::reply(sent[2], "192.0.2.1", "Stranger"));
    ASSERT_EQ(rig.records.serverRows, 2);
    EXPECT_EQ(rig.records.serverList[1].hostname, "Third");
    EXPECT_EQ(rig.records.serverList[2].hostname, "First");
    rig.answer("192.0.2.1", 7001, SweepRig::reply(sent[1], "192.0.2.1", "Second"));
    EXPECT_EQ(rig.records.serverRows, 3);
}

TEST(PingSweep, TheTableSortsByItsHeadersAndWatchesTheRowChosen) {
    SweepRig rig(kThree);
    std::vector<std::uint32_t> sent;
    for (int i = 0; i < 3; ++i) {
        sent.push_back(rig.tick());
    }
    rig.platform.clock.advance(5);
    // The clock now reads sent[2] + 5, so these stamps give round trips of 105, 1005 and 25 ms.
    rig.answer("192.0.2.10", 7778, SweepRig::reply(sent[2] - 100, "192.0.2.10", "Alpha", "10"));
    rig.answer("192.0.2.12", 7800, SweepRig::reply(sent[2] - 1000, "192.0.2.12", "Charlie", "9"));
    rig.answer("192.0.2.11", 7778, SweepRig::reply(sent[2] - 20, "192.0.2.11", "Bravo", "2"));
    // Pings: Alpha 85, Charlie 985, Bravo 5; players 10, 9 and 2 of 16.
    std::vector<int> watched;
    rig.sweep().onWatch = [&](int slot) { watched.push_back(slot); };

    auto column = [&](int col) {
        std::vector<std::string> cells;
        for (int r = 1; r <= 3; ++r) {
            cells.push_back(rig.servertable.cell(col, r));
        }
        return cells;
    };
    // The first double-click on a header sorts descending and the next one ascending.
    rig.servertable.doubleClick(kPingCol, 0);
    EXPECT_EQ(column(kPingCol), (std::vector<std::string>{"985", "85", "5"}));
    rig.servertable.doubleClick(kPingCol, 0);
    EXPECT_EQ(column(kPingCol), (std::vector<std::string>{"5", "85", "985"}));
    rig.servertable.doubleClick(kPingCol, 2); // not the header
    EXPECT_EQ(column(kPingCol), (std::vector<std::string>{"5", "85", "985"}));

    // After the ascending ping sort row 1 is Bravo in slot 3. Row 4 holds no server and row 0 is
    // the header, so neither calls onWatch.
    rig.servertable.select(1, 1);
    rig.servertable.select(1, 4); // no answer in that row
    rig.servertable.select(1, 0);
    EXPECT_EQ(watched, (std::vector<int>{3}));

    // Players sort by their number, not by their digits.
    rig.servertable.doubleClick(kPlayersCol, 0);
    EXPECT_EQ(column(kPlayersCol), (std::vector<std::string>{"10/16", "9/16", "2/16"}));
    rig.servertable.doubleClick(kPlayersCol, 0);
    EXPECT_EQ(column(kPlayersCol), (std::vector<std::string>{"2/16", "9/16", "10/16"}));
    // In ascending player order row 3 is Alpha, slot 1.
    rig.servertable.select(1, 3);
    EXPECT_EQ(watched, (std::vector<int>{3, 1}));

    // While warRecording is set, a header double-click does not re-sort and selecting a row does
    // not watch it.
    rig.records.warRecording = true;
    rig.servertable.doubleClick(kPingCol, 0);
    rig.servertable.select(1, 2);
    EXPECT_EQ(column(kPlayersCol), (std::vector<std::string>{"2/16", "9/16", "10/16"}));
    EXPECT_EQ(watched, (std::vector<int>{3, 1}));
}

} // namespace

namespace {

TEST(PingSweep, AnswersThatWaitedToBeReadKeepTheirRoundTrip) {
    // Three servers answer after 30, 55 and 140 ms; the program is busy and
    // reads all three only at 300 ms. The system's receive queue tells how
    // long each waited: the pings are the round trips on the wire, less the
    // 20 ms allowance, not the time the program took to get to them.
    SweepRig rig(kThree);
    const std::uint32_t sent[] = {rig.tick(), rig.tick(), rig.tick()};
    // All three replies are read at one moment, 300 ms after the first ping.
    const std::uint32_t readAt = sent[0] + 300;
    rig.platform.clock.advance(readAt - rig.platform.clock.tickCount());
    const struct {
        const char* host;
        std::uint16_t port;
        std::uint32_t roundTrip;
    } answers[] = {{"192.0.2.10", 7778, 30}, {"192.0.2.11", 7778, 55}, {"192.0.2.12", 7800, 140}};
    for (std::size_t i = 0; i < 3; ++i) {
        // readAt - arrived is passed as the time spent in the receive queue, and the sweep
        // subtracts it to recover the wire round trip: 30 ms gives a ping of 10.
        const std::uint32_t arrived = sent[i] + answers[i].roundTrip;
        rig.list.udpping.deliver(SweepRig::reply(sent[i], answers[i].host, "Server"),
                                 answers[i].host, answers[i].port,
                                 std::chrono::milliseconds(readAt - arrived));
    }
    ASSERT_EQ(rig.records.serverRows, 3);
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(rig.records.serverList[static_cast<std::size_t>(slot)].ping,
                  static_cast<std::int32_t>(answers[slot - 1].roundTrip) - 20);
    }
}

TEST(PingSweep, AWaitTheSystemCannotHaveMeasuredCountsAsNone) {
    // A negative wait (the wall clock stepped back) or one of weeks is no
    // measurement: the answer counts as read when it arrived.
    for (const std::chrono::microseconds waited :
         {std::chrono::microseconds(-5000), std::chrono::microseconds(std::int64_t{1} << 42)}) {
        SCOPED_TRACE(waited.count());
        SweepRig rig("\\ip\\192.0.2.10:7778\\final\\");
        const std::uint32_t sent = rig.tick();
        // 70 ms after the send, so the read time alone gives 70 - 20 = 50.
        rig.platform.clock.advance(70);
        rig.list.udpping.deliver(SweepRig::reply(sent, "192.0.2.10", "Alpha"), "192.0.2.10", 7778,
                                 waited);
        ASSERT_EQ(rig.records.serverRows, 1);
        EXPECT_EQ(rig.records.serverList[1].ping, 50);
    }
}

} // namespace
