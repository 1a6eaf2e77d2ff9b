/*
 * Tests the filter bar laid on the server table. The bar reads its controls into FilterCriteria
 * and looks up each data slot's record through the function it was given. It then hides or shows
 * grid rows without moving or deleting them, and reports how many are shown of those found.
 * FilterRig fills records and rows by hand the way the sweep does, so tests can count shown rows,
 * hidden-row signals, selection and the game-type choices. The last test runs the real sweep on
 * the fake backend with the bar on its table.
 */
#include "ServerListRig.h"

#include "query/ReplyText.h"
#include "query/ServerTables.h"
#include "serverlist/FilterBar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using serverlist::FilterBar;
using serverlist::FilterCriteria;

constexpr int kNameCol = 1;
constexpr int kPingCol = 5;

// A table of all servers with its filter bar, filled by hand.
struct FilterRig {
    // Members are built in declaration order, so records exists before the bar's lookup can use
    // it, and the table before the bar that is given it.
    std::unique_ptr<query::ServerRecords> recordsPtr = std::make_unique<query::ServerRecords>();
    query::ServerRecords& records = *recordsPtr;
    tk::StringGrid table{6, 12, 1, 1};
    // The lookup turns a data slot into its record, so the bar can filter on fields no cell shows,
    // such as the version.
    FilterBar bar{table,
                  [this](int slot) { return records.entry(query::WatchSource::ServerList, slot); }};
    std::vector<FilterCriteria> stored; // what the bar gave to keep

    FilterRig() {
        // LeadingNumber compares cells by their leading number, so 10/16 sorts after 9/16.
        table.setSortMode(tk::StringGrid::SortMode::LeadingNumber);
        bar.wire();
        // Every criteria change the bar reports is kept in stored, in order.
        bar.onChanged = [this](const FilterCriteria& c) { stored.push_back(c); };
    }

    // Stores a server in the next slot and writes its row, as the sweep does.
    int add(const std::string& name, const std::string& gametype, const std::string& map,
            std::int32_t players, std::int32_t ping, const std::string& version = "469") {
        // Slots are taken from 1 upward in arrival order.
        const int slot = ++records.serverRows;
        query::ServerEntry& e = records.serverList[static_cast<std::size_t>(slot)];
        e.hostname = name;
        e.gametype = gametype;
        e.maptitle = map;
        e.mapname = map;
        e.numplayers = players;
        // Eight places, so Charlie with 8 players counts as full.
        e.maxplayers = 8;
        e.ping = ping;
        e.gamever = version;
        e.responded = true;
        // Writes at the slot's current display row, which differs from the slot once the table is
        // sorted.
        table.setRow(table.displayRow(slot), query::serverRowCells(e));
        return slot;
    }

    // Five servers of every kind.
    void fill() {
        // Versions: Bravo 451, Delta empty, the rest 469. Players 5, 0, 8, 2, 3 and pings 40, 120,
        // 60, 300, 90, in slot order.
        add("Alpha Lab CTF", "CTFGame", "Facing Worlds", 5, 40);
        add("Bravo Arena", "DeathMatchPlus", "Deck 16", 0, 120, "451");
        add("Charlie Lab Full", "CTFGame", "Lava Giant", 8, 60);
        add("Delta Duel", "DeathMatchPlus", "Morpheus", 2, 300, "");
        add("Echo Lab TDM", "TeamGamePlus", "Deck 16", 3, 90, "469");
    }

    // The names of the shown rows that hold servers, in display order.
    [[nodiscard]] std::vector<std::string> shown() const {
        std::vector<std::string> names;
        // Starts below the fixed rows and skips rows that are hidden or have no name.
        for (int r = table.fixedRows(); r < table.rowCount(); ++r) {
            if (!table.rowHidden(r) && !table.cell(kNameCol, r).empty()) {
                names.push_back(table.cell(kNameCol, r));
            }
        }
        return names;
    }
};

using Names = std::vector<std::string>;

TEST(TableFilter, TypingHidesTheRowsThatFailAndKeepsTheirDataSlotsAndOrder) {
    FilterRig rig;
    rig.fill();
    EXPECT_EQ(rig.bar.lblShown.caption(), "5 shown of 5 found");
    // Every name but Bravo Arena holds an l. Bravo's type is matched by its shown name Deathmatch,
    // not the stored DeathMatchPlus, so the l in Plus does not let it pass.
    rig.bar.txtFilter.setText("l");
    EXPECT_EQ(rig.shown(),
              (Names{"Alpha Lab CTF", "Charlie Lab Full", "Delta Duel", "Echo Lab TDM"}));
    rig.bar.txtFilter.setText("la");
    EXPECT_EQ(rig.shown(), (Names{"Alpha Lab CTF", "Charlie Lab Full", "Echo Lab TDM"}));
    // The excluded word full hides Charlie Lab Full.
    rig.bar.txtFilter.setText("lab -full");
    EXPECT_EQ(rig.shown(), (Names{"Alpha Lab CTF", "Echo Lab TDM"}));
    EXPECT_EQ(rig.bar.lblShown.caption(), "2 shown of 5 found");
    // Hidden, not removed: every row keeps its slot and its cells.
    for (int slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(rig.table.dataRow(slot), slot);
        EXPECT_EQ(rig.table.cell(kNameCol, slot),
                  rig.records.serverList[static_cast<std::size_t>(slot)].hostname.view());
    }
    EXPECT_TRUE(rig.table.rowHidden(2));
    EXPECT_EQ(rig.records.serverRows, 5);
    ASSERT_FALSE(rig.stored.empty());
    // Only the last criteria are checked; earlier keystrokes reported changes too.
    EXPECT_EQ(rig.stored.back().text, "lab -full");

    rig.bar.txtFilter.setText("");
    EXPECT_EQ(rig.shown().size(), 5U);
    EXPECT_EQ(rig.bar.lblShown.caption(), "5 shown of 5 found");
}

TEST(TableFilter, EachControlOfTheBarHidesWhatItNames) {
    struct Case {
        const char* what;
        void (*set)(FilterBar&);
        Names shown;
    };
    // Each case gets a fresh rig. Max ping 90 keeps 90 itself, text that is not a number in the
    // ping box sets no limit, and the game-type box matches shown type names in any case.
    const std::vector<Case> cases = {
        {"hide empty",
         [](FilterBar& b) { b.chkHideEmpty.setChecked(true); },
         {"Alpha Lab CTF", "Charlie Lab Full", "Delta Duel", "Echo Lab TDM"}},
        {"hide full",
         [](FilterBar& b) { b.chkHideFull.setChecked(true); },
         {"Alpha Lab CTF", "Bravo Arena", "Delta Duel", "Echo Lab TDM"}},
        {"max ping",
         [](FilterBar& b) { b.txtMaxPing.setText("90"); },
         {"Alpha Lab CTF", "Charlie Lab Full", "Echo Lab TDM"}},
        {"max ping not a number",
         [](FilterBar& b) { b.txtMaxPing.setText("x"); },
         {"Alpha Lab CTF", "Bravo Arena", "Charlie Lab Full", "Delta Duel", "Echo Lab TDM"}},
        {"469 and later",
         [](FilterBar& b) { b.chk469.setChecked(true); },
         {"Alpha Lab CTF", "Charlie Lab Full", "Echo Lab TDM"}},
        {"game type",
         [](FilterBar& b) { b.cboGameType.setText("Capture The Flag"); },
         {"Alpha Lab CTF", "Charlie Lab Full"}},
        {"words and checks together",
         [](FilterBar& b) {
             // Deck 16 is the map of Bravo and Echo, and hiding empty servers drops Bravo with 0
             // players.
             b.txtFilter.setText("deck");
             b.chkHideEmpty.setChecked(true);
         },
         {"Echo Lab TDM"}},
    };
    for (const Case& c : cases) {
        FilterRig rig;
        rig.fill();
        c.set(rig.bar);
        EXPECT_EQ(rig.shown(), c.shown) << c.what;
    }
}

TEST(TableFilter, OnlyTheRowsWhoseStateChangesAreHiddenOrShown) {
    FilterRig rig;
    rig.fill();
    std::vector<int> told;
    // rowHiddenChanged fires once for each row whose hidden state flips, with that row's display
    // index.
    rig.table.rowHiddenChanged.connect([&told](int row) { told.push_back(row); });
    rig.bar.txtFilter.setText("lab"); // hides 2 and 4
    EXPECT_EQ(told, (std::vector<int>{2, 4}));
    told.clear();
    // A trailing blank gives the same words, so no row changes and no signal fires.
    rig.bar.txtFilter.setText("lab ");  // the same words
    rig.bar.txtFilter.setText("lab f"); // hides Echo as well
    EXPECT_EQ(told, (std::vector<int>{5}));
}

TEST(TableFilter, AHiddenRowCannotBeSelectedAndTheSelectionLeavesARowThatHides) {
    FilterRig rig;
    rig.fill();
    std::vector<int> watched;
    rig.table.onSelectCell = [&watched](int, int row) { watched.push_back(row); };
    rig.table.select(1, 2); // Bravo
    ASSERT_EQ(rig.table.selectedRow(), 2);

    rig.bar.chkHideEmpty.setChecked(true); // Bravo is empty
    // Hiding the selected row clears the selection.
    EXPECT_EQ(rig.table.selectedRow(), -1);
    rig.table.select(1, 2);
    // Selecting a hidden row is refused and onSelectCell is not called.
    EXPECT_EQ(rig.table.selectedRow(), -1);
    EXPECT_EQ(watched, (std::vector<int>{2})); // no second watch of a hidden row

    // A shown row is selected as ever, and keeps its selection while the
    // filter changes around it.
    rig.table.select(1, 3);
    rig.bar.txtFilter.setText("charlie");
    EXPECT_EQ(rig.table.selectedRow(), 3);
    EXPECT_EQ(watched, (std::vector<int>{2, 3}));
}

TEST(TableFilter, SortingWithHiddenRowsSortsEveryRowAndHidesTheSameServers) {
    FilterRig rig;
    rig.fill();
    rig.bar.txtMaxPing.setText("100"); // hides Bravo (120) and Delta (300)
    rig.table.toggleSort(kPingCol);    // descending
    EXPECT_EQ(rig.shown(), (Names{"Echo Lab TDM", "Charlie Lab Full", "Alpha Lab CTF"}));
    // The hidden rows took their places in the sort: they come first.
    EXPECT_EQ(rig.table.cell(kNameCol, 1), "Delta Duel");
    EXPECT_TRUE(rig.table.rowHidden(1));
    EXPECT_EQ(rig.table.cell(kNameCol, 2), "Bravo Arena");
    EXPECT_TRUE(rig.table.rowHidden(2));

    // A server that arrives in the sorted table is filtered where it lands.
    rig.add("Foxtrot Fast", "CTFGame", "Face", 1, 10);
    rig.add("Golf Slow", "CTFGame", "Face", 1, 999);
    // Descending by ping: Golf goes first and stays hidden, Foxtrot goes last.
    rig.table.sort();
    EXPECT_EQ(rig.shown(),
              (Names{"Echo Lab TDM", "Charlie Lab Full", "Alpha Lab CTF", "Foxtrot Fast"}));
    EXPECT_EQ(rig.bar.lblShown.caption(), "4 shown of 7 found");

    rig.bar.txtMaxPing.setText("");
    EXPECT_EQ(rig.shown(), (Names{"Golf Slow", "Delta Duel", "Bravo Arena", "Echo Lab TDM",
                                  "Charlie Lab Full", "Alpha Lab CTF", "Foxtrot Fast"}));
}

TEST(TableFilter, TheGameTypeChoiceOffersTheTypesSeenAndKeepsTheChosenOne) {
    FilterRig rig;
    const std::string all = FilterBar::kAllGameTypes;
    // Before any row arrives the choice holds only the all-types entry.
    EXPECT_EQ(rig.bar.cboGameType.items(), (Names{all}));
    rig.add("Alpha", "CTFGame", "Face", 1, 40);
    rig.add("Bravo", "DeathMatchPlus", "Deck", 1, 40);
    rig.add("Charlie", "CTFGame", "Face", 1, 40);
    // Seen types are listed by their shown names, each once, though CTFGame arrived twice.
    EXPECT_EQ(rig.bar.cboGameType.items(), (Names{all, "Capture The Flag", "Deathmatch"}));

    rig.bar.cboGameType.setText("Deathmatch");
    EXPECT_EQ(rig.shown(), (Names{"Bravo"}));
    // Bravo's server becomes a CTF server: the choice keeps DeathMatch, which
    // no row shows now.
    query::ServerEntry& bravo = rig.records.serverList[2];
    bravo.gametype = "CTFGame";
    // With no sort active, slot 2 is still display row 2.
    rig.table.setRow(2, query::serverRowCells(bravo));
    EXPECT_EQ(rig.bar.cboGameType.items(), (Names{all, "Capture The Flag", "Deathmatch"}));
    EXPECT_EQ(rig.bar.cboGameType.text(), "Deathmatch");
    EXPECT_TRUE(rig.shown().empty());
    EXPECT_EQ(rig.bar.lblShown.caption(), "0 shown of 3 found");

    // Choosing all types again lets the unseen type go.
    rig.bar.cboGameType.setItemIndex(0);
    rig.add("Delta", "TeamGamePlus", "Face", 1, 40);
    EXPECT_EQ(rig.bar.cboGameType.items(), (Names{all, "Capture The Flag", "Team Deathmatch"}));
    EXPECT_EQ(rig.shown().size(), 4U);
}

TEST(TableFilter, CriteriaFromTheSettingsShowInTheControlsBeforeAnyRowArrives) {
    FilterRig rig;
    FilterCriteria c;
    c.text = "lab";
    c.gameType = "Capture The Flag";
    c.hideEmpty = true;
    c.hideFull = true;
    c.maxPing = 150;
    c.only469 = true;
    // setCriteria fills every control, and criteria reads them back equal to what was set.
    rig.bar.setCriteria(c);
    EXPECT_EQ(rig.bar.criteria(), c);
    EXPECT_EQ(rig.bar.txtMaxPing.text(), "150");
    EXPECT_EQ(rig.bar.cboGameType.text(), "Capture The Flag");
    // Only Alpha passes: Charlie is full at 8 of 8, Bravo and Delta fail the 469 check, and Echo
    // is a team game.
    rig.fill();
    EXPECT_EQ(rig.shown(), (Names{"Alpha Lab CTF"}));
    EXPECT_EQ(rig.bar.cboGameType.text(), "Capture The Flag");
}

// The sweep on the fake backend fills the table while the filter is on.
TEST(TableFilter, RowsArrivingDuringASweepAreFilteredAsTheyCome) {
    testing_serverlist::ServerListRig rig;
    // The bar is laid on the rig's own server table, with a lookup into the rig's records as in
    // FilterRig.
    FilterBar bar(rig.servertable, [&rig](int slot) {
        return rig.records.entry(query::WatchSource::ServerList, slot);
    });
    bar.wire();
    int watched = 0;
    rig.sweep().onWatch = [&watched](int) { ++watched; };
    // The criteria are set before the list is opened, so each row is judged as it arrives.
    bar.chkHideEmpty.setChecked(true);
    bar.txtFilter.setText("lab");

    fake::writeFile(rig.folder.file("master.dat"),
                    "\\ip\\192.0.2.10:7778\\ip\\192.0.2.11:7778\\ip\\192.0.2.12:7778\\final\\");
    rig.actOpenServers.execute();
    const auto answer = [&rig](const std::string& host, const std::string& name, int players) {
        // One sweep tick, so this ping has just been sent; the reply comes 30 ms later.
        rig.platform.clock.advance(20);
        const std::uint32_t sent = rig.platform.clock.tickCount();
        rig.platform.clock.advance(30);
        rig.list.udpping.deliver("\\hostname\\" + name +
                                     "\\hostport\\7777\\gametype\\CTFGame\\maptitle\\Face"
                                     "\\numplayers\\" +
                                     std::to_string(players) + "\\maxplayers\\16\\gamever\\469" +
                                     query::PingStamp(sent) + host + "\\final\\",
                                 host, 7778);
    };
    answer("192.0.2.10", "Lab One", 3);
    EXPECT_FALSE(rig.servertable.rowHidden(1));
    answer("192.0.2.11", "Lab Two", 0); // empty
    EXPECT_TRUE(rig.servertable.rowHidden(2));
    answer("192.0.2.12", "Other", 4); // not a lab
    EXPECT_TRUE(rig.servertable.rowHidden(3));
    EXPECT_EQ(bar.lblShown.caption(), "1 shown of 3 found");
    EXPECT_EQ(rig.records.serverRows, 3);
    // The record keeps the gamever the reply sent, which the version check reads.
    EXPECT_EQ(rig.records.serverList[2].gamever.view(), "469");

    // Row 2 is hidden, so selecting it does not watch it; row 1 is shown and is watched.
    rig.servertable.select(1, 2);
    EXPECT_EQ(watched, 0);
    rig.servertable.select(1, 1);
    EXPECT_EQ(watched, 1);

    // A new list empties the table: nothing is found, nothing stays hidden.
    rig.actOpenServers.execute();
    EXPECT_EQ(bar.lblShown.caption(), "0 shown of 0 found");
    for (int row = 1; row <= 3; ++row) {
        EXPECT_FALSE(rig.servertable.rowHidden(row)) << row;
    }
}

} // namespace
