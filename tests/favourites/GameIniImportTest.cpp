/*
 * Tests the import from the game's unrealtournament.ini into the favourites records, through the
 * rig's exchange. Each test writes the game file and sometimes seeds favourites, then runs the
 * import action and checks the records, the table, the change flag, messages and refresh count.
 * Slot 0 of the records stays empty, so the first favourite sits in slot 1 and favouriteEnd starts
 * at 1. The game writes its port one above the query port the records hold, so 7778 in the file is
 * 7777 in the records.
 */
#include "GameIniRig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace gameini {
namespace {

using fake::readFile;
using fake::writeFile;

// The game's Other Server at 2251 reads as 2250 and matches Mine, so only Fast Server (7778, so
// 7777) is added, in slot 2.
TEST_F(GameIniExchangeTest, ImportAddsTheShownServersThatAreNoFavouritesYet) {
    writeFile(iniPath, kGameIni);
    addFavourites({{"Mine", "198.51.100.232", "2250"}}); // Favorites[1]
    // Stale text in the new slot's row shows that the import rewrites the whole row.
    favouritestable.setRow(2, {"", "stale"});

    actImportINI.execute();

    ASSERT_EQ(records->favouriteEnd, 3);
    const query::ServerEntry& added = favourite(2);
    EXPECT_EQ(added.hostname, "Fast Server");
    EXPECT_EQ(added.address, "203.0.113.155");
    EXPECT_EQ(added.hostport, "7777");
    EXPECT_FALSE(added.responded);
    EXPECT_EQ(added.ping, 9999);
    EXPECT_EQ(added.gametype, "No response");
    // A server that is only imported has not answered yet, so the table shows it with ping 9999
    // and "No response".
    EXPECT_EQ(rowOf(2),
              (std::vector<std::string>{"", "Fast Server", "No response", "", "", "9999"}));
    EXPECT_EQ(favourite(1).hostname, "Mine");
    EXPECT_TRUE(favouritesChanged);
    EXPECT_TRUE(platform.messages.empty());
    // The import only reads: it makes no backup and starts no refresh unless the settings ask for
    // one.
    EXPECT_EQ(readFile(iniPath), kGameIni) << "the import writes nothing";
    EXPECT_FALSE(fs::exists(backupPath));
    EXPECT_EQ(refreshes, 0);
}

struct DuplicateCase {
    const char* name;
    const char* address;
    const char* port;
    const char* entry;
    // Whether the import should add the game's entry beside the seeded favourite.
    bool added;
    friend void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.name; }
};

class ImportDuplicates : public GameIniExchangeTest,
                         public ::testing::WithParamInterface<DuplicateCase> {};

// The import compares the address exactly and the port as a number.
TEST_P(ImportDuplicates, SkipsOnlyTheSameServer) {
    const DuplicateCase& c = GetParam();
    writeFile(iniPath,
              std::string("[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\nFavorites[0]=") +
                  c.entry + "\n");
    // The seeded favourite takes slot 1, so an added entry makes favouriteEnd 3 and a skipped one
    // leaves it at 2.
    addFavourites({{"Mine", c.address, c.port}});

    exchange.actImportINIExecute();

    EXPECT_EQ(records->favouriteEnd, c.added ? 3 : 2);
    EXPECT_EQ(favouritesChanged, c.added);
}

// The file's 7778 becomes 7777 before the compare, and "07777" equals it as a number. A port that
// is no number counts as 7777 on both sides, so "abc" matches "x". An address that is only a
// prefix, or differs in case, is another server. An entry without an address is never added.
INSTANTIATE_TEST_SUITE_P(
    Servers, ImportDuplicates,
    ::testing::Values(
        DuplicateCase{"SameServer", "192.0.2.10", "7777", "X\\192.0.2.10\\7778", false},
        DuplicateCase{"PortAsNumber", "192.0.2.10", "07777", "X\\192.0.2.10\\7778", false},
        DuplicateCase{"PortNotANumber", "192.0.2.10", "abc", "X\\192.0.2.10\\x", false},
        DuplicateCase{"OtherPort", "192.0.2.10", "7777", "X\\192.0.2.10\\7777", true},
        DuplicateCase{"LongerAddress", "192.0.2.1", "7777", "X\\192.0.2.10\\7778", true},
        DuplicateCase{"AddressCase", "host.example", "7777", "X\\Host.example\\7778", true},
        DuplicateCase{"NoBackslashes", "", "7777", "Lonely", false},
        DuplicateCase{"NoAddress", "192.0.2.10", "7777", "Lonely\\\\7778", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks count as no address, and the missing Favorites[5] is passed over while the count of 7 is
// still read to the end.
TEST_F(GameIniExchangeTest, ImportSkipsEntriesWithoutAnAddress) {
    // Empty entries, a name alone, blanks for an address, and a key missing
    // within the count.
    writeFile(iniPath, "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=7\n"
                       "Favorites[0]=\nFavorites[1]=Clan Server\nFavorites[2]=Clan\\\\7778\n"
                       "Favorites[3]=Clan\\  \\7778\\False\nFavorites[4]=\\\\\n"
                       "Favorites[6]=Real\\192.0.2.10\\7778\n");

    // The second round finds Real already present, so nothing is added twice.
    for (int round = 0; round < 2; ++round) {
        exchange.actImportINIExecute();
        ASSERT_EQ(records->favouriteEnd, 2);
        EXPECT_EQ(favourite(1).hostname, "Real");
        EXPECT_EQ(favourite(1).address, "192.0.2.10");
    }
    EXPECT_TRUE(platform.messages.empty());

    // Nothing to export back: the game's file stays as it was.
    const std::string before = readFile(iniPath);
    exchange.actExportINIExecute();
    EXPECT_EQ(readFile(iniPath), before);
}

// The export writes Mine into the file, and Fast is already there. The import that follows finds
// both and adds only Other Server (2251, so 2250): 1 + 2 + 1 gives 4.
TEST_F(GameIniExchangeTest, ImportRightAfterAnExportAddsOnlyTheGamesOwnServers) {
    writeFile(iniPath, kGameIni);
    addFavourites({{"Fast", "203.0.113.155", "7777"}, {"Mine", "192.0.2.10", "7777"}});
    exchange.actExportINIExecute();
    exchange.actImportINIExecute();

    ASSERT_EQ(records->favouriteEnd, 4);
    EXPECT_EQ(favourite(3).hostname, "Other Server");
    EXPECT_EQ(favourite(3).hostport, "2250");
}

TEST_F(GameIniExchangeTest, ImportStartsTheRefreshOnlyWhenTheSettingsAsk) {
    writeFile(iniPath, kGameIni);
    addFavourites({{"Fast", "203.0.113.155", "7777"}, {"Other", "198.51.100.232", "2250"}});
    // Both game servers are favourites already, so nothing is added and, without the setting, no
    // refresh starts.
    exchange.actImportINIExecute();
    EXPECT_EQ(refreshes, 0);

    settings.qryFavsOnStartup = true;
    exchange.applySettings(settings);
    exchange.actImportINIExecute();
    EXPECT_EQ(refreshes, 1) << "also when nothing was added";
    EXPECT_FALSE(favouritesChanged);
    fs::remove(iniPath);
    exchange.actImportINIExecute();
    EXPECT_EQ(refreshes, 2) << "also without the game's file";
    EXPECT_EQ(records->favouriteEnd, 3);
    EXPECT_TRUE(platform.messages.empty());
}

// Slot 0 plus 97 seeded favourites gives favouriteEnd 98. The limit of 99 servers means
// favouriteEnd 100, so only New 0 and New 1 fit, and one message reports the rest.
TEST_F(GameIniExchangeTest, ImportStopsAtNinetyNineFavourites) {
    std::string list = "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=4\n";
    for (int i = 0; i < 4; ++i) {
        list += "Favorites[" + std::to_string(i) + "]=New " + std::to_string(i) + "\\198.51.100." +
                std::to_string(i) + "\\7778\n";
    }
    writeFile(iniPath, list);
    std::vector<std::string> addresses;
    for (int i = 0; i < 97; ++i) {
        addresses.push_back("192.0.2." + std::to_string(i));
    }
    for (const std::string& address : addresses) {
        addFavourites({{"Old", address.c_str(), "7777"}});
    }
    ASSERT_EQ(records->favouriteEnd, 98);

    exchange.actImportINIExecute();

    EXPECT_EQ(records->favouriteEnd, 100);
    EXPECT_EQ(favourite(98).hostname, "New 0");
    EXPECT_EQ(favourite(99).hostname, "New 1");
    EXPECT_EQ(platform.messages,
              std::vector<std::string>{"The favourites list holds at most 99 servers: the other "
                                       "servers of unrealtournament.ini were not imported."});
    EXPECT_TRUE(favouritesChanged);
}

TEST_F(GameIniExchangeTest, ImportCutsLongTextsAndFindsThemAgain) {
    const std::string name(200, 'n');
    const std::string address = "very-long-host-name.example.org";
    writeFile(iniPath, "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\nFavorites[0]=" + name +
                           "\\" + address + "\\1234567\n");

    exchange.actImportINIExecute();
    exchange.actImportINIExecute();

    ASSERT_EQ(records->favouriteEnd, 2);
    // The name is cut to 127 characters and the address to 29. The port 1234567 is first taken
    // down to 1234566 and then cut to five characters, giving "12345". The second import compares
    // the cut texts and so adds no copy.
    EXPECT_EQ(favourite(1).hostname, name.substr(0, 127));
    EXPECT_EQ(favourite(1).address, address.substr(0, 29));
    EXPECT_EQ(favourite(1).hostport, "12345");
}

} // namespace
} // namespace gameini
