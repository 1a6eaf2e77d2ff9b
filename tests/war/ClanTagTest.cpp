/*
 * Tests how clan tags are found in player names: commonClanTag picks the tag shared by most names
 * of a team, and leadingTag and trailingTag take a tag from the start or end of one name. A tag
 * counts only when at least two names carry it, and a name with the tag at both ends counts once.
 */
#include "war/ClanTag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TagCase {
    const char* what;
    std::vector<std::string> names;
    std::string tag;
};

// Ties go by count, then by length, then by first appearance: [B] beats [A] three names to two,
// and [BB] beats [A] at two names each. Names that are only a tag, empty or unclosed brackets, and
// long bracketed runs give no tag.
TEST(ClanTag, TheTagMostPlayersOfATeamShare) {
    const std::vector<TagCase> cases = {
        {"square brackets", {"[SK]Ragnar", "[SK]Freya", "Stranger"}, "[SK]"},
        {"equal signs", {"=DoA=Viper", "=DoA=Nox", "=DoA=Ghost"}, "=DoA="},
        {"bars", {"|XYZ|One", "|XYZ|Two"}, "|XYZ|"},
        {"dashes", {"-ABC-Flint", "-ABC-Sable"}, "-ABC-"},
        {"a suffix", {"Viper|XYZ|", "Nox|XYZ|"}, "|XYZ|"},
        {"prefix on one, suffix on another", {"[SK]Ragnar", "Freya[SK]"}, "[SK]"},
        {"the most common of two tags", {"[A]x", "[B]y", "[B]z", "[A]w", "[B]v"}, "[B]"},
        {"equally common: the longer", {"[A]x", "[A]y", "[BB]z", "[BB]w"}, "[BB]"},
        {"equally common and long: the first met", {"[AB]x", "[CD]y", "[CD]z", "[AB]w"}, "[AB]"},
        {"no common tag", {"[SK]Ragnar", "=DoA=Viper", "Player"}, ""},
        {"one player of a tag", {"[SK]Ragnar"}, ""},
        {"a one-player team", {"Lonely"}, ""},
        {"no players", {}, ""},
        {"plain names", {"Alpha", "Beta", "Gamma"}, ""},
        {"a name that is only a tag carries none", {"[SK]", "[SK]"}, ""},
        {"an empty bracket is no tag", {"[]Bob", "[]Ann"}, ""},
        {"an unclosed bracket is no tag", {"[SKBob", "[SKAnn"}, ""},
        {"one name counts once for a tag on both ends", {"|X|Bob|X|", "Ann"}, ""},
        {"a long bracketed run is part of the name",
         {"[ThisIsNoClanTag]A", "[ThisIsNoClanTag]B"},
         ""},
    };
    for (const TagCase& c : cases) {
        EXPECT_EQ(war::commonClanTag(c.names), c.tag) << c.what;
    }
}

// Round brackets and braces count as delimiters too; a lone delimiter or an empty name gives no
// tag.
TEST(ClanTag, LeadingAndTrailingTagsOfOneName) {
    EXPECT_EQ(war::leadingTag("[SK]Ragnar"), "[SK]");
    EXPECT_EQ(war::trailingTag("[SK]Ragnar"), "");
    EXPECT_EQ(war::leadingTag("Nox=DoA="), "");
    EXPECT_EQ(war::trailingTag("Nox=DoA="), "=DoA=");
    EXPECT_EQ(war::leadingTag("(UTC)Ivar"), "(UTC)");
    EXPECT_EQ(war::trailingTag("Ivar{UTC}"), "{UTC}");
    EXPECT_EQ(war::leadingTag("-"), "");
    EXPECT_EQ(war::trailingTag(""), "");
}

} // namespace
