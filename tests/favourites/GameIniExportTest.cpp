/*
 * Tests for exporting the program's favourites into the game's unrealtournament.ini through the
 * GameIniExchangeTest rig. Export looks for each favourite's address and port+1 among the first
 * FavoriteCount entries of [UBrowser.UBrowserFavoritesFact]. Each favourite not found there is
 * written as name\address\port+1, either into an empty entry key already in the file or appended,
 * and FavoriteCount is raised. Entries beyond Favorites[99] are refused, and the number refused is
 * reported. The other tests cover the backup setting, a missing game folder or file, and files
 * that cannot be read or written.
 */
#include "GameIniRig.h"

#include "toolkit/AtomicFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#if !defined(_WIN32) // modes, FIFOs and inodes of POSIX
#include <sys/stat.h>
// Defined only off Windows, to enable the checks that use stat and chmod.
#define SKARVELL_TEST_POSIX 1
#endif

namespace gameini {
namespace {

using fake::readFile;
using fake::writeFile;

// The parameter chooses between the sample file with CR LF line ends (true) and the sample as
// written, with LF.
class ExportLineEnds : public GameIniExchangeTest, public ::testing::WithParamInterface<bool> {};

// The entries take the empty keys the game wrote, in place; every other byte
// of the file, its line ends and its unended last line stay as they were.
TEST_P(ExportLineEnds, FillsTheEmptyEntriesInPlaceAndKeepsEveryOtherByte) {
    const std::string original = GetParam() ? withCrLf(kGameIni) : std::string(kGameIni);
    writeFile(iniPath, original);
    addFavourites({{"Fast Server, renamed", "203.0.113.155", "7777"},
                   {"My server", "192.0.2.10", "7777"},
                   {"Second", "192.0.2.20", "7000"}});
    ASSERT_EQ(exchange.gameIniPath(), iniName) << "System/ found without regard to case";
    ASSERT_TRUE(fs::equivalent(exchange.gameIniPath(), iniPath));

    // Runs through the action, so this also checks that wiring connected the action to export.
    actExportINI.execute();

    std::string expected = replacedOnce(original, "FavoriteCount=2", "FavoriteCount=4");
    expected = replacedOnce(expected, "Favorites[2]=", "Favorites[2]=My server\\192.0.2.10\\7778");
    expected = replacedOnce(expected, "Favorites[3]=", "Favorites[3]=Second\\192.0.2.20\\7001");
    EXPECT_EQ(readFile(iniPath), expected);
    // The backup holds the file as it was before the export.
    EXPECT_EQ(readFile(backupPath), original);
    EXPECT_TRUE(platform.messages.empty());
    // Export writes only to the game's file and never marks the program's own list as changed.
    EXPECT_FALSE(favouritesChanged);
    EXPECT_EQ(records->favouriteEnd, 4);
    EXPECT_FALSE(fs::exists(tk::tempPathFor(iniPath)));
}

INSTANTIATE_TEST_SUITE_P(LfAndCrLf, ExportLineEnds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CrLf" : "Lf"; });

// One export scenario: the game's section before export, the favourites to add, the section
// afterwards, and the single message expected, if any.
struct ExportCase {
    const char* name;
    const char* section; // the game's list before, nullptr for none
    std::vector<Favourite> favourites;
    const char* after; // the list afterwards
    const char* message = nullptr;
    // Makes gtest print only the case name for a parameter.
    friend void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }
};

class ExportCases : public GameIniExchangeTest, public ::testing::WithParamInterface<ExportCase> {};

// The section is placed between two fixed sections. When the file has no section, the new one must
// be appended after both of them.
TEST_P(ExportCases, AppendsWhatTheGameDoesNotList) {
    const std::string before = "[Engine.GameEngine]\nServerPackages=Botpack\n";
    const std::string behind = "[Core.System]\nPaths=../System/*.u\n";
    const ExportCase& c = GetParam();
    writeFile(iniPath, before + (c.section ? c.section : "") + behind);
    addFavourites(c.favourites);

    // Calls export directly rather than through the action.
    exchange.actExportINIExecute();

    EXPECT_EQ(readFile(iniPath), c.section ? before + c.after + behind : before + behind + c.after);
    EXPECT_EQ(platform.messages,
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ExportCases,
    ::testing::Values(
        ExportCase{"OneListedOneNew",
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=2\n"
                   "Favorites[0]=A\\203.0.113.1\\7778\nFavorites[1]=B\\192.0.2.10\\7778\n",
                   {{"Mine", "192.0.2.10", "7777"}, {"New", "198.51.100.7", "7777"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=3\n"
                   "Favorites[0]=A\\203.0.113.1\\7778\nFavorites[1]=B\\192.0.2.10\\7778\n"
                   "Favorites[2]=New\\198.51.100.7\\7778\n"},
        ExportCase{"NoSection",
                   nullptr,
                   {{"Mine", "192.0.2.10", "7777"}, {"New", "198.51.100.7", "x"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavorites[0]=Mine\\192.0.2.10\\7778\n"
                   "Favorites[1]=New\\198.51.100.7\\7778\nFavoriteCount=2\n"},
        ExportCase{"SectionNamedInOtherCase",
                   "[ubrowser.UBROWSERfavoritesfact]\nfavoritecount=1\n"
                   "favorites[0]=A\\203.0.113.1\\7778\n",
                   {{"New", "198.51.100.7", "7777"}},
                   "[ubrowser.UBROWSERfavoritesfact]\nfavoritecount=2\n"
                   "favorites[0]=A\\203.0.113.1\\7778\nFavorites[1]=New\\198.51.100.7\\7778\n"},
        // The address and the port are looked for anywhere in the entry.
        ExportCase{"AddressInsideALongerAddress",
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\n"
                   "Favorites[0]=Other\\192.0.2.10\\7778\n",
                   {{"Short", "192.0.2.1", "7777"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\n"
                   "Favorites[0]=Other\\192.0.2.10\\7778\n"},
        ExportCase{"PortInsideTheName",
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\n"
                   "Favorites[0]=Port 7778\\192.0.2.5\\9000\n",
                   {{"Five", "192.0.2.5", "7777"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\n"
                   "Favorites[0]=Port 7778\\192.0.2.5\\9000\n"},
        ExportCase{"SameAddressOtherPort",
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\n"
                   "Favorites[0]=Five\\192.0.2.5\\7778\n",
                   {{"Five", "192.0.2.5", "7000"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=2\n"
                   "Favorites[0]=Five\\192.0.2.5\\7778\nFavorites[1]=Five\\192.0.2.5\\7001\n"},
        // Entries past FavoriteCount are not shown by the game and list nothing.
        ExportCase{"EntryPastTheCount",
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=0\n"
                   "Favorites[0]=Five\\192.0.2.5\\7778\n",
                   {{"Five", "192.0.2.5", "7777"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\n"
                   "Favorites[0]=Five\\192.0.2.5\\7778\n"},
        // An entry without an address leads the game nowhere.
        ExportCase{"FavouritesWithoutAddressAreNeverExported",
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\nFavorites[0]=\\\\7778\n",
                   {{"Blank", "", "7777"},
                    {"Blanks", "  ", "7777"},
                    {"Slash", "\\", "7777"},
                    {"New", "198.51.100.7", "7777"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=2\nFavorites[0]=\\\\7778\n"
                   "Favorites[1]=New\\198.51.100.7\\7778\n"},
        // One entry stands for one favourite: the second copy of a server
        // gets an entry of its own, once.
        ExportCase{"SameServerTwice",
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\n"
                   "Favorites[0]=Mine\\192.0.2.10\\7778\\False\n",
                   {{"Mine", "192.0.2.10", "7777"}, {"Mine again", "192.0.2.10", "7777"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=2\n"
                   "Favorites[0]=Mine\\192.0.2.10\\7778\\False\n"
                   "Favorites[1]=Mine again\\192.0.2.10\\7778\n"},
        ExportCase{"NegativeCountStartsAtTheFirstEntry",
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=-3\n",
                   {{"Mine", "192.0.2.10", "7777"}},
                   "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=1\n"
                   "Favorites[0]=Mine\\192.0.2.10\\7778\n"},
        // The game holds Favorites[0] to Favorites[99].
        ExportCase{
            "GameListFull",
            "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=99\n",
            {{"A", "192.0.2.1", "7777"}, {"B", "192.0.2.2", "7777"}, {"C", "192.0.2.3", "7777"}},
            "[UBrowser.UBrowserFavoritesFact]\nFavoriteCount=100\n"
            "Favorites[99]=A\\192.0.2.1\\7778\n",
            "unrealtournament.ini holds at most 100 favourites: 2 favourites were not "
            "exported."}),
    [](const auto& info) { return std::string(info.param.name); });

// Exporting twice must change nothing: favourites written the first time are found on later runs.
TEST_F(GameIniExchangeTest, ASecondExportOfTheSameListChangesNothing) {
    writeFile(iniPath, kGameIni);
    // Twins, a favourite without an address, and texts with line breaks
    // (written as blanks) and backslashes (left out).
    addFavourites({{"My server", "192.0.2.10", "7777"},
                   {"Twin", "192.0.2.10", "7777"},
                   {"No address", "", "7777"},
                   {"Two\nlines", "192.0.2.30\r\n", "7777"},
                   {"Back\\slash", "192.0.2.40\\", "x"}});
    exchange.actExportINIExecute();
    const std::string once = readFile(iniPath);
    // No address is skipped. The line break in the name and the CR LF in the address become
    // blanks. Backslashes are removed, and port "x" gives 7778. With no empty keys left, [4] and
    // [5] are placed before the "; where" line. The count goes from 2 to 6.
    std::string expected =
        replacedOnce(std::string(kGameIni), "FavoriteCount=2", "FavoriteCount=6");
    expected = replacedOnce(expected, "Favorites[2]=", "Favorites[2]=My server\\192.0.2.10\\7778");
    expected = replacedOnce(expected, "Favorites[3]=", "Favorites[3]=Twin\\192.0.2.10\\7778");
    expected = replacedOnce(expected, "; where",
                            "Favorites[4]=Two lines\\192.0.2.30  \\7778\n"
                            "Favorites[5]=Backslash\\192.0.2.40\\7778\n; where");
    EXPECT_EQ(once, expected);
#ifdef SKARVELL_TEST_POSIX
    // The inode is recorded to show that later exports leave the file in place instead of
    // replacing it.
    struct stat before {};
    ASSERT_EQ(::stat(iniPath.c_str(), &before), 0);
#endif

    // Three further rounds, each of which must leave the text unchanged.
    for (int round = 0; round < 3; ++round) {
        exchange.actExportINIExecute();
        EXPECT_EQ(readFile(iniPath), once);
    }
#ifdef SKARVELL_TEST_POSIX
    struct stat after {};
    ASSERT_EQ(::stat(iniPath.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a file with nothing to add is not rewritten";
#endif
    EXPECT_TRUE(platform.messages.empty());
}

// Without the game's file there is nothing to back up; the export creates it
// with the line ends of this system.
TEST_F(GameIniExchangeTest, MissingGameIniIsCreatedAfterTheBackupMessage) {
    for (const bool backup : {true, false}) {
        // Each round starts with no game file and an empty message list.
        fs::remove(iniPath);
        platform.messages.clear();
        settings.UTINIBackup = backup;
        exchange.applySettings(settings);
        // Resets the list so that each round adds the same two favourites.
        records->favouriteEnd = 1;
        addFavourites({{"Mine", "192.0.2.10", "7777"}, {"New", "198.51.100.7", "7000"}});

        exchange.actExportINIExecute();

        // With backup on, the missing file cannot be copied: kBackupFailed is shown, but the
        // export still goes ahead.
        EXPECT_EQ(platform.messages,
                  backup ? std::vector<std::string>{kBackupFailed} : std::vector<std::string>{});
#ifdef _WIN32
        const std::string eol = "\r\n";
#else
        const std::string eol = "\n";
#endif
        EXPECT_EQ(readFile(m_dir.file("System/unrealtournament.ini")),
                  "[UBrowser.UBrowserFavoritesFact]" + eol + "Favorites[0]=Mine\\192.0.2.10\\7778" +
                      eol + "Favorites[1]=New\\198.51.100.7\\7001" + eol + "FavoriteCount=2" + eol);
        EXPECT_FALSE(fs::exists(backupPath));
    }
}

// Without a game folder the game's paths would lead into the root of the
// file system: both commands say what to do instead, and touch nothing.
TEST_F(GameIniExchangeTest, NoGameFolderOrAMissingOneIsReportedAndNothingIsWritten) {
    addFavourites({{"Mine", "192.0.2.10", "7777"}});
    const std::string missing = m_dir.file("NoSuchGame").string();
    struct Case {
        std::string folder;
        std::string message;
    };
    // An empty folder setting and a folder that does not exist give different messages.
    const Case cases[] = {
        {"", "No Unreal Tournament folder is set: choose it under Preferences, page "
             "\"Unreal Tournament\"."},
        {missing, "The Unreal Tournament folder \"" + missing +
                      "\" was not found: choose it under Preferences, page \"Unreal Tournament\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        settings.UTDir = c.folder;
        exchange.applySettings(settings);
        // Both export and import must report the same single message.
        for (tk::Action* command : {&actExportINI, &actImportINI}) {
            platform.messages.clear();
            command->execute();
            EXPECT_EQ(platform.messages, std::vector<std::string>{c.message});
        }
        // The missing folder must not be created.
        EXPECT_FALSE(fs::exists(missing));
        // Import leaves the list unchanged and starts no refresh.
        EXPECT_EQ(records->favouriteEnd, 2);
        EXPECT_EQ(refreshes, 0);
    }
}

TEST_F(GameIniExchangeTest, BackupFollowsTheSettingAndReplacesAnOldOne) {
    writeFile(iniPath, kGameIni);
    addFavourites({{"Mine", "192.0.2.10", "7777"}});
    writeFile(backupPath, "an old backup");
    settings.UTINIBackup = false;
    exchange.applySettings(settings);
    // With backup off, the old backup is left as it was.
    exchange.actExportINIExecute();
    EXPECT_EQ(readFile(backupPath), "an old backup");
    const std::string exported = readFile(iniPath);
    ASSERT_NE(exported, kGameIni);

    settings.UTINIBackup = true;
    exchange.applySettings(settings);
    // The second export finds nothing to add, yet the backup is still made and replaces the old
    // one.
    exchange.actExportINIExecute();
    EXPECT_EQ(readFile(backupPath), exported) << "made even when nothing is written";
    // The backup is written through a temporary file that does not remain afterwards.
    EXPECT_FALSE(fs::exists(tk::tempPathFor(backupPath)));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(GameIniExchangeTest, ExportGoesOnWhenTheBackupCannotBeWritten) {
    writeFile(iniPath, kGameIni);
    // A folder at the backup path makes the backup fail.
    fs::create_directory(backupPath);
    addFavourites({{"Mine", "192.0.2.10", "7777"}});

    exchange.actExportINIExecute();

    // The backup failure is reported, and the favourite is still written into the game's file.
    EXPECT_EQ(platform.messages, std::vector<std::string>{kBackupFailed});
    EXPECT_EQ(
        readFile(iniPath),
        replacedOnce(replacedOnce(std::string(kGameIni), "FavoriteCount=2", "FavoriteCount=3"),
                     "Favorites[2]=", "Favorites[2]=Mine\\192.0.2.10\\7778"));
    EXPECT_TRUE(fs::is_directory(backupPath));
}

#ifdef SKARVELL_TEST_POSIX
// Tests run as root, which the system lets write anything: the owner's write
// bit is what makes the file read-only for the program.
TEST_F(GameIniExchangeTest, ReadOnlyGameIniStaysAsItWasAndTheMessageSaysWhy) {
    writeFile(iniPath, kGameIni);
    // Mode 0444 clears the owner's write bit.
    ASSERT_EQ(::chmod(iniPath.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(iniPath.c_str(), &before), 0);
    addFavourites({{"Mine", "192.0.2.10", "7777"}});

    exchange.actExportINIExecute();

    EXPECT_EQ(platform.messages, std::vector<std::string>{"Cannot write file \"" + iniName +
                                                          "\": Permission denied\n"
                                                          "The file was left as it was."});
    struct stat after {};
    ASSERT_EQ(::stat(iniPath.c_str(), &after), 0);
    // The same inode and mode show that the file was neither replaced nor had its mode changed.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(readFile(iniPath), kGameIni);
    EXPECT_FALSE(fs::exists(tk::tempPathFor(iniPath)));
}
#endif

// A game file that is there but cannot be read must not be replaced by a
// file holding only the favourites.
TEST_F(GameIniExchangeTest, UnreadableGameIniIsNeitherReplacedNorBackedUp) {
    // A folder at the game file's path exists but cannot be read as a file.
    fs::create_directory(iniPath);
    addFavourites({{"Mine", "192.0.2.10", "7777"}});
    const std::string message = "Cannot read file \"" + iniName + "\": Is a directory";

    exchange.actExportINIExecute();
    EXPECT_EQ(platform.messages, std::vector<std::string>{message});
    // The folder stays empty, and no backup is made of it.
    EXPECT_TRUE(fs::is_empty(iniPath));
    EXPECT_FALSE(fs::exists(backupPath));

    platform.messages.clear();
    // Import fails on the same read, reports the same message, and leaves the list at end 2.
    exchange.actImportINIExecute();
    EXPECT_EQ(platform.messages, std::vector<std::string>{message});
    EXPECT_EQ(records->favouriteEnd, 2);
}

} // namespace
} // namespace gameini
