// The filter bar and the table view it filters: the view hides the rows the
// core hides, one by one and without resetting its model, keeps them hidden
// through a sort and for rows that arrive later, and the bar's widgets drive
// the core's controls.

#include "qt/FilterBarView.h"
#include "qt/GridView.h"
#include "qt/ImageList.h"

#include "query/Records.h"
#include "query/ServerTables.h"
#include "serverlist/FilterBar.h"
#include "toolkit/StringGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FilterViewTest : public ::testing::Test {
protected:
    // The lambda reads m_records when it is called, not when it is made, so it sees every server
    // that add() puts in later. Members are built in declaration order, so m_grid exists before
    // m_bar and m_view take it, and m_barView is built from a finished m_bar.
    FilterViewTest()
        : m_bar(
              m_grid,
              [this](int slot) { return m_records->entry(query::WatchSource::ServerList, slot); }),
          m_view(m_grid, m_images, options()), m_barView(m_bar, QStringLiteral("servertable")) {
        // Row 0 is the grid's one fixed row and holds the column titles; data rows start at
        // display row 1.
        m_grid.setSortMode(tk::StringGrid::SortMode::LeadingNumber);
        m_grid.setRow(0, {"", "Server", "Gametype", "Map", "Players", "Ping"});
        // The servers are added only after wire(), and the game-type test expects their types
        // already listed, so rows filled after wiring reach the bar.
        m_bar.wire();
        add("Alpha Lab", "CTFGame", 5, 40);
        add("Bravo", "DeathMatchPlus", 0, 120);
        add("Charlie Lab", "CTFGame", 8, 60);
        add("Delta", "DeathMatchPlus", 2, 300);
        m_view.resize(400, 300);
        m_view.show();
        m_barView.show();
    }

    static gui::GridView::Options options() {
        gui::GridView::Options o;
        o.model.hideEmptyTail = true;
        return o;
    }

    // The pre-increment makes the first server slot 1, matching the first display row under the
    // header. serverList is indexed by slot.
    void add(const std::string& name, const std::string& type, int players, int ping) {
        const int slot = ++m_records->serverRows;
        query::ServerEntry& e = m_records->serverList[static_cast<std::size_t>(slot)];
        e.hostname = name;
        e.gametype = type;
        e.maptitle = "Face";
        e.numplayers = players;
        e.maxplayers = 8;
        e.ping = ping;
        e.gamever = "469";
        e.responded = true;
        // The row is written at displayRow(slot), not at slot, because after a sort the slot's row
        // may sit elsewhere.
        m_grid.setRow(m_grid.displayRow(slot), query::serverRowCells(e));
    }

    // The names in the rows the view shows, top to bottom.
    [[nodiscard]] std::vector<std::string> shownNames() const {
        std::vector<std::string> names;
        const QAbstractItemModel& model = m_view.gridModel();
        // Hidden rows are still model rows, so this walks all of them in display order and skips
        // the hidden ones; column 1 holds the server name.
        for (int r = 0; r < model.rowCount(); ++r) {
            if (!m_view.isRowHidden(r)) {
                names.push_back(model.index(r, 1).data().toString().toStdString());
            }
        }
        return names;
    }

    template <typename Widget> Widget* widget(const char* name) {
        // Children are found by object name, the prefix given to FilterBarView plus the control's
        // name; a null result means no such widget, which the tests assert against.
        return m_barView.findChild<Widget*>(QLatin1String(name));
    }

    // Declared first, so it is destroyed last and outlives the bar whose lambda reads it.
    std::unique_ptr<query::ServerRecords> m_records = std::make_unique<query::ServerRecords>();
    gui::ImageList m_images;
    // Twelve rows leave room for the header and the six servers the tests add at most.
    tk::StringGrid m_grid{6, 12, 1, 1};
    serverlist::FilterBar m_bar;
    gui::GridView m_view;
    gui::FilterBarView m_barView;
};

using Names = std::vector<std::string>;

TEST_F(FilterViewTest, TypingHidesRowsOneByOneWithoutResettingTheModel) {
    QAbstractItemModelTester tester(&m_view.gridModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Filtering must hide rows in place, so none of these three signals may fire.
    QSignalSpy resets(&m_view.gridModel(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&m_view.gridModel(), &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&m_view.gridModel(), &QAbstractItemModel::rowsRemoved);

    auto* text = widget<QLineEdit>("servertableTxtFilter");
    ASSERT_NE(text, nullptr);
    // keyClicks types one letter at a time, so the filter is applied for "l", "la" and "lab" in
    // turn, each without a reset.
    QTest::keyClicks(text, QStringLiteral("lab"));
    EXPECT_EQ(m_bar.txtFilter.text(), "lab");
    EXPECT_EQ(shownNames(), (Names{"Alpha Lab", "Charlie Lab"}));
    auto* hideFull = widget<QCheckBox>("servertableChkHideFull");
    ASSERT_NE(hideFull, nullptr);
    // Of the two Lab servers, only Charlie Lab has 8 of 8 players, so only it is hidden.
    hideFull->click();
    EXPECT_EQ(shownNames(), (Names{"Alpha Lab"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(m_view.gridModel().rowCount(), 4); // hidden, not removed

    auto* ping = widget<QLineEdit>("servertableTxtMaxPing");
    ASSERT_NE(ping, nullptr);
    // The second click unchecks the box. With the text cleared, a maximum ping of 100 hides Bravo
    // (120) and Delta (300).
    hideFull->click();
    text->clear();
    QTest::keyClicks(ping, QStringLiteral("100"));
    EXPECT_EQ(shownNames(), (Names{"Alpha Lab", "Charlie Lab"}));
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(FilterViewTest, HiddenRowsStayHiddenThroughASortAndForRowsThatArriveLater) {
    QAbstractItemModelTester tester(&m_view.gridModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_bar.chkHideEmpty.setChecked(true); // Bravo
    m_bar.txtMaxPing.setText("200");     // Delta
    // Descending by ping orders Delta 300, Bravo 120, Charlie 60, Alpha 40; with the first two
    // hidden, Charlie Lab and Alpha Lab remain.
    m_grid.toggleSort(5);                // by ping, descending: the model resets
    EXPECT_EQ(shownNames(), (Names{"Charlie Lab", "Alpha Lab"}));
    // Rows added after the sort land after the sorted rows and get the current filters as they
    // arrive.
    add("Echo Lab", "CTFGame", 0, 10); // empty: arrives hidden
    add("Foxtrot", "CTFGame", 3, 20);
    EXPECT_EQ(shownNames(), (Names{"Charlie Lab", "Alpha Lab", "Foxtrot"}));
    // Re-sorting keeps Echo Lab (ping 10) hidden; the shown order 60, 40, 20 is unchanged.
    m_grid.sort();
    EXPECT_EQ(shownNames(), (Names{"Charlie Lab", "Alpha Lab", "Foxtrot"}));
    m_bar.chkHideEmpty.setChecked(false);
    m_bar.txtMaxPing.setText("");
    // With no filters, all six show in descending ping: 300, 120, 60, 40, 20, 10.
    EXPECT_EQ(shownNames(),
              (Names{"Delta", "Bravo", "Charlie Lab", "Alpha Lab", "Foxtrot", "Echo Lab"}));
}

TEST_F(FilterViewTest, AViewBuiltOverAFilteredTableHidesItsRowsFromTheStart) {
    // The program reads its filters and favourites before it builds its
    // windows.
    m_bar.txtFilter.setText("lab");
    // The view is built only after the filter is set, so it must read the hidden state at
    // construction. Rows 1 and 3 are Bravo and Delta, which lack "lab".
    gui::GridView late(m_grid, m_images, options());
    QAbstractItemModelTester tester(&late.gridModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(late.gridModel().rowCount(), 4);
    EXPECT_FALSE(late.isRowHidden(0));
    EXPECT_TRUE(late.isRowHidden(1));
    EXPECT_FALSE(late.isRowHidden(2));
    EXPECT_TRUE(late.isRowHidden(3));
}

TEST_F(FilterViewTest, ASelectedRowThatHidesLeavesNoSelectionInTheView) {
    QAbstractItemModelTester tester(&m_view.gridModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Model row 1 is Bravo, which the grid holds as display row 2 because of the header row.
    m_view.selectionModel()->setCurrentIndex(m_view.gridModel().index(1, 1),
                                             QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    ASSERT_EQ(m_grid.selectedRow(), 2); // Bravo
    // Bravo has 0 players, so hiding empty servers hides the selected row, and both the grid and
    // the view drop the selection.
    m_bar.chkHideEmpty.setChecked(true);
    EXPECT_EQ(m_grid.selectedRow(), -1);
    EXPECT_TRUE(m_view.selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(m_view.isRowHidden(1));
}

TEST_F(FilterViewTest, TheGameTypeChoiceListsTheTypesSeenAndFilters) {
    auto* type = widget<QComboBox>("servertableCboGameType");
    ASSERT_NE(type, nullptr);
    // The list holds one entry for all types plus one per distinct game type among the rows.
    ASSERT_EQ(type->count(), 3);
    EXPECT_EQ(type->itemText(0), QStringLiteral("All game types"));
    EXPECT_EQ(type->itemText(1), QStringLiteral("Capture The Flag"));
    EXPECT_EQ(type->itemText(2), QStringLiteral("Deathmatch"));
    type->setCurrentIndex(2);
    // Qt emits activated only on user interaction, not on setCurrentIndex, so the test emits it
    // itself.
    emit type->activated(2);
    EXPECT_EQ(shownNames(), (Names{"Bravo", "Delta"}));
    // A new type adds an entry, but the current choice stays Deathmatch and still hides the new
    // row.
    add("Echo", "TeamGamePlus", 1, 10);
    EXPECT_EQ(type->count(), 4);
    EXPECT_EQ(type->currentText(), QStringLiteral("Deathmatch"));
    EXPECT_EQ(shownNames(), (Names{"Bravo", "Delta"}));
    auto* shown = m_barView.findChild<QWidget*>(QStringLiteral("servertableLblShown"));
    EXPECT_NE(shown, nullptr);
}

} // namespace
