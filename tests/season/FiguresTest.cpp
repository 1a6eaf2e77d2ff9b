// The figures of a small season: four wars of four clans with a drawn map,
// a forfeit map of no frags, a drawn war, a player renamed mid-season (and
// on one map under both names), a player of two clans and a side without a
// clan tag.

#include "season/Figures.h"
#include "season/SeasonText.h"

#include "season/SeasonRig.h"
#include "toolkit/IniFile.h"

#include <gtest/gtest.h>

namespace {

using seasonrig::Map;
using seasonrig::warOf;

std::vector<season::StoredWar> smallSeason() {
    std::vector<war::WarNight> nights = {
        warOf(0, "Red", "Blue",
              {Map{"CTF-Face",
                   {{"[SK]Ragnar", 0, 20},
                    {"[SK]Bjorn", 0, 10},
                    {"=DoA=Nox", 1, 15},
                    {"=DoA=Vex", 1, 5},
                    {"Merc", 1, 0},
                    {"Watcher", 255, 0}}},
               Map{"CTF-Coret", {}}}), // forfeit: nobody came, 0 : 0
        warOf(1, "SK", "XYZ",
              {Map{"CTF-Face",
                   {{"R4gn4r", 0, 12, 600},
                    {"[SK]Ragnar", 0, 3, 300},
                    {"[SK]Bjorn", 0, 8},
                    {"[SK]Ulf", 0, 1},
                    {"|XYZ|Ace", 1, 12},
                    {"|XYZ|Bo", 1, 12}}},
               Map{"DM-Deck16][",
                   {{"R4gn4r", 0, 6},
                    {"[SK]Bjorn", 0, 2},
                    {"[SK]Ulf", 0, 0},
                    {"|XYZ|Ace", 1, 20},
                    {"|XYZ|Bo", 1, 0}}}}),
        warOf(2, "DoA", "XYZ",
              {Map{"CTF-Face",
                   {{"=DoA=Nox", 0, 10},
                    {"=DoA=Vex", 0, 10},
                    {"|XYZ|Ace", 1, 5},
                    {"|XYZ|Bo", 1, 5},
                    {"Merc", 1, 30}}}}),
        warOf(3, "SK", "Guests",
              {Map{"CTF-Face", {{"[SK]Ragnar", 0, 5}, {"[SK]Bjorn", 0, 5}, {"Guest1", 1, 10}}}}),
    };
    std::vector<season::StoredWar> wars;
    for (war::WarNight& night : nights) {
        wars.push_back({season::warIdOf(night), std::move(night)});
    }
    return wars;
}

season::Aliases ragnar() {
    const tk::IniFile ini = tk::IniFile::fromBytes("[Aliases]\nRagnar = [sk]ragnar , R4gn4r* ,\n");
    return season::Aliases::fromSettings(ini);
}

class FiguresTest : public ::testing::Test {
protected:
    season::Figures figures{smallSeason(), ragnar()};
};

TEST_F(FiguresTest, EachSideIsItsClanTagOrItsTeamName) {
    std::vector<std::string> sides;
    for (const season::WarLine& w : figures.wars()) {
        sides.push_back(season::scoreLine(w));
    }
    EXPECT_EQ(sides, (std::vector<std::string>{"[SK] 1 : 0 =DoA=", "[SK] 0 : 1 |XYZ|",
                                               "=DoA= 0 : 1 |XYZ|", "[SK] 0 : 0 Guests"}));
    EXPECT_EQ(figures.homeClan(), "[SK]");
    EXPECT_EQ(figures.findClan("[sk]"), "[SK]");
    EXPECT_EQ(figures.findClan("nobody"), std::nullopt);
}

TEST_F(FiguresTest, StandingsCountWarsMapsAndFrags) {
    struct Row {
        std::string clan;
        season::Record wars;
        season::Record maps;
        std::int64_t fragsFor;
        std::int64_t fragsAgainst;
    };
    const std::vector<Row> expected = {
        {"|XYZ|", {2, 0, 0}, {2, 1, 0}, 84, 52},
        {"[SK]", {1, 1, 1}, {1, 3, 1}, 72, 74},
        {"Guests", {0, 1, 0}, {0, 1, 0}, 10, 10},
        {"=DoA=", {0, 0, 2}, {0, 1, 2}, 40, 70},
    };
    const std::vector<season::ClanStanding> standings = figures.standings();
    ASSERT_EQ(standings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].clan);
        EXPECT_EQ(standings[i].clan, expected[i].clan);
        EXPECT_EQ(standings[i].wars, expected[i].wars);
        EXPECT_EQ(standings[i].maps, expected[i].maps);
        EXPECT_EQ(standings[i].fragsFor, expected[i].fragsFor);
        EXPECT_EQ(standings[i].fragsAgainst, expected[i].fragsAgainst);
    }
    ASSERT_TRUE(standings[1].last.has_value());
    EXPECT_EQ(standings[1].last->clanB, "Guests");
}

TEST_F(FiguresTest, HeadToHeadMapsAndTrendOfTheHomeClan) {
    const season::HeadToHead doa = figures.headToHead("[SK]", "=DoA=");
    EXPECT_EQ(doa.wars, (season::Record{1, 0, 0}));
    EXPECT_EQ(doa.maps, (season::Record{1, 1, 0}));
    EXPECT_EQ(doa.fragsFor, 30);
    EXPECT_EQ(doa.fragsAgainst, 20);
    EXPECT_EQ(doa.meetings.size(), 1U);
    // Seen from the other side, where the clan played blue.
    const season::HeadToHead xyz = figures.headToHead("|XYZ|", "[SK]");
    EXPECT_EQ(xyz.wars, (season::Record{1, 0, 0}));
    EXPECT_EQ(xyz.maps, (season::Record{1, 1, 0}));
    EXPECT_EQ(xyz.fragsFor, 44);
    EXPECT_EQ(xyz.fragsAgainst, 32);
    EXPECT_EQ(figures.opponentsOf("[SK]"), (std::vector<std::string>{"=DoA=", "|XYZ|", "Guests"}));

    std::vector<std::string> maps;
    for (const season::MapStanding& m : figures.mapResults("[SK]")) {
        maps.push_back(m.map + " " + std::to_string(m.result.won) + "-" +
                       std::to_string(m.result.drawn) + "-" + std::to_string(m.result.lost) + " " +
                       std::to_string(m.fragsFor) + ":" + std::to_string(m.fragsAgainst));
    }
    EXPECT_EQ(maps, (std::vector<std::string>{"CTF-Face 1-2-0 64:54", "CTF-Coret 0-1-0 0:0",
                                              "DM-Deck16][ 0-0-1 8:20"}));

    std::string trend;
    for (const season::TrendPoint& p : figures.trend("[SK]")) {
        trend += std::string(1, p.result) + std::to_string(p.balance) + " ";
    }
    EXPECT_EQ(trend, "W1 L0 D0 ");
}

TEST_F(FiguresTest, CareersFollowAliasesAndClansAndSkipSpectators) {
    struct Row {
        std::string player;
        std::vector<std::string> clans;
        int maps;
        std::int64_t seconds;
        std::int64_t frags;
        int wins;
        std::string bestMap;
        int bestMapFrags;
    };
    const std::vector<Row> expected = {
        {"Ragnar", {"[SK]"}, 4, 4500, 46, 1, "CTF-Face", 20},
        {"|XYZ|Ace", {"|XYZ|"}, 3, 3600, 37, 2, "DM-Deck16][", 20},
        {"Merc", {"=DoA=", "|XYZ|"}, 2, 2400, 30, 1, "CTF-Face", 30},
        // Equal frags: in order of first appearance.
        {"[SK]Bjorn", {"[SK]"}, 4, 4800, 25, 1, "CTF-Face", 10},
        {"=DoA=Nox", {"=DoA="}, 2, 2400, 25, 0, "CTF-Face", 15},
    };
    const std::vector<season::Career> careers = figures.careers();
    ASSERT_GE(careers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].player);
        const season::Career& c = careers[i];
        EXPECT_EQ(c.player, expected[i].player);
        EXPECT_EQ(c.clans, expected[i].clans);
        EXPECT_EQ(c.maps, expected[i].maps);
        EXPECT_EQ(c.seconds, expected[i].seconds);
        EXPECT_EQ(c.frags, expected[i].frags);
        EXPECT_EQ(c.wins, expected[i].wins);
        EXPECT_EQ(c.bestMap, expected[i].bestMap);
        EXPECT_EQ(c.bestMapFrags, expected[i].bestMapFrags);
    }
    for (const season::Career& c : careers) {
        EXPECT_NE(c.player, "Watcher") << "a spectator plays for no side";
        EXPECT_NE(c.player, "R4gn4r");
        EXPECT_NE(c.player, "[SK]Ragnar");
    }
    EXPECT_NEAR(careers[0].fragsPerHour(), 36.8, 1e-9);
}

TEST_F(FiguresTest, RecordsAndTheRankingByFragsPerHour) {
    std::vector<std::string> ranked;
    for (const season::Career& c : figures.ranking(60.0)) {
        ranked.push_back(c.player);
    }
    // Merc (45 an hour) and Nox played 40 minutes only; Bo played 60.
    EXPECT_EQ(ranked, (std::vector<std::string>{"|XYZ|Ace", "Ragnar", "[SK]Bjorn", "|XYZ|Bo"}));

    const auto map = figures.highestScoringMap();
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->map, "CTF-Face");
    EXPECT_EQ(map->totalA + map->totalB, 60);
    EXPECT_EQ(map->war.clanA, "=DoA=");

    const auto best = figures.mostFragsInOneMap();
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->player, "Merc");
    EXPECT_EQ(best->frags, 30);

    ASSERT_TRUE(figures.lastWar().has_value());
    EXPECT_EQ(figures.lastWar()->clanB, "Guests");
    const auto recent = figures.recentWars(2);
    ASSERT_EQ(recent.size(), 2U);
    EXPECT_EQ(recent[0].clanB, "Guests");
    EXPECT_EQ(recent[1].clanA, "=DoA=");
}

TEST(Figures, AnEmptySeasonHasNoFigures) {
    const season::Figures figures({}, {});
    EXPECT_EQ(figures.homeClan(), "");
    EXPECT_TRUE(figures.standings().empty());
    EXPECT_TRUE(figures.careers().empty());
    EXPECT_FALSE(figures.lastWar().has_value());
    EXPECT_FALSE(figures.highestScoringMap().has_value());
    EXPECT_FALSE(figures.mostFragsInOneMap().has_value());
}

TEST(Aliases, TheFirstMatchingLineWinsWithoutRegardToCase) {
    const tk::IniFile ini = tk::IniFile::fromBytes(
        "[Aliases]\nRagnar=[SK]Ragnar*, R?gn?r\nAll=*\nEmpty=\n Nox =Nox ; a comment\n");
    const season::Aliases aliases = season::Aliases::fromSettings(ini);
    ASSERT_EQ(aliases.players().size(), 3U);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[sk]ragnar", "Ragnar"}, {"[SK]Ragnar2", "Ragnar"},
        {"R4gn4r", "Ragnar"},     {"Rgnr", "All"},
        {"nox", "All"},           {"", "All"},
    };
    for (const auto& [name, player] : cases) {
        EXPECT_EQ(aliases.playerOf(name), player) << name;
    }
    EXPECT_EQ(season::Aliases().playerOf("Nobody"), "Nobody");
}

} // namespace
