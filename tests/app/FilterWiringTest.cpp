// The filter bars through the main window's own wiring: the settings they
// start from and are kept in, the find dialog on the shown rows, and removing
// a favourite next to hidden rows.

#include "MainWindowRig.h"

#include "app/FilterSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_app::MainWindow;

// Four favourites in slots 1 to 4, all on port 7777; FavCount is written one above their number,
// as in the other settings texts of these tests.
constexpr const char* kFour = "[Settings]\r\nPorts=40000\r\nDoHTTP=0\r\n"
                              "[Favorites]\r\n"
                              "FavHost[1]=Alpha\r\nFavIP[1]=192.0.2.1\r\nFavPort[1]=7777\r\n"
                              "FavHost[2]=Bravo\r\nFavIP[2]=192.0.2.2\r\nFavPort[2]=7777\r\n"
                              "FavHost[3]=Charlie\r\nFavIP[3]=192.0.2.3\r\nFavPort[3]=7777\r\n"
                              "FavHost[4]=Delta\r\nFavIP[4]=192.0.2.4\r\nFavPort[4]=7777\r\n"
                              "FavCount=5\r\n";

TEST(FilterWiring, TheFiltersStartFromTheSettingsAndAreKeptThere) {
    MainWindow w;
    // A minus word hides every row that contains it, whatever its case. So "-alpha -charlie" hides
    // Alpha's row 1 and Charlie's row 3 and leaves rows 2 and 4, which gives 2 shown of 4 found.
    w.prepare(std::string(kFour) +
              "[Filters]\r\nFavFilterText=-alpha -charlie\r\nServerFilterHideEmpty=1\r\n"
              "ServerFilterMaxPing=120\r\nServerFilterGameType=Capture The Flag\r\n");
    auto& m = w.start();
    EXPECT_EQ(m.favouritesFilter.txtFilter.text(), "-alpha -charlie");
    EXPECT_TRUE(m.favouritestable.rowHidden(1));
    EXPECT_FALSE(m.favouritestable.rowHidden(2));
    EXPECT_TRUE(m.favouritestable.rowHidden(3));
    EXPECT_EQ(m.favouritesFilter.lblShown.caption(), "2 shown of 4 found");
    EXPECT_TRUE(m.serversFilter.chkHideEmpty.checked());
    EXPECT_EQ(m.serversFilter.txtMaxPing.text(), "120");
    EXPECT_EQ(m.serversFilter.cboGameType.text(), "Capture The Flag");
    // Favourite 1 is watched from the start, as ever, but its hidden row is
    // not selected.
    EXPECT_EQ(m.records.watchSlot, 1);
    // -1 means no row is selected.
    EXPECT_EQ(m.favouritestable.selectedRow(), -1);

    // The changes go through the controls after the start, so the save has to take the bars'
    // current state and not what was loaded.
    m.favouritesFilter.txtFilter.setText("delta");
    m.serversFilter.chk469.setChecked(true);
    // Item 0 of the game type list has an empty text, so the key is saved with no value.
    m.serversFilter.cboGameType.setItemIndex(0);
    ASSERT_TRUE(m.saveSettingsFile());
    const std::string ini = w.ini();
    // Each line is looked for as a substring. The \r after the game type key checks that its value
    // is empty and is not merely a prefix of some other value.
    for (const char* line : {"FavFilterText=delta", "ServerFilter469=1", "ServerFilterGameType=\r",
                             "ServerFilterMaxPing=120", "ServerFilterHideEmpty=1"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    }

    // Read again at the next start.
    MainWindow again;
    again.prepare(ini);
    auto& n = again.start();
    // Comparing the whole criteria of both bars checks that every saved field is read back into
    // the same filter, not only the fields listed above.
    EXPECT_EQ(n.favouritesFilter.criteria(), m.favouritesFilter.criteria());
    EXPECT_EQ(n.serversFilter.criteria(), m.serversFilter.criteria());
}

// All three rows contain clan, and -public hides row 2. From no selection, Find Next gives row 1,
// skips hidden row 2 to reach row 3, then wraps round to row 1.
TEST(FilterWiring, TheFindDialogSearchesTheShownRowsOnly) {
    MainWindow w;
    auto& m = w.start();
    const std::vector<std::vector<std::string>> rows = {
        {"", "Deck Clan", "DeathMatch", "Deck16", "0/16", "50"},
        {"", "Public Clan", "DeathMatch", "Deck16", "3/16", "50"},
        {"", "Deck Other Clan", "DeathMatch", "Deck16", "3/16", "50"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m.servertable.setRow(static_cast<int>(i) + 1, rows[i]);
    }
    m.serversFilter.txtFilter.setText("-public");
    ASSERT_TRUE(m.servertable.rowHidden(2));

    std::vector<int> found;
    // The fake platform calls this when the dialog is shown, so the typing and clicks reach the
    // dialog that the action opened.
    w.platform.onShowForm = [&](tk::Form&) {
        m.findDialog.txtFindText.setText("clan");
        for (int i = 0; i < 3; ++i) {
            m.findDialog.cmdFindNext.click();
            found.push_back(m.servertable.selectedRow());
        }
    };
    m.actSearchServ.execute();
    EXPECT_EQ(found, (std::vector<int>{1, 3, 1}));
}

TEST(FilterWiring, RemovingAFavouriteSelectsAndWatchesTheNearestShownRowAbove) {
    MainWindow w;
    w.prepare(kFour);
    auto& m = w.start();
    m.favouritesFilter.txtFilter.setText("-bravo");
    // Selecting column 1 of row 3 makes slot 3 the watched one.
    m.favouritestable.select(1, 3); // Charlie
    ASSERT_EQ(m.records.watchSlot, 3);

    // Removing Charlie moves Delta from row 4 up to row 3 and empties row 4. The filter is applied
    // again, so Bravo's row 2 stays hidden and 2 of the 3 remaining favourites show.
    m.actRemoveFavorite.execute();
    // Bravo's row, right above, is hidden: Alpha's row is the one above.
    EXPECT_EQ(m.favouritestable.selectedRow(), 1);
    EXPECT_EQ(m.records.watchSlot, 1);
    EXPECT_EQ(m.favouritesFilter.lblShown.caption(), "2 shown of 3 found");
    EXPECT_TRUE(m.favouritestable.rowHidden(2));
    EXPECT_FALSE(m.favouritestable.rowHidden(3)); // Delta, one slot up
    EXPECT_FALSE(m.favouritestable.rowHidden(4)); // the emptied row
}

} // namespace
