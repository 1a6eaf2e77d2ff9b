#include "WarRig.h"

#include "support/FakePlatform.h"
#include "war/WarGraph.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include <string>
#include <vector>

namespace testing_war {
namespace {

// What the war shows and would draw: the page's figures, the clock, the
// maps table and both graphs as drawn primitives.
struct Snapshot {
    std::vector<std::string> red, blue;
    std::string clock, caption, score;
    std::vector<std::string> maps;
    std::vector<std::string> graphs;
    bool operator==(const Snapshot&) const = default;
};

std::vector<std::string> drawn(const war::WarRecord& record) {
    std::vector<std::string> out;
    for (const auto draw : {&war::DrawWarGraph, &war::DrawPlayerGraph}) {
        fake::RecordingCanvas canvas;
        draw(canvas, 400, 300, record, war::GraphColors{});
        for (const auto& t : canvas.texts) {
            out.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
        }
        for (const auto& l : canvas.segments) {
            out.push_back(std::to_string(l.from.first) + "," + std::to_string(l.from.second) + "-" +
                          std::to_string(l.to.first) + "," + std::to_string(l.to.second));
        }
    }
    return out;
}

Snapshot snapshot(WarRig& rig) {
    Snapshot s{
        rig.red(), rig.blue(), rig.time.caption(), rig.timeCaption.caption(), rig.score.caption(),
        {},        {}};
    for (int row = 0; row < rig.maps.rowCount(); ++row) {
        for (int col = 0; col < rig.maps.colCount(); ++col) {
            s.maps.push_back(rig.maps.cell(col, row));
        }
    }
    s.graphs = drawn(rig.record);
    return s;
}

Reply at(int timeSeconds, std::vector<Player> players, std::string map = "CTF-Face") {
    Reply r{std::move(players), timeSeconds};
    r.timelimit = 20;
    r.map = std::move(map);
    return r;
}

// After "War recording" is pressed off, nothing a server sends changes the
// result: not a newcomer, not more frags, not a level restart.
TEST(WarNight, AStoppedWarIsFrozen) {
    WarRig rig;
    rig.teamA.setText("Alpha");
    rig.teamB.setText("Beta");
    rig.actWarRecord.execute();
    rig.reply(at(100, {{"Ann", 0, 3}, {"Cid", 1, 1}}));
    rig.reply(at(110, {{"Ann", 0, 5}, {"Cid", 1, 4}}));
    rig.actWarRecord.execute();
    rig.watch.platform.clock.advance(500);

    const Snapshot before = snapshot(rig);
    const std::int64_t serial = rig.record.serial;
    ASSERT_EQ(rig.war.night.maps.size(), 1U);
    EXPECT_EQ(before.score, "Alpha 1 : 0 Beta");

    const Reply later[] = {
        at(120, {{"Ann", 0, 9}, {"Cid", 1, 4}}),
        at(130, {{"Ann", 0, 9}, {"Cid", 1, 4}, {"Newcomer", 1, 0}}),
        at(5, {{"Ann", 0, 0}, {"Cid", 1, 0}}, "DM-Deck16]["), // the level restarts
        at(15, {{"Ann", 0, 1}}),
    };
    for (int i = 0; i < 10; ++i) {
        rig.reply(later[i % std::size(later)]);
        rig.watch.platform.clock.advance(3000);
    }
    EXPECT_EQ(snapshot(rig), before);
    EXPECT_EQ(rig.record.serial, serial);
    EXPECT_TRUE(rig.record.finished);
    EXPECT_EQ(rig.war.night.maps.size(), 1U);
    // The watch itself goes on.
    EXPECT_EQ(rig.watch.records.currentServer.numplayers, 3); // the last reply, with Newcomer
}

// A night of three maps: each level restart keeps the map that ended, the
// stop keeps the one being played.
TEST(WarNight, EveryMapOfTheWarIsKeptWithItsResult) {
    WarRig rig;
    std::vector<std::string> finished;
    int stops = 0;
    rig.war.mapFinished.connect([&](const war::WarNight& night, const war::MapResult& map) {
        EXPECT_EQ(&night.maps.back(), &map);
        finished.push_back(map.map);
    });
    rig.war.stopped.connect([&](const war::WarNight&, const war::WarChange&) { ++stops; });
    rig.teamA.setText("Alpha");
    rig.teamB.setText("Beta");
    rig.watch.records.currentServer.TimeSeconds = 300;
    rig.actWarRecord.execute();

    rig.reply(at(300, {{"Ann", 0, 0}, {"Bob", 0, 0}, {"Cid", 1, 0}}, "CTF-Face"));
    rig.reply(at(1190, {{"Ann", 0, 12}, {"Bob", 0, 9}, {"Cid", 1, 15}}, "CTF-Face"));
    rig.reply(at(4, {{"Ann", 0, 0}, {"Cid", 1, 0}}, "CTF-Coret"));
    rig.reply(at(1000, {{"Ann", 0, 3}, {"Cid", 1, 8}}, "CTF-Coret"));
    rig.reply(at(2, {{"Ann", 0, 0}, {"Cid", 1, 0}}, "CTF-Dreary"));
    rig.reply(at(600, {{"Ann", 0, 7}, {"Cid", 1, 7}, {"Dan", 1, 1}}, "CTF-Dreary"));
    rig.reply(at(610, {{"Ann", 0, 7}, {"Cid", 1, 7}}, "CTF-Dreary")); // Dan leaves with 1
    rig.actWarRecord.execute();

    const war::WarNight& night = rig.war.night;
    ASSERT_EQ(night.maps.size(), 3U);
    EXPECT_EQ(finished, (std::vector<std::string>{"CTF-Face", "CTF-Coret", "CTF-Dreary"}));
    EXPECT_EQ(stops, 1);
    struct Expected {
        const char* map;
        std::int64_t a, b;
        war::MapWinner winner;
        std::size_t players;
        std::int32_t played;
    };
    const Expected expected[] = {{"CTF-Face", 21, 15, war::MapWinner::TeamA, 3, 890},
                                 {"CTF-Coret", 3, 8, war::MapWinner::TeamB, 2, 996},
                                 {"CTF-Dreary", 7, 8, war::MapWinner::TeamB, 3, 608}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].map);
        const war::MapResult& m = night.maps[i];
        EXPECT_EQ(m.map, expected[i].map);
        EXPECT_EQ(m.teamAName, "Alpha");
        EXPECT_EQ(m.teamATotal, expected[i].a);
        EXPECT_EQ(m.teamBTotal, expected[i].b);
        EXPECT_EQ(m.winner(), expected[i].winner);
        EXPECT_EQ(m.players.size(), expected[i].players);
        EXPECT_EQ(m.secondsPlayed, expected[i].played);
        ASSERT_NE(m.course, nullptr);
        EXPECT_EQ(m.course->players.size(), expected[i].players);
    }
    EXPECT_EQ(night.maps[0].players[0].name, "Ann");
    EXPECT_EQ(night.maps[0].players[0].frags, 12);
    EXPECT_EQ(night.maps[0].players[1].secondsPlayed, 890);
    EXPECT_EQ(night.scoreText(), "Alpha 1 : 2 Beta");
    EXPECT_EQ(rig.score.caption(), "Alpha 1 : 2 Beta");
    EXPECT_EQ(night.startedAt, fake::FakePlatform::kWallClockStartMs);
    EXPECT_GE(night.stoppedAt, night.maps.back().endedAt);
    // The table on the war page: a header, then a row per map.
    ASSERT_EQ(rig.maps.rowCount(), 4);
    EXPECT_EQ(rig.maps.cell(0, 2), "CTF-Coret");
    EXPECT_EQ(rig.maps.cell(1, 2), "3");
    EXPECT_EQ(rig.maps.cell(2, 2), "8");
    EXPECT_EQ(rig.maps.cell(3, 2), "Beta");

    // The next war starts a night of its own.
    rig.actWarRecord.execute();
    EXPECT_TRUE(rig.war.night.maps.empty());
    EXPECT_EQ(rig.maps.rowCount(), 1);
    EXPECT_EQ(rig.score.caption(), "");
}

// Stopping a war before its first update keeps no empty map.
TEST(WarNight, AMapWithoutAnyUpdateIsNotKept) {
    WarRig rig;
    rig.actWarRecord.execute();
    rig.actWarRecord.execute();
    EXPECT_TRUE(rig.war.night.maps.empty());
}

// While the new level has no frag yet, the automatic export leaves the web
// folder with the graphs of the map that ended.
TEST(WarNight, TheExportWaitsForTheNewLevelsFirstFrag) {
    WarRig rig;
    rig.watch.settings.AutoSaveStats = true;
    rig.watch.settings.SaveStatsInterval = 10;
    rig.war.applySettings(rig.watch.settings);
    int exports = 0;
    rig.war.exportDue.connect([&] { ++exports; });
    rig.actWarRecord.execute();
    rig.reply(at(100, {{"Ann", 0, 0}, {"Cid", 1, 0}}));
    rig.watch.platform.clock.advance(10000);
    EXPECT_EQ(exports, 1); // the first map exports from its start
    rig.reply(at(200, {{"Ann", 0, 4}, {"Cid", 1, 2}}));
    rig.reply(at(3, {{"Ann", 0, 0}, {"Cid", 1, 0}}, "CTF-Coret"));
    rig.watch.platform.clock.advance(10000);
    EXPECT_EQ(exports, 1);
    rig.reply(at(13, {{"Ann", 0, 1}, {"Cid", 1, 0}}, "CTF-Coret"));
    rig.watch.platform.clock.advance(10000);
    EXPECT_EQ(exports, 2);
}

// Starting a war between two replies: the clock goes on from the level's
// time until the first update of the war.
TEST(WarNight, TheClockDoesNotJumpAtTheStart) {
    WarRig rig;
    rig.reply(at(600, {{"Ann", 0, 3}}));
    ASSERT_EQ(rig.time.caption(), "10:00");
    rig.watch.platform.clock.advance(1000);
    rig.actWarRecord.execute();
    rig.watch.platform.clock.advance(1000);
    EXPECT_EQ(rig.time.caption(), "09:58");
    EXPECT_EQ(rig.timeCaption.caption(), "remaining");
}

// A server's level time may jump by more than an int holds: the time played
// is the longest there is, not a number that overflowed.
TEST(WarNight, ALevelTimeThatJumpsFarGivesTheLongestTimePlayed) {
    auto record = std::make_unique<war::WarRecord>();
    record->redSeries.add({0, 0, -2'000'000'000});
    record->redSeries.add({0, 5, 2'000'000'000});
    record->histories[0].name = "Ann";
    record->histories[0].samples.add({0, 0, -2'000'000'000});
    record->histories[0].samples.add({0, 5, 2'000'000'000});
    const war::MapResult map = war::mapResultOf(*record, 0);
    EXPECT_EQ(map.secondsPlayed, std::numeric_limits<std::int32_t>::max());
    ASSERT_EQ(map.players.size(), 1U);
    EXPECT_EQ(map.players[0].secondsPlayed, std::numeric_limits<std::int32_t>::max());
}

} // namespace
} // namespace testing_war
