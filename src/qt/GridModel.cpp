/*
 * Exposes a core string grid as a Qt table model. A grid with fixed rows contributes one header
 * row, and the remaining display rows map one to one to model rows. The model tracks how many rows
 * it shows, and with hideEmptyTail that is only up to the last row holding text or an image. It
 * follows the grid's cell, layout and append signals. It adds or drops rows as cells fill or
 * empty, optionally throttled by a single-shot timer and an elapsed timer. Every change of row
 * count sets changingShape for its duration, so views can tell these moves from user input.
 */
#include "qt/GridModel.h"

#include "qt/DisplayText.h"
#include "qt/Guarded.h"

#include "toolkit/ImageIndex.h"
#include "toolkit/StringGrid.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <algorithm>

namespace gui {

GridModel::GridModel(tk::StringGrid& grid, Options options, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_options(options) {
    // The starting count uses the same rule as every later recount.
    m_shownRows = countShownRows();
    m_growTimer.setSingleShot(true);
    connect(&m_growTimer, &QTimer::timeout, this, [this] { grow(); });
    m_grid.cellChanged.connect(guarded(this, [this](int col, int row) { cellChanged(col, row); }));
    m_grid.layoutChanged.connect(guarded(this, [this] { reset(); }));
    m_grid.rowsAppended.connect(guarded(this, [this](int, int) { rowsAppended(); }));
}

void GridModel::rowsAppended() {
    // Rows come empty: a table that hides its empty tail shows them when
    // their cells are filled (cellChanged); the others show them now.
    if (m_options.hideEmptyTail) {
        return;
    }
    // The rows are the grid's rows less the header row, and never below 0.
    const int rows = std::max(m_grid.rowCount() - headerRows(), 0);
    if (rows <= m_shownRows) {
        return;
    }
    // The flag brackets every begin/end pair in this class, so views know that moves of the
    // current row during it are not user input.
    m_changingShape = true;
    beginInsertRows({}, m_shownRows, rows - 1);
    m_shownRows = rows;
    endInsertRows();
    m_changingShape = false;
}

int GridModel::headerRows() const {
    // There is at most one header row even with more fixed rows. With fixedRows 2, model row 0 is
    // display row 1, and display row 1 is not a header.
    return m_grid.fixedRows() > 0 ? 1 : 0;
}

bool GridModel::rowHoldsSomething(int displayRow) const {
    // A row holds something when any of its cells has text or an image.
    for (int c = 0; c < m_grid.colCount(); ++c) {
        if (!m_grid.cell(c, displayRow).empty() ||
            m_grid.cellImage(c, displayRow) != tk::images::kNone) {
            return true;
        }
    }
    return false;
}

int GridModel::countShownRows() const {
    const int rows = std::max(m_grid.rowCount() - headerRows(), 0);
    if (!m_options.hideEmptyTail) {
        return rows;
    }
    int shown = rows;
    // The count walks up from the bottom past empty rows. For example, with a header and 4000 data
    // rows whose last filled display row is 11, the walk stops at 11 shown rows, model rows 0 to
    // 10.
    while (shown > 0 && !rowHoldsSomething(displayRow(shown - 1))) {
        --shown;
    }
    return shown;
}

void GridModel::reset() {
    m_changingShape = true;
    beginResetModel();
    // A layout change may reorder or resize everything, so the count is taken afresh inside the
    // reset.
    m_shownRows = countShownRows();
    endResetModel();
    m_changingShape = false;
}

void GridModel::cellChanged(int col, int row) {
    // A change in the header row only refreshes that header section.
    if (row < headerRows()) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const int r = modelRow(row);
    if (r < m_shownRows) {
        // Only the last shown row going empty can shrink the table. A middle row that empties
        // stays shown.
        if (m_options.hideEmptyTail && r == m_shownRows - 1 && !rowHoldsSomething(row)) {
            // The last row went empty: drop it and the empty rows above it.
            const int shown = countShownRows();
            // If the recount finds nothing to drop, the change falls through and is reported as a
            // plain data change.
            if (shown < m_shownRows) {
                m_changingShape = true;
                beginRemoveRows({}, shown, m_shownRows - 1);
                m_shownRows = shown;
                endRemoveRows();
                m_changingShape = false;
                return;
            }
        }
        emit dataChanged(index(r, col), index(r, col));
        return;
    }
    // A row beyond the shown ones got something: show everything up to it,
    // at once or at the next turn.
    if (!rowHoldsSomething(row)) {
        return;
    }
    const int every = m_options.growEveryMs;
    if (every <= 0) {
        m_changingShape = true;
        // Every row up to r is inserted, including the empty ones between the old end and r.
        beginInsertRows({}, m_shownRows, r);
        m_shownRows = r + 1;
        endInsertRows();
        m_changingShape = false;
        return;
    }
    // If a growth is already pending, its recount will include this row as well.
    if (m_growTimer.isActive()) {
        return;
    }
    // Before the first growth, the elapsed timer is invalid and counts as a full wait, so the rows
    // show at once. For example, with every at 100 and the last growth 30 ms ago, the timer is set
    // for 70 ms.
    const qint64 waited = m_sinceGrowth.isValid() ? m_sinceGrowth.elapsed() : every;
    if (waited >= every) {
        grow();
    } else {
        m_growTimer.start(static_cast<int>(every - waited));
    }
}

void GridModel::grow() {
    m_growTimer.stop();
    m_sinceGrowth.start();
    // Growth recounts instead of using the triggering row, so every row filled since the last
    // growth is added in one insertion.
    const int shown = countShownRows();
    if (shown <= m_shownRows) {
        return;
    }
    m_changingShape = true;
    beginInsertRows({}, m_shownRows, shown - 1);
    m_shownRows = shown;
    endInsertRows();
    m_changingShape = false;
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const {
    // This applies only to row 0 at the top level, with a valid column, while no rows are shown.
    // data and flags return nothing for this index because row 0 is not below m_shownRows.
    if (row == 0 && m_shownRows == 0 && !parent.isValid() && column >= 0 &&
        column < columnCount()) {
        return createIndex(row, column);
    }
    return QAbstractTableModel::index(row, column, parent);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shownRows;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.colCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shownRows) {
        return {};
    }
    const int row = displayRow(index.row());
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString text = toDisplay(m_grid.cell(col, row));
        // Blank cells give no tooltip instead of an empty one.
        if (role == Qt::ToolTipRole && text.trimmed().isEmpty()) {
            return {};
        }
        return text;
    }
    case Qt::FontRole:
        // row is a display row, and with a header row it is at least 1. boldFirstRow therefore
        // bolds only in grids without fixed rows.
        if (m_options.boldFirstRow && row == 0) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::BackgroundRole:
        // Fixed columns look like the header they continue.
        if (col < m_grid.fixedCols() || (m_options.boldFirstRow && row == 0)) {
            // Fixed columns take the palette's button brush, the same as the header.
            return QApplication::palette().button();
        }
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || headerRows() == 0 || section < 0 ||
        section >= m_grid.colCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // The header labels are the texts of grid row 0.
        return toDisplay(m_grid.cell(section, 0));
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    // The row-0 index of an empty table falls here, so it can be neither selected nor enabled.
    if (!index.isValid() || index.row() >= m_shownRows) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace gui
