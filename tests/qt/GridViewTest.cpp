// The table view over a core string grid: the user's selection stays on its
// data row while rows come and go and while the grid is sorted, and a sorted
// column's header keeps room for its text beside the sort arrow.

#include "qt/GridView.h"
#include "qt/GridDelegate.h"
#include "qt/ImageList.h"

#include "toolkit/StringGrid.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>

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

// The table of all servers in a narrow page: the columns' own widths add up
// to more than there is. The others give up what their texts do not need,
// never their headers, and the server's name gets the rest, more than its own
// width.
TEST(GridViewWidths, InANarrowTableTheOthersGiveTheNameWhatTheirTextsDoNotNeed) {
    gui::ImageList images;
    tk::StringGrid grid(6, 4, 1, 1);
    grid.setRow(0, {"", "Server", "Gametype", "Map", "Players", "Ping"});
    grid.setRow(
        1, {"", "Skarvell Lab | Live CTF 469", "Capture The Flag", "Facing Worlds", "10/16", "12"});
    grid.setRow(
        2, {"", "Skarvell Lab | Deathmatch 436 empty", "Deathmatch", "Morpheus", "0/8", "140"});
    const int defaults[] = {20, 102, 140, 64, 64, 54};
    for (int c = 0; c < 6; ++c) {
        grid.setColWidth(c, defaults[c]);
    }
    gui::GridView::Options options;
    options.fillColumn = 1;
    gui::GridView view(grid, images, options);
    view.resize(440, 200);
    view.show();
    QApplication::processEvents();
    QHeaderView& header = *view.horizontalHeader();
    const QFontMetrics metrics = view.fontMetrics();

    int total = 0;
    for (int c = 0; c < 6; ++c) {
        total += header.sectionSize(c);
    }
    EXPECT_EQ(total, view.viewport()->width());
    EXPECT_GT(header.sectionSize(1), 102 + 30) << "the name gets what the others give up";
    EXPECT_EQ(header.sectionSize(0), 20) << "the fixed column keeps its width";
    // "Capture The Flag" shows whole in less than its column's own width.
    EXPECT_LT(header.sectionSize(2), 140);
    EXPECT_GE(header.sectionSize(2), metrics.horizontalAdvance(QStringLiteral("Capture The Flag")));
    // A text wider than its column's own width is cut there, as before.
    EXPECT_EQ(header.sectionSize(3), 64);
    // Short texts: the headers keep their room.
    for (const int c : {4, 5}) {
        const QString text = QString::fromStdString(grid.cell(c, 0));
        EXPECT_GE(header.sectionSize(c), header.fontMetrics().horizontalAdvance(text)) << c;
        EXPECT_LT(header.sectionSize(c), defaults[c]) << c;
    }
    EXPECT_EQ(grid.colWidth(2), 140) << "the grid keeps its own widths";

    // A longer game type comes in: its column widens to it, soon.
    const int before = header.sectionSize(2);
    grid.setRow(3, {"", "Lab Crowd #5", "Capture The Flag (IG)", "Curse][", "11/16", "74"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return header.sectionSize(2) > before; }, 2000))
        << before << " " << metrics.horizontalAdvance(QStringLiteral("Capture The Flag (IG)"));
    total = 0;
    for (int c = 0; c < 6; ++c) {
        total += header.sectionSize(c);
    }
    EXPECT_EQ(total, view.viewport()->width());
}

// --- What accessibility tools ask of a table -----------------------------------

// Warnings of Qt's accessible table about cells it cannot make: a child index
// or a row and column that point at no cell.
class AccessibleTableWarnings {
public:
    AccessibleTableWarnings() {
        s_seen.clear();
        m_previous = qInstallMessageHandler(&AccessibleTableWarnings::handle);
    }
    ~AccessibleTableWarnings() { qInstallMessageHandler(m_previous); }
    AccessibleTableWarnings(const AccessibleTableWarnings&) = delete;
    AccessibleTableWarnings& operator=(const AccessibleTableWarnings&) = delete;

    [[nodiscard]] static QStringList seen() { return s_seen; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains(QLatin1String("nvalid index")) ||
            text.contains(QLatin1String("Cannot create accessible child"))) {
            s_seen << text;
        }
    }

    static inline QStringList s_seen;
    QtMessageHandler m_previous;
};

// Asks the table for every child and every cell it claims, as a screen
// reader that comes to the table now; what it answers for each. (Without a
// screen reader on the bus Qt does not keep the interfaces it made before up
// to date: the table's interface is made afresh.)
QStringList askEveryCell(gui::GridView& view) {
    QStringList problems;
    if (QAccessibleInterface* before = QAccessible::queryAccessibleInterface(&view)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(before));
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    if (table == nullptr || table->tableInterface() == nullptr) {
        return {QStringLiteral("no accessible table")};
    }
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* child = table->child(i);
        if (child == nullptr) {
            problems << QStringLiteral("child %1 of %2 missing").arg(i).arg(table->childCount());
        } else if (table->indexOfChild(child) != i) {
            problems
                << QStringLiteral("child %1 says it is %2").arg(i).arg(table->indexOfChild(child));
        }
    }
    QAccessibleTableInterface* cells = table->tableInterface();
    const QAbstractItemModel& model = view.gridModel();
    // The bridge to the desktop's bus finds a column's header through the
    // column's cell in the first row, also in a table without rows.
    for (int c = 0; c < cells->columnCount(); ++c) {
        QAccessibleInterface* first = cells->cellAt(0, c);
        const QString header = model.headerData(c, Qt::Horizontal).toString();
        if (first == nullptr || first->tableCellInterface() == nullptr) {
            problems << QStringLiteral("no first cell in column %1").arg(c);
            continue;
        }
        const QList<QAccessibleInterface*> headers =
            first->tableCellInterface()->columnHeaderCells();
        if (headers.isEmpty() || headers.front()->text(QAccessible::Name) != header) {
            problems << QStringLiteral("column %1 has no header '%2'").arg(c).arg(header);
        }
    }
    for (int r = 0; r < cells->rowCount(); ++r) {
        for (int c = 0; c < cells->columnCount(); ++c) {
            QAccessibleInterface* cell = cells->cellAt(r, c);
            if (cell == nullptr) {
                problems << QStringLiteral("cell %1,%2 missing").arg(r).arg(c);
            } else if (cell->text(QAccessible::Name) != model.index(r, c).data().toString()) {
                problems << QStringLiteral("cell %1,%2 reads '%3'")
                                .arg(r)
                                .arg(c)
                                .arg(cell->text(QAccessible::Name));
            }
        }
    }
    return problems;
}

class GridViewAccessibility : public ::testing::Test {
protected:
    GridViewAccessibility() : m_grid(3, 6, 0, 1) {
        m_grid.setRow(0, {"No.", "Server", "Ping"});
        const char* const rows[][3] = {{"1", "Alpha", "48"},
                                       {"2", "Bravo", "120"},
                                       {"3", "Charlie", "33"},
                                       {"4", "Delta", "999"}};
        int r = 1;
        for (const auto& row : rows) {
            m_grid.setRow(r++, {row[0], row[1], row[2]});
        }
    }

    static gui::GridView::Options options() {
        gui::GridView::Options o;
        o.model.hideEmptyTail = true;
        o.fillColumn = 1;
        return o;
    }

    gui::ImageList m_images;
    tk::StringGrid m_grid;
};

// A filter hides rows, also the selected one; the list empties and fills
// again: the accessible table answers for every cell it claims throughout,
// and names every column's header, without a warning.
TEST_F(GridViewAccessibility, EveryCellOfAFilteredOrEmptyTableAnswers) {
    AccessibleTableWarnings warnings;
    gui::GridView view(m_grid, m_images, options());
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();
    const auto settle = [&view](const char* step) {
        QApplication::processEvents();
        const QStringList problems = askEveryCell(view);
        EXPECT_TRUE(problems.isEmpty())
            << step << ": " << problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(AccessibleTableWarnings::seen().isEmpty())
            << step << ": "
            << AccessibleTableWarnings::seen().join(QLatin1Char('\n')).toStdString();
    };
    settle("filled");

    // The user selects the last row, then a filter hides two rows, that one
    // among them.
    view.setFocus();
    m_grid.select(1, 4);
    m_grid.setRowHidden(2, true);
    m_grid.setRowHidden(4, true);
    settle("filtered");
    m_grid.toggleSort(2);
    settle("filtered and sorted");

    // Every row hidden, then the list emptied: a table of its header only.
    for (int r = 1; r <= 4; ++r) {
        m_grid.setRowHidden(r, true);
    }
    settle("all hidden");
    for (int r = 1; r <= 4; ++r) {
        m_grid.setRowHidden(r, false);
        m_grid.clearRow(r);
    }
    ASSERT_EQ(view.gridModel().rowCount(), 0);
    settle("empty");

    // A new list comes in.
    m_grid.setRow(1, {"1", "Echo", "20"});
    m_grid.select(1, 1);
    settle("filled again");
}

} // namespace

namespace {

TEST(GridDelegateText, ATextTooLongForItsCellIsCutOnOneLineAndFewTextsAreKept) {
    gui::ImageList images;
    tk::StringGrid grid(2, 2, 0, 1);
    grid.setRow(0, {"Server", "Map"});
    grid.setRow(1, {"A server whose name is much too long for its cell", "Deck 16"});
    gui::GridView view(grid, images, {});
    view.resize(300, 120);
    view.show();
    QApplication::processEvents();
    auto* delegate = qobject_cast<gui::GridDelegate*>(view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QFont font = view.font();
    const QFontMetrics metrics(font);

    const QString fits = QStringLiteral("Deck 16");
    EXPECT_EQ(delegate->shownText(fits, font, metrics.horizontalAdvance(fits) + 1), fits);
    const QString name = QString::fromUtf8(grid.cell(0, 1).c_str());
    const int narrow = metrics.horizontalAdvance(name) / 2;
    const QString cut = delegate->shownText(name, font, narrow);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), narrow);
    EXPECT_TRUE(name.startsWith(cut.chopped(1))) << cut.toStdString();
    // The same text in a bold first row is laid out in its own font.
    QFont bold = font;
    bold.setBold(true);
    const QString wide = QStringLiteral("Players and more");
    const int normalWidth = metrics.horizontalAdvance(wide);
    ASSERT_GT(QFontMetrics(bold).horizontalAdvance(wide), normalWidth);
    EXPECT_EQ(delegate->shownText(wide, font, normalWidth), wide);
    EXPECT_NE(delegate->shownText(wide, bold, normalWidth), wide) << "too wide in bold";
    EXPECT_EQ(delegate->shownText(wide, font, normalWidth), wide);
    EXPECT_EQ(delegate->shownText(QStringLiteral("two\nlines"), font, 1000),
              QStringLiteral("two lines"));

    // The cells in view were drawn: the cell of a text shows it, in the
    // text colour; an empty cell shows none.
    // Dark pixels inside the cell of the first row in column col.
    const auto inked = [&view](int col) {
        const QImage shot = view.viewport()->grab().toImage();
        const QRect cell = view.visualRect(view.gridModel().index(0, col)).adjusted(1, 1, -1, -1);
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_GT(inked(0), 20);
    EXPECT_GT(inked(1), 20);
    grid.setCell(1, 1, "");
    QApplication::processEvents();
    EXPECT_EQ(inked(1), 0) << "an emptied cell shows nothing";

    // Texts laid out are kept for the next repaint, but not without end.
    for (int i = 0; i < gui::GridDelegate::kKeptTexts + 100; ++i) {
        (void)delegate->shownText(QString::number(i), font, 1000);
    }
    EXPECT_LE(delegate->keptTexts(), gui::GridDelegate::kKeptTexts);
}

} // namespace
