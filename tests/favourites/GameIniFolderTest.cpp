// Where the game's unrealtournament.ini is found: a game folder whose name
// is not ASCII, and on Windows the game's own place, C:\UnrealTournament.
#include "GameIniRig.h"

#include <gtest/gtest.h>

#include <string>

namespace gameini {
namespace {

using fake::readFile;
using fake::writeFile;

// The folder setting is UTF-8 text; the files are found under the folder of
// that name (on Windows a plain std::string would be read in the ANSI code
// page and name another folder).
TEST_F(GameIniExchangeTest, AGameFolderWithANameBeyondAsciiIsFound) {
    const fs::path folder = m_dir.file("") / fs::path(u8"Spiele J\u00F6rg \u20AC");
    fs::create_directories(folder / "System");
    const fs::path ini = folder / "System" / "UnrealTournament.ini";
    writeFile(ini, withCrLf(kGameIni));
    settings.UTDir = m_dir.path() + "/Spiele J\xC3\xB6rg \xE2\x82\xAC";
    exchange.applySettings(settings);

    actImportINI.execute();
    EXPECT_TRUE(platform.messages.empty()) << ::testing::PrintToString(platform.messages);
    EXPECT_EQ(records->favouriteEnd, 3) << "the game's two after the first, empty slot";
    EXPECT_EQ(favourite(1).hostname, "Fast Server");

    addFavourites({{"Mine", "192.0.2.10", "7777"}});
    actExportINI.execute();
    EXPECT_TRUE(platform.messages.empty()) << ::testing::PrintToString(platform.messages);
    EXPECT_NE(readFile(ini).find("Favorites[2]=Mine\\192.0.2.10\\7778\r\n"), std::string::npos)
        << readFile(ini);
    EXPECT_EQ(readFile(folder / "System" / "unrealtournament.bak"), withCrLf(kGameIni));
}

#ifdef _WIN32
// The game installs itself in C:\UnrealTournament; its System folder holds
// the file. Run where no game is installed there (the test makes and removes
// the folder), such as Wine's drive C: of the build.
TEST_F(GameIniExchangeTest, TheGamesFileIsFoundInCUnrealTournamentSystem) {
    const fs::path game = "C:\\UnrealTournament";
    if (fs::exists(game)) {
        GTEST_SKIP() << "a game is installed in C:\\UnrealTournament";
    }
    fs::create_directories(game / "System");
    writeFile(game / "System" / "UnrealTournament.ini", withCrLf(kGameIni));
    settings.UTDir = "C:\\UnrealTournament";
    exchange.applySettings(settings);

    EXPECT_EQ(exchange.gameIniPath(), "C:\\UnrealTournament\\system\\unrealtournament.ini");
    actImportINI.execute();
    EXPECT_TRUE(platform.messages.empty()) << ::testing::PrintToString(platform.messages);
    EXPECT_EQ(records->favouriteEnd, 3);
    EXPECT_EQ(favourite(2).address, "198.51.100.232");
    actExportINI.execute();
    EXPECT_TRUE(fs::exists(game / "System" / "unrealtournament.bak"));
    EXPECT_EQ(readFile(game / "System" / "UnrealTournament.ini"), withCrLf(kGameIni))
        << "nothing to add: the file stays byte for byte";

    std::error_code ec;
    fs::remove_all(game, ec);
}
#endif

} // namespace
} // namespace gameini
