// The table view over a core string grid: the user's selection stays on its
// data row while rows come and go and while the grid is sorted, and a sorted
// column's header keeps room for its text beside the sort arrow.

#include "qt/GridView.h"
#include "qt/ImageList.h"

#include "toolkit/StringGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionHeader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GridViewTest : public ::testing::Test {
protected:
    GridViewTest() : m_grid(3, 6, 0, 1), m_view(m_grid, m_images, options()) {
        m_grid.setSortMode(tk::StringGrid::SortMode::Numeric);
        m_grid.setRow(0, {"No.", "Player", "Frags"});
        m_grid.setRow(1, {"1", "alpha", "12"});
        m_grid.setRow(2, {"2", "bravo", "30"});
        m_grid.setRow(3, {"3", "charlie", "7"});
        m_grid.setRow(4, {"4", "delta", "21"});
        m_grid.setColWidth(0, 26);
        m_grid.setColWidth(1, 169);
        m_grid.setColWidth(2, 43);
        m_grid.onSelectCell = [this](int, int) { ++m_userSelections; };
        m_view.resize(400, 300);
        m_view.show();
    }

    static gui::GridView::Options options() {
        gui::GridView::Options o;
        o.model.hideEmptyTail = true;
        return o;
    }

    // What the user does: a click on a row.
    void userSelects(const char* player) {
        const QAbstractItemModel& model = m_view.gridModel();
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.index(r, 1).data().toString() == QLatin1String(player)) {
                m_view.selectionModel()->setCurrentIndex(model.index(r, 1),
                                                         QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
                return;
            }
        }
        FAIL() << "no row " << player;
    }

    // The player the view shows selected, and the one the grid has selected.
    [[nodiscard]] std::string viewSelection() const {
        const QModelIndexList rows = m_view.selectionModel()->selectedRows(1);
        return rows.size() == 1 ? rows.front().data().toString().toStdString() : "(none)";
    }
    [[nodiscard]] std::string gridSelection() const {
        return m_grid.selectedRow() >= 1 ? m_grid.cell(1, m_grid.selectedRow()) : "(none)";
    }

    gui::ImageList m_images;
    tk::StringGrid m_grid;
    gui::GridView m_view;
    int m_userSelections = 0;
};

TEST_F(GridViewTest, KeepsTheUsersRowWhileRowsComeAndGoAndTheGridIsSorted) {
    QAbstractItemModelTester tester(&m_view.gridModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    userSelects("charlie");
    ASSERT_EQ(m_userSelections, 1);

    struct Step {
        const char* what;
        void (*change)(tk::StringGrid&);
    };
    const Step steps[] = {
        {"sorted by frags", [](tk::StringGrid& g) { g.toggleSort(2); }},
        {"a row joins below",
         [](tk::StringGrid& g) {
             g.setRow(5, {"5", "echo", "40"});
         }},
        {"sorted again", [](tk::StringGrid& g) { g.toggleSort(2); }},
        {"the last shown row emptied", [](tk::StringGrid& g) { g.clearRow(g.displayRow(5)); }},
        {"more rows", [](tk::StringGrid& g) { g.setRowCount(9); }},
        {"a row far below",
         [](tk::StringGrid& g) {
             g.setRow(8, {"8", "hotel", "1"});
         }},
        {"sorted once more", [](tk::StringGrid& g) { g.toggleSort(1); }},
        {"fewer rows: the data rows behind charlie go",
         [](tk::StringGrid& g) { g.setRowCount(4); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(m_grid);
        EXPECT_EQ(viewSelection(), "charlie");
        EXPECT_EQ(gridSelection(), "charlie");
        EXPECT_EQ(m_view.selectionModel()->currentIndex().row(),
                  m_view.gridModel().modelRow(m_grid.selectedRow()));
    }
    // None of that was the user's doing.
    EXPECT_EQ(m_userSelections, 1);
}

TEST_F(GridViewTest, ASortedColumnsHeaderHasRoomForItsTextAndTheArrow) {
    m_grid.setUserWidths(true); // the widths below are the user's
    QHeaderView& header = *m_view.horizontalHeader();
    const auto labelWidth = [&header](int col) {
        QStyleOptionHeader opt;
        opt.initFrom(&header);
        opt.state |= QStyle::State_Horizontal;
        opt.orientation = Qt::Horizontal;
        opt.section = col;
        opt.text = header.model()->headerData(col, Qt::Horizontal).toString();
        opt.sortIndicator = QStyleOptionHeader::SortDown;
        opt.rect = QRect(0, 0, header.sectionSize(col), header.height());
        return header.style()->subElementRect(QStyle::SE_HeaderLabel, &opt, &header).width();
    };
    const int frags = header.fontMetrics().horizontalAdvance(QStringLiteral("Frags"));

    m_grid.toggleSort(2);
    ASSERT_TRUE(header.isSortIndicatorShown());
    EXPECT_EQ(header.sortIndicatorSection(), 2);
    EXPECT_GE(labelWidth(2), frags);
    EXPECT_GE(header.sectionSize(2), header.sectionSizeHint(2));

    // The stored width is the user's, not the one widened for the arrow; the
    // column goes back to it when another column is sorted.
    EXPECT_EQ(m_grid.colWidth(2), 43);
    m_grid.toggleSort(1);
    EXPECT_EQ(header.sectionSize(2), 43);
    EXPECT_EQ(header.sectionSize(1), 169);

    // The user narrows the sorted column: the text still fits.
    m_grid.toggleSort(2);
    header.resizeSection(2, 20);
    EXPECT_GE(labelWidth(2), frags);
    EXPECT_EQ(m_grid.colWidth(2), 20);
}

// Focus coming back to a sorted table (a drop-down closed with Escape or
// a command) is no choice of a row: nothing is selected, nobody watched.
TEST_F(GridViewTest, TheFocusComingBackToASortedTableSelectsNoRow) {
    m_grid.toggleSort(2);
    ASSERT_EQ(m_grid.selectedRow(), -1);
    for (const Qt::FocusReason reason :
         {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(&m_view, &in);
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&m_view, &out);
    }
    EXPECT_EQ(m_userSelections, 0);
    EXPECT_EQ(m_grid.selectedRow(), -1);
    // A key moves from there as the user's choice.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&m_view, &in);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&m_view, &down);
    EXPECT_EQ(m_userSelections, 1);
}

// Which way the sort arrow the header draws points: rows of its pixels get
// narrower downwards for an arrow pointing down.
enum class Arrow { Down, Up, None };
Arrow drawnArrow(QHeaderView& header, int col) {
    const QImage image = header.grab().toImage();
    const int right = header.sectionViewportPosition(col) + header.sectionSize(col);
    // The arrow sits at the right end of the section, clear of the text.
    const QRect area(right - 24, 0, 22, image.height());
    const QRgb background = image.pixel(area.left(), area.center().y());
    std::vector<int> widths;
    for (int y = area.top() + 2; y < area.bottom() - 1; ++y) {
        int width = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            width += qAbs(c.lightness() - QColor(background).lightness()) > 60 ? 1 : 0;
        }
        if (width > 0) {
            widths.push_back(width);
        }
    }
    if (widths.size() < 2 || widths.front() == widths.back()) {
        return Arrow::None;
    }
    return widths.front() > widths.back() ? Arrow::Down : Arrow::Up;
}

TEST_F(GridViewTest, TheSortArrowPointsTheWayTheRowsRun) {
    m_grid.setUserWidths(true);
    m_grid.setColWidth(2, 150);
    QHeaderView& header = *m_view.horizontalHeader();
    m_grid.toggleSort(2); // the first sort is descending: 30 comes first
    ASSERT_EQ(m_view.gridModel().index(0, 2).data().toString(), QStringLiteral("30"));
    EXPECT_EQ(drawnArrow(header, 2), Arrow::Down);
    m_grid.toggleSort(2);
    ASSERT_EQ(m_view.gridModel().index(0, 2).data().toString(), QStringLiteral("7"));
    EXPECT_EQ(drawnArrow(header, 2), Arrow::Up);
}

// The roster as it starts: "ngStats" in a column narrower than its text.
TEST(GridViewWidths, TheNameTakesTheRoomToSpareAndNoHeaderIsCutUntilTheUserSetsWidths) {
    gui::ImageList images;
    tk::StringGrid grid(4, 3, 0, 1);
    grid.setRow(0, {"No.", "Player", "Ping", "ngStats"});
    grid.setRow(1, {"1", "A player with a long name", "48", ""});
    const int defaults[] = {26, 169, 47, 12};
    for (int c = 0; c < 4; ++c) {
        grid.setColWidth(c, defaults[c]);
    }
    gui::GridView::Options options;
    options.fillColumn = 1;
    gui::GridView view(grid, images, options);
    view.resize(500, 200);
    view.show();
    QApplication::processEvents();
    QHeaderView& header = *view.horizontalHeader();

    const auto total = [&header] {
        int sum = 0;
        for (int c = 0; c < header.count(); ++c) {
            sum += header.sectionSize(c);
        }
        return sum;
    };
    EXPECT_EQ(total(), view.viewport()->width());
    EXPECT_GT(header.sectionSize(1), 169);
    const int ngStats = header.fontMetrics().horizontalAdvance(QStringLiteral("ngStats"));
    EXPECT_GT(header.sectionSize(3), ngStats);
    EXPECT_EQ(grid.colWidth(1), 169); // the grid keeps its own widths
    EXPECT_EQ(grid.colWidth(3), 12);
    EXPECT_FALSE(grid.userWidths());

    // The window grows: so does the name.
    view.resize(700, 200);
    QApplication::processEvents();
    EXPECT_EQ(total(), view.viewport()->width());

    // The user narrows the name: from now on every width is his as shown.
    const int ngStatsShown = header.sectionSize(3);
    header.resizeSection(1, 120);
    EXPECT_TRUE(grid.userWidths());
    EXPECT_EQ(grid.colWidth(1), 120);
    EXPECT_EQ(grid.colWidth(3), ngStatsShown);
    view.resize(900, 200);
    QApplication::processEvents();
    EXPECT_EQ(header.sectionSize(1), 120);

    // Widths of the user's read back at the next start are shown as they are.
    tk::StringGrid kept(4, 3, 0, 1);
    kept.setRow(0, {"No.", "Player", "Ping", "ngStats"});
    kept.setColWidth(3, 12);
    kept.setUserWidths(true);
    gui::GridView keptView(kept, images, options);
    keptView.resize(500, 200);
    keptView.show();
    QApplication::processEvents();
    EXPECT_EQ(keptView.horizontalHeader()->sectionSize(3), 12);
}

} // namespace
