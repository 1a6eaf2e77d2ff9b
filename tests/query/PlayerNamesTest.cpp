#include "query/PlayerNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using query::ListedPlayer;
using query::NamePattern;

TEST(PlayerNames, PatternsMatchWholeNamesWithStarsCaseAndColoursAside) {
    struct Case {
        const char* pattern;
        std::string name;
        bool matches;
    };
    const Case cases[] = {
        {"Ragnar", "Ragnar", true},
        {"ragnar", "RAGNAR", true},
        {"  Ragnar  ", "Ragnar", true},
        // Without a star the whole name must match.
        {"Ragnar", "Ragnarok", false},
        {"Ragnar", "[SK]Ragnar", false},
        {"Ragnar*", "Ragnarok", true},
        {"*nar", "Ragnar", true},
        {"R*g*r", "Ragnar", true},
        {"R*x", "Ragnar", false},
        {"*", "anyone", true},
        {"*", "", true},
        // A clan: its tag in front.
        {"[SK]*", "[SK]Ragnar", true},
        {"[sk]*", "[SK]Vex", true},
        {"[SK]*", "x[SK]Ragnar", false},
        {"*[SK]*", "x[SK]Ragnar", true},
        // Characters that mean something elsewhere mean themselves here.
        {"|NK|?", "|NK|?", true},
        {"|NK|?", "|NK|x", false},
        // Colour codes: the character 27 and three more, in Latin-1 ...
        {"Ragnar", "\x1B\xFF\x01\x01Rag\x1B\x01\xFF\x01nar", true},
        // ... and in UTF-8 (the colour bytes above 127 are characters of two bytes).
        {"Ragnar", "\x1B\xC3\xBF\x01\x01Ragnar", true},
        {"[SK]*", "\x1B\x01\x01\xFF[SK]Ragnar", true},
        // Latin-1 letters fold, whichever encoding each side comes in.
        {"J\xC3\xA4ger", "J\xE4ger", true},
        {"J\xC3\x84GER", "j\xC3\xA4ger", true},
        {"J\xC3\xA4ger", "Jager", false},
        // Nothing matches an empty pattern.
        {"", "Ragnar", false},
        {"   ", "", false},
        // Many stars against a long miss end quickly.
        {"a*a*a*a*a*a*a*a*b", std::string(60, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(NamePattern(c.pattern).matches(c.name), c.matches);
    }
}

TEST(PlayerNames, ColourCodesAreStrippedForTheScreen) {
    EXPECT_EQ(query::stripColourCodes("\x1B\xFF\x01\x01Ragnar"), "Ragnar");
    // A code cut off at the end takes what is left.
    EXPECT_EQ(query::stripColourCodes("Rag\x1B\x01"), "Rag");
    // Latin-1 comes back as UTF-8.
    EXPECT_EQ(query::stripColourCodes("J\xE4ger"), "J\xC3\xA4ger");
    EXPECT_EQ(query::stripColourCodes("Ragnar"), "Ragnar");
}

TEST(PlayerNames, PlayersOfAReplyInOrderWithFragsAndTeams) {
    const std::string reply = "\\player_0\\\x1B\xFF\x01\x01Ragnar\\frags_0\\12\\ping_0\\ 61"
                              "\\team_0\\1\\player_1\\Vex\\frags_1\\-3\\team_1\\255"
                              "\\player_2\\\\frags_2\\4\\team_2\\0"
                              "\\player_3\\Nova\\frags_3\\x\\team_3\\\\queryid\\12.1\\final\\";
    const std::vector<ListedPlayer> expected = {
        {"Ragnar", 1, 12}, {"Vex", 255, -3}, {"Nova", 255, 0}};
    EXPECT_EQ(query::listedPlayers(reply), expected);

    EXPECT_TRUE(query::listedPlayers("\\queryid\\3.1\\final\\").empty());
    // A hostile index costs nothing and finds nobody past the last real one.
    EXPECT_EQ(query::listedPlayers("\\player_999999999\\X\\player_0\\Y").size(), 1u);
}

} // namespace
