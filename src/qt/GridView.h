#pragma once

#include "qt/GridModel.h"

#include <QTableView>

#include <vector>

class QTimer;

namespace tk {
class StringGrid;
}

namespace gui {

class ImageList;

// A table view that mirrors a core string grid: whole-row selection,
// resizable columns whose widths live in the grid, alternate rows in the
// info-background and window colours, per-cell images and the grid's own
// drawing handler. User input goes to the grid: a row click or keyboard move
// selects, a double click on a cell or on a header section double-clicks.
// Until the user sets widths of his own, no header text is cut, the other
// columns take what their header and the rows in view need (at most their
// own width) and the fill column takes the rest. The sort arrow points the way the rows
// run: down for a descending sort. Rows the grid hides are hidden.
class GridView final : public QTableView {
    Q_OBJECT
public:
    struct Options {
        GridModel::Options model;
        // Let the last column take the rest of the width (for grids whose
        // widths are not stored).
        bool stretchLastColumn = false;
        // The column that takes the width to spare (the first text column)
        // until the user sets widths of his own; -1 for none.
        int fillColumn = -1;
    };

    GridView(tk::StringGrid& grid, const ImageList& images, Options options,
             QWidget* parent = nullptr);

    [[nodiscard]] GridModel& gridModel() const { return *m_model; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidths();
    void applyWidth(int col);
    // Fits the widths again soon: the rows in view changed.
    void refitLater();
    // The widths the columns show: the grid's, or more for the sort arrow;
    // while fitting, the others' as narrow as their texts allow and the fill
    // column's the rest.
    [[nodiscard]] std::vector<int> shownWidths() const;
    // The width the header's text needs without the sort arrow.
    [[nodiscard]] int headerTextWidth(int col) const;
    // The width the texts and images of the rows in view need.
    [[nodiscard]] int contentWidth(int col) const;
    [[nodiscard]] bool fitting() const;
    void applySelection();
    // Hides the model rows the grid hides, shows the others (first to last).
    void applyHiddenRows(int first, int last);
    // Lets the rows' header place its rows once for a run of rows hidden or
    // shown.
    void holdHeaderUpdates();
    void applySortIndicator();
    void userResized(int col, int newSize);
    void userMoved(const QModelIndex& current);

    tk::StringGrid& m_grid;
    GridModel* m_model;
    bool m_stretchLast;
    int m_fillColumn;
    // Set while the view follows the grid, so that following is not
    // mistaken for user input.
    bool m_following = false;
    QTimer* m_refit;
};

} // namespace gui
