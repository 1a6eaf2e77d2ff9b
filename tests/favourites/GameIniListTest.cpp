/*
 * Tests the two conversions between the game's favourite lines and the records. parseGameEntry
 * splits a line at its first three backslashes into name, address and query port. gameEntryText
 * writes a favourite back as the game's three fields.
 */
#include "favourites/GameIniList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ParseCase {
    const char* entry;
    const char* name;
    const char* address;
    const char* hostport;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }
};

class ParseGameEntry : public ::testing::TestWithParam<ParseCase> {};

// The hostport is the game's port less one: 7778 gives 7777 and 2251 gives 2250.
TEST_P(ParseGameEntry, SplitsAtTheFirstThreeBackslashes) {
    const favourites::GameEntry entry = favourites::parseGameEntry(GetParam().entry);
    EXPECT_EQ(entry.name, GetParam().name);
    EXPECT_EQ(entry.address, GetParam().address);
    EXPECT_EQ(entry.hostport, GetParam().hostport);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ParseGameEntry,
    ::testing::Values(
        // as the game writes them, with its fourth field
        ParseCase{"My server\\192.0.2.10\\7778\\False", "My server", "192.0.2.10", "7777"},
        ParseCase{"Old\\198.51.100.232\\2251\\True\\more", "Old", "198.51.100.232", "2250"},
        ParseCase{"Three fields\\192.0.2.10\\7778", "Three fields", "192.0.2.10", "7777"},
        ParseCase{"\\192.0.2.10\\7778", "", "192.0.2.10", "7777"},
        // a port that is not a number counts as 7778
        ParseCase{"Bad port\\192.0.2.10\\77x8", "Bad port", "192.0.2.10", "7777"},
        ParseCase{"No port\\192.0.2.10\\", "No port", "192.0.2.10", "7777"},
        // without a second backslash the port is read from the whole entry
        ParseCase{"Name only\\192.0.2.10", "Name only", "", "7777"},
        ParseCase{"Just a name", "Just a name", "", "7777"},
        ParseCase{"12345", "12345", "", "12344"}, ParseCase{"", "", "", "7777"},
        // the port's number may be anything that fits; nothing overflows
        ParseCase{"Low\\192.0.2.1\\-2147483648", "Low", "192.0.2.1", "-2147483649"}));

struct EntryTextCase {
    const char* name;
    const char* address;
    const char* hostport;
    const char* text;
    friend void PrintTo(const EntryTextCase& c, std::ostream* os) { *os << c.text; }
};

class GameEntryText : public ::testing::TestWithParam<EntryTextCase> {};

// The port is the query port plus one: 7777 gives 7778, -5 gives -4, and "abc" falls back to 7778.
// Backslashes are dropped from the name and the address.
TEST_P(GameEntryText, WritesNameAddressAndQueryPort) {
    query::ServerEntry favourite;
    favourite.hostname = GetParam().name;
    favourite.address = GetParam().address;
    favourite.hostport = GetParam().hostport;
    EXPECT_EQ(favourites::gameEntryText(favourite), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Favourites, GameEntryText,
    ::testing::Values(
        EntryTextCase{"My server", "192.0.2.10", "7777", "My server\\192.0.2.10\\7778"},
        EntryTextCase{"", "", "7000", "\\\\7001"},
        EntryTextCase{"Not a port", "192.0.2.1", "abc", "Not a port\\192.0.2.1\\7778"},
        EntryTextCase{"Neg", "192.0.2.1", "-5", "Neg\\192.0.2.1\\-4"},
        // a backslash would shift the game's fields
        EntryTextCase{"A\\B\\C", "192.0.2.1\\", "7777", "ABC\\192.0.2.1\\7778"}));

} // namespace
