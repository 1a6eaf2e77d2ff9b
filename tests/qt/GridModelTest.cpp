// The table model over a core string grid, checked by Qt's model tester
// (which stops the program on the first inconsistency) and against the grid
// itself after every change.

#include "qt/GridModel.h"

#include "toolkit/ImageIndex.h"
#include "toolkit/StringGrid.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One case of the parameterised suite: a grid with or without a header row, and a model that hides
// or shows its trailing empty rows.
struct Shape {
    int fixedRows;
    bool hideEmptyTail;
};

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
    // For example, Shape{1, true} is named "HeaderHideEmptyTail".
    return std::string(info.param.fixedRows > 0 ? "Header" : "NoHeader") +
           (info.param.hideEmptyTail ? "HideEmptyTail" : "AllRows");
}

class GridModelTest : public ::testing::TestWithParam<Shape> {
protected:
    // The grid has 3 columns and 6 rows. The tester is declared after the model, so it is built
    // over a finished model and checks every signal from then on, stopping the program at the
    // first inconsistency.
    GridModelTest()
        : m_grid(3, 6, 0, GetParam().fixedRows),
          m_model(m_grid, gui::GridModel::Options{GetParam().hideEmptyTail, false}),
          m_tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal) {
        if (GetParam().fixedRows > 0) {
            // Header titles are filled so expectMirrorsGrid can compare them with headerData.
            m_grid.setRow(0, {"No.", "Player", "Frags"});
        }
    }

    [[nodiscard]] int header() const { return GetParam().fixedRows > 0 ? 1 : 0; }
    [[nodiscard]] bool hideEmptyTail() const { return GetParam().hideEmptyTail; }

    // The rows the model should show, worked out from the grid alone.
    [[nodiscard]] int expectedRows() const {
        int end = m_grid.rowCount();
        if (hideEmptyTail()) {
            while (end > header() && rowIsEmpty(end - 1)) {
                --end;
            }
        }
        return std::max(end - header(), 0);
    }

    [[nodiscard]] bool rowIsEmpty(int displayRow) const {
        // A row is empty only if every cell has no text and no image, so an image alone keeps a
        // row shown.
        for (int c = 0; c < m_grid.colCount(); ++c) {
            if (!m_grid.cell(c, displayRow).empty() ||
                m_grid.cellImage(c, displayRow) != tk::images::kNone) {
                return false;
            }
        }
        return true;
    }

    // The model shows exactly the grid's display rows, in their order.
    void expectMirrorsGrid(const char* step) const {
        SCOPED_TRACE(step);
        // ASSERT_EQ leaves only this helper on failure, so the caller checks HasFatalFailure.
        ASSERT_EQ(m_model.rowCount(), expectedRows());
        ASSERT_EQ(m_model.columnCount(), m_grid.colCount());
        for (int r = 0; r < m_model.rowCount(); ++r) {
            for (int c = 0; c < m_model.columnCount(); ++c) {
                // Model row r is grid display row r + header(); the header row is not a model row
                // but reaches the view through headerData.
                EXPECT_EQ(m_model.index(r, c).data().toString().toStdString(),
                          m_grid.cell(c, r + header()))
                    << "model row " << r << ", column " << c;
            }
        }
        if (header() > 0) {
            for (int c = 0; c < m_grid.colCount(); ++c) {
                EXPECT_EQ(
                    m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
                    m_grid.cell(c, 0));
            }
        }
    }

    // Display row of the n-th data line (1-based, under the header if any).
    [[nodiscard]] int line(int n) const { return n - 1 + header(); }

    tk::StringGrid m_grid;
    gui::GridModel m_model;
    QAbstractItemModelTester m_tester;
};

TEST_P(GridModelTest, FollowsEveryKindOfGridChange) {
    struct Step {
        const char* what;
        std::function<void(tk::StringGrid&)> change;
    };
    // The display rows are worked out once and captured by value, so every step writes the same
    // rows whatever the shape.
    const int l1 = line(1);
    const int l2 = line(2);
    const int l3 = line(3);
    const int l4 = line(4);
    const Step steps[] = {
        {"a cell in the first line", [=](tk::StringGrid& g) { g.setCell(1, l1, "alpha"); }},
        {"a row further down, with empty lines between",
         [=](tk::StringGrid& g) {
             g.setRow(l4, {"4", "delta", "7"});
         }},
        {"a line between",
         [=](tk::StringGrid& g) {
             g.setRow(l2, {"2", "bravo", "30"});
         }},
        {"an image alone in an empty line",
         [=](tk::StringGrid& g) { g.setCellImage(2, l3 + 2, tk::images::kTick); }},
        {"that image goes", [=](tk::StringGrid& g) { g.removeColumnImages(2); }},
        {"a middle line cleared", [=](tk::StringGrid& g) { g.clearRow(l2); }},
        {"the last filled line cleared", [=](tk::StringGrid& g) { g.clearRow(l4); }},
        {"lines again",
         [=](tk::StringGrid& g) {
             g.setRow(l2, {"2", "bravo", "30"});
             g.setRow(l3, {"3", "charlie", "5"});
         }},
        {"sorted", [](tk::StringGrid& g) { g.toggleSort(2); }},
        {"sorted back", [](tk::StringGrid& g) { g.toggleSort(2); }},
        {"more rows", [](tk::StringGrid& g) { g.setRowCount(9); }},
        {"the last row filled",
         [](tk::StringGrid& g) {
             g.setRow(8, {"9", "india"});
         }},
        {"fewer rows, the filled last one gone", [](tk::StringGrid& g) { g.setRowCount(5); }},
        {"a column more", [](tk::StringGrid& g) { g.setColCount(4); }},
        {"a cell in the new column", [=](tk::StringGrid& g) { g.setCell(3, l1, "x"); }},
        {"a column less", [](tk::StringGrid& g) { g.setColCount(2); }},
        {"the fixed rows only", [h = header()](tk::StringGrid& g) { g.setRowCount(h); }},
        {"rows back, all empty", [](tk::StringGrid& g) { g.setRowCount(6); }},
        {"the last row filled once more", [](tk::StringGrid& g) { g.setCell(0, 5, "6"); }},
        {"and cleared: nothing left", [](tk::StringGrid& g) { g.clearRow(5); }},
        {"no rows at all", [](tk::StringGrid& g) { g.setRowCount(0); }},
    };
    expectMirrorsGrid("start");
    for (const Step& step : steps) {
        // The steps run in order, and each starts from the state the last one left.
        step.change(m_grid);
        expectMirrorsGrid(step.what);
        // Later steps would only pile failures on a model already out of step, so the test stops
        // at the first fatal one.
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST_P(GridModelTest, TellsTheViewOnlyOfTheCellsThatChanged) {
    // Both rows are filled before the spies start, so only the three writes below are counted.
    m_grid.setRow(line(1), {"1", "alpha", "10"});
    m_grid.setRow(line(2), {"2", "bravo", "20"});
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&m_model, &QAbstractItemModel::modelReset);

    m_grid.setRow(line(1), {"1", "alpha", "11"});
    m_grid.setRow(line(2), {"2", "bravo", "20"});
    m_grid.setCellImage(1, line(2), tk::images::kCross);

    ASSERT_EQ(changed.count(), 2);
    const auto cell = [](const QList<QVariant>& args) {
        const auto index = args.at(0).toModelIndex();
        // Each signal covers one cell: its top-left and bottom-right indexes are equal.
        EXPECT_EQ(index, args.at(1).toModelIndex());
        return std::pair{index.row(), index.column()};
    };
    EXPECT_EQ(cell(changed.at(0)), (std::pair{0, 2}));
    EXPECT_EQ(cell(changed.at(1)), (std::pair{1, 1}));
    EXPECT_EQ(reset.count(), 0);
}

TEST_P(GridModelTest, ShowsRowsUpToTheLastFilledOneWhenTheTailIsHidden) {
    if (!hideEmptyTail()) {
        // Without hiding, every grid row but the header is a model row, empty or not.
        EXPECT_EQ(m_model.rowCount(), 6 - header());
        return;
    }
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m_model, &QAbstractItemModel::rowsRemoved);
    // All rows are empty, so a hidden tail shows none.
    EXPECT_EQ(m_model.rowCount(), 0);

    // Filling line 3 shows lines 1 to 3 at once.
    m_grid.setCell(0, line(3), "3");
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so one signal covers rows 0 to 2.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
    EXPECT_EQ(m_model.rowCount(), 3);

    // Emptying line 3 takes it and the empty lines above it away.
    m_grid.setCell(0, line(1), "1");
    m_grid.setCell(0, line(3), "");
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 2);
    EXPECT_EQ(m_model.rowCount(), 1);

    // The last line emptied: none is left.
    m_grid.setCell(0, line(1), "");
    // Emptying the last filled line leaves no rows and sends a second removal.
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(removed.count(), 2);
}

// A table that grows by a row per answer shows new rows in batches: a burst of
// rows costs a handful of insertions, not one each, and nothing is lost.
TEST(GridModelGrowth, RowsFilledInABurstAreShownTogether) {
    // 3 columns, 200 rows and one header row; growEveryMs gives the test's name for how the model
    // batches growth.
    tk::StringGrid grid(3, 200, 0, 1);
    gui::GridModel::Options options;
    options.hideEmptyTail = true;
    options.growEveryMs = 100;
    gui::GridModel model(grid, options);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // The first row after a quiet spell shows at once.
    grid.setRow(1, {"", "Alpha", "1"});
    // After a quiet spell, the first filled row is inserted at once, without waiting.
    EXPECT_EQ(model.rowCount(), 1);
    for (int row = 2; row <= 120; ++row) {
        grid.setRow(row, {"", "Server " + std::to_string(row), std::to_string(row)});
    }
    // Emptying a shown row while others wait changes nothing of the batch.
    grid.setRow(1, {"", "", ""});
    // qWaitFor runs the event loop until all 120 data rows show, or for at most 2000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 120; }, 2000)) << model.rowCount();
    EXPECT_LE(inserted.count(), 3);
    EXPECT_EQ(model.index(0, 1).data().toString(), QString());
    EXPECT_EQ(model.index(119, 1).data().toString(), QStringLiteral("Server 120"));

    // Emptying the tail takes the rows away at once, growth or not.
    for (int row = 120; row >= 100; --row) {
        grid.setRow(row, {"", "", ""});
    }
    EXPECT_EQ(model.rowCount(), 99);
}

// A table that grows row by row (the results of Find player) tells the view
// of the new rows alone: the rows it shows already are not laid out again.
TEST(GridModelGrowth, RowsAddedAtTheEndAreInsertedNotReset) {
    for (const bool hideEmptyTail : {false, true}) {
        SCOPED_TRACE(hideEmptyTail);
        // The grid starts with the header row only and grows by four rows per batch.
        tk::StringGrid grid(2, 1, 0, 1);
        gui::GridModel::Options options;
        options.hideEmptyTail = hideEmptyTail;
        gui::GridModel model(grid, options);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        for (int batch = 0; batch < 50; ++batch) {
            const int first = grid.rowCount();
            grid.setRowCount(first + 4);
            for (int row = first; row < first + 4; ++row) {
                grid.setRow(row, {"Player " + std::to_string(row), std::to_string(row)});
            }
        }
        // 50 batches of 4 give 200 data rows, the last at model row 199.
        EXPECT_EQ(model.rowCount(), 200);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(model.index(199, 0).data().toString(), QStringLiteral("Player 200"));
        // Without hiding, each setRowCount can insert one range, at most 50. With hiding, each
        // filled row can be its own insertion, at most 200.
        EXPECT_LE(inserted.count(), hideEmptyTail ? 200 : 50);
    }
}

// Every header and tail combination runs each TEST_P, named by shapeName.
INSTANTIATE_TEST_SUITE_P(Shapes, GridModelTest,
                         ::testing::Values(Shape{1, true}, Shape{1, false}, Shape{0, true},
                                           Shape{0, false}),
                         shapeName);

} // namespace
