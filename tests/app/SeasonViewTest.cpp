// The Season page without a window: the filter of the wars, the rows of its
// tables from a small season, the chart's points, the message of "Import
// wars", a war's report opened, and a database that cannot be read.

#include "app/SeasonView.h"
#include "app/SeasonChart.h"
#include "app/SeasonRows.h"

#include "app/MainWindowRig.h"
#include "season/SeasonRig.h"
#include "season/SeasonText.h"
#include "support/FakePlatform.h"
#include "war/WarJson.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using seasonrig::Map;
using seasonrig::warOf;

// Gathers every cell of one grid row, left to right.
std::vector<std::string> rowOf(const tk::StringGrid& grid, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < grid.colCount(); ++c) {
        cells.push_back(grid.cell(c, row));
    }
    return cells;
}

// --- The filter ----------------------------------------------------------------

app::WarRow row(std::string date, std::string a, std::string b, std::vector<std::string> maps) {
    app::WarRow r;
    // The id joins date and first clan, so rows in these tests stay distinct.
    r.id = date + a;
    r.date = std::move(date);
    r.clanA = std::move(a);
    r.clanB = std::move(b);
    r.maps = std::move(maps);
    return r;
}

TEST(SeasonWarFilter, KeepsTheWarsOfClanMapAndDays) {
    const std::vector<app::WarRow> rows = {
        row("2026-11-30", "[SK]", "=DoA=", {"CTF-Face", "CTF-Coret"}),
        row("2026-12-01", "=DoA=", "{TL}", {"CTF-Face"}),
        row("2026-12-02", "{TL}", "[SK]", {"DM-Deck16]["}),
        row("2026-12-03", "[SK]", "{TL}", {"CTF-Coret"}),
    };
    struct Case {
        const char* name;
        app::WarFilter filter;
        std::vector<std::size_t> rows;
        bool problem = false;
    };
    // The four filter fields are clan, map, from-day and to-day. Clan matches either side and
    // ignores case, map matches any map of the war, and both days are inclusive. Blanks around a
    // day are trimmed.
    const Case cases[] = {
        {"none", {}, {0, 1, 2, 3}},
        {"clan on either side", {"[SK]", "", "", ""}, {0, 2, 3}},
        {"clan without regard to case", {"{tl}", "", "", ""}, {1, 2, 3}},
        {"clan of no war", {"XxX", "", "", ""}, {}},
        {"map among several", {"", "ctf-coret", "", ""}, {0, 3}},
        {"clan and map", {"=DoA=", "CTF-Face", "", ""}, {0, 1}},
        {"from takes its own day", {"", "", "2026-12-01", ""}, {1, 2, 3}},
        {"to takes its own day", {"", "", "", "2026-12-01"}, {0, 1}},
        {"one day", {"", "", "2026-12-02", "2026-12-02"}, {2}},
        {"from after to", {"", "", "2026-12-03", "2026-11-30"}, {}},
        {"a day across a month", {"", "", "2026-11-30", "2026-12-01"}, {0, 1}},
        {"blanks around a day", {"", "", " 2026-12-03 ", ""}, {3}},
        {"no day: not used", {"", "", "2026-12", ""}, {0, 1, 2, 3}, true},
        {"no such day: not used", {"", "", "", "2026-02-30"}, {0, 1, 2, 3}, true},
        {"one good day, one bad", {"", "", "2026-12-02", "soon"}, {2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const app::FilteredWars out = app::filterWars(rows, c.filter);
        EXPECT_EQ(out.rows, c.rows);
        // Problem text appears exactly in the cases marked for it.
        EXPECT_EQ(!out.problem.empty(), c.problem) << out.problem;
    }
}

TEST(SeasonWarFilter, TellsADayOfTheCalendar) {
    // Leap years follow the Gregorian rule: 2024 and 2000 have 29 February, 1900 does not, since
    // it divides by 100 but not by 400. Month and day need two digits, and nothing may follow the
    // day.
    const std::pair<const char*, bool> cases[] = {
        {"2026-12-14", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"2026-02-29", false},
        {"1900-02-29", false}, {"2026-13-01", false}, {"2026-00-10", false}, {"2026-04-31", false},
        {"2026-1-01", false},  {"2026/12/14", false}, {"", false},           {"2026-12-14x", false},
    };
    for (const auto& [text, day] : cases) {
        EXPECT_EQ(app::isDayText(text), day) << text;
    }
}

// --- The message of an import ------------------------------------------------------

TEST(SeasonImportMessage, SaysWhatTheImportDid) {
    struct Case {
        const char* name;
        season::ImportReport report;
        std::string message;
    };
    // A report holds imported and unchanged counts, unreadable files and a store error. One war or
    // one file takes the singular. Zero imported with some unchanged reads "Nothing new", and
    // all-empty means an empty archive.
    const Case cases[] = {
        {"new wars", {3, 2, {}, {}}, "3 wars imported, 2 unchanged."},
        {"one war", {1, 0, {}, {}}, "1 war imported, 0 unchanged."},
        {"nothing new", {0, 4, {}, {}}, "Nothing new: 4 war files imported before."},
        {"an empty archive", {}, "No war files in the archive."},
        {"broken files named",
         {1, 0, {"wars/a.json: not JSON", "wars/b.json: no maps"}, {}},
         "1 war imported, 0 unchanged.\n2 files could not be read:\nwars/a.json: not "
         "JSON\nwars/b.json: no maps"},
        {"only a broken file",
         {0, 0, {"wars/a.json: not JSON"}, {}},
         "0 wars imported, 0 unchanged.\n1 file could not be read:\nwars/a.json: not JSON"},
        {"the store refused",
         {0, 0, {}, "database is locked"},
         "The archive could not be read into the season: database is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::importMessage(c.report), c.message);
    }
}

// --- The chart ----------------------------------------------------------------

// The marks of the points (small squares in the line's colour) lie on the
// surface, left to right in the order of the wars, higher for a higher
// value; without points the chart says so.
TEST(SeasonChart, DrawsAMarkPerWarWithinTheSurface) {
    struct Case {
        const char* name;
        std::vector<double> values;
        int width = 400;
        int height = 200;
    };
    // The chart defaults to 400 by 200. The cases cover no points, one point, equal values, values
    // below zero, rising values and a surface too small to draw on.
    const Case cases[] = {
        {"none", {}},
        {"one war", {12.5}},
        {"all alike", {3, 3, 3}},
        {"below zero", {-2, -1, 0, 1, -3}},
        {"rising", {0, 10, 20, 30}},
        {"a tiny surface", {1, 2}, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::Chart chart;
        chart.title = "Ragnar";
        // Points are one day apart from the season rig's first war, so their order matches the
        // values' order.
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            chart.points.push_back(
                {seasonrig::kFirstWar + static_cast<std::int64_t>(i) * seasonrig::kDayMs,
                 c.values[i]});
        }
        fake::RecordingCanvas canvas;
        app::drawChart(canvas, c.width, c.height, chart);
        std::vector<tk::Rect> marks;
        // Marks are the fills in navy; other fills, such as the background, are ignored.
        for (const auto& fill : canvas.fills) {
            if (fill.color == tk::colors::kNavy) {
                marks.push_back(fill.rect);
            }
        }
        // At 20 by 20 nothing is drawn, so no marks are expected; above 100 pixels wide there is
        // one mark per value.
        const bool roomy = c.width > 100;
        if (c.values.empty()) {
            EXPECT_TRUE(std::ranges::any_of(
                canvas.texts, [](const auto& t) { return t.text == "No wars to show."; }));
        }
        ASSERT_EQ(marks.size(), roomy ? c.values.size() : 0U);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            EXPECT_GE(marks[i].left, 0);
            EXPECT_GE(marks[i].top, 0);
            EXPECT_LE(marks[i].right, c.width);
            EXPECT_LE(marks[i].bottom, c.height);
            if (i > 0) {
                EXPECT_GT(marks[i].left, marks[i - 1].left);
                const double rise = c.values[i] - c.values[i - 1];
                // A higher value sits higher on the screen, so its top is smaller.
                if (rise > 0) {
                    EXPECT_LT(marks[i].top, marks[i - 1].top);
                } else if (rise < 0) {
                    EXPECT_GT(marks[i].top, marks[i - 1].top);
                } else {
                    EXPECT_EQ(marks[i].top, marks[i - 1].top);
                }
            }
        }
    }
}

// --- The page on a small season -------------------------------------------------

// Three wars: [SK] beats =DoA= 2 : 0, loses to {TL} 0 : 1, draws =DoA= 1 : 1.
// R4gn4r is Ragnar by the aliases.
std::vector<war::WarNight> smallSeason() {
    // Each player is given as name, team, frags and seconds played. Ragnar plays
    // 1200+600+1200+1200+1200 = 5400 s, which is 90 minutes over 5 maps.
    return {
        warOf(0, "[SK]", "=DoA=",
              {Map{"CTF-Face", {{"[SK]Ragnar", 0, 30, 1200}, {"=DoA=Dog", 1, 10, 1200}}},
               Map{"CTF-Coret", {{"[SK]Ragnar", 0, 20, 600}, {"=DoA=Dog", 1, 5, 1200}}}}),
        warOf(1, "{TL}", "[SK]",
              {Map{"CTF-Face", {{"{TL}Tom", 0, 9, 1200}, {"[SK]R4gn4r", 1, 3, 1200}}}},
              "10.0.0.6:7777"),
        warOf(2, "[SK]", "=DoA=",
              {Map{"DM-Deck16][", {{"[SK]Ragnar", 0, 12, 1200}, {"=DoA=Dog", 1, 8, 1200}}},
               Map{"CTF-Face", {{"[SK]Ragnar", 0, 2, 1200}, {"=DoA=Dog", 1, 7, 1200}}}}),
    };
}

class SeasonViewTest : public ::testing::Test {
protected:
    app::TQueryMain& start() {
        // The alias line folds "[SK]Ragnar" and "[SK]R4gn4r" into one career called Ragnar.
        rig.prepare("[Aliases]\r\nRagnar=[SK]Ragnar,[SK]R4gn4r\r\n");
        app::TQueryMain& main = rig.start();
        return main;
    }
    void record(app::TQueryMain& main, const std::vector<war::WarNight>& wars) {
        for (const war::WarNight& night : wars) {
            // record returns nullopt on success, so any error text fails the test there.
            ASSERT_EQ(main.night.season.record(night), std::nullopt);
        }
    }
    testing_app::MainWindow rig;
};

TEST_F(SeasonViewTest, FillsItsTablesFromTheSeason) {
    app::TQueryMain& main = start();
    record(main, smallSeason());
    app::TSeasonView& page = main.seasonView;
    page.setShown(true);
    EXPECT_EQ(page.lblProblem.caption(), "");

    // The wars, oldest first, with the clans the tags give.
    ASSERT_EQ(page.gridWars.rowCount(), 4);
    EXPECT_EQ(rowOf(page.gridWars, 1),
              (std::vector<std::string>{season::dateOf(seasonrig::kFirstWar), "Clan Server", "[SK]",
                                        "2 : 0", "=DoA=", "[SK]", "CTF-Face, CTF-Coret"}));
    EXPECT_EQ(rowOf(page.gridWars, 2)[5], "{TL}");
    // War 3 is 1 : 1: [SK] takes DM-Deck16][ 12 to 8, and =DoA= takes CTF-Face 7 to 2.
    EXPECT_EQ(rowOf(page.gridWars, 3)[5], "Draw");
    EXPECT_EQ(page.lblWars.caption(), "3 of 3 wars");
    EXPECT_EQ(page.cmbClan.items(),
              (std::vector<std::string>{"All clans", "=DoA=", "[SK]", "{TL}"}));
    EXPECT_EQ(page.cmbMap.items(),
              (std::vector<std::string>{"All maps", "CTF-Coret", "CTF-Face", "DM-Deck16]["}));

    // The filter's boxes narrow the list.
    page.cmbMap.setText("DM-Deck16][");
    // Only war 3 played DM-Deck16][, giving the header plus one row.
    ASSERT_EQ(page.gridWars.rowCount(), 2);
    EXPECT_EQ(rowOf(page.gridWars, 1)[3], "1 : 1");
    page.cmbMap.setItemIndex(0);
    page.cmbClan.setText("{TL}");
    EXPECT_EQ(page.gridWars.rowCount(), 2);
    // 30 February is no day, so the count caption names the problem instead.
    page.txtFrom.setText("2026-02-30");
    EXPECT_NE(page.lblWars.caption().find("is no day"), std::string::npos);

    // Standings: most wars won first, then fewest lost.
    ASSERT_EQ(page.gridStandings.rowCount(), 4);
    // {TL} and [SK] each won one war, but {TL} lost none, so it comes first. [SK]'s maps are
    // 3-0-2, with 30+20+3+12+2 = 67 frags for and 10+5+9+8+7 = 39 against.
    EXPECT_EQ(rowOf(page.gridStandings, 1),
              (std::vector<std::string>{"{TL}", "1-0-0", "1-0-0", "9", "3"}));
    EXPECT_EQ(rowOf(page.gridStandings, 2),
              (std::vector<std::string>{"[SK]", "1-1-1", "3-0-2", "67", "39"}));

    // Head-to-head of the home clan and its most met opponent, its results
    // per map.
    EXPECT_EQ(page.cmbClanA.text(), "[SK]");
    EXPECT_EQ(page.cmbClanB.text(), "=DoA=");
    // Against =DoA=, [SK] won four maps out of four but lost one: Face, Coret and Deck won, the
    // second Face lost. That gives 3-0-1, with 30+20+12+2 = 64 frags for and 10+5+8+7 = 30
    // against.
    EXPECT_EQ(page.lblHeadToHead.caption(),
              "[SK] against =DoA=: wars 1-1-0, maps 3-0-1 (won-drawn-lost), frags 64 for, 30 "
              "against");
    EXPECT_EQ(page.gridMeetings.rowCount(), 3);
    // CTF-Face over the whole season: 3 maps, 1 won and 2 lost, 30+3+2 = 35 frags for and 10+9+7 =
    // 26 against.
    EXPECT_EQ(rowOf(page.gridMapResults, 1),
              (std::vector<std::string>{"CTF-Face", "3", "1-0-2", "35", "26"}));
    page.cmbClanB.setText("[SK]");
    EXPECT_EQ(page.lblHeadToHead.caption(), "Choose two different clans.");
    // Only the header row remains when both sides name one clan.
    EXPECT_EQ(page.gridMeetings.rowCount(), 1);

    // Careers: Ragnar under both his names, most frags first.
    EXPECT_EQ(rowOf(page.gridCareers, 1),
              (std::vector<std::string>{"Ragnar", "[SK]", "5", "90", "67", "44.7", "3",
                                        "CTF-Face (30)"}));
}

TEST_F(SeasonViewTest, AChosenPlayerShowsHisCareerAndHisWarsInTheChart) {
    app::TQueryMain& main = start();
    record(main, smallSeason());
    app::TSeasonView& page = main.seasonView;
    page.setShown(true);

    // None chosen: the home clan's trend, won minus lost.
    ASSERT_EQ(page.chart().points.size(), 3U);
    EXPECT_EQ(page.chart().points[0].value, 1);
    EXPECT_EQ(page.chart().points[1].value, 0);
    EXPECT_EQ(page.chart().points[2].value, 0);

    page.gridCareers.select(0, 1);
    EXPECT_EQ(page.lblCareer.caption(),
              "Ragnar ([SK]): 5 maps, 90 min, 67 frags, 44.7 an hour, 3 won; best map CTF-Face "
              "with 30 frags");
    const app::Chart& chart = page.chart();
    ASSERT_EQ(chart.points.size(), 3U);
    // Frags per hour in each war: 50 frags in 1800 s is 100, 3 in 1200 s is 9, and 14 in 2400 s is
    // 21.
    EXPECT_DOUBLE_EQ(chart.points[0].value, 50 * 3600.0 / 1800); // both maps of the first war
    EXPECT_DOUBLE_EQ(chart.points[1].value, 9.0);                // as R4gn4r
    EXPECT_DOUBLE_EQ(chart.points[2].value, 14 * 3600.0 / 2400);
    EXPECT_EQ(chart.points[1].at, seasonrig::kFirstWar + seasonrig::kDayMs);

    // A player of one war: one point. The selection follows a sort.
    page.gridCareers.doubleClick(0, 0); // by name, descending
    page.gridCareers.select(0, 1);
    EXPECT_EQ(page.gridCareers.cell(0, 1), "{TL}Tom");
    EXPECT_EQ(page.chart().points.size(), 1U);
    EXPECT_EQ(page.lblCareer.caption().rfind("{TL}Tom", 0), 0U);
}

TEST_F(SeasonViewTest, OpensTheReportOfTheWarChosenInTheSortedList) {
    app::TQueryMain& main = start();
    record(main, smallSeason());
    app::TSeasonView& page = main.seasonView;
    page.setReportFolder(rig.folder.file("reports"));
    std::vector<std::filesystem::path> opened;
    page.onOpenReport = [&](const std::filesystem::path& path) { opened.push_back(path); };
    page.setShown(true);

    // After sorting by date descending, row 3 is the oldest war: the one with CTF-Face and
    // CTF-Coret, without DM-Deck16][.
    page.gridWars.doubleClick(0, 0); // by date, descending: the newest first
    page.gridWars.doubleClick(0, 3); // the oldest
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].parent_path(), rig.folder.file("reports"));
    const std::string html = fake::readFile(opened[0].string());
    EXPECT_NE(html.find("CTF-Coret"), std::string::npos);
    EXPECT_EQ(html.find("DM-Deck16]["), std::string::npos);
    // The report's file name contains none of ':', '@', '/' or '\\'.
    EXPECT_EQ(opened[0].filename().string().find_first_of(":@/\\"), std::string::npos);

    // The button opens the selected war; without one it says so.
    page.gridWars.setSelectedRow(-1);
    page.cmdOpenWar.click();
    ASSERT_EQ(rig.platform.messages.size(), 1U);
    EXPECT_EQ(rig.platform.messages[0], "Choose a war in the list first.");
    page.gridWars.select(0, 1);
    page.cmdOpenWar.click();
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_NE(fake::readFile(opened[1].string()).find("DM-Deck16]["), std::string::npos);

    // A report folder that cannot be made: a message, nothing opened.
    fake::writeFile(rig.folder.file("blocked"), "a file");
    page.setReportFolder(rig.folder.file("blocked") / "reports");
    page.cmdOpenWar.click();
    EXPECT_EQ(opened.size(), 2U);
    ASSERT_EQ(rig.platform.messages.size(), 2U);
    EXPECT_EQ(rig.platform.messages[1].rfind("The war's report cannot be shown: ", 0), 0U);
}

TEST_F(SeasonViewTest, ImportWarsNamesTheBrokenFileAndShowsTheNewWars) {
    const std::vector<war::WarNight> wars = smallSeason();
    const std::filesystem::path archive = rig.folder.file("wars");
    std::filesystem::create_directories(archive);
    fake::writeFile(archive / "2026-11-02_1900.json", war::warJsonText(wars[0]));
    fake::writeFile(archive / "2026-11-03_1900.json", war::warJsonText(wars[1]));
    app::TQueryMain& main = start();
    app::TSeasonView& page = main.seasonView;
    page.setShown(true);
    // Start imports what the archive already holds: two wars plus the header row.
    ASSERT_EQ(page.gridWars.rowCount(), 3); // the first start imported them

    fake::writeFile(archive / "2026-11-04_1900.json", war::warJsonText(wars[2]));
    // A truncated JSON file is counted as unreadable and named by its file name.
    fake::writeFile(archive / "2026-11-05_1900.json", "{\"format\": \"skarvell-war\", ");
    page.cmdImport.click();
    ASSERT_EQ(rig.platform.messages.size(), 1U);
    const std::string& message = rig.platform.messages[0];
    EXPECT_EQ(message.rfind("1 war imported, 2 unchanged.\n1 file could not be read:\n", 0), 0U)
        << message;
    EXPECT_NE(message.find("2026-11-05_1900.json"), std::string::npos) << message;
    EXPECT_EQ(page.gridWars.rowCount(), 4);

    // Importing again finds nothing new. The three good files count as unchanged, and the broken
    // file is reported again.
    page.cmdImport.click();
    ASSERT_EQ(rig.platform.messages.size(), 2U);
    EXPECT_EQ(rig.platform.messages[1].rfind("0 wars imported, 3 unchanged.\n1 file", 0), 0U)
        << rig.platform.messages[1];
}

TEST_F(SeasonViewTest, FollowsAWarWrittenWhileShownAndReadsOnShowWhileHidden) {
    app::TQueryMain& main = start();
    std::vector<war::WarNight> wars = smallSeason();
    record(main, {wars[0]});
    app::TSeasonView& page = main.seasonView;
    page.setShown(true);
    ASSERT_EQ(page.gridWars.rowCount(), 2);

    // A map's end writes the war; the page reads it once the event is done.
    record(main, {wars[1]});
    // Recording alone does not refresh the page; the map's end notification, followed by 100 ms on
    // the clock, does.
    main.night.war.mapFinished.notify(wars[1], wars[1].maps.back());
    rig.platform.clock.advance(100);
    EXPECT_EQ(page.gridWars.rowCount(), 3);

    // Hidden, the page reads nothing until it is shown again.
    page.setShown(false);
    record(main, {wars[2]});
    main.night.war.stopped.notify(wars[2], war::WarChange{});
    rig.platform.clock.advance(100);
    EXPECT_EQ(page.gridWars.rowCount(), 3);
    page.setShown(true);
    EXPECT_EQ(page.gridWars.rowCount(), 4);
}

TEST_F(SeasonViewTest, ADatabaseThatCannotBeReadLeavesTheTablesEmptyAndSaysWhy) {
    // wars.db is a folder: no database opens there.
    std::filesystem::create_directories(rig.folder.file("wars.db"));
    app::TQueryMain& main = start();
    app::TSeasonView& page = main.seasonView;
    page.setShown(true);
    EXPECT_EQ(page.lblProblem.caption().rfind("The season's database cannot be read: ", 0), 0U)
        << page.lblProblem.caption();
    // The prefix is 38 characters, so more than 40 means a reason follows it.
    EXPECT_GT(page.lblProblem.caption().size(), 40U);
    // Each table keeps only its header row, and the chart has no points.
    EXPECT_EQ(page.gridWars.rowCount(), 1);
    EXPECT_EQ(page.gridCareers.rowCount(), 1);
    EXPECT_TRUE(page.chart().points.empty());
    page.cmdOpenWar.click();
    EXPECT_EQ(rig.platform.messages.back(), "Choose a war in the list first.");
}

} // namespace
