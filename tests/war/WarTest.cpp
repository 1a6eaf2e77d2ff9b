/*
 * Checks the war's per-team figures, player histories, sample thinning, clock, team names and
 * starting and stopping of a war. Each war test builds a fresh WarRig and feeds it Reply values
 * through rig.reply, which turns them into datagrams on the watch's query socket. It then reads
 * the results from the page's labels and from the WarRecord that the war fills. A few cases skip
 * the socket: they write straight into ServerRecords and call UpdateWar. SampleSeries and
 * statsSaveIntervalMs are also tested on their own.
 */
#include "WarRig.h"

#include "settings/SettingsBlock.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace testing_war {
namespace {

using Column = std::vector<std::string>;

// A war page column: players, frags, frags interpol, frags needed, average
// frags, average ping.
Column col(const char* players, const char* frags, const char* interpol, const char* needed,
           const char* avgFrags, const char* avgPing) {
    // The order matches WarRig::red() and blue(), so a whole column compares with one EXPECT_EQ.
    return {players, frags, interpol, needed, avgFrags, avgPing};
}

TEST(War, TheWarPageShowsEachTeamsFigures) {
    struct Case {
        const char* what;
        Reply reply;
        Column red;
        Column blue;
    };
    // Reply is filled in its field order: players, timeSeconds, timelimit, fraglimit. Case one:
    // red has Ann 10 and Bob 4, so 14 frags and 30 - 14 = 16 still needed. Red's average ping is
    // (50 + 101) / 2 = 75.5, shown as 75. Case four: two INT_MAX frags must show 4294967294, not a
    // wrapped sum.
    const Case cases[] = {
        {"two red, one blue, frag limit 30",
         {{{"Ann", 0, 10, 50}, {"Bob", 0, 4, 101}, {"Cid", 1, 7, 80}}, 100, 0, 30},
         col("2", "14", "14", "16", "7", "75"),
         col("1", "7", "7", "23", "7", "80")},
        {"no frag limit; averages drop the fraction; spectators count for neither",
         {{{"Ann", 0, 5, 10}, {"Bob", 0, 4, 15}, {"Cid", 1, -3, 7}, {"Watcher", 255, 99, 999}}},
         col("2", "9", "9", "-", "4", "12"),
         col("1", "-3", "-3", "-", "-3", "7")},
        {"the limit passed",
         {{{"Ann", 0, 35, 10}, {"Cid", 1, 2, 20}}, 100, 0, 30},
         col("1", "35", "35", "-5", "35", "10"),
         col("1", "2", "2", "28", "2", "20")},
        {"sums beyond 32 bits",
         {{{"Ann", 0, std::numeric_limits<int>::max(), 10},
           {"Bob", 0, std::numeric_limits<int>::max(), 10},
           {"Cid", 1, 1, 20}}},
         col("2", "4294967294", "4294967294", "-", "2147483647", "10"),
         col("1", "1", "1", "-", "1", "20")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig per case, so no departed frags or kept averages carry over from the case
        // before.
        WarRig rig;
        rig.reply(c.reply);
        EXPECT_EQ(rig.red(), c.red);
        EXPECT_EQ(rig.blue(), c.blue);
    }
}

TEST(War, AnEmptyTeamLeavesTheAveragesAsTheyWere) {
    WarRig rig;
    // Here both teams have players, so the averages are set: red 10 and 50, blue 6 and 80.
    rig.reply({{{"Ann", 0, 10, 50}, {"Cid", 1, 6, 80}}});
    // Blue is now empty, and red's averages stay at 10 and 50 even though Ann now has 12 frags and
    // ping 40. Cid's 6 frags stay in blue's interpolated total while blue's frags show 0.
    rig.reply({{{"Ann", 0, 12, 40}}});
    EXPECT_EQ(rig.red(), col("1", "12", "12", "-", "10", "50"));
    EXPECT_EQ(rig.blue(), col("0", "0", "6", "-", "6", "80"));
    // No players, maxplayers 16 and numplayers 0. Red's interpolated total keeps Ann's 12 as
    // departed frags.
    rig.reply({{}, 100, 0, 0, 16, 0});
    EXPECT_EQ(rig.red(), col("0", "0", "12", "-", "10", "50"));
    EXPECT_EQ(rig.blue(), col("0", "0", "6", "-", "6", "80"));
}

// Each step is one reply; the red team's figures after it.
TEST(War, FragsThatLeaveWithAPlayerStayInHisTeamsTotal) {
    struct Step {
        const char* what;
        std::vector<Player> players;
        const char* redFrags;
        const char* redInterpol;
        const char* blueFrags;
        int redDeparted;
    };
    // Red's interpolated total is the present frags plus the departed ones. Step three: frags
    // falling from 12 to 10 lower the total to 19 and leave departed at 9. Step six: Ann moves to
    // blue with 11, which counts as leaving red, so red's departed becomes 9 + 11 = 20 and blue
    // shows 11 + 3 = 14.
    const Step steps[] = {
        {"start", {{"Ann", 0, 12}, {"Bob", 0, 9}, {"Cid", 1, 3}}, "21", "21", "3", 0},
        {"Bob leaves with 9", {{"Ann", 0, 12}, {"Cid", 1, 3}}, "12", "21", "3", 9},
        {"frags fall without anyone leaving", {{"Ann", 0, 10}, {"Cid", 1, 3}}, "10", "19", "3", 9},
        {"Dan joins red", {{"Ann", 0, 10}, {"Dan", 0, 0}, {"Cid", 1, 3}}, "10", "19", "3", 9},
        {"Dan leaves without frags", {{"Ann", 0, 11}, {"Cid", 1, 3}}, "11", "20", "3", 9},
        {"Ann switches to blue", {{"Ann", 1, 11}, {"Cid", 1, 3}}, "0", "20", "14", 20},
    };
    WarRig rig;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        rig.reply({s.players});
        EXPECT_EQ(rig.rfrags.caption(), s.redFrags);
        EXPECT_EQ(rig.rinterpol.caption(), s.redInterpol);
        EXPECT_EQ(rig.bfrags.caption(), s.blueFrags);
        EXPECT_EQ(rig.record.redDeparted, s.redDeparted);
    }
    // The series keep each update's present and departed frags.
    EXPECT_EQ(rig.record.redSeries.points[1].frags, 12);
    EXPECT_EQ(rig.record.redSeries.points[1].departed, 9);
    // The highest interpolated team total over all steps (21 at steps one and two), with one
    // sample taken per reply.
    EXPECT_EQ(rig.record.maxTeamTotal, 21);
    EXPECT_EQ(rig.record.samplesTaken(), 6);
}

TEST(War, EveryPlayerKeepsHisOwnHistory) {
    const std::string longName(70, 'L');
    WarRig rig;
    // Reply is filled as players and timeSeconds. The 70-character name is later expected stored
    // as its first 63 characters.
    rig.reply({{{"Ann", 0, 1}, {longName, 1, 2}}, 10});
    rig.reply({{{"Ann", 0, 3}, {longName, 1, 4}, {"Bob", 0, 5}}, 20});
    // Ann reconnects as herself; Bob renamed himself.
    rig.reply({{{longName, 1, 6}, {"Ann", 0, 0}, {"Bobby", 1, 5}}, 30});

    struct Slot {
        std::string name;
        int team, frags, count;
        std::vector<int> samples;
    };
    // Slots are in order of first appearance. The long name keeps slot 1 even after it moves to
    // the front of the reply. Ann's reconnect adds a 0 sample to her line rather than opening a
    // new one, and Bobby gets a new slot instead of continuing Bob's.
    const Slot slots[] = {{"Ann", 0, 0, 3, {1, 3, 0}},
                          {longName.substr(0, 63), 1, 6, 3, {2, 4, 6}},
                          {"Bob", 0, 5, 1, {5}},
                          {"Bobby", 1, 5, 1, {5}}};
    for (std::size_t i = 0; i < std::size(slots); ++i) {
        SCOPED_TRACE(i);
        const war::PlayerHistory& h = rig.record.histories[i];
        EXPECT_EQ(h.name.view(), slots[i].name);
        EXPECT_EQ(h.team, slots[i].team);
        EXPECT_EQ(h.frags, slots[i].frags);
        ASSERT_EQ(h.count(), slots[i].count);
        for (int k = 0; k < slots[i].count; ++k) {
            EXPECT_EQ(h.samples.points[static_cast<std::size_t>(k)].frags, slots[i].samples[k]);
            EXPECT_EQ(h.samples.points[static_cast<std::size_t>(k)].departed, 0);
        }
    }
    // The third sample of the long name's history carries the reply's level time of 30.
    EXPECT_EQ(rig.record.histories[1].samples.points[2].time, 30);
    // Slot 4 was never used, so it holds no samples and has team -1.
    EXPECT_EQ(rig.record.histories[4].count(), 0);
    EXPECT_EQ(rig.record.histories[4].team, -1);
    EXPECT_EQ(rig.record.maxPlayerFrags, 6);
}

// The record's 64 slots bound the histories, not the server's own slots:
// on a full server players come and go and each still gets a line.
TEST(War, HistoriesAreBoundedByTheRecordNotTheServersSlots) {
    struct Case {
        int maxplayers;
        int players;
        int histories;
    };
    // Each pair is maxplayers, players and expected histories. Zero, too small and negative
    // maxplayers still give one history per listed player. With 1000, the 64 players fill all the
    // record's slots.
    const Case cases[] = {{0, 3, 3}, {2, 3, 3}, {-1, 2, 2}, {1000, 64, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxplayers);
        WarRig rig;
        Reply r;
        r.maxplayers = c.maxplayers;
        for (int i = 0; i < c.players; ++i) {
            r.players.push_back({"P" + std::to_string(i), i % 2, i});
        }
        rig.reply(r);
        // Those without a history still count for their team.
        EXPECT_EQ(std::stoi(rig.rplayer.caption()) + std::stoi(rig.bplayer.caption()), c.players);
        int used = 0;
        for (const war::PlayerHistory& h : rig.record.histories) {
            used += h.count() > 0 ? 1 : 0;
        }
        EXPECT_EQ(used, c.histories);
    }
    // All 64 slots taken: newcomers get none, nothing is overwritten.
    WarRig rig;
    Reply r;
    r.maxplayers = 1000;
    // All 64 players are on red with 1 frag each, which fills every history slot in the first
    // reply.
    for (int i = 0; i < 64; ++i) {
        r.players.push_back({"P" + std::to_string(i), 0, 1});
    }
    rig.reply(r);
    for (auto& p : r.players) {
        p.name = "New" + p.name;
    }
    // Every name is new, and no free slot is left. Slot 63 must still hold P63 with its single
    // sample from the first reply.
    rig.reply(r);
    EXPECT_EQ(rig.record.histories[63].name.view(), "P63");
    EXPECT_EQ(rig.record.histories[63].count(), 1);
}

// A 5-on-5 server, full all night: two players leave and two others take
// their places, and two players rename themselves. Every name that played
// has its own line.
TEST(War, AFullServerGivesEveryoneWhoPlayedALine) {
    // Starting the war by the action means stopping it later closes a map result into the night.
    WarRig rig;
    rig.actWarRecord.execute();
    Reply r;
    r.maxplayers = 10;
    for (int i = 0; i < 10; ++i) {
        r.players.push_back({"P" + std::to_string(i), i % 2, i});
    }
    r.timeSeconds = 10;
    rig.reply(r);
    // Two places change hands at time 20, and two renames follow at time 30. That makes 10 + 2 + 2
    // = 14 names with a line.
    r.players[0].name = "Newcomer0"; // P0 left, someone else took the place
    r.players[1].name = "Newcomer1";
    r.timeSeconds = 20;
    rig.reply(r);
    r.players[2].name = "P2|AFK"; // renamed
    r.players[3].name = "[SK]P3";
    r.timeSeconds = 30;
    rig.reply(r);
    int lines = 0;
    for (const war::PlayerHistory& h : rig.record.histories) {
        lines += h.name.empty() ? 0 : 1;
    }
    EXPECT_EQ(lines, 14);
    rig.actWarRecord.execute();
    ASSERT_EQ(rig.war.night.maps.size(), 1U);
    EXPECT_EQ(rig.war.night.maps[0].players.size(), 14U);
}

TEST(War, OnlyThePlayersReallyStoredAreRead) {
    // The server announces more players than a reply can hold: the stored
    // 64 are read, nothing past them.
    WarRig rig;
    // numplayers claims 100, but only 64 players are in the datagrams.
    Reply r;
    r.maxplayers = 1000;
    r.numplayers = 100;
    for (int i = 0; i < 64; ++i) {
        r.players.push_back({"P" + std::to_string(i), 0, 1, 10});
    }
    rig.reply(r);
    // 64 players with 1 frag each make 64. Blue is empty, so the averages were never set and the
    // labels stay empty.
    EXPECT_EQ(rig.red(), col("64", "64", "64", "-", "", ""));
    EXPECT_EQ(rig.bplayer.caption(), "0");
    EXPECT_EQ(rig.record.histories[63].count(), 1);

    // Slots past the stored players hold whatever an earlier reply left.
    WarRig rig2;
    // Writes the records directly and calls UpdateWar, with no reply and no socket. Slots 3 to 5
    // hold names and frags, but the expectations below show they are not read.
    query::ServerRecords& records = rig2.watch.records;
    records.currentServer.numplayers = 5;
    records.currentServer.maxplayers = 16;
    records.playerEnd = 4; // players in slots 1 and 2
    for (int slot = 1; slot <= 5; ++slot) {
        records.players[static_cast<std::size_t>(slot)].name = "P" + std::to_string(slot);
        records.players[static_cast<std::size_t>(slot)].frags = slot;
    }
    // Only P1 and P2 are counted: 2 players, 1 + 2 = 3 frags, the best player at 2, and no history
    // in slot 2.
    rig2.war.UpdateWar();
    EXPECT_EQ(rig2.red(), col("2", "3", "3", "-", "", ""));
    EXPECT_EQ(rig2.record.histories[2].count(), 0);
    EXPECT_EQ(rig2.record.maxPlayerFrags, 2);

    // A player the server counts but does not list leaves an empty record:
    // it is no red player and gets no history.
    WarRig rig3;
    query::ServerRecords& listed = rig3.watch.records;
    // numplayers and playerEnd cover a third slot whose name is left empty.
    listed.currentServer.numplayers = 3;
    listed.currentServer.maxplayers = 16;
    listed.playerEnd = 5; // slots 1 to 3, the last one empty
    listed.players[1].name = "Ann";
    listed.players[1].frags = 4;
    listed.players[2].name = "Bob";
    listed.players[2].frags = 6;
    rig3.war.UpdateWar();
    // Ann's 4 plus Bob's 6 make 10. The empty third slot adds neither a player nor a history.
    EXPECT_EQ(rig3.red(), col("2", "10", "10", "-", "", ""));
    EXPECT_EQ(rig3.record.histories[2].count(), 0);
}

// A 45-minute map at a query every 2 s: 1350 updates. The courses are
// thinned but keep their first minute and end at the latest update, and the
// departed-frags rule still compares with the update before.
TEST(War, ALongMapKeepsItsWholeCourse) {
    WarRig rig;
    rig.actWarRecord.execute();
    // 45 minutes at one reply every 2 s gives 2700 / 2 = 1350 replies, with level times 0, 2, …
    // 2698.
    constexpr int kUpdates = 45 * 60 / 2;
    for (int i = 0; i < kUpdates; ++i) {
        rig.reply({{{"Ann", 0, 10}, {"Bob", 0, 10}, {"Cid", 1, i}}, 2 * i});
    }
    // Bob leaves with his 10.
    rig.reply({{{"Ann", 0, 10}, {"Cid", 1, kUpdates}}, 2 * kUpdates});
    // Even after 1350 replies, departing is still found against the update just before.
    EXPECT_EQ(rig.record.redDeparted, 10);
    EXPECT_EQ(rig.rinterpol.caption(), "20");
    EXPECT_EQ(rig.record.samplesTaken(), kUpdates + 1);

    // Checks red, blue and Cid's history (slot 2; Ann is 0 and Bob is 1): thinned, between half
    // and all of kWarSamples, time strictly rising, from 0 to the last reply's 2700.
    for (const war::SampleSeries* series :
         {&rig.record.redSeries, &rig.record.blueSeries, &rig.record.histories[2].samples}) {
        const auto points = series->view();
        ASSERT_LE(points.size(), static_cast<std::size_t>(war::kWarSamples));
        ASSERT_GT(points.size(), static_cast<std::size_t>(war::kWarSamples / 2));
        EXPECT_EQ(points.front().time, 0);
        EXPECT_LE(points[1].time, 60); // the first minute is there
        EXPECT_EQ(points.back().time, 2 * kUpdates);
        for (std::size_t k = 1; k < points.size(); ++k) {
            EXPECT_LT(points[k - 1].time, points[k].time);
        }
    }
    // The latest red sample is Ann's 10 present and Bob's 10 departed, at 2700 s.
    EXPECT_EQ(rig.record.redSeries.latest(), (war::WarSample{10, 10, 2 * kUpdates}));
    EXPECT_EQ(rig.record.histories[2].count(), kUpdates + 1);
    // Bob is absent from the last reply, so his history has one sample fewer than Cid's 1351.
    EXPECT_EQ(rig.record.histories[1].count(), kUpdates);
}

// Kept points sit at every stride-th sample; the latest sample is always
// the last point, in between too.
TEST(SampleSeries, ThinsPairwiseAndKeepsTheLatest) {
    struct Case {
        int added;
        int stored;
        int stride;
        std::vector<int> head; // the first points' times
        int last;
    };
    // Each row is added, stored, stride, first times and last time. 400 samples fit unthinned. At
    // 401 the even times 0 to 398 (200 points) stay, plus the latest 400, giving 201. At 1350 with
    // stride 4, times 0 to 1348 give 338 points plus 1349, giving 339. At 4321 with stride 16, the
    // latest 4320 is itself a kept point, so 271.
    const Case cases[] = {
        {1, 1, 1, {0}, 0},
        {400, 400, 1, {0, 1, 2}, 399},
        {401, 201, 2, {0, 2, 4}, 400},
        {402, 202, 2, {0, 2, 4}, 401},
        {403, 202, 2, {0, 2, 4}, 402},
        {1350, 339, 4, {0, 4, 8}, 1349},
        {4321, 271, 16, {0, 16, 32}, 4320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        war::SampleSeries series;
        for (int t = 0; t < c.added; ++t) {
            series.add({0, t, t});
        }
        EXPECT_EQ(series.taken, c.added);
        ASSERT_EQ(series.stored, c.stored);
        EXPECT_EQ(series.stride, c.stride);
        for (std::size_t k = 0; k < c.head.size(); ++k) {
            EXPECT_EQ(series.points[k].time, c.head[k]);
        }
        EXPECT_EQ(series.latest().time, c.last);
    }
}

TEST(War, TheClockShowsTimeLeftOrPlayedInItsColours) {
    // Each row is the time limit in minutes, the level time, the expected clock, its colour and
    // the caption. A limit of 20 is 1200 s, so 1185 leaves 00:15. 1170 leaves 30 s, shown lime.
    // 1171 leaves 29 s, shown red. A 1-minute limit at 61 s shows -00:01.
    struct Step {
        int timelimit;
        int timeSeconds;
        const char* clock;
        tk::Color colour;
        const char* caption;
    };
    // Without a time limit the colour stays what it was.
    const Step steps[] = {
        {20, 1185, "00:15", war::kClockRed, "remaining"},
        {0, 75, "01:15", war::kClockRed, "elapsed"},
        {20, 1170, "00:30", war::kClockLime, "remaining"},
        {20, 1171, "00:29", war::kClockRed, "remaining"},
        {1, 61, "-00:01", war::kClockRed, "remaining"},
    };
    WarRig rig;
    // Before any reply the clock is lime.
    EXPECT_EQ(rig.time.fontColor(), war::kClockLime);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.timeSeconds);
        Reply r;
        r.timelimit = s.timelimit;
        r.timeSeconds = s.timeSeconds;
        rig.reply(r);
        EXPECT_EQ(rig.time.caption(), s.clock);
        EXPECT_EQ(rig.time.fontColor(), s.colour);
        EXPECT_EQ(rig.timeCaption.caption(), s.caption);
    }
}

TEST(War, TheClockRunsOnBetweenReplies) {
    WarRig rig;
    // The blink timer only starts with a reply that has a time limit.
    EXPECT_FALSE(rig.war.timeblinktimer.enabled());
    Reply r;
    r.timelimit = 20;
    r.timeSeconds = 1170;
    rig.reply(r);
    EXPECT_TRUE(rig.war.timeblinktimer.enabled());
    // Three seconds on the fake clock move the record's clock from 1170 to 1173, leaving 27 s of
    // the 1200.
    rig.watch.platform.clock.advance(3000);
    EXPECT_EQ(rig.record.clockSeconds, 1173);
    EXPECT_EQ(rig.time.caption(), "00:27");
    // The next reply sets the clock to the server's time again.
    r.timeSeconds = 1172;
    // The server's 1172 replaces the counted 1173, even though it lies behind it.
    rig.reply(r);
    EXPECT_EQ(rig.time.caption(), "00:28");
    EXPECT_EQ(rig.record.clockSeconds, 1172);
}

TEST(War, TeamNamesComeFromTheEditsOnlyWhenBothAreFilled) {
    struct Case {
        const char* a;
        const char* b;
        const char* nameA;
        const char* nameB;
    };
    // The edits only name the teams when both are filled. The long name is cut to 19 characters.
    const Case cases[] = {{"Alpha", "", "Red", "Blue"},
                          {"", "Beta", "Red", "Blue"},
                          {"Alpha", "Beta", "Alpha", "Beta"},
                          {"A very long clan name indeed", "B", "A very long clan na", "B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        WarRig rig;
        rig.teamA.setText(c.a);
        rig.teamB.setText(c.b);
        rig.actWarRecord.execute();
        // Starting the war does not take the edits yet. The expectations after the reply show the
        // names arrive then.
        EXPECT_EQ(rig.record.teamAName.view(), "Red");
        rig.reply({});
        EXPECT_EQ(rig.record.teamAName.view(), c.nameA);
        EXPECT_EQ(rig.record.teamBName.view(), c.nameB);
    }
}

// The names reach the war from the boxes and from elsewhere (the IRC
// commands, the automatic war); either way both sides end up alike.
TEST(War, TeamNamesSetOnTheWarShowInTheBoxesAndTypedOnesReachTheWar) {
    WarRig rig;
    int changes = 0;
    rig.war.namesChanged.connect([&] { ++changes; });
    // One call changes both names, and namesChanged fires once. The second name is stored as 19
    // characters.
    rig.war.setTeamNames("Vikings", "A very long clan name indeed");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(rig.war.teamA(), "Vikings");
    EXPECT_EQ(rig.war.teamB(), "A very long clan na"); // as much as the record keeps
    EXPECT_EQ(rig.teamA.text(), "Vikings");
    EXPECT_EQ(rig.teamB.text(), "A very long clan na");
    // Asking for the same names again fires no signal, even though the second name differs from
    // what is stored only by its cut tail.
    rig.war.setTeamNames("Vikings", "A very long clan name indeed"); // no change
    EXPECT_EQ(changes, 1);

    // Typing in a box renames that team in the war and fires namesChanged, leaving the other name
    // as it was.
    rig.teamA.setText("Us");
    EXPECT_EQ(rig.war.teamA(), "Us");
    EXPECT_EQ(rig.war.teamB(), "A very long clan na");
    EXPECT_EQ(changes, 2);
}

// Without a war the page starts afresh on a new level, and nobody records
// it: the graphs and reports show no war.
TEST(War, ALevelRestartWithoutAWarStartsTheFiguresAfresh) {
    WarRig rig;
    Reply r{{{"Ann", 0, 30}, {"Cid", 1, 20}}, 900};
    rig.reply(r);
    // Cid leaves with 20, so blue's departed is 20. No war is running, and both replies still
    // count as samples.
    rig.reply({{{"Ann", 0, 31}}, 910});
    ASSERT_EQ(rig.record.redDeparted, 0);
    ASSERT_EQ(rig.record.blueDeparted, 20);
    EXPECT_FALSE(rig.record.active);
    EXPECT_EQ(rig.record.samplesTaken(), 2);

    // The level time falls from 910 to 5, and the map changes. The expectations show the figures
    // then start afresh without any war being recorded.
    Reply next{{{"Ann", 0, 0}, {"Eve", 1, 0}}, 5};
    next.map = "DM-Deck16][";
    next.maptitle = "Deck 16";
    rig.reply(next);
    const war::WarRecord& w = rig.record;
    EXPECT_FALSE(w.active);
    EXPECT_FALSE(w.finished);
    EXPECT_TRUE(rig.war.night.maps.empty());
    EXPECT_FALSE(rig.watch.records.warRecording);
    EXPECT_EQ(w.teamAName.view(), "red");
    EXPECT_EQ(w.teamBName.view(), "blue");
    EXPECT_EQ(w.blueDeparted, 0);
    EXPECT_EQ(w.maxTeamTotal, 0);
    EXPECT_EQ(w.maxPlayerFrags, 0);
    // Only the reply after the restart counts. Ann's earlier samples are gone, and Cid's departed
    // 20 no longer reaches blue's total.
    EXPECT_EQ(w.samplesTaken(), 1); // the update after the restart
    EXPECT_EQ(w.levelSeconds, 5);
    EXPECT_EQ(w.map.view(), "DM-Deck16][");
    EXPECT_EQ(w.histories[0].count(), 1);
    EXPECT_EQ(w.histories[1].name.view(), "Eve");
    EXPECT_EQ(w.histories[2].count(), 0);
    EXPECT_EQ(rig.binterpol.caption(), "0");
}

TEST(War, StartingAndStoppingAWar) {
    struct Case {
        bool autoSaveStats;
        bool autoPingFavs;
    };
    // Each case is AutoSaveStats and AutoPingFavs, tried as false/true and true/false.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.autoSaveStats);
        WarRig rig;
        rig.watch.settings.AutoSaveStats = c.autoSaveStats;
        rig.watch.settings.AutoPingFavs = c.autoPingFavs;
        // With a large MaxTimeout, the silent server is not given up while the fake clock advances
        // below.
        rig.watch.settings.MaxTimeout = 1000; // the server stays watched while silent
        rig.favouriteTimer.setEnabled(true);
        int exports = 0;
        rig.war.exportDue.connect([&] { ++exports; });
        query::ServerEntry& server = rig.watch.records.currentServer;
        server.maptitle = "Facing Worlds";
        server.gametype = "CTFGame";
        server.hostname = "War Server";
        ASSERT_FALSE(rig.watch.qrytimer.enabled());

        EXPECT_TRUE(rig.actWarRecord.enabled());
        // Starting takes map title, game type and host name from currentServer. It turns on the
        // query timer, and turns on the stats timer only with AutoSaveStats. It turns off the
        // favourite timer when AutoPingFavs is set.
        rig.actWarRecord.execute();
        EXPECT_TRUE(rig.actWarRecord.checked());
        EXPECT_TRUE(rig.watch.records.warRecording);
        EXPECT_EQ(rig.statusBar.panel(4).text, "Recording");
        EXPECT_TRUE(rig.record.active);
        EXPECT_EQ(rig.record.map.view(), "Facing Worlds");
        EXPECT_EQ(rig.record.gametype.view(), "CTFGame");
        EXPECT_EQ(rig.record.hostname.view(), "War Server");
        EXPECT_EQ(rig.record.teamBName.view(), "Blue");
        EXPECT_EQ(rig.war.timerStatsSave.enabled(), c.autoSaveStats);
        EXPECT_TRUE(rig.watch.qrytimer.enabled());
        EXPECT_TRUE(rig.watch.actQueryServer.checked());
        EXPECT_EQ(rig.favouriteTimer.enabled(), !c.autoPingFavs);

        // The war runs: replies fold in, the export timer ticks.
        rig.reply({{{"Ann", 0, 7}, {"Cid", 1, 3}}, 60});
        // Sixty seconds into a running war bring one export when AutoSaveStats is on.
        rig.watch.platform.clock.advance(60000);
        EXPECT_EQ(exports, c.autoSaveStats ? 1 : 0);
        EXPECT_TRUE(rig.war.timeblinktimer.enabled());

        // Stopping keeps the result in the record and marks it finished. The expectations below
        // show the favourite timer back on and one last export fired, after which the stats timer
        // rests.
        rig.actWarRecord.execute();
        EXPECT_FALSE(rig.actWarRecord.checked());
        EXPECT_FALSE(rig.watch.records.warRecording);
        EXPECT_EQ(rig.statusBar.panel(4).text, "Watching");
        EXPECT_FALSE(rig.record.active);
        EXPECT_TRUE(rig.record.finished);
        EXPECT_EQ(rig.record.histories[0].name.view(), "Ann"); // the result stays
        EXPECT_FALSE(rig.war.timeblinktimer.enabled());
        EXPECT_TRUE(rig.favouriteTimer.enabled());
        // Watching goes on; the export saves the result once more, then rests.
        EXPECT_TRUE(rig.watch.qrytimer.enabled());
        EXPECT_EQ(exports, c.autoSaveStats ? 2 : 0);
        EXPECT_FALSE(rig.war.timerStatsSave.enabled());
        rig.watch.platform.clock.advance(120000);
        EXPECT_EQ(exports, c.autoSaveStats ? 2 : 0);

        // A new war starts afresh.
        rig.actWarRecord.execute();
        // The next start clears the finished flag and the histories of the war before.
        EXPECT_TRUE(rig.record.active);
        EXPECT_FALSE(rig.record.finished);
        EXPECT_EQ(rig.record.histories[0].count(), 0);
    }
}

TEST(War, StartingAWarWhileWatchingKeepsTheQueriesRunning) {
    WarRig rig;
    // The watch already queries before the war starts. The war must not toggle that off.
    rig.watch.actQueryServer.execute();
    rig.actWarRecord.execute();
    EXPECT_TRUE(rig.watch.qrytimer.enabled());
    EXPECT_TRUE(rig.watch.actQueryServer.checked());
}

TEST(War, EachUpdateRepaintsTheGraphsAndHandsTheRecordOn) {
    WarRig rig;
    int repaints = 0;
    std::vector<std::int64_t> handed;
    // Each reply, even one with no players, repaints once and hands the record on once, with 1 and
    // then 2 samples taken.
    rig.war.updated.connect([&](const war::WarFigures&) { ++repaints; });
    rig.war.recordChanged.connect(
        [&](const war::WarRecord& r) { handed.push_back(r.samplesTaken()); });
    rig.reply({});
    rig.reply({});
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(handed, (std::vector<std::int64_t>{1, 2}));
}

TEST(War, TheExportIntervalNeverOverflows) {
    struct Case {
        std::int32_t seconds;
        int ms;
    };
    // INT_MAX / 1000 * 1000 is 2147483 * 1000 = 2147483000. Both 2147483 s and 2147484 s map to
    // it: the second would be 2147484000 ms, past INT_MAX. Negative seconds give 0.
    constexpr int kLongest = std::numeric_limits<int>::max() / 1000 * 1000;
    const Case cases[] = {{60, 60000},
                          {0, 0},
                          {-5, 0},
                          {2147483, 2147483000},
                          {2147484, kLongest},
                          {std::numeric_limits<std::int32_t>::max(), kLongest}};
    for (const Case& c : cases) {
        EXPECT_EQ(war::statsSaveIntervalMs(c.seconds), c.ms) << c.seconds;
    }
    WarRig rig;
    cfg::SettingsBlock settings;
    settings.SaveStatsInterval = std::numeric_limits<std::int32_t>::max();
    // The timer is on beforehand, yet with no war running, applying the settings leaves it off
    // with the capped interval.
    rig.war.timerStatsSave.setEnabled(true);
    rig.war.applySettings(settings);
    EXPECT_EQ(rig.war.timerStatsSave.interval(), kLongest);
    EXPECT_FALSE(rig.war.timerStatsSave.enabled());
}

} // namespace
} // namespace testing_war
