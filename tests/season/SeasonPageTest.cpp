// The chat lines of "!useason" and the season page, from a small season and
// from one with hostile names.

#include "season/SeasonPage.h"
#include "season/Season.h"
#include "season/SeasonText.h"

#include "season/SeasonRig.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

using seasonrig::Map;
using seasonrig::warOf;

// Counts non-overlapping occurrences: each search restarts just past the previous match, so "aaaa"
// holds "aa" twice, not three times.
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// Braced initialisation runs left to right, so each id is taken from its night before the night is
// moved into the entry.
std::vector<season::StoredWar> stored(std::vector<war::WarNight> nights) {
    std::vector<season::StoredWar> wars;
    for (war::WarNight& night : nights) {
        wars.push_back({season::warIdOf(night), std::move(night)});
    }
    return wars;
}

class SeasonTextTest : public ::testing::Test {
protected:
    // Pins the zone to UTC so chat-line dates do not depend on the machine: 19:00 UTC on the first
    // war's day would be the next day in a zone five or more hours east.
    void SetUp() override {
#ifdef _WIN32
        ::_putenv_s("TZ", "UTC0");
        ::_tzset();
#else
        ::setenv("TZ", "UTC", 1);
        ::tzset();
#endif
    }
};

TEST_F(SeasonTextTest, TheClansRecordInTwoLines) {
    // Traced for [SK]: war 0 wins Face 10:4 and draws the empty Coret 0:0, and war 1 loses Face
    // 2:4 to -Y-, so wars 1-0-1, maps 1-1-1, frags 12 for, 8 against; =X= has only war 0, so maps
    // 0-1-1, frags 4 for, 10 against.
    const season::Figures figures(
        stored({warOf(0, "A", "B",
                      {Map{"CTF-Face",
                           {{"[SK]a", 0, 9}, {"[SK]b", 0, 1}, {"=X=c", 1, 4}, {"=X=d", 1, 0}}},
                       Map{"CTF-Coret", {}}}),
                warOf(1, "A", "B",
                      {Map{"CTF-Face",
                           {{"[SK]a", 0, 1}, {"[SK]b", 0, 1}, {"-Y-c", 1, 4}, {"-Y-d", 1, 0}}}})}),
        {});
    struct Case {
        std::string asked;
        std::vector<std::string> lines;
    };
    // The ask is trimmed and matched without regard to case; "Nobody\x03" "4" is split so the
    // escape ends at \x03 instead of taking in the 4, and the control byte comes back as a space.
    const std::vector<Case> cases = {
        {"",
         {"[SK] this season: wars 1-0-1, maps 1-1-1 (won-drawn-lost), frags 12 for, 8 against",
          "Last war: [SK] 0 : 1 -Y- on 2026-11-03"}},
        {"  =x= ",
         {"=X= this season: wars 0-0-1, maps 0-1-1 (won-drawn-lost), frags 4 for, 10 against",
          "Last war: [SK] 1 : 0 =X= on 2026-11-02"}},
        {"Nobody\x03"
         "4",
         {"No war of Nobody 4 is kept in the season."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(season::seasonLines(figures, c.asked), c.lines) << c.asked;
    }
    // A season with no wars gives its own line, not the line for an unknown clan.
    EXPECT_EQ(season::seasonLines(season::Figures({}, {}), ""),
              std::vector<std::string>{"No war is kept in the season yet."});
}

TEST_F(SeasonTextTest, ThePageHasEveryPartAndEscapesEveryText) {
    const std::string hostile = "<script>alert(1)</script>";
    // The names carry markup, an ampersand and both quote kinds, so every text the page prints
    // must come out escaped.
    const season::Figures figures(
        stored({warOf(0, "A", "B",
                      {Map{"CTF-<b>Face</b>",
                           {{"[&]" + hostile, 0, 9}, {"[&]b", 0, 1}, {"\"q\"'", 1, 4}}}}),
                warOf(1, "A", "B", {Map{"CTF-Face", {{"[&]a", 0, 1}, {"[&]b", 0, 1}}}})}),
        {});
    const std::string page = season::seasonPageHtml(figures);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
    EXPECT_NE(page.find("<title>The season of [&amp;]</title>"), std::string::npos);
    // Exactly one opening script tag: the hostile one must appear only in its escaped form,
    // checked below.
    EXPECT_EQ(countOf(page, "<script"), 1U) << "the page's own script only";
    EXPECT_EQ(countOf(page, "<b>"), 0U);
    EXPECT_GE(countOf(page, "&lt;script&gt;alert(1)&lt;/script&gt;"), 1U);
    EXPECT_GE(countOf(page, "CTF-&lt;b&gt;Face&lt;/b&gt;"), 1U);
    // Both quote kinds are escaped, double to &quot; and single to &#39;, so a name cannot close
    // an attribute value.
    EXPECT_GE(countOf(page, "&quot;q&quot;&#39;"), 1U);
    for (const char* table : {"standings", "head-to-head", "map-results", "careers", "wars"}) {
        EXPECT_EQ(countOf(page, std::string("<table class=\"") + table + " sortable\">"), 1U)
            << table;
    }
    EXPECT_EQ(countOf(page, "<svg class=\"trend\""), 1U);
    EXPECT_EQ(countOf(page, "<circle class=\"war\""), 2U);
    // The one-map frag record goes to the hostile-named player's 9 frags, printed escaped.
    EXPECT_NE(page.find("Most frags of a player in one map: [&amp;]&lt;script"), std::string::npos);
    // Nothing from outside the page.
    EXPECT_EQ(countOf(page, "src="), 0U);
    EXPECT_EQ(countOf(page, "href="), 0U);
}

TEST_F(SeasonTextTest, TheSeasonWritesItsWarsAndPageAndAnswersFromThem) {
    fake::TempFolder temp;
    season::Season s(temp.file("wars.db"), temp.file("wars"));
    EXPECT_EQ(s.chatLines(""), std::vector<std::string>{"No war is kept in the season yet."});
    // record gives no error text on success, after which the chat lines answer from the new war.
    ASSERT_EQ(s.record(warOf(0, "A", "B", {Map{"CTF-Face", {{"Ann", 0, 3}, {"Bob", 1, 1}}}})),
              std::nullopt);
    // The ask "a" finds clan A without regard to case: Ann's 3 frags beat Bob's 1.
    EXPECT_EQ(s.chatLines("a").at(0),
              "A this season: wars 1-0-0, maps 1-0-0 (won-drawn-lost), frags 3 for, 1 against");
    // The war's end on Discord: both clans' records, one for a clan against
    // itself, none for clans the season does not keep.
    EXPECT_EQ(s.warLines(warOf(0, "A", "B", {Map{"CTF-Face", {{"Ann", 0, 3}, {"Bob", 1, 1}}}})),
              (std::vector<std::string>{
                  "A this season: wars 1-0-0, maps 1-0-0 (won-drawn-lost), frags 3 for, 1 against",
                  "B this season: wars 0-0-1, maps 0-0-1 (won-drawn-lost), frags 1 for, 3 "
                  "against"}));
    EXPECT_EQ(s.warLines(warOf(2, "D", "E", {Map{"CTF-Face", {{"Dan", 0, 2}}}})),
              std::vector<std::string>{});
    // A second season on its own database, so the clan C war does not touch s.
    season::Season own(temp.file("own.db"), temp.file("wars"));
    ASSERT_EQ(own.record(warOf(1, "C", "C", {Map{"CTF-Face", {{"Cy", 0, 2}, {"Cid", 1, 1}}}})),
              std::nullopt);
    EXPECT_EQ(own.warLines(warOf(1, "C", "C", {Map{"CTF-Face", {{"Cy", 0, 2}}}})).size(), 1U);
    // Aliases count from the next figures on.
    season::Aliases aliases;
    aliases.add("Anna", {"Ann"});
    s.setAliases(aliases);
    ASSERT_NE(s.figures(), nullptr);
    // Ann's career is now reported under the alias Anna.
    EXPECT_EQ(s.figures()->careers().at(0).player, "Anna");

    const auto missing = s.writePage(temp.file("web"));
    ASSERT_TRUE(missing.has_value());
    // The error names the full page path and the system's reason.
    EXPECT_EQ(*missing, "Cannot save the season page to " +
                            (temp.file("web") / "season.html").string() +
                            ": No such file or directory");
    std::filesystem::create_directories(temp.file("web"));
    // Once the folder exists the write succeeds and season.html holds the page of clan A.
    ASSERT_EQ(s.writePage(temp.file("web")), std::nullopt);
    std::ifstream in(temp.file("web/season.html"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("The season of A"), std::string::npos);
}

} // namespace
