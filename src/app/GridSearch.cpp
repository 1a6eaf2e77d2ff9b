/*
 * Searches a string grid's data cells for text, the way a find command does. findInGrid numbers
 * the searched cells row by row, picks a start from the `from` cell, and steps once through all of
 * them with wraparound. cellMatches tests each visible cell, using matchesAt for the raw
 * comparison and isWordByte for whole-word boundaries.
 */
#include "app/GridSearch.h"

#include <cstddef>
#include <string_view>

namespace app {

namespace {

// Only ASCII capitals are folded; other bytes, UTF-8 included, compare as they are.
char fold(char c, bool matchCase) {
    if (matchCase || c < 'A' || c > 'Z') {
        return c;
    }
    return static_cast<char>(c - 'A' + 'a');
}

bool isWordByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' ||
           b >= 0x80;
}

bool matchesAt(std::string_view cell, std::string_view text, std::size_t at, bool matchCase) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (fold(cell[at + i], matchCase) != fold(text[i], matchCase)) {
            return false;
        }
    }
    return true;
}

bool cellMatches(std::string_view cell, const FindOptions& options) {
    const std::string_view text = options.text;
    if (text.size() > cell.size()) {
        return false;
    }
    // A failed word boundary does not end the scan: in "xab ab" the text "ab" fails at 1 but
    // matches at 4.
    for (std::size_t at = 0; at + text.size() <= cell.size(); ++at) {
        if (!matchesAt(cell, text, at, options.matchCase)) {
            continue;
        }
        if (!options.wholeWords) {
            return true;
        }
        const bool startsWord = at == 0 || !isWordByte(cell[at - 1]);
        const std::size_t end = at + text.size();
        const bool endsWord = end == cell.size() || !isWordByte(cell[end]);
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<FindHit> findInGrid(const tk::StringGrid& grid, const FindOptions& options,
                                  GridCell from) {
    if (options.text.empty()) {
        return std::nullopt;
    }
    const int firstRow = grid.fixedRows();
    const int rows = grid.rowCount() - firstRow;
    int firstCol = grid.fixedCols();
    int cols = grid.colCount() - firstCol;
    if (options.currentColumnOnly) {
        if (options.column < grid.fixedCols() || options.column >= grid.colCount()) {
            return std::nullopt;
        }
        firstCol = options.column;
        cols = 1;
    }
    if (rows <= 0 || cols <= 0) {
        return std::nullopt;
    }
    // A cell's linear index is (row-firstRow)*cols + (col-firstCol); long long keeps rows*cols
    // from overflowing int.
    const long long count = static_cast<long long>(rows) * cols;

    // The cells in search order are 0 .. count-1. `start` is the first one
    // looked at; the cell at `from` (when it is a searched cell) comes last.
    long long start = options.backward ? count - 1 : 0;
    if (from.row >= firstRow && from.row < grid.rowCount()) {
        // E.g. with 3 rows of 4 columns (count 12) and `from` in the second data row's third
        // column, at is 6 and a forward start is 7. The steps reach indices 7 to 18, and 12 onward
        // wrap to 0..6, so the search ends on `from` itself.
        const long long rowBase = static_cast<long long>(from.row - firstRow) * cols;
        if (from.col < firstCol) {
            // A column left of the searched ones stands before its row. Forward starts at the
            // row's first cell; backward starts at the end of the row above, which is -1 for the
            // first row and wraps.
            start = options.backward ? rowBase - 1 : rowBase;
        } else if (from.col >= firstCol + cols) {
            start = options.backward ? rowBase + cols - 1 : rowBase + cols;
        } else {
            const long long at = rowBase + (from.col - firstCol);
            start = options.backward ? at - 1 : at + 1;
        }
    }

    for (long long step = 0; step < count; ++step) {
        long long index = options.backward ? start - step : start + step;
        const bool wrapped = index < 0 || index >= count;
        // Brings negative and too-large indices back into 0..count-1.
        index = ((index % count) + count) % count;
        const GridCell cell{firstCol + static_cast<int>(index % cols),
                            firstRow + static_cast<int>(index / cols)};
        // Hidden rows use up steps but never match.
        if (!grid.rowHidden(cell.row) && cellMatches(grid.cell(cell.col, cell.row), options)) {
            return FindHit{cell, wrapped};
        }
    }
    return std::nullopt;
}

} // namespace app
