/*
 * Holds a grid of text cells, each with an image index, whose data rows are shown in a display
 * order. m_map takes a display row to its data row and m_inverse takes it back. Public row
 * arguments are display rows and go through dataRow before reaching m_cells, m_images and
 * m_hidden, which are indexed by data row. Sorting permutes only the part of m_map after the fixed
 * rows, and clearSort restores identity. Changes are announced through the signals, and the
 * selected display row is moved to follow its data row.
 */
#include "toolkit/StringGrid.h"

#include "toolkit/ImageIndex.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>

namespace tk {

namespace {
// Returned by reference for cells outside the grid, so it lives for the whole program.
const std::string kEmpty;
constexpr int kDefaultWidth = 64;
} // namespace

// A negative column count counts as 0. Rows are built by setRowCount, whose growing branch starts
// the order maps as identity; its rowsAppended has no observers yet.
StringGrid::StringGrid(int colCount, int rowCount, int fixedCols, int fixedRows)
    : m_colCount(std::max(colCount, 0)), m_fixedCols(fixedCols), m_fixedRows(fixedRows),
      m_widths(static_cast<std::size_t>(m_colCount), kDefaultWidth) {
    setRowCount(rowCount);
}

void StringGrid::setColCount(int n) {
    n = std::max(n, 0);
    if (n == m_colCount) {
        return;
    }
    m_colCount = n;
    // Existing rows gain empty cells and kNone images, or lose their last cells; new columns get
    // the default width.
    for (auto& row : m_cells) {
        row.resize(static_cast<std::size_t>(n));
    }
    for (auto& row : m_images) {
        row.resize(static_cast<std::size_t>(n), images::kNone);
    }
    m_widths.resize(static_cast<std::size_t>(n), kDefaultWidth);
    layoutChanged.notify();
}

void StringGrid::setRowCount(int n) {
    n = std::max(n, 0);
    const int old = rowCount();
    if (n == old) {
        return;
    }
    if (n > old) {
        // New data rows go to the end of the display order and nothing else
        // moves: a table that grows row by row costs what it grows by.
        m_map.reserve(static_cast<std::size_t>(n));
        m_inverse.reserve(static_cast<std::size_t>(n));
        // Each new data row d gets display row d at the end. Example: map [0,2,1] grown to 5
        // becomes [0,2,1,3,4], which is still a permutation.
        for (int d = old; d < n; ++d) {
            m_map.push_back(d);
            m_inverse.push_back(d);
        }
        m_cells.resize(static_cast<std::size_t>(n), std::vector<std::string>(m_colCount));
        m_images.resize(static_cast<std::size_t>(n), std::vector<int>(m_colCount, images::kNone));
        m_hidden.resize(static_cast<std::size_t>(n), 0);
        rowsAppended.notify(old, n - old);
        return;
    }
    // Taken before the map changes, because m_selectedRow is a display row under the old order.
    const int selectedData = dataRow(m_selectedRow);
    // Keep the display order of the rows that remain.
    std::vector<int> map;
    map.reserve(static_cast<std::size_t>(n));
    // Dropping data rows at or above n keeps the others in their relative order. Example:
    // [3,1,0,2] shrunk to 2 becomes [1,0].
    for (int d : m_map) {
        if (d < n) {
            map.push_back(d);
        }
    }
    m_map = std::move(map);
    m_cells.resize(static_cast<std::size_t>(n), std::vector<std::string>(m_colCount));
    m_images.resize(static_cast<std::size_t>(n), std::vector<int>(m_colCount, images::kNone));
    m_hidden.resize(static_cast<std::size_t>(n), 0);
    rebuildInverse();
    if (selectedData >= 0 && selectedData < n) {
        // The selection stays on its data row, which a sort may have moved.
        m_selectedRow = displayRow(selectedData);
    } else if (m_selectedRow >= n) {
        // A selection past the new end moves to the nearest shown row at or above the last one, or
        // to -1 when no rows beyond the fixed ones remain.
        m_selectedRow = n > m_fixedRows ? shownRowNear(n - 1) : -1;
    }
    layoutChanged.notify();
}

void StringGrid::rebuildInverse() {
    // m_map must be a permutation of 0..size-1; each data row is given its display position.
    m_inverse.assign(m_map.size(), 0);
    for (std::size_t r = 0; r < m_map.size(); ++r) {
        m_inverse[static_cast<std::size_t>(m_map[r])] = static_cast<int>(r);
    }
}

bool StringGrid::validCell(int col, int row) const {
    return col >= 0 && col < m_colCount && row >= 0 && row < rowCount();
}

const std::string& StringGrid::cell(int col, int row) const {
    if (!validCell(col, row)) {
        return kEmpty;
    }
    // Cells are reached through the data row, so they follow their row through any sort.
    return m_cells[static_cast<std::size_t>(dataRow(row))][static_cast<std::size_t>(col)];
}

void StringGrid::setCell(int col, int row, std::string text) {
    if (!validCell(col, row)) {
        return;
    }
    auto& c = m_cells[static_cast<std::size_t>(dataRow(row))][static_cast<std::size_t>(col)];
    // Writing the same text notifies nothing; cellChanged carries the display row.
    if (c == text) {
        return;
    }
    c = std::move(text);
    cellChanged.notify(col, row);
}

void StringGrid::clearRow(int row) {
    for (int c = 0; c < m_colCount; ++c) {
        // Each cell goes through setCell, so only cells that actually change send cellChanged.
        setCell(c, row, {});
    }
}

void StringGrid::setRow(int row, const std::vector<std::string>& cells) {
    for (int c = 0; c < m_colCount; ++c) {
        // Columns beyond the given list become empty; extra entries are ignored.
        setCell(c, row,
                c < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(c)]
                                                   : std::string());
    }
}

int StringGrid::cellImage(int col, int row) const {
    if (!validCell(col, row)) {
        return images::kNone;
    }
    return m_images[static_cast<std::size_t>(dataRow(row))][static_cast<std::size_t>(col)];
}

void StringGrid::setCellImage(int col, int row, int imageIndex) {
    if (!validCell(col, row)) {
        return;
    }
    auto& i = m_images[static_cast<std::size_t>(dataRow(row))][static_cast<std::size_t>(col)];
    if (i == imageIndex) {
        return;
    }
    i = imageIndex;
    cellChanged.notify(col, row);
}

void StringGrid::removeColumnImages(int col) {
    for (int r = 0; r < rowCount(); ++r) {
        setCellImage(col, r, images::kNone);
    }
}

int StringGrid::dataRow(int displayRow) const {
    // Out of range, including a selection of -1, gives -1, which rowHidden and the selection code
    // treat as no row.
    if (displayRow < 0 || displayRow >= rowCount()) {
        return -1;
    }
    return m_map[static_cast<std::size_t>(displayRow)];
}

int StringGrid::displayRow(int dataRow) const {
    if (dataRow < 0 || dataRow >= rowCount()) {
        return -1;
    }
    return m_inverse[static_cast<std::size_t>(dataRow)];
}

void StringGrid::toggleSort(int col) {
    if (col < 0 || col >= m_colCount) {
        return;
    }
    // The direction flips on every call, also when the column changes. After clearSort, which
    // leaves ascending set, the next toggle sorts descending.
    m_sortAscending = !m_sortAscending;
    m_sortColumn = col;
    sort();
}

namespace {

// The number a cell sorts by in a numeric sort mode; nullopt for none.
std::optional<std::int32_t> sortNumber(StringGrid::SortMode mode, std::string_view text) {
    // Modes other than LeadingNumber need the whole cell to parse. LeadingNumber takes an optional
    // '-' and the digits after it: "12 km" gives 12 and "-3a" gives -3, while "-", "km" and " 5"
    // give none.
    if (mode != StringGrid::SortMode::LeadingNumber) {
        return parseInt(text);
    }
    std::size_t end = text.starts_with('-') ? 1 : 0;
    const std::size_t digits = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    // end == digits means no digit followed the optional minus.
    return end == digits ? std::nullopt : parseInt(text.substr(0, end));
}

} // namespace

bool StringGrid::columnIsNumeric(int col) const {
    bool any = false;
    // Fixed rows and empty cells are skipped. A single non-number makes the column text, and a
    // column with no non-empty cells is not numeric either.
    for (int r = m_fixedRows; r < rowCount(); ++r) {
        const std::string& text = cell(col, r);
        if (text.empty()) {
            continue;
        }
        if (!sortNumber(m_sortMode, text)) {
            return false;
        }
        any = true;
    }
    return any;
}

void StringGrid::sort() {
    if (m_sortColumn < 0 || m_sortColumn >= m_colCount || rowCount() <= m_fixedRows) {
        return;
    }
    const int col = m_sortColumn;
    // A numeric mode still sorts as text unless every non-empty body cell yields a number.
    const bool numeric = m_sortMode != SortMode::Text && columnIsNumeric(col);
    const bool ascending = m_sortAscending;
    auto text = [&](int data) -> const std::string& {
        return m_cells[static_cast<std::size_t>(data)][static_cast<std::size_t>(col)];
    };
    auto before = [&](int a, int b) {
        const std::string& ta = text(a);
        const std::string& tb = text(b);
        // Decided before the direction is applied, so empty cells go last in both directions; two
        // empty cells count as equal.
        if (ta.empty() || tb.empty()) {
            return !ta.empty() && tb.empty(); // empty cells last
        }
        int cmp;
        if (numeric) {
            const auto va = sortNumber(m_sortMode, ta).value_or(0);
            const auto vb = sortNumber(m_sortMode, tb).value_or(0);
            cmp = va < vb ? -1 : (va > vb ? 1 : 0);
            // Equal leading numbers fall back to the whole text, so "5 a" comes before "5 b".
            if (cmp == 0 && m_sortMode == SortMode::LeadingNumber) {
                cmp = ta.compare(tb);
            }
        } else {
            // std::string::compare orders byte by byte; no case or accent folding.
            cmp = ta.compare(tb);
        }
        return ascending ? cmp < 0 : cmp > 0;
    };
    const int selectedData = dataRow(m_selectedRow);
    // A stable sort keeps equal keys in their current display order, so the previous sort column
    // acts as the tie-break; fixed rows stay in place.
    std::stable_sort(m_map.begin() + m_fixedRows, m_map.end(), before);
    rebuildInverse();
    // A selection in the fixed rows, or none at all (-1), is left as it is.
    if (selectedData >= m_fixedRows) {
        m_selectedRow = displayRow(selectedData);
    }
    layoutChanged.notify();
}

void StringGrid::clearSort() {
    // Already in data order with no sort column and ascending set, so nothing changes and
    // layoutChanged is not sent.
    bool unsorted = m_sortColumn < 0 && m_sortAscending;
    for (std::size_t r = 0; unsorted && r < m_map.size(); ++r) {
        unsorted = m_map[r] == static_cast<int>(r);
    }
    if (unsorted) {
        return;
    }
    const int selectedData = dataRow(m_selectedRow);
    // Every row, fixed rows included, returns to data order.
    std::iota(m_map.begin(), m_map.end(), 0);
    rebuildInverse();
    m_sortColumn = -1;
    m_sortAscending = true;
    if (selectedData >= 0) {
        m_selectedRow = displayRow(selectedData);
    }
    layoutChanged.notify();
}

int StringGrid::colWidth(int col) const {
    if (col < 0 || col >= m_colCount) {
        return 0;
    }
    return m_widths[static_cast<std::size_t>(col)];
}

void StringGrid::setColWidth(int col, int width) {
    // Any width value is stored; setting the same width notifies nothing.
    if (col < 0 || col >= m_colCount || m_widths[static_cast<std::size_t>(col)] == width) {
        return;
    }
    m_widths[static_cast<std::size_t>(col)] = width;
    widthChanged.notify(col);
}

void StringGrid::setUserWidths(bool on) {
    if (m_userWidths == on) {
        return;
    }
    m_userWidths = on;
    // -1 tells observers that every column is affected.
    widthChanged.notify(-1);
}

bool StringGrid::rowHidden(int row) const {
    const int data = dataRow(row);
    return data >= 0 && m_hidden[static_cast<std::size_t>(data)] != 0;
}

void StringGrid::setRowHidden(int row, bool hidden) {
    const int data = dataRow(row);
    // Fixed data rows and out-of-range rows are never hidden, and a row already in the requested
    // state sends nothing.
    if (data < m_fixedRows || (m_hidden[static_cast<std::size_t>(data)] != 0) == hidden) {
        return;
    }
    m_hidden[static_cast<std::size_t>(data)] = hidden ? 1 : 0;
    rowHiddenChanged.notify(row);
    // Hiding the selected row clears the selection and announces it.
    if (hidden && row == m_selectedRow) {
        m_selectedRow = -1;
        selectionChanged.notify();
    }
}

int StringGrid::shownRowNear(int row) const {
    // Searches upwards from row, clamped to the last row, down to the first body row, then
    // downwards. Example: with rows 4 to 6 hidden, 6 gives 3. It returns -1 when every body row is
    // hidden.
    row = std::min(row, rowCount() - 1);
    for (int r = row; r >= m_fixedRows; --r) {
        if (!rowHidden(r)) {
            return r;
        }
    }
    for (int r = std::max(row + 1, m_fixedRows); r < rowCount(); ++r) {
        if (!rowHidden(r)) {
            return r;
        }
    }
    return -1;
}

void StringGrid::setSelectedRow(int row) {
    // -1 clears the selection and is accepted, since rowHidden(-1) is false; a hidden row, an
    // out-of-range row or the current row changes nothing.
    if (row < -1 || row >= rowCount() || row == m_selectedRow || rowHidden(row)) {
        return;
    }
    m_selectedRow = row;
    selectionChanged.notify();
}

void StringGrid::select(int col, int row) {
    // A hidden row is ignored entirely. Otherwise onSelectCell runs even when setSelectedRow left
    // the selection as it was.
    if (rowHidden(row)) {
        return;
    }
    setSelectedRow(row);
    if (onSelectCell) {
        onSelectCell(col, row);
    }
}

void StringGrid::doubleClick(int col, int row) {
    // Only forwards to the handler; the selection is not touched.
    if (onDblClickCell) {
        onDblClickCell(col, row);
    }
}

} // namespace tk
