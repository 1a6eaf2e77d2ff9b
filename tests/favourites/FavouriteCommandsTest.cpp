/*
 * Tests the favourites commands: add, edit, remove, paste from the clipboard, copy to the
 * clipboard, and add from the server list, plus numeric sorting. Each runs against a FavouritesRig
 * holding the records, both tables, the actions and a fake platform. Editor answers are queued
 * with answerEditor before an action runs; the callback may read and change the fields before the
 * given modal result is returned. Favourite slots count from 1, and favouriteEnd is one past the
 * last used slot: 1 for an empty list, 100 with 99 favourites. The tests check the slots, the
 * shown rows, the watched slot and the changed flag.
 */
#include "FavouritesRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_favourites {
namespace {

using tk::ModalResult;
using Names = std::vector<std::string>;

// A favourites row has six cells: blank, name, game type, map, players, ping. The ping is the
// sixth, index 5.
constexpr int kPingCol = 5;

// Each test gets a fresh rig. click selects through column 1, which also watches the row.
// setSelectedRow selects without watching.
class FavouriteCommands : public ::testing::Test {
protected:
    // Selects a row of the favourites as a click does.
    void click(int row) { rig.favouritestable.select(1, row); }

    FavouritesRig rig;
};

// The editor opens on the template: name "Another UT Server", no address, port 7777. Saving
// appends at slot 2 and moves favouriteEnd to 3. An unanswered favourite shows "No response" and
// ping 9999.
TEST_F(FavouriteCommands, AddShowsTheTemplateAndSaveAppendsTheFavourite) {
    rig.addFavourite("First", "192.0.2.1", "7777");
    std::vector<std::string> shown;
    rig.answerEditor(ModalResult::Ok, [&](favourites::TfrmFavourite& editor) {
        shown = {editor.txtServername.text(), editor.txtHostip.text(), editor.txtHostport.text()};
        editor.txtServername.setText("Second");
        editor.txtHostip.setText("192.0.2.2");
        editor.txtHostport.setText("7790");
    });
    rig.actAddFavorite.execute();
    EXPECT_EQ(rig.platform.modalForms, Names{"Favourite Editor"});
    EXPECT_EQ(shown, (Names{"Another UT Server", "", "7777"}));
    EXPECT_EQ(rig.records.favouriteEnd, 3);
    EXPECT_EQ(rig.favourite(2).address, "192.0.2.2");
    EXPECT_EQ(rig.favourite(2).hostport, "7790");
    EXPECT_EQ(rig.row(2), (Names{"", "Second", "No response", "", "", "9999"}));
    EXPECT_TRUE(rig.favs.favouritesChanged);
}

// With Cancel, nothing is appended: favouriteEnd stays 1 and row 1 keeps six empty cells.
TEST_F(FavouriteCommands, CancelledAddChangesNothing) {
    rig.answerEditor(ModalResult::Cancel, [](favourites::TfrmFavourite& editor) {
        editor.txtServername.setText("Typed, then cancelled");
    });
    rig.actAddFavorite.execute();
    EXPECT_EQ(rig.records.favouriteEnd, 1);
    EXPECT_EQ(rig.row(1), Names(6));
    EXPECT_FALSE(rig.favs.favouritesChanged);
}

// Only the name, the address and the port come from the editor. The answered fields are kept,
// including a ping changed while the editor was open. That ping shows as 52, and "CTFGame" shows
// as "Capture The Flag".
TEST_F(FavouriteCommands, EditChangesTheThreeFieldsAndKeepsWhatTheServerAnswered) {
    rig.addFavourite("First", "192.0.2.1", "7777");
    rig.addFavourite("Second", "192.0.2.2", "7777");
    auto& second = rig.favourite(2);
    second.responded = true;
    second.gametype = "CTFGame";
    second.maptitle = "Face";
    second.numplayers = 3;
    second.maxplayers = 12;
    second.ping = 48;
    click(2);
    rig.answerEditor(ModalResult::Ok, [&](favourites::TfrmFavourite& editor) {
        EXPECT_EQ(editor.txtServername.text(), "Second");
        editor.txtServername.setText("Our clan server");
        editor.txtHostport.setText("7790");
        // A reply that comes in while the editor is open stays.
        second.ping = 52;
    });
    rig.actEditFavorite.execute();
    EXPECT_EQ(second.hostname, "Our clan server");
    EXPECT_EQ(second.address, "192.0.2.2");
    EXPECT_EQ(second.hostport, "7790");
    EXPECT_EQ(rig.row(2), (Names{"", "Our clan server", "Capture The Flag", "Face", "3/12", "52"}));
    EXPECT_TRUE(rig.favs.favouritesChanged);
}

// The favourite is left as it was, but the row is drawn again from the record, so the planted
// "stale" cell is replaced.
TEST_F(FavouriteCommands, CancelledEditChangesNothingButRedrawsTheRow) {
    rig.addFavourite("First", "192.0.2.1", "7777");
    click(1);
    rig.favouritestable.setCell(3, 1, "stale");
    rig.answerEditor(ModalResult::Cancel, [](favourites::TfrmFavourite& editor) {
        editor.txtHostip.setText("198.51.100.1");
    });
    rig.actEditFavorite.execute();
    EXPECT_EQ(rig.favourite(1).address, "192.0.2.1");
    EXPECT_EQ(rig.row(1), (Names{"", "First", "No response", "", "", "9999"}));
    EXPECT_FALSE(rig.favs.favouritesChanged);
}

TEST_F(FavouriteCommands, EditAndRemoveOnARowThatHoldsNoFavouriteDoNothing) {
    rig.addFavourite("First", "192.0.2.1", "7777");
    // Row -1 means no selection. Row 0 and row 2 hold no favourite while only slot 1 is used.
    for (int row : {-1, 0, 2}) {
        SCOPED_TRACE(row);
        rig.favouritestable.setSelectedRow(row);
        rig.actEditFavorite.execute();
        rig.actRemoveFavorite.execute();
        EXPECT_TRUE(rig.platform.modalForms.empty());
        EXPECT_EQ(rig.records.favouriteEnd, 2);
        EXPECT_FALSE(rig.favs.favouritesChanged);
    }
}

// After a removal, the following favourites move up one slot and favouriteEnd drops by one. The
// row above the removed one is selected and watched, or row 1 when the first row goes. Removing
// the only favourite still selects and watches row 1.
TEST_F(FavouriteCommands, RemoveMovesTheRestUpSelectsTheRowAboveAndWatchesIt) {
    struct Case {
        int favourites;
        int row;
        Names left;
        int selected;
    };
    const Case cases[] = {
        {5, 3, {"A", "B", "D", "E"}, 2},
        {3, 1, {"B", "C"}, 1},
        {3, 3, {"A", "B"}, 2},
        {1, 1, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        FavouritesRig rig;
        for (int i = 0; i < c.favourites; ++i) {
            // Names the favourites "A", "B", "C" and so on, in slot order.
            const std::string name(1, static_cast<char>('A' + i));
            rig.addFavourite(name, "192.0.2." + std::to_string(i + 1), "7777");
        }
        rig.favouritestable.select(1, c.row); // the row clicked is watched
        // Drops the watch made by the click, so only the watch made by the removal is checked.
        rig.watched.clear();
        rig.actRemoveFavorite.execute();
        EXPECT_EQ(rig.names(), c.left);
        EXPECT_EQ(rig.shownNames(), c.left);
        EXPECT_EQ(rig.records.favouriteEnd, c.favourites);
        EXPECT_EQ(rig.row(c.favourites), Names(6)) << "the last row is empty";
        EXPECT_EQ(rig.favouritestable.selectedRow(), c.selected);
        EXPECT_EQ(rig.watched, std::vector<int>{c.selected});
        EXPECT_TRUE(rig.favs.favouritesChanged);
    }
}

TEST_F(FavouriteCommands, RemovingAnotherRowKeepsTheWatchedServerWatchedWhereItMoved) {
    for (const char* name : {"A", "B", "C", "D"}) {
        rig.addFavourite(name, std::string("host.") + name + ".example.net", "7777");
    }
    // C is watched; the row of D is selected without watching it (a war, or
    // a selection made by a removal), and removed: C stays watched, in the
    // row the selection moves to, without being taken in again.
    rig.records.watchSlot = 3;
    rig.favouritestable.setSelectedRow(4);
    rig.actRemoveFavorite.execute();
    EXPECT_EQ(rig.records.watchSlot, 3);
    EXPECT_TRUE(rig.watched.empty());

    // With B removed, C moves to slot 2.
    rig.favouritestable.setSelectedRow(2);
    rig.actRemoveFavorite.execute();
    EXPECT_EQ(rig.names(), (Names{"A", "C"}));
    // Removing B selects row 1. Because the removed row was selected, the row above is watched,
    // and watchSlot becomes 1 even though C moved to slot 2.
    EXPECT_EQ(rig.records.watchSlot, 1) << "the row above B, A, is watched now";
    EXPECT_EQ(rig.watched, std::vector<int>{1});
}

// While a war is recorded, a removal moves the watched slot along with its favourite and watches
// nothing else. The recorded favourite itself cannot be removed; the attempt shows one message.
TEST_F(FavouriteCommands, DuringAWarTheRecordedServerStaysWatchedAndCannotBeRemoved) {
    for (const char* name : {"A", "B", "C", "D"}) {
        rig.addFavourite(name, std::string("host.") + name + ".example.net", "7777");
    }
    rig.records.watchSlot = 4;
    rig.records.warRecording = true;
    rig.favouritestable.setSelectedRow(2);
    rig.actRemoveFavorite.execute();
    EXPECT_EQ(rig.names(), (Names{"A", "C", "D"}));
    EXPECT_EQ(rig.records.watchSlot, 3) << "D, one slot up";
    EXPECT_TRUE(rig.watched.empty());
    EXPECT_EQ(rig.favouritestable.selectedRow(), 1);

    // Row 3 now holds D, the recorded server, so this removal is refused.
    rig.favouritestable.setSelectedRow(3);
    rig.actRemoveFavorite.execute();
    EXPECT_EQ(rig.names(), (Names{"A", "C", "D"}));
    EXPECT_EQ(rig.platform.messages.size(), 1U);
    EXPECT_EQ(rig.records.watchSlot, 3);
}

// In a sorted table, rows and slots differ. The selection goes to the row above in the shown
// order, and the slot watched is the slot that row shows.
TEST_F(FavouriteCommands, RemoveInASortedTableKeepsItSortedAndSelectsTheRowAbove) {
    const std::pair<const char*, int> servers[] = {{"A", 40}, {"B", 5}, {"C", 120}, {"D", 70}};
    for (const auto& [name, ping] : servers) {
        // addFavourite returns the slot it filled. The reply fields are then set and the row is
        // redrawn to show them.
        const int slot = rig.addFavourite(name, std::string("host.") + name + ".example.net", "1");
        rig.favourite(slot).responded = true;
        rig.favourite(slot).ping = ping;
        query::ShowFavouriteRow(rig.records, rig.favouritestable, slot);
    }
    rig.favouritestable.doubleClick(kPingCol, 0); // descending by number: C D A B
    rig.favouritestable.doubleClick(kPingCol, 0); // ascending: B A D C
    ASSERT_EQ(rig.shownNames(), (Names{"B", "A", "D", "C"}));
    // Row 3 of the order B A D C is D.
    rig.favouritestable.select(1, 3); // D
    rig.actRemoveFavorite.execute();
    EXPECT_EQ(rig.shownNames(), (Names{"B", "A", "C"}));
    EXPECT_EQ(rig.favouritestable.selectedRow(), 2);
    EXPECT_EQ(rig.favouritestable.cell(1, 2), "A");
    // Row 2 shows A, which sits in slot 1, so slot 1 is watched.
    EXPECT_EQ(rig.records.watchSlot, 1) << "A, in slot 1";
    EXPECT_EQ(rig.favourite(rig.records.watchSlot).hostname, "A");
}

// Sorting compares numbers, not texts. Descending by players gives 10/16 above 0/16, where a text
// order would put "5/16" first.
TEST_F(FavouriteCommands, PlayersAndPingSortAsNumbers) {
    const std::pair<int, int> servers[] = {{5, 120}, {10, 9}, {0, 40}};
    for (const auto& [players, ping] : servers) {
        const int slot = rig.addFavourite("S", "192.0.2.1", "7777");
        rig.favourite(slot).responded = true;
        rig.favourite(slot).numplayers = players;
        rig.favourite(slot).maxplayers = 16;
        rig.favourite(slot).ping = ping;
        query::ShowFavouriteRow(rig.records, rig.favouritestable, slot);
    }
    rig.favouritestable.doubleClick(4, 0);
    EXPECT_EQ(rig.favouritestable.cell(4, 1), "10/16");
    EXPECT_EQ(rig.favouritestable.cell(4, 3), "0/16");
    rig.favouritestable.doubleClick(kPingCol, 0);
    EXPECT_EQ(rig.favouritestable.cell(kPingCol, 1), "9");
    EXPECT_EQ(rig.favouritestable.cell(kPingCol, 3), "120");
}

TEST_F(FavouriteCommands, PasteOffersTheClipboardsServerInTheEditor) {
    struct Case {
        std::string clipboard;
        Names shown; // name, address, port; empty: refused
    };
    const Case cases[] = {
        {"192.0.2.1:7777", {"Another UT Server", "192.0.2.1", "7777"}},
        {"192.0.2.1:abc", {"Another UT Server", "192.0.2.1", "7777"}},
        {"192.0.2.1", {"Another UT Server", "192.0.2.1", "7777"}},
        {"unreal://192.0.2.1:7777 Name", {"Name", "192.0.2.1", "7777"}},
        {"unreal://ut.example.net:7790 " + std::string(140, 'x'),
         {std::string(127, 'x'), "ut.example.net", "7790"}},
        {"no address at all", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        FavouritesRig rig;
        rig.platform.clipboard = c.clipboard;
        Names shown;
        rig.answerEditor(ModalResult::Ok, [&](favourites::TfrmFavourite& editor) {
            shown = {editor.txtServername.text(), editor.txtHostip.text(),
                     editor.txtHostport.text()};
        });
        rig.actFromClip.execute();
        EXPECT_EQ(shown, c.shown);
        // An empty shown means the editor callback never ran.
        if (c.shown.empty()) {
            EXPECT_EQ(rig.platform.messages.size(), 1U);
            EXPECT_EQ(rig.records.favouriteEnd, 1);
            EXPECT_FALSE(rig.favs.favouritesChanged);
        } else {
            EXPECT_TRUE(rig.platform.messages.empty());
            EXPECT_EQ(rig.names(), Names{c.shown[0]});
            EXPECT_EQ(rig.favourite(1).address, c.shown[1]);
            EXPECT_TRUE(rig.favs.favouritesChanged);
        }
    }
}

TEST_F(FavouriteCommands, CopyPutsTheWatchedServerOnTheClipboard) {
    rig.addFavourite("My server", "192.0.2.1", "7777");
    rig.records.serverRows = 1;
    auto& listed = rig.records.serverList[1];
    listed.hostname = "Listed";
    listed.address = "198.51.100.4";
    listed.hostport = "7000";

    rig.records.watchSlot = 1;
    rig.actToClip.execute();
    EXPECT_EQ(rig.platform.clipboard, "unreal://192.0.2.1:7777 My server");
    rig.records.watchSource = query::WatchSource::ServerList;
    rig.actToClip.execute();
    EXPECT_EQ(rig.platform.clipboard, "unreal://198.51.100.4:7000 Listed");

    // A watched slot that holds nothing (an empty list) leaves the clipboard.
    rig.records.watchSlot = 2;
    rig.platform.clipboard = "kept";
    rig.actToClip.execute();
    rig.records.watchSource = query::WatchSource::Favourites;
    rig.actToClip.execute();
    EXPECT_EQ(rig.platform.clipboard, "kept");
}

// The selected row is mapped through the sort to its server slot. Row 3 of the descending order
// Charlie Bravo Alpha is Alpha, in slot 2. The answered data is copied too: "DeathMatchPlus" shows
// as "Deathmatch" and the ping is 60, which is 30 × 2.
TEST_F(FavouriteCommands, AddToFavoritesTakesTheRowsServerOnceThroughTheSortedTable) {
    const char* names[] = {"Charlie", "Alpha", "Bravo"};
    for (int slot = 1; slot <= 3; ++slot) {
        auto& server = rig.records.serverList[static_cast<std::size_t>(slot)];
        server.hostname = names[slot - 1];
        server.address = "192.0.2." + std::to_string(slot);
        server.hostport = "7777";
        server.gametype = "DeathMatchPlus";
        server.responded = true;
        server.ping = 30 * slot;
        rig.servertable.setRow(slot, query::serverRowCells(server));
    }
    rig.records.serverRows = 3;
    rig.servertable.toggleSort(1); // descending by name: Charlie Bravo Alpha
    rig.servertable.setSelectedRow(3);

    rig.actAddToFavorites.execute();
    EXPECT_EQ(rig.names(), Names{"Alpha"});
    EXPECT_EQ(rig.row(1), (Names{"", "Alpha", "Deathmatch", "", "0/0", "60"}));
    EXPECT_TRUE(rig.favourite(1).responded);
    EXPECT_TRUE(rig.favs.favouritesChanged);

    // The same address and port is refused with a message.
    rig.actAddToFavorites.execute();
    EXPECT_EQ(rig.platform.messages, Names{"Is already a favourite"});
    EXPECT_EQ(rig.records.favouriteEnd, 2);

    // The same address on another port is another server.
    rig.records.serverList[2].hostport = "7778";
    rig.actAddToFavorites.execute();
    EXPECT_EQ(rig.names(), (Names{"Alpha", "Alpha"}));
    EXPECT_EQ(rig.favourite(2).hostport, "7778");

    // Rows that hold no answer: Bravo's slot 3 is past the answers now.
    rig.records.serverRows = 2;
    for (int row : {-1, 0, 2, 4}) {
        rig.servertable.setSelectedRow(row);
        rig.actAddToFavorites.execute();
    }
    EXPECT_EQ(rig.records.favouriteEnd, 3);
    EXPECT_EQ(rig.platform.messages.size(), 1U);
}

// Ninety-nine favourites fill the list, and favouriteEnd reaches 100. All three adding commands
// are refused, each with one message and no editor. The last slot keeps its favourite and the flag
// stays clear.
TEST_F(FavouriteCommands, AFullListTakesNoMoreAndWritesNothing) {
    for (int i = 1; i <= 99; ++i) {
        rig.addFavourite("Server " + std::to_string(i), "192.0.2.1", std::to_string(7000 + i));
    }
    ASSERT_EQ(rig.records.favouriteEnd, 100);
    rig.records.serverList[1].address = "198.51.100.1";
    rig.records.serverList[1].hostport = "7777";
    rig.records.serverRows = 1;
    rig.servertable.setSelectedRow(1);
    rig.platform.clipboard = "198.51.100.2:7777";

    rig.actAddFavorite.execute();
    rig.actFromClip.execute();
    rig.actAddToFavorites.execute();
    EXPECT_TRUE(rig.platform.modalForms.empty());
    EXPECT_EQ(rig.platform.messages.size(), 3U);
    EXPECT_EQ(rig.platform.messages[0],
              "The favourites list is full: it holds 99 servers. Remove one first.");
    EXPECT_EQ(rig.records.favouriteEnd, 100);
    EXPECT_EQ(rig.favourite(99).hostname, "Server 99");
    EXPECT_FALSE(rig.favs.favouritesChanged);

    // Removing the last of 99 reads no slot past the list.
    rig.favouritestable.setSelectedRow(99);
    rig.actRemoveFavorite.execute();
    EXPECT_EQ(rig.records.favouriteEnd, 99);
    EXPECT_EQ(rig.row(99), Names(6));
}

} // namespace
} // namespace testing_favourites
