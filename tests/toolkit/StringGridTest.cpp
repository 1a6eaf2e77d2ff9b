/*
 * Tests a string grid whose display rows map onto data rows. Sorting, hiding and row-count changes
 * reorder that mapping rather than moving cell text, and selection, images and hidden flags stay
 * with their data row. gridOf builds a one-column grid below a fixed header row, and column reads
 * the data rows in display order for comparison. The tests also count what the grid's signals
 * report (cellChanged, layoutChanged, rowsAppended, rowHiddenChanged, selectionChanged) to check
 * that each fires only on a real change and names display rows.
 */
#include "toolkit/StringGrid.h"
#include "toolkit/ImageIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A grid with a header row and one data column, filled from the top.
tk::StringGrid gridOf(const std::vector<std::string>& values,
                      tk::StringGrid::SortMode mode = tk::StringGrid::SortMode::Numeric) {
    // One column, and a row for each value plus header row 0, which no sort moves.
    tk::StringGrid g(1, static_cast<int>(values.size()) + 1, 0, 1);
    g.setSortMode(mode);
    g.setCell(0, 0, "header");
    for (std::size_t i = 0; i < values.size(); ++i) {
        g.setCell(0, static_cast<int>(i) + 1, values[i]);
    }
    return g;
}

std::vector<std::string> column(const tk::StringGrid& g) {
    std::vector<std::string> out;
    // Starting at the fixed rows keeps the header out of every compared column.
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
        out.push_back(g.cell(0, r));
    }
    return out;
}

TEST(StringGrid, FirstSortIsDescendingAndEveryToggleFlips) {
    auto g = gridOf({"5", "30", "", "7"});
    g.toggleSort(0);
    // The empty cell is last in both directions, so it is not ranked as the smallest value.
    EXPECT_EQ(column(g), (std::vector<std::string>{"30", "7", "5", ""}));
    g.toggleSort(0);
    EXPECT_EQ(column(g), (std::vector<std::string>{"5", "7", "30", ""}));
    EXPECT_EQ(g.cell(0, 0), "header");
}

TEST(StringGrid, ComparesNumbersAsNumbersOnlyWhenTheColumnIsNumeric) {
    struct Case {
        std::vector<std::string> values;
        tk::StringGrid::SortMode mode;
        std::vector<std::string> descending;
    };
    // Wherever a column holds a cell that is not a number, or a Numeric column holds fractions,
    // the expected orders are plain text order: x first, then 9 before 10. LeadingNumber reads the
    // leading digits of 5/16 and 10/16, so both 10/16 and 10/12 rank above 5/16. Every mode keeps
    // the empty cell last.
    const Case cases[] = {
        {{"9", "10", "-3"}, tk::StringGrid::SortMode::Numeric, {"10", "9", "-3"}},
        {{"9", "10", "-3"}, tk::StringGrid::SortMode::Text, {"9", "10", "-3"}},
        {{"9", "10", "x"}, tk::StringGrid::SortMode::Numeric, {"x", "9", "10"}},
        {{"b", "", "a"}, tk::StringGrid::SortMode::Text, {"b", "a", ""}},
        {{"5/16", "10/16", "", "10/12"},
         tk::StringGrid::SortMode::LeadingNumber,
         {"10/16", "10/12", "5/16", ""}},
        {{"5/16", "10/16", "x/4"},
         tk::StringGrid::SortMode::LeadingNumber,
         {"x/4", "5/16", "10/16"}},
        {{"5/16", "10/16"}, tk::StringGrid::SortMode::Numeric, {"5/16", "10/16"}},
    };
    for (const auto& c : cases) {
        // Each case's first descending value differs from every other case's, so it names the case
        // that failed.
        SCOPED_TRACE(c.descending.front());
        auto g = gridOf(c.values, c.mode);
        g.toggleSort(0);
        EXPECT_EQ(column(g), c.descending);
    }
}

// After a descending sort of 1, 3, 2, display rows 1 to 3 show data rows 2, 3 and 1. dataRow and
// displayRow stay inverses of each other over every row, the header included.
TEST(StringGrid, SortingMovesTheMappingNotTheData) {
    auto g = gridOf({"1", "3", "2"});
    g.toggleSort(0);
    // Display row 1 now shows data row 2 ("3").
    EXPECT_EQ(g.dataRow(1), 2);
    EXPECT_EQ(g.displayRow(2), 1);
    for (int r = 0; r < g.rowCount(); ++r) {
        EXPECT_EQ(g.displayRow(g.dataRow(r)), r);
    }
    // Writing through the mapping lands in the row that shows the slot.
    g.setCell(0, g.displayRow(1), "100");
    EXPECT_EQ(g.cell(0, 3), "100");
}

TEST(StringGrid, RowCountChangesKeepTheSortedOrderAndGiveNewRowsOneRowEach) {
    auto g = gridOf({"1", "3", "2", "4"});
    g.toggleSort(0);  // 4 3 2 1 -> data rows 4 2 3 1
    // Shrinking to three rows drops data rows 3 and 4 and keeps data rows 2 and 1 in their sorted
    // order, which gives "3" then "1".
    g.setRowCount(3); // data rows 1 and 2 remain, in their display order
    EXPECT_EQ(column(g), (std::vector<std::string>{"3", "1"}));
    g.setRowCount(6); // three rows join; each appears exactly once, at the end
    std::vector<int> seen;
    for (int r = 1; r < g.rowCount(); ++r) {
        seen.push_back(g.dataRow(r));
    }
    // The new data rows 3, 4 and 5 follow the existing mapping without being sorted in.
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 3, 4, 5}));
}

TEST(StringGrid, ImagesFollowTheirRowAndOutOfRangeAccessIsHarmless) {
    auto g = gridOf({"1", "2"});
    // The image belongs to data row 1 ("1"), which the descending sort moves to display row 2.
    g.setCellImage(0, 1, tk::images::kTick);
    g.toggleSort(0);
    EXPECT_EQ(g.cellImage(0, 2), tk::images::kTick);
    g.removeColumnImages(0);
    EXPECT_EQ(g.cellImage(0, 2), tk::images::kNone);

    // Writes to a missing column or row are ignored, reads there give an empty string, and dataRow
    // gives -1.
    g.setCell(5, 1, "x");
    g.setCell(0, 99, "x");
    g.setCell(0, -1, "x");
    EXPECT_EQ(g.cell(5, 1), "");
    EXPECT_EQ(g.cell(0, 99), "");
    EXPECT_EQ(g.dataRow(99), -1);
}

TEST(StringGrid, SelectionFollowsItsDataRowThroughASort) {
    auto g = gridOf({"1", "3", "2"});
    int selected = -1;
    g.onSelectCell = [&](int, int row) { selected = row; };
    // onSelectCell hears the display row; after the sort the selected index has changed, but it
    // still shows "1".
    g.select(0, 1); // "1"
    EXPECT_EQ(selected, 1);
    g.toggleSort(0);
    EXPECT_EQ(g.cell(0, g.selectedRow()), "1");
}

TEST(StringGrid, ClearSortShowsEveryDataRowInItsOwnRowAgain) {
    auto g = gridOf({"1", "3", "2"});
    int layouts = 0;
    g.layoutChanged.connect([&layouts] { ++layouts; });
    // Clearing the sort of a grid that was never sorted fires no layoutChanged.
    g.clearSort();
    EXPECT_EQ(layouts, 0) << "an unsorted grid has nothing to undo";

    g.setSelectedRow(1); // "1"
    g.toggleSort(0);
    g.toggleSort(0);
    ASSERT_EQ(column(g), (std::vector<std::string>{"1", "2", "3"}));
    layouts = 0;
    // Clearing restores the identity mapping, resets the sort column to -1 and the direction to
    // ascending, fires one layout change and keeps the selection on its data row.
    g.clearSort();
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(column(g), (std::vector<std::string>{"1", "3", "2"}));
    for (int r = 0; r < g.rowCount(); ++r) {
        EXPECT_EQ(g.dataRow(r), r);
        EXPECT_EQ(g.displayRow(r), r);
    }
    EXPECT_EQ(g.sortColumn(), -1);
    EXPECT_TRUE(g.sortAscending());
    EXPECT_EQ(g.cell(0, g.selectedRow()), "1");
    // The next sort is a first sort again: descending.
    g.toggleSort(0);
    EXPECT_EQ(column(g), (std::vector<std::string>{"3", "2", "1"}));
}

// The cells a grid told its observers about, as (col, display row).
using Cells = std::vector<std::pair<int, int>>;

Cells recordChanges(tk::StringGrid& g, const std::function<void(tk::StringGrid&)>& write) {
    Cells seen;
    // The recorder is connected before write runs, so only the changes made by write are captured.
    g.cellChanged.connect([&seen](int col, int row) { seen.emplace_back(col, row); });
    write(g);
    return seen;
}

TEST(StringGrid, TellsObserversOnlyOfCellsThatReallyChanged) {
    // Three columns under a header; row 1 holds "a" "b" "c" with an image in
    // column 2, row 2 holds "x" in column 0, row 3 is empty.
    auto prepared = [] {
        tk::StringGrid g(3, 4, 0, 1);
        g.setRow(1, {"a", "b", "c"});
        g.setCellImage(2, 1, tk::images::kTick);
        g.setCell(0, 2, "x");
        return g;
    };
    struct Case {
        const char* what;
        std::function<void(tk::StringGrid&)> write;
        Cells expected;
    };
    // Each case starts from a fresh grid, so changes are measured against the prepared contents. A
    // shorter row reports only columns 1 and 2 because they held b and c, and clearing row 2
    // reports only column 0, where x stood. Column 3 of a three-column grid and row 4 of a
    // four-row grid lie outside it and report nothing.
    const Case cases[] = {
        {"the same text again", [](tk::StringGrid& g) { g.setCell(1, 1, "b"); }, {}},
        {"a new text", [](tk::StringGrid& g) { g.setCell(1, 1, "B"); }, {{1, 1}}},
        {"the same row again",
         [](tk::StringGrid& g) {
             g.setRow(1, {"a", "b", "c"});
         },
         {}},
        {"a row with one new cell",
         [](tk::StringGrid& g) {
             g.setRow(1, {"a", "b", "C"});
         },
         {{2, 1}}},
        {"a shorter row empties the cells that held something",
         [](tk::StringGrid& g) { g.setRow(1, {"a"}); },
         {{1, 1}, {2, 1}}},
        {"a row written into an empty one",
         [](tk::StringGrid& g) {
             g.setRow(3, {"", "y"});
         },
         {{1, 3}}},
        {"clearing a row with one filled cell", [](tk::StringGrid& g) { g.clearRow(2); }, {{0, 2}}},
        {"clearing an empty row", [](tk::StringGrid& g) { g.clearRow(3); }, {}},
        {"the same image again",
         [](tk::StringGrid& g) { g.setCellImage(2, 1, tk::images::kTick); },
         {}},
        {"another image",
         [](tk::StringGrid& g) { g.setCellImage(2, 1, tk::images::kCross); },
         {{2, 1}}},
        {"removing a column's images",
         [](tk::StringGrid& g) { g.removeColumnImages(2); },
         {{2, 1}}},
        {"removing the images of a column without any",
         [](tk::StringGrid& g) { g.removeColumnImages(0); },
         {}},
        {"writes outside the grid",
         [](tk::StringGrid& g) {
             g.setCell(3, 1, "z");
             g.setRow(4, {"z"});
             g.clearRow(-1);
             g.setCellImage(0, 7, tk::images::kTick);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::StringGrid g = prepared();
        EXPECT_EQ(recordChanges(g, c.write), c.expected);
    }
}

TEST(StringGrid, ChangesAreToldInDisplayRowsOfASortedGrid) {
    auto g = gridOf({"1", "3", "2"});
    g.toggleSort(0); // 3 2 1: data row 1 ("1") shows in display row 3
    const Cells seen = recordChanges(g, [](tk::StringGrid& grid) {
        grid.setCell(0, grid.displayRow(1), "1"); // unchanged
        grid.setCell(0, grid.displayRow(1), "10");
        grid.setCellImage(0, grid.displayRow(2), tk::images::kTick);
    });
    // The unchanged write reports nothing. "10" goes to data row 1, which shows in display row 3,
    // and the image goes to data row 2, which shows in display row 1.
    EXPECT_EQ(seen, (Cells{{0, 3}, {0, 1}}));
}

TEST(StringGrid, SelectionStaysOnItsDataRowWhenRowsComeAndGo) {
    auto g = gridOf({"1", "3", "2", "4"});
    g.toggleSort(0);                   // 4 3 2 1 -> data rows 4 2 3 1
    g.setSelectedRow(g.displayRow(2)); // "3", in display row 2
    g.setRowCount(4);                  // data row 4 goes: 3 2 1 -> data rows 2 3 1
    EXPECT_EQ(g.selectedRow(), 1);
    EXPECT_EQ(g.cell(0, g.selectedRow()), "3");
    g.setRowCount(7); // rows join at the end
    EXPECT_EQ(g.cell(0, g.selectedRow()), "3");
    g.setRowCount(3); // data rows 1 and 2 remain: 3 1
    EXPECT_EQ(g.selectedRow(), 1);
    EXPECT_EQ(g.cell(0, g.selectedRow()), "3");

    // The selected row itself goes: the selection moves to the last row left,
    // or to none when only the header stays.
    auto h = gridOf({"1", "2", "3"});
    // In an unsorted grid, removing the selected last row moves the selection to row 2, the last
    // one left; with only the header left the selection is -1.
    h.setSelectedRow(3);
    h.setRowCount(3);
    EXPECT_EQ(h.selectedRow(), 2);
    h.setRowCount(1);
    EXPECT_EQ(h.selectedRow(), -1);
}

TEST(StringGrid, ALayoutChangeIsToldOnlyWhenTheShapeChanges) {
    tk::StringGrid g(2, 3, 0, 1);
    int layouts = 0;
    std::vector<std::pair<int, int>> appended;
    g.layoutChanged.connect([&layouts] { ++layouts; });
    g.rowsAppended.connect(
        [&appended](int first, int count) { appended.emplace_back(first, count); });
    // Setting the current sizes again fires nothing.
    g.setRowCount(3);
    g.setColCount(2);
    EXPECT_EQ(layouts, 0);
    g.setRowCount(5);
    EXPECT_EQ(layouts, 0) << "rows added at the end move nothing";
    // The appended report gives the first new row, 3, and the count, 2.
    EXPECT_EQ(appended, (std::vector<std::pair<int, int>>{{3, 2}}));
    g.setColCount(3);
    g.setRowCount(4);
    // Adding a column and removing a row each fire one layout change.
    EXPECT_EQ(layouts, 2);

    tk::StringGrid empty(2, 0, 0, 0);
    empty.layoutChanged.connect([&layouts] { ++layouts; });
    // Setting a grid that has no rows to zero rows fires no layout change.
    empty.setRowCount(0);
    EXPECT_EQ(layouts, 2);
}

TEST(StringGrid, RowsAddedToASortedGridComeAtTheEndAndTheRestStays) {
    auto g = gridOf({"1", "3", "2"});
    g.toggleSort(0); // descending: 3, 2, 1
    g.setSelectedRow(1);
    const std::string selected = g.cell(0, g.selectedRow());
    g.setRowCount(g.rowCount() + 2);
    g.setCell(0, g.displayRow(4), "9");
    g.setCell(0, g.displayRow(5), "0");
    EXPECT_EQ(column(g), (std::vector<std::string>{"3", "2", "1", "9", "0"}));
    EXPECT_EQ(g.cell(0, g.selectedRow()), selected);
    for (int r = 0; r < g.rowCount(); ++r) {
        EXPECT_EQ(g.displayRow(g.dataRow(r)), r);
    }
    // sort applies the current column and direction again, so the rows added unsorted, "9" and
    // "0", move to the top and the bottom.
    g.sort();
    EXPECT_EQ(column(g), (std::vector<std::string>{"9", "3", "2", "1", "0"}));
}

} // namespace

namespace {

TEST(StringGrid, HiddenRowsFollowTheirDataThroughASortAndAreToldOnce) {
    auto g = gridOf({"1", "3", "2", "4"});
    std::vector<int> told;
    g.rowHiddenChanged.connect([&told](int row) { told.push_back(row); });
    // Data row 2 holds "3"; rowHiddenChanged fires only for this first change, and with its
    // display row.
    g.setRowHidden(2, true); // "3"
    g.setRowHidden(2, true); // again: nothing to tell
    g.setRowHidden(0, true); // the header never hides
    g.setRowHidden(9, true); // outside: harmless
    EXPECT_EQ(told, (std::vector<int>{2}));
    EXPECT_FALSE(g.rowHidden(0));

    g.toggleSort(0); // descending
    g.toggleSort(0); // ascending: 1 2 3 4
    EXPECT_EQ(column(g), (std::vector<std::string>{"1", "2", "3", "4"}));
    // After the ascending sort, "3" shows in display row 3 and stays hidden there with its text
    // kept.
    EXPECT_TRUE(g.rowHidden(3));
    EXPECT_FALSE(g.rowHidden(2));
    EXPECT_EQ(g.cell(0, 3), "3"); // hidden, not removed

    // The nearest shown row: above first, then below.
    EXPECT_EQ(g.shownRowNear(3), 2);
    g.setRowHidden(1, true);
    g.setRowHidden(2, true);
    // With rows 1 and 2 hidden the search goes below, and it never falls back to the header row,
    // although the header is not hidden.
    EXPECT_EQ(g.shownRowNear(3), 4);
    g.setRowHidden(4, true);
    // With every data row near row 3 hidden, no shown row is found and the result is -1.
    EXPECT_EQ(g.shownRowNear(3), -1);
}

TEST(StringGrid, AHiddenRowIsNeverSelectedAndHidingTheSelectedOneSelectsNone) {
    auto g = gridOf({"1", "2", "3"});
    int selected = 0;
    int moves = 0;
    g.onSelectCell = [&selected](int, int) { ++selected; };
    g.selectionChanged.connect([&moves] { ++moves; });
    g.select(0, 2);
    ASSERT_EQ(g.selectedRow(), 2);
    ASSERT_EQ(selected, 1);

    g.setRowHidden(2, true);
    EXPECT_EQ(g.selectedRow(), -1);
    // One selectionChanged came from the select and one from clearing the selection when its row
    // was hidden.
    EXPECT_EQ(moves, 2);

    g.select(0, 2); // a click that cannot happen on a hidden row does nothing
    g.setSelectedRow(2);
    EXPECT_EQ(g.selectedRow(), -1);
    // Neither select nor setSelectedRow takes a hidden row, and onSelectCell is not called.
    EXPECT_EQ(selected, 1);

    g.setRowHidden(2, false); // shown again: selectable, but not selected again by itself
    EXPECT_EQ(g.selectedRow(), -1);
    g.select(0, 2);
    EXPECT_EQ(g.selectedRow(), 2);
    EXPECT_EQ(selected, 2);

    // The selected last row goes while the row above it is hidden: the
    // selection moves to the nearest shown row.
    g.setRowHidden(2, true);
    // Row 3 is selected while row 2 is hidden; removing row 3 skips row 2 and moves the selection
    // to row 1.
    g.select(0, 3);
    g.setRowCount(3);
    EXPECT_EQ(g.selectedRow(), 1);
}

} // namespace
