/*
 * Tests the Save and Open favourites commands against the settings file. Save writes the whole
 * list into the Favorites section, keeps the other sections, and clears the changed flag. Open
 * reloads the list as last saved, drops unsaved rows and replies, and leaves the flag alone. A
 * file that cannot be read or written is reported with one message, and the list on screen stays.
 */
#include "FavouritesRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_favourites {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Holds one favourite. FavCount is one past the last index, so it is 2 here and 3 after a save
// with two favourites.
constexpr const char* kStored = "[Settings]\r\nQueryInterval=5\r\n"
                                "[Favorites]\r\nFavHost[1]=Home\r\nFavIP[1]=192.0.2.1\r\n"
                                "FavPort[1]=7777\r\nFavCount=2\r\n";

TEST(FavouritesOpenSave, SaveWritesTheListIntoTheFileAndClearsTheFlag) {
    FavouritesRig rig;
    rig.startWith(kStored);
    rig.addFavourite("Added", "198.51.100.7", "7000");
    // The flag is set by hand, so the test can check that the save clears it.
    rig.favs.favouritesChanged = true;
    rig.actSaveFavorites.execute();
    EXPECT_TRUE(rig.platform.messages.empty());
    EXPECT_FALSE(rig.favs.favouritesChanged);
    EXPECT_EQ(rig.iniText(), "[Settings]\r\nQueryInterval=5\r\n"
                             "[Favorites]\r\nFavHost[1]=Home\r\nFavIP[1]=192.0.2.1\r\n"
                             "FavPort[1]=7777\r\nFavHost[2]=Added\r\nFavIP[2]=198.51.100.7\r\n"
                             "FavPort[2]=7000\r\nFavCount=3\r\n");
}

TEST(FavouritesOpenSave, OpenGivesBackTheListAsLastSaved) {
    FavouritesRig rig;
    rig.startWith(kStored);
    rig.addFavourite("Added, not saved", "198.51.100.7", "7000");
    // A renamed entry stands for a reply that has not been saved. Open replaces it with the stored
    // name.
    rig.favourite(1).hostname = "Renamed by a reply";
    rig.favs.favouritesChanged = true;
    rig.actOpenFavorites.execute();
    EXPECT_EQ(rig.names(), Names{"Home"});
    EXPECT_EQ(rig.row(1), (Names{"", "Home", "No response", "", "", "9999"}));
    EXPECT_EQ(rig.row(2), Names(6)) << "the added row is empty again";
    EXPECT_TRUE(rig.favs.favouritesChanged) << "open leaves the flag";

    // Saved, changed, opened: the saved list.
    rig.addFavourite("Second", "198.51.100.8", "7000");
    rig.actSaveFavorites.execute();
    rig.addFavourite("Third", "198.51.100.9", "7000");
    rig.actOpenFavorites.execute();
    EXPECT_EQ(rig.names(), (Names{"Home", "Second"}));
}

TEST(FavouritesOpenSave, AnUnreadableFileIsReportedOnOpenAndTheListStays) {
    FavouritesRig rig;
    rig.startWith(kStored);
    // Puts a directory where the file was, so loading fails.
    fs::remove(rig.iniPath());
    fs::create_directory(rig.iniPath());
    rig.actOpenFavorites.execute();
    EXPECT_EQ(rig.platform.messages, Names{"Favourites could not be read!"});
    EXPECT_EQ(rig.names(), Names{"Home"});
}

#if __has_include(<sys/stat.h>)
// Runs only where sys/stat.h exists. Read-only permissions make the save fail.
TEST(FavouritesOpenSave, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
    FavouritesRig rig;
    rig.startWith(kStored);
    fs::permissions(rig.iniPath(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Keeps the document bytes before the save, to check that a failed save leaves the in-memory
    // document as it was.
    const std::string documentBefore = rig.settingsFile.document().bytes();
    rig.addFavourite("Added", "198.51.100.7", "7000");
    rig.favs.favouritesChanged = true;
    rig.actSaveFavorites.execute();
    EXPECT_EQ(rig.platform.messages, Names{"Favourites could not be saved!"});
    EXPECT_TRUE(rig.favs.favouritesChanged);
    EXPECT_EQ(rig.iniText(), kStored);
    // The document in memory holds what the file holds, so a later write of
    // the settings does not carry the list the user did not get saved.
    EXPECT_EQ(rig.settingsFile.document().bytes(), documentBefore);
    EXPECT_EQ(rig.names(), (Names{"Home", "Added"})) << "the list on screen stays";
}
#endif

} // namespace
} // namespace testing_favourites
