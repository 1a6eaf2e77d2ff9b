/*
 * Checks the row filter behind the server list. FilterCriteria holds the user's choices and
 * ServerFilter is built from them; passes decides for one FilterRow whether it stays visible, and
 * active tells whether any criterion can hide anything. Each case starts from one live CTF row and
 * changes a single field or setting, so each check isolates one rule.
 */
#include "serverlist/ServerFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using serverlist::FilterCriteria;
using serverlist::FilterRow;
using serverlist::ServerFilter;

// A CTF server of version 469 with 5 of 16 players and ping 80.
FilterRow liveCtf() {
    FilterRow row;
    // Name, game type, map title and map file each carry words that the text cases match against.
    row.name = "Skarvell Lab | Live CTF 469";
    row.gameType = "Capture the Flag";
    row.map = "Facing Worlds";
    row.mapFile = "CTF-Face";
    row.version = "469";
    row.players = 5;
    row.maxPlayers = 16;
    row.ping = 80;
    return row;
}

FilterCriteria words(std::string text) {
    // Criteria with only the free text set; every check keeps its default.
    FilterCriteria c;
    c.text = std::move(text);
    return c;
}

struct Case {
    const char* what;
    FilterCriteria criteria;
    bool passes;
};

TEST(ServerFilter, WordsMustAllOccurInNameGameTypeOrMapInAnyCase) {
    // Words are split on blanks, tabs included. Each word must occur as a substring, in any case,
    // of at least one field. A leading minus makes a word that must occur nowhere, a lone minus is
    // ignored, and a minus inside a word is literal.
    const std::vector<Case> cases = {
        {"no words", words(""), true},
        {"blanks only", words("  \t "), true},
        {"a word of the name", words("lab"), true},
        {"upper case typed", words("LIVE"), true},
        {"a word of the game type", words("flag"), true},
        {"a word of the map title", words("facing"), true},
        {"a word of the map file", words("ctf-face"), true},
        {"part of a word", words("arve"), true},
        {"two words in different fields", words("live  worlds"), true},
        {"one of two words missing", words("live deck"), false},
        {"a word nowhere", words("deck"), false},
        {"an excluded word that occurs", words("-lab"), false},
        {"an excluded word in the map", words("ctf -face"), false},
        {"an excluded word that does not occur", words("-deck"), true},
        {"a lone minus asks nothing", words("- lab"), true},
        {"a minus inside a word is part of it", words("ctf-face"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerFilter(c.criteria).passes(liveCtf()), c.passes) << c.what;
    }
}

TEST(ServerFilter, EachCheckHidesWhatItNames) {
    // Starts from default criteria and applies one change, so each named set differs from the
    // defaults in a single field.
    const auto with = [](auto change) {
        FilterCriteria c;
        change(c);
        return c;
    };
    struct RowCase {
        const char* what;
        FilterCriteria criteria;
        FilterRow row;
        bool passes;
    };
    FilterRow empty = liveCtf();
    empty.players = 0;
    FilterRow full = liveCtf();
    full.players = 16;
    FilterRow noLimit = liveCtf();
    noLimit.maxPlayers = 0;
    FilterRow slow = liveCtf();
    slow.ping = 81;
    FilterRow v451 = liveCtf();
    v451.version = "451";
    FilterRow unknown = liveCtf();
    unknown.version = "";
    FilterRow v469c = liveCtf();
    v469c.version = "469c";
    FilterRow silent = liveCtf(); // a favourite that never answered
    // A row that never answered has answered false; its ping of 0 must not slip under a ping
    // limit.
    silent.answered = false;
    silent.ping = 0;

    const auto hideEmpty = with([](FilterCriteria& c) { c.hideEmpty = true; });
    const auto hideFull = with([](FilterCriteria& c) { c.hideFull = true; });
    const auto ping80 = with([](FilterCriteria& c) { c.maxPing = 80; });
    const auto only469 = with([](FilterCriteria& c) { c.only469 = true; });
    const auto ctf = with([](FilterCriteria& c) { c.gameType = "Capture the Flag"; });
    const auto dm = with([](FilterCriteria& c) { c.gameType = "DeathMatch"; });
    const auto noPing = with([](FilterCriteria& c) { c.maxPing = 0; });

    // Limits are inclusive, so ping 80 passes a limit of 80. maxPlayers 0 is never full. only469
    // keeps 469 and 469c and hides 451 and an empty version.
    const std::vector<RowCase> cases = {
        {"hide empty keeps players", hideEmpty, liveCtf(), true},
        {"hide empty hides none", hideEmpty, empty, false},
        {"hide empty hides a silent server", hideEmpty, silent, false},
        {"hide full keeps free places", hideFull, liveCtf(), true},
        {"hide full hides full", hideFull, full, false},
        {"hide full: no limit is not full", hideFull, noLimit, true},
        {"hide full keeps a silent server", hideFull, silent, true},
        {"max ping keeps the limit itself", ping80, liveCtf(), true},
        {"max ping hides above it", ping80, slow, false},
        {"max ping hides a silent server", ping80, silent, false},
        {"max ping 0 is any ping", noPing, slow, true},
        {"469 keeps 469", only469, liveCtf(), true},
        {"469 keeps 469c", only469, v469c, true},
        {"469 hides 451", only469, v451, false},
        {"469 hides an unknown version", only469, unknown, false},
        {"game type keeps its own", ctf, liveCtf(), true},
        {"game type hides others", dm, liveCtf(), false},
        {"all off keeps an empty silent server", FilterCriteria{}, silent, true},
    };
    for (const RowCase& c : cases) {
        EXPECT_EQ(ServerFilter(c.criteria).passes(c.row), c.passes) << c.what;
    }
}

TEST(ServerFilter, IsActiveOnlyWhenSomethingCanBeHidden) {
    // A criterion counts only if it can hide a row: text made only of lone minus signs cannot, and
    // a negative ping limit is inactive, like 0.
    EXPECT_FALSE(ServerFilter(FilterCriteria{}).active());
    EXPECT_FALSE(ServerFilter(words(" - ")).active());
    EXPECT_TRUE(ServerFilter(words("-x")).active());
    FilterCriteria ping;
    ping.maxPing = -5;
    EXPECT_FALSE(ServerFilter(ping).active());
    ping.maxPing = 1;
    EXPECT_TRUE(ServerFilter(ping).active());
}

} // namespace
