/*
 * Keeps, for each data row of a grid, whether the row holds a server, whether it passes the
 * current ServerFilter and which game type it counts, then hides failing rows and keeps running
 * totals. wire() connects the grid's cell, layout and append signals. Each path first fits the
 * state vector to the grid's row count with syncRowCount and then rereads rows through update.
 * update adjusts the totals by taking out a row's old state and adding its new one. publishTypes
 * rebuilds the type list only when a type appeared or vanished, and the callbacks tell listeners
 * what changed.
 */
#include "serverlist/TableFilter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace serverlist {

TableFilter::TableFilter(tk::StringGrid& grid, ServerOf serverOf)
    : m_grid(grid), m_serverOf(std::move(serverOf)) {}

void TableFilter::wire() {
    m_grid.cellChanged.connect([this](int, int row) { rowChanged(row); });
    // No row is reread here; counts are compared before and after so that onCountsChanged fires
    // only when rows dropped by a shrink changed found or shown.
    const auto shapeChanged = [this] {
        const int found = m_found;
        const int shown = m_shown;
        syncRowCount();
        publishTypes();
        if ((found != m_found || shown != m_shown) && onCountsChanged) {
            onCountsChanged();
        }
    };
    m_grid.layoutChanged.connect(shapeChanged);
    m_grid.rowsAppended.connect([shapeChanged](int, int) { shapeChanged(); });
    syncRowCount();
}

void TableFilter::syncRowCount() {
    // A negative row count is clamped to zero so the size_t never wraps. Rows past the new count
    // are forgotten before the resize, so their counts and game types leave the totals first.
    const auto rows = static_cast<std::size_t>(std::max(m_grid.rowCount(), 0));
    for (std::size_t data = rows; data < m_rows.size(); ++data) {
        forget(m_rows[data]);
    }
    m_rows.resize(rows);
}

void TableFilter::countType(const std::string& type, int delta) {
    if (type.empty()) {
        return;
    }
    // The list of types changes only when a type appears or its count falls to zero: two "CTF"
    // rows dropping to one leave it as it is.
    const auto [it, added] = m_typeCounts.try_emplace(type, 0);
    it->second += delta;
    if (added || it->second <= 0) {
        m_typesChanged = true;
    }
    if (it->second <= 0) {
        m_typeCounts.erase(it);
    }
}

void TableFilter::count(const RowState& state, int delta) {
    if (state.holds) {
        m_found += delta;
        m_shown += state.passes ? delta : 0;
    }
}

void TableFilter::forget(RowState& state) {
    count(state, -1);
    countType(state.gameType, -1);
    state = RowState{};
}

bool TableFilter::update(int row) {
    // State is kept by data row, so the display row is mapped first; fixed header rows hold no
    // server.
    const int data = m_grid.dataRow(row);
    if (data < m_grid.fixedRows()) {
        return false;
    }
    RowState& state = m_rows[static_cast<std::size_t>(data)];
    const query::ServerEntry* server = m_serverOf(data);
    bool holds = false;
    // A row holds a server only when m_serverOf gives one and at least one cell is non-empty; the
    // loop stops at the first such cell.
    for (int col = 0; server != nullptr && col < m_grid.colCount() && !holds; ++col) {
        holds = !m_grid.cell(col, row).empty();
    }
    RowState next;
    if (holds) {
        FilterRow seen;
        seen.name = m_grid.cell(kNameColumn, row);
        seen.gameType = m_grid.cell(kGameTypeColumn, row);
        seen.map = m_grid.cell(kMapColumn, row);
        seen.mapFile = server->mapname.view();
        seen.version = server->gamever.view();
        seen.players = server->numplayers;
        seen.maxPlayers = server->maxplayers;
        seen.ping = server->ping;
        seen.answered = server->responded;
        next.holds = true;
        next.passes = m_filter.passes(seen);
        // Only answering servers count a game type, so rows still waiting for a reply add nothing
        // to the type list.
        if (seen.answered) {
            next.gameType = seen.gameType;
        }
    }
    m_grid.setRowHidden(row, next.holds && !next.passes);
    if (next.holds == state.holds && next.passes == state.passes &&
        next.gameType == state.gameType) {
        return false;
    }
    // The old state is taken out and the new one added: a row going from passing to failing gives
    // found -1+1 and shown -1+0.
    count(state, -1);
    count(next, 1);
    if (next.gameType != state.gameType) {
        countType(state.gameType, -1);
        countType(next.gameType, 1);
    }
    state = std::move(next);
    return true;
}

void TableFilter::publishTypes() {
    if (!m_typesChanged) {
        return;
    }
    m_typesChanged = false;
    m_gameTypes.clear();
    for (const auto& [type, rows] : m_typeCounts) {
        m_gameTypes.push_back(type);
    }
    if (onGameTypesChanged) {
        onGameTypesChanged();
    }
}

void TableFilter::rowChanged(int row) {
    syncRowCount();
    if (!update(row)) {
        return;
    }
    publishTypes();
    if (onCountsChanged) {
        onCountsChanged();
    }
}

void TableFilter::setCriteria(const FilterCriteria& criteria) {
    if (criteria == m_filter.criteria()) {
        return;
    }
    m_filter = ServerFilter(criteria);
    syncRowCount();
    for (int row = m_grid.fixedRows(); row < m_grid.rowCount(); ++row) {
        (void)update(row);
    }
    if (onCountsChanged) {
        onCountsChanged();
    }
}

} // namespace serverlist
