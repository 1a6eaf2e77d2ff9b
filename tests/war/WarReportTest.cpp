// The war report: the HTML page with its graphs and tables, texts from
// servers and players escaped in every format, smooth lines that do not
// overshoot, and player strokes that tell team mates apart.

#include "war/WarReport.h"
#include "war/ReportText.h"
#include "war/WarSvg.h"

#include "WarNightRig.h"
#include "support/TempFolder.h"
#include "toolkit/Utf8.h"

#include <gtest/gtest.h>

#if !defined(_WIN32) // modes of POSIX
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testing_war;

// True when part occurs at least once in text; countOf gives the number of times, this only
// whether it occurs.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Team colours that differ from the defaults, so the page tests can find them again in the output,
// as "#c01010" for team A and "#1030c0" for team B.
war::GraphColors teamColors() {
    war::GraphColors colors;
    colors.teamA = tk::rgb(0xC0, 0x10, 0x10);
    colors.teamB = tk::rgb(0x10, 0x30, 0xC0);
    return colors;
}

class WarReportTest : public ::testing::Test {
protected:
    // Sets the zone before every test of the fixture, so the times in the page header and in the
    // BBCode and Markdown reports are read as Central European time on any machine.
    void SetUp() override { useCentralEuropeanTime(); }
};

TEST_F(WarReportTest, ThePageShowsTheNightEachMapWithTwoGraphsAndATableOfPlayers) {
    war::WarNight night = nightOf(threeMaps());
    // The night ends 80 minutes after kWarStart, so the header's span runs from 20:14 to 21:34
    // local time.
    night.stoppedAt = kWarStart + 80 * kMinuteMs;
    const std::string html = war::warReportHtml(night, teamColors());

    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(contains(html, "<meta charset=\"utf-8\">"));
    EXPECT_TRUE(tk::isValidUtf8(html));
    EXPECT_TRUE(contains(html, "<title>Alpha 2 : 1 Beta"));
    EXPECT_TRUE(contains(html, "War Server (192.0.2.7:7777), 2026-12-12 20:14 to 21:34"));
    // Three maps with two graphs each give six SVG elements: one war graph and one player graph
    // per map.
    EXPECT_EQ(countOf(html, "<svg "), 6U);
    EXPECT_EQ(countOf(html, "class=\"graph war-graph\""), 3U);
    EXPECT_EQ(countOf(html, "class=\"graph player-graph\""), 3U);
    EXPECT_EQ(countOf(html, "<table class=\"players sortable\">"), 3U);
    EXPECT_EQ(countOf(html, "<table class=\"maps\">"), 1U);
    // Each graph has its title with the result, its axes' units and a legend.
    for (const war::MapResult& m : night.maps) {
        const std::string result = m.map + " \xE2\x80\x94 Alpha " + std::to_string(m.teamATotal) +
                                   " : " + std::to_string(m.teamBTotal) + " Beta";
        EXPECT_TRUE(contains(html, "<title>" + result + "</title>")) << result;
    }
    EXPECT_EQ(countOf(html, ">minutes</text>"), 6U);
    EXPECT_EQ(countOf(html, ">frags</text>"), 6U);
    EXPECT_EQ(countOf(html, "<g class=\"legend\">"), 6U);
    // The team colours of the settings; players in shades of them.
    EXPECT_TRUE(contains(html, ".team-a { color: #c01010; }"));
    EXPECT_TRUE(contains(html, "stroke=\"#c01010\""));
    EXPECT_TRUE(contains(html, "stroke=\"#1030c0\""));
    // One row per player, best first; 30 players' lines and legends.
    EXPECT_EQ(countOf(html, "<tr><td>"), 30U);
    const std::size_t table = html.find("<table class=\"players sortable\">");
    // Best first: on map 0, Red1 (index 0) has 10 frags a minute, so 600*10/60 + 0 - 1 = 99 frags,
    // while Blue1 (index 1) has 3 a minute, so 600*3/60 + 1 - 1 = 30.
    EXPECT_LT(html.find("<tr><td>Red1</td>", table), html.find("<tr><td>Blue1</td>", table));
    // Red1 plays all three maps, so his line in each player graph carries one title.
    EXPECT_EQ(countOf(html, "<title>Red1</title>"), 3U);
    // Self-contained: nothing is loaded from anywhere.
    EXPECT_FALSE(std::regex_search(html, std::regex(R"((src|href)\s*=\s*"(?!#))")));
    EXPECT_FALSE(contains(html, "url("));
    EXPECT_FALSE(contains(html, "@import"));
}

TEST_F(WarReportTest, TextsOfServersAndPlayersCannotWriteMarkup) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"onload=alert(1) x=\"", "&quot;onload=alert(1) x=&quot;"},
        {"'><img src=x onerror=alert(2)>", "&#39;&gt;&lt;img src=x onerror=alert(2)&gt;"},
        {"&amp;", "&amp;amp;"},
        {"Bj\xF6rn", "Bj\xC3\xB6rn"}, // Latin-1 shown as UTF-8
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"}, // UTF-8 kept
        {"A\x1B[31mB\x7F", "A [31mB "}, // control characters
    };
    // The first map has ten players and the list has seven names, so only the first seven players
    // are renamed.
    RigMap map = threeMaps()[0];
    for (std::size_t i = 0; i < names.size(); ++i) {
        map.players[i].name = names[i].first;
    }
    map.map = "<b>CTF</b>";
    map.teamA = "<i>A\"";
    map.hostname = "</title><script>";
    war::WarNight night = nightOf({map});
    night.hostname = "Serv<er>";
    night.serverAddress = "1.2.3.4:7777\"";
    const std::string html = war::warReportHtml(night, teamColors());

    // The player's "<script>" and the hostname's "</title><script>" must both come out escaped;
    // only the page's own sort script may remain.
    EXPECT_EQ(countOf(html, "<script>"), 1U); // the page's own sort script
    // The bare "<script" also catches a tag that carries attributes.
    EXPECT_EQ(countOf(html, "<script"), 1U);
    EXPECT_FALSE(contains(html, "<img"));
    EXPECT_FALSE(contains(html, "<b>CTF"));
    EXPECT_FALSE(contains(html, "<i>A"));
    EXPECT_FALSE(contains(html, "onload=alert(1) x=\""));
    EXPECT_FALSE(contains(html, "\x1B"));
    EXPECT_TRUE(tk::isValidUtf8(html));
    for (const auto& [name, shown] : names) {
        // In the table, the graph's line title and its legend.
        EXPECT_GE(countOf(html, shown), 3U) << shown;
    }
    EXPECT_TRUE(contains(html, "&lt;b&gt;CTF&lt;/b&gt;"));
    EXPECT_TRUE(contains(html, "&lt;i&gt;A&quot;"));
    EXPECT_TRUE(contains(html, "Serv&lt;er&gt; (1.2.3.4:7777&quot;)"));
}

TEST_F(WarReportTest, BBCodeAndMarkdownGiveTheResultWithTheirSpecialCharactersEscaped) {
    RigMap map;
    map.map = "DM-Deck16][";
    map.teamA = "[b]A[/b]";
    map.teamB = "*B*_|";
    map.seconds = 120;
    map.players = {{"Bob", 0, 6, 40}, {"<Eve> & `x` ~ #1", 1, 3, 90}, {"Kai", 255, 1, 70}};
    war::WarNight night = nightOf({map});
    night.stoppedAt = kWarStart + 30 * kMinuteMs;
    night.hostname = "Clan [X]";

    // After each '[' taken from a name, BBCode puts a zero-width space so that the text cannot
    // form a tag. In 120 seconds Bob makes 120*6/60 + 0 - 1 = 11 and Eve 120*3/60 + 1 - 1 = 6, so
    // A wins 11 : 6. Kai is on team 255, so his 3 frags count for no team and his line shows no
    // team name.
    EXPECT_EQ(war::warReportBBCode(night),
              "[b][\u200Bb]A[\u200B/b] 1 : 0 *B*_|[/b]\n"
              "\n"
              "Clan [\u200BX] (192.0.2.7:7777), 2026-12-12 20:14 to 20:44\n"
              "\n"
              "[b]1. DM-Deck16][\u200B[/b]: [\u200Bb]A[\u200B/b] 11 : 6 *B*_|, won by "
              "[\u200Bb]A[\u200B/b]\n"
              "[list]\n"
              "[*]Bob ([\u200Bb]A[\u200B/b]): 11 frags, ping 40\n"
              "[*]<Eve> & `x` ~ #1 (*B*_|): 6 frags, ping 90\n"
              "[*]Kai: 3 frags, ping 70\n"
              "[/list]\n");
    // Markdown puts a backslash before each of its special characters (brackets, asterisk,
    // underscore, bar, angle brackets, ampersand, backtick, tilde, hash) rather than adding a
    // zero-width space.
    EXPECT_EQ(war::warReportMarkdown(night),
              "**\\[b\\]A\\[/b\\] 1 : 0 \\*B\\*\\_\\|**\n"
              "\n"
              "Clan \\[X\\] (192.0.2.7:7777), 2026-12-12 20:14 to 20:44\n"
              "\n"
              "**1. DM-Deck16\\]\\[**: \\[b\\]A\\[/b\\] 11 : 6 \\*B\\*\\_\\|, won by "
              "\\[b\\]A\\[/b\\]\n"
              "- Bob (\\[b\\]A\\[/b\\]): 11 frags, ping 40\n"
              "- \\<Eve\\> \\& \\`x\\` \\~ \\#1 (\\*B\\*\\_\\|): 6 frags, ping 90\n"
              "- Kai: 3 frags, ping 70\n");
}

// A character that is special in one format passes through the others unchanged. A newline or tab
// becomes a space in all three formats. A byte that is not valid UTF-8 is taken as Latin-1 and
// written in UTF-8, and a C1 control byte becomes a space.
TEST(ReportText, EachFormatEscapesItsOwnSpecialCharacters) {
    struct Case {
        std::string bytes;
        std::string html;
        std::string bbcode;
        std::string markdown;
    };
    const std::vector<Case> cases = {
        {"plain", "plain", "plain", "plain"},
        {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;", "a<b>&\"'", "a\\<b\\>\\&\"'"},
        {"[url=x]y[/url]", "[url=x]y[/url]", "[\u200Burl=x]y[\u200B/url]",
         "\\[url=x\\]y\\[/url\\]"},
        {"\\*_`|~#", "\\*_`|~#", "\\*_`|~#", "\\\\\\*\\_\\`\\|\\~\\#"},
        {"line\nbreak\ttab", "line break tab", "line break tab", "line break tab"},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\x85x", " x", " x", " x"}, // C1 control from Latin-1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(war::htmlText(c.bytes), c.html) << c.bytes;
        EXPECT_EQ(war::bbcodeText(c.bytes), c.bbcode) << c.bytes;
        EXPECT_EQ(war::markdownText(c.bytes), c.markdown) << c.bytes;
    }
}

// The points of an SVG path "M x y C x1 y1 x2 y2 x y L x y ...": each
// command with its numbers.
struct PathCommand {
    char command;
    std::vector<double> values;
};

// The commands of an SVG path, each with the numbers that follow it.
std::vector<PathCommand> parsePath(const std::string& d) {
    std::vector<PathCommand> out;
    std::string spaced;
    // Spaces go around each command letter, so that "M1.3 2h0.1" splits into separate tokens.
    for (const char c : d) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    std::istringstream in(spaced);
    std::string token;
    while (in >> token) {
        if (std::isalpha(static_cast<unsigned char>(token[0]))) {
            out.push_back({token[0], {}});
        } else if (!out.empty()) {
            out.back().values.push_back(std::stod(token));
        }
    }
    return out;
}

// Each point must become exactly one command, and that command's last two numbers are the point.
// For a 'C' piece, values 1 and 3 are the y of its two control points.
TEST(SmoothPath, TheCurvePassesEveryPointAndStaysBetweenNeighbours) {
    const std::vector<std::vector<war::GraphPoint>> cases = {
        {{0, 100}, {10, 80}, {20, 80}, {30, 20}, {40, 20}, {50, 0}},    // climbing steps
        {{0, 50}, {5, 10}, {10, 90}, {15, 10}, {20, 90}},               // zigzag
        {{0, 50}, {1, 49}, {100, 0}, {101, 0}, {200, 100}, {201, 100}}, // uneven gaps
        {{0, 10}, {10, 20}, {10, 30}, {5, 40}, {20, 50}},               // time going nowhere
        {{3, 3}, {4, 7}},
    };
    for (const auto& points : cases) {
        std::string d;
        war::appendSmoothPath(d, points);
        const std::vector<PathCommand> path = parsePath(d);
        // One command per point: the 'M' for the first point, then one piece for each point after
        // it.
        ASSERT_EQ(path.size(), points.size()) << d;
        ASSERT_EQ(path[0].command, 'M');
        for (std::size_t k = 0; k < points.size(); ++k) {
            const std::vector<double>& v = path[k].values;
            ASSERT_GE(v.size(), 2U) << d;
            EXPECT_NEAR(v[v.size() - 2], points[k].x, 0.05) << d;
            EXPECT_NEAR(v[v.size() - 1], points[k].y, 0.05) << d;
            if (path[k].command == 'C') {
                // A cubic piece lies within its control points: both between
                // the piece's ends, so the curve cannot swing past them.
                const double low = std::min(points[k - 1].y, points[k].y) - 0.05;
                const double high = std::max(points[k - 1].y, points[k].y) + 0.05;
                EXPECT_TRUE(v[1] >= low && v[1] <= high && v[3] >= low && v[3] <= high) << d;
                // A cubic piece is only used where time moves forward; the case with a repeated
                // and a falling x must get other commands at those points.
                EXPECT_GT(points[k].x, points[k - 1].x) << d;
            }
        }
    }
    std::string one;
    war::appendSmoothPath(one, std::vector<war::GraphPoint>{{1.25, 2}});
    // A lone point gives a move and a horizontal step of 0.1; its x, 1.25, is written with one
    // decimal as 1.3.
    EXPECT_EQ(one, "M1.3 2h0.1");
}

// For each team colour and each team size (1, 5 or 32 players), every player's pair of colour and
// dash pattern must be distinct.
TEST(PlayerStroke, TeamMatesAreToldApartAndKeepTheirTeamsColourFamily) {
    const std::vector<tk::Color> teams = {tk::rgb(128, 0, 0), tk::rgb(0, 0, 128),
                                          tk::rgb(0, 160, 0), tk::rgb(128, 128, 128)};
    for (const tk::Color team : teams) {
        for (const int count : {1, 5, 32}) {
            std::set<std::pair<tk::Color, std::string>> strokes;
            for (int i = 0; i < count; ++i) {
                const war::PlayerStroke s = war::playerStroke(team, i, count);
                strokes.insert({s.color, std::string(s.dashes)});
                // The strongest channel stays the team's (grey stays grey).
                const int r = tk::redOf(s.color);
                const int g = tk::greenOf(s.color);
                const int b = tk::blueOf(s.color);
                if (team == tk::rgb(128, 0, 0)) {
                    EXPECT_GT(r, std::max(g, b)) << std::hex << s.color;
                } else if (team == tk::rgb(0, 0, 128)) {
                    EXPECT_GT(b, std::max(r, g)) << std::hex << s.color;
                } else if (team == tk::rgb(0, 160, 0)) {
                    EXPECT_GT(g, std::max(r, b)) << std::hex << s.color;
                } else {
                    EXPECT_TRUE(r == g && g == b) << std::hex << s.color;
                }
            }
            // A set keeps only distinct pairs, so its size equals count only when no two players
            // share both colour and dashes.
            EXPECT_EQ(strokes.size(), static_cast<std::size_t>(count));
        }
    }
}

// This MapResult has names but no course and no samples; both graphs must still draw their axes
// and a note.
TEST_F(WarReportTest, AMapWithoutSamplesShowsItsAxesAndSaysSo) {
    war::MapResult map;
    map.map = "CTF-Face";
    map.teamAName = "Alpha";
    map.teamBName = "Beta";
    for (const std::string& svg :
         {war::warGraphSvg(map, teamColors()), war::playerGraphSvg(map, teamColors())}) {
        EXPECT_TRUE(contains(svg, ">no samples recorded</text>")) << svg;
        EXPECT_TRUE(contains(svg, ">minutes</text>")) << svg;
        // No team-A line is drawn, because there are no points to draw.
        EXPECT_FALSE(contains(svg, "<path fill=\"none\" stroke=\"#c01010\" stroke-width=\"2"));
    }
}

// The third map of threeMaps lasts 1200 seconds, which is 20 minutes; its time axis has a line
// every two minutes, labelled 0 to 20 and nothing past it.
TEST_F(WarReportTest, TheAxesFitTheFiguresAndStayFewForAbsurdOnes) {
    // A map of 20 minutes: a line every two minutes, 0 to 20.
    war::MapResult map = playedMap(threeMaps()[2], kWarStart);
    std::string svg = war::warGraphSvg(map, teamColors());
    for (const char* label : {">0</text>", ">2</text>", ">10</text>", ">20</text>"}) {
        EXPECT_TRUE(contains(svg, label)) << label;
    }
    EXPECT_FALSE(contains(svg, ">22</text>"));

    // A course from a hostile file: times and frags at the ends of 32 bits.
    auto course = std::make_shared<war::MapCourse>(*map.course);
    constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
    // Values at both ends of the 32-bit range, for the team line and for the first player.
    course->teamA.points.push_back({kHigh, kHigh, kLow});
    course->teamA.points.push_back({kLow, kLow, kHigh});
    course->players[0].points.push_back({0, kLow, kHigh});
    course->maxTeamTotal = kHigh;
    map.course = course;
    for (const std::string& graph :
         {war::warGraphSvg(map, teamColors()), war::playerGraphSvg(map, teamColors())}) {
        // Even with this range, the axes must draw fewer than 100 lines.
        EXPECT_LT(countOf(graph, "<line "), 100U);
        EXPECT_TRUE(contains(graph, ">minutes</text>"));
    }
}

#ifndef _WIN32 // modes and a read-only folder of POSIX
// A report is written with mode 0644. When it cannot be written, the call returns a message that
// names the path and the system's error, and the old file stays as it was.
TEST(WarReportFile, IsWrittenWholeForEveryoneOrGivesItsPath) {
    fake::TempFolder folder;
    const auto path = folder.file("war.html");
    ASSERT_EQ(war::writeWarReport(path, "<p>new</p>"), std::nullopt);
    EXPECT_EQ(fake::readFile(path), "<p>new</p>");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644U);

    // A folder with mode 0555 cannot be written to, so the file inside it cannot be replaced.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0555));
    const auto failed = war::writeWarReport(path, "<p>newer</p>");
    // Write access is given back before the asserts run, so that a failing ASSERT does not leave
    // the folder read-only for the temp folder's cleanup.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find(path.string()), std::string::npos) << *failed;
    EXPECT_NE(failed->find("Permission denied"), std::string::npos) << *failed;
    // The failed write left the earlier content complete.
    EXPECT_EQ(fake::readFile(path), "<p>new</p>");
}
#endif

} // namespace
