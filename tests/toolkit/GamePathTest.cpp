/*
 * Checks tk::gamePath, which turns a game-relative path written with backslashes into a path under
 * the game folder, and also checks tk::fileExists and tk::gameFileExists. On POSIX each component
 * is matched against the folder's entries ignoring case. It keeps the exact name when one exists
 * and otherwise the smallest match in byte order. From the first component that matches nothing,
 * the rest is kept as written. The Windows tests check drive-letter folders and joining with
 * backslashes. joined builds the expected path with the native separator.
 */
#include "toolkit/GamePath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fake::TempFolder;

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// joined("/t", {"a", "b"}) gives "/t/a/b": one separator before each part, and none at the end.
std::string joined(const std::string& folder, std::initializer_list<const char*> parts) {
    std::string path = folder;
    for (const char* part : parts) {
        path += kSep;
        path += part;
    }
    return path;
}

TEST(GamePathTest, JoinsWithTheNativeSeparatorWhenNothingExists) {
    TempFolder game;
    // With nothing on disk the components are kept as written, still in lower case.
    EXPECT_EQ(tk::gamePath(game.path(), "\\system\\unrealtournament.ini"),
              joined(game.path(), {"system", "unrealtournament.ini"}));
    EXPECT_EQ(tk::gamePath(game.path(), "\\maps\\DM-Test.unr"),
              joined(game.path(), {"maps", "DM-Test.unr"}));
}

TEST(GamePathTest, SkipsEmptyComponentsAndATrailingSeparatorOfTheFolder) {
    TempFolder game;
    // Empty components from the doubled and the trailing backslash are dropped, and a leading
    // backslash is not needed.
    EXPECT_EQ(tk::gamePath(game.path(), "system\\\\x.ini\\"),
              joined(game.path(), {"system", "x.ini"}));
    EXPECT_EQ(tk::gamePath(game.path() + kSep, "\\system\\x.ini"),
              joined(game.path(), {"system", "x.ini"}));
    // An empty or lone-separator relative path gives the folder itself, with no separator
    // appended.
    EXPECT_EQ(tk::gamePath(game.path(), ""), game.path());
    EXPECT_EQ(tk::gamePath(game.path(), "\\"), game.path());
}

TEST(GamePathTest, AnEmptyFolderGivesAPathFromTheRoot) {
    // With an empty folder the result starts with the separator.
    EXPECT_EQ(tk::gamePath("", "\\skarvell-no-such-folder\\x.unr"),
              std::string(1, kSep) + "skarvell-no-such-folder" + kSep + "x.unr");
}

#ifndef _WIN32
TEST(GamePathTest, MatchesEachComponentIgnoringCase) {
    TempFolder game;
    game.addFile("System/UnrealTournament.ini");
    game.addFile("Maps/DM-Deck16][.unr");
    // Both components take the case found on disk.
    EXPECT_EQ(tk::gamePath(game.path(), "\\system\\unrealtournament.ini"),
              game.path() + "/System/UnrealTournament.ini");
    // "][" in the name is matched as plain characters.
    EXPECT_EQ(tk::gamePath(game.path(), "\\maps\\dm-deck16][.UNR"),
              game.path() + "/Maps/DM-Deck16][.unr");
}

TEST(GamePathTest, KeepsTheRestAsWrittenFromTheFirstComponentThatMatchesNothing) {
    TempFolder game;
    game.addFolder("Maps");
    game.addFolder("Other/Maps");
    // "Maps" is found, but "DM-None.unr" is not, so only the folder takes the case from disk.
    EXPECT_EQ(tk::gamePath(game.path(), "\\maps\\DM-None.unr"), game.path() + "/Maps/DM-None.unr");
    // "none" matches nothing at the top, so "maps" after it stays as written and no lookup reaches
    // Other/Maps.
    EXPECT_EQ(tk::gamePath(game.path(), "\\none\\maps\\x.unr"), game.path() + "/none/maps/x.unr");
    EXPECT_EQ(tk::gamePath(game.path(), "\\OTHER\\MAPS"), game.path() + "/Other/Maps");
}

TEST(GamePathTest, PrefersTheExactNameThenTheSmallestMatch) {
    TempFolder game;
    game.addFolder("maps");
    game.addFolder("Maps");
    game.addFolder("MAPS");
    EXPECT_EQ(tk::gamePath(game.path(), "\\Maps"), game.path() + "/Maps");
    EXPECT_EQ(tk::gamePath(game.path(), "\\maps"), game.path() + "/maps");
    // There is no exact "mAps", so the smallest of the three matches in byte order wins, and
    // capitals sort before small letters.
    EXPECT_EQ(tk::gamePath(game.path(), "\\mAps"),
              game.path() + "/MAPS"); // "MAPS" < "Maps" < "maps"
}

TEST(GamePathTest, AnUnreadableOrMissingFolderMatchesNothing) {
    // The folder cannot be listed, so every component stays as written.
    EXPECT_EQ(tk::gamePath("/skarvell-no-such-folder", "\\System\\x.ini"),
              "/skarvell-no-such-folder/System/x.ini");
}
#endif

#ifdef _WIN32
// The game folder as Windows users give it: a drive letter, backslashes or
// slashes, a trailing separator or none, a folder at the drive's root.
TEST(GamePathTest, WindowsFoldersWithDriveLetters) {
    struct Case {
        const char* folder;
        const char* relative;
        const char* path;
    };
    // A trailing separator of the folder is not doubled, and slashes in the relative path become
    // backslashes. The folder's own slashes are kept, as in "C:/UT". A drive root like "E:\" is
    // joined without a second separator.
    const Case cases[] = {
        {"C:\\UnrealTournament", "\\system\\unrealtournament.ini",
         "C:\\UnrealTournament\\system\\unrealtournament.ini"},
        {"C:\\UnrealTournament\\", "\\System\\UnrealTournament.ini",
         "C:\\UnrealTournament\\System\\UnrealTournament.ini"},
        {"D:\\Games\\Unreal Tournament", "maps/DM-Deck16][.unr",
         "D:\\Games\\Unreal Tournament\\maps\\DM-Deck16][.unr"},
        {"E:\\", "\\system\\x.ini", "E:\\system\\x.ini"},
        {"C:/UT", "\\system\\x.ini", "C:/UT\\system\\x.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk::gamePath(c.folder, c.relative), c.path) << c.folder;
    }
}

// Windows finds a file whatever the case of its name: the game's "System"
// folder is found as the program names it, "system".
TEST(GamePathTest, WindowsFindsTheGamesFilesWithoutRegardToCase) {
    TempFolder game;
    game.addFile("System/UnrealTournament.ini");
    EXPECT_TRUE(tk::gameFileExists(game.path(), "\\system\\unrealtournament.ini"));
    // fileExists itself finds the file with another case in each component, and with slashes.
    EXPECT_TRUE(tk::fileExists(game.path() + "\\SYSTEM\\unrealtournament.INI"));
    EXPECT_TRUE(tk::fileExists(game.path() + "/System/UnrealTournament.ini"));
}
#endif

TEST(GamePathTest, FileExistsOnlyForRegularFiles) {
    TempFolder game;
    game.addFile("System/UnrealTournament.ini");
    const std::string file = joined(game.path(), {"System", "UnrealTournament.ini"});
    EXPECT_TRUE(tk::fileExists(file));
    EXPECT_FALSE(tk::fileExists(joined(game.path(), {"System"}))); // a folder
    EXPECT_FALSE(tk::fileExists(joined(game.path(), {"System", "missing.ini"})));
    // An empty path names no regular file.
    EXPECT_FALSE(tk::fileExists(""));
    // A path with an embedded NUL is reported missing, although its part before the NUL names a
    // real file.
    EXPECT_FALSE(tk::fileExists(file + std::string(1, '\0') + "x"));
}

TEST(GamePathTest, GameFileExistsGoesThroughTheCaseMatching) {
    TempFolder game;
    game.addFile("System/UnrealTournament.ini");
    EXPECT_TRUE(tk::gameFileExists(game.path(), "\\system\\unrealtournament.ini"));
    EXPECT_FALSE(tk::gameFileExists(game.path(), "\\system\\unrealtournament.bak"));
    // "\system" resolves to a folder, which gameFileExists does not count as a file.
    EXPECT_FALSE(tk::gameFileExists(game.path(), "\\system"));
}

} // namespace
