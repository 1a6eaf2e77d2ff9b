// The automatic war on the war rig: it starts at the threshold of players on
// both sides, names the teams, stops at a level end with too few, and leaves
// the wars of people alone.

#include "WarRig.h"

#include "war/AutoWar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_war::Player;
using testing_war::Reply;

class AutoWarTest : public ::testing::Test {
protected:
    AutoWarTest() {
        rig.autoWar = &autoWar;
        autoWar.event.connect([this](const std::string& line) { events.push_back(line); });
        rig.watch.settings.AutoWar = true;
        autoWar.applySettings(rig.watch.settings);
    }

    // A reply with `red` and `blue` players, the red ones of clan [SK] and the
    // blue ones of =DoA=, at the given level time.
    static Reply match(int red, int blue, int timeSeconds) {
        Reply r;
        r.timeSeconds = timeSeconds;
        for (int i = 0; i < red; ++i) {
            r.players.push_back(Player{"[SK]Red" + std::to_string(i), 0, i});
        }
        for (int i = 0; i < blue; ++i) {
            r.players.push_back(Player{"=DoA=Blue" + std::to_string(i), 1, i});
        }
        return r;
    }

    [[nodiscard]] bool recording() const { return rig.watch.records.warRecording; }

    testing_war::WarRig rig;
    war::AutoWar autoWar{rig.war, rig.watch.records};
    std::vector<std::string> events;
};

TEST_F(AutoWarTest, StartsWhenBothTeamsReachTheThresholdAndNamesThemByTag) {
    rig.reply(match(2, 1, 100));
    EXPECT_FALSE(recording());
    rig.reply(match(1, 2, 110));
    EXPECT_FALSE(recording());
    rig.reply(match(2, 2, 120));
    ASSERT_TRUE(recording());
    EXPECT_TRUE(autoWar.startedIt());
    EXPECT_EQ(rig.teamA.text(), "[SK]");
    EXPECT_EQ(rig.teamB.text(), "=DoA=");
    ASSERT_EQ(events.size(), 1U);
    EXPECT_NE(events[0].find("[SK] against =DoA="), std::string::npos) << events[0];
    // The next reply is the war's first sample, under the names.
    rig.reply(match(2, 2, 130));
    EXPECT_EQ(rig.record.teamAName.str(), "[SK]");
    EXPECT_GE(rig.record.samplesTaken(), 1);
}

TEST_F(AutoWarTest, TheThresholdAndTheNamesComeFromTheSettings) {
    rig.watch.settings.AutoWarMinPlayers = 3;
    rig.watch.settings.AutoWarTeamA = "Vikings";
    autoWar.applySettings(rig.watch.settings);
    rig.reply(match(2, 2, 100));
    EXPECT_FALSE(recording());
    rig.reply(match(3, 3, 110));
    ASSERT_TRUE(recording());
    EXPECT_EQ(rig.teamA.text(), "Vikings");
    EXPECT_EQ(rig.teamB.text(), "=DoA=");
}

TEST_F(AutoWarTest, TeamsWithoutACommonTagAreNamedByColour) {
    Reply r;
    r.players = {{"Ann", 0}, {"Bob", 0}, {"[X]Cid", 1}, {"Dan", 1}};
    rig.reply(r);
    ASSERT_TRUE(recording());
    EXPECT_EQ(rig.teamA.text(), "Red");
    EXPECT_EQ(rig.teamB.text(), "Blue");
}

TEST_F(AutoWarTest, OffItStartsNothing) {
    rig.watch.settings.AutoWar = false;
    autoWar.applySettings(rig.watch.settings);
    rig.reply(match(4, 4, 100));
    EXPECT_FALSE(recording());
    EXPECT_TRUE(events.empty());
}

TEST_F(AutoWarTest, StopsWhenALevelEndsWithTooFewAndNotWhileItRuns) {
    rig.reply(match(2, 2, 100));
    ASSERT_TRUE(recording());
    rig.reply(match(2, 2, 200));
    rig.reply(match(2, 1, 300)); // one leaves: the level goes on
    EXPECT_TRUE(recording());
    rig.reply(match(2, 1, 10)); // the level ended with 2 against 1
    EXPECT_FALSE(recording());
    ASSERT_EQ(rig.war.night.maps.size(), 1U); // the map that ended is kept
    EXPECT_EQ(rig.war.night.maps[0].teamAName, "[SK]");
    ASSERT_EQ(events.size(), 2U);
    EXPECT_NE(events[1].find("2 against 1"), std::string::npos) << events[1];
    // Enough players again: a new war.
    rig.reply(match(2, 2, 20));
    EXPECT_TRUE(recording());
}

TEST_F(AutoWarTest, ALevelEndingWithEnoughPlayersKeepsTheWarGoing) {
    rig.reply(match(3, 3, 100));
    rig.reply(match(3, 3, 200));
    rig.reply(match(2, 2, 10)); // a new level, enough on both sides at its end
    EXPECT_TRUE(recording());
    EXPECT_EQ(rig.war.night.maps.size(), 1U);
}

TEST_F(AutoWarTest, AWarStartedByHandIsNotStoppedAutomatically) {
    rig.reply(match(1, 1, 100));
    rig.teamA.setText("Us");
    rig.teamB.setText("Them");
    rig.actWarRecord.execute();
    rig.reply(match(1, 1, 200));
    rig.reply(match(1, 1, 10)); // the level ends with too few
    EXPECT_TRUE(recording());
    EXPECT_FALSE(autoWar.startedIt());
    EXPECT_EQ(rig.teamA.text(), "Us");
}

TEST_F(AutoWarTest, AWarStoppedByHandWaitsForTheNextLevel) {
    rig.reply(match(2, 2, 100));
    ASSERT_TRUE(recording());
    rig.actWarRecord.execute(); // stopped by hand
    rig.reply(match(2, 2, 110));
    rig.reply(match(2, 2, 120));
    EXPECT_FALSE(recording());
    rig.reply(match(2, 2, 5)); // a new level
    EXPECT_TRUE(recording());
}

} // namespace
