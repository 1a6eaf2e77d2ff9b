// The exchange with the game's UnrealTournament.ini as the favourites wire it:
// the two commands reach the game's file under the game folder of the
// settings, an import keeps a sorted table sorted and starts the refresh
// when the settings ask for it.

#include "FavouritesRig.h"

#include "support/FakePlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_favourites::FavouritesRig;

TEST(FavouritesGameIni, ImportAndExportRunOnTheGameFolderOfTheSettings) {
    FavouritesRig rig;
    const std::filesystem::path game = rig.folder.file("UnrealTournament");
    std::filesystem::create_directories(game / "System");
    const std::filesystem::path gameIni = game / "System" / "UnrealTournament.ini";
    fake::writeFile(gameIni, "[UBrowser.UBrowserFavoritesFact]\n"
                             "FavoriteCount=2\n"
                             "Favorites[0]=Alpha\\192.0.2.1\\7778\\False\n"
                             "Favorites[1]=Bravo\\192.0.2.2\\7778\\False\n");
    rig.settings.UTDir = game.string();
    rig.settings.qryFavsOnStartup = true;
    rig.settings.UTINIBackup = false;
    rig.favs.applySettings(FavouritesRig::kLocalPort);
    rig.addFavourite("Zulu", "192.0.2.9", "7777");
    // Sorted by name, descending.
    rig.favouritestable.doubleClick(1, 0);
    rig.favs.refresh.actQueryFavouritesExecute(); // stopped
    ASSERT_FALSE(rig.timer.enabled());

    rig.actImportINI.execute();
    EXPECT_EQ(rig.names(), (std::vector<std::string>{"Zulu", "Alpha", "Bravo"}));
    EXPECT_EQ(rig.shownNames(), (std::vector<std::string>{"Zulu", "Bravo", "Alpha"}));
    EXPECT_TRUE(rig.favs.favouritesChanged);
    EXPECT_TRUE(rig.timer.enabled()) << "the import starts the refresh";

    rig.actExportINI.execute();
    const std::string written = fake::readFile(gameIni);
    EXPECT_NE(written.find("FavoriteCount=3\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Favorites[2]=Zulu\\192.0.2.9\\7778\n"), std::string::npos) << written;
    EXPECT_FALSE(std::filesystem::exists(game / "System" / "unrealtournament.bak"));
    EXPECT_TRUE(rig.platform.messages.empty());
}

} // namespace
