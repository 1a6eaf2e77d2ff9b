#pragma once

#include "query/Records.h"
#include "serverlist/ServerFilter.h"
#include "toolkit/StringGrid.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace serverlist {

// Hides the rows of a server table (the table of all servers or the
// favourites) that fail a filter. Rows are hidden, never removed: their
// slots, the watched server and the sort stay as they are. A row is read
// again whenever one of its cells changes, so rows that arrive while a sweep
// fills the table are filtered as they come; a new filter reads every row but
// hides or shows only the rows whose state changes. Rows that hold no server
// are never hidden.
class TableFilter {
public:
    // The server shown in a slot of the table; nullptr for a slot that holds
    // none.
    using ServerOf = std::function<const query::ServerEntry*(int slot)>;

    // The columns of a server table (see query::serverRowCells).
    static constexpr int kNameColumn = 1;
    static constexpr int kGameTypeColumn = 2;
    static constexpr int kMapColumn = 3;

    TableFilter(tk::StringGrid& grid, ServerOf serverOf);
    TableFilter(const TableFilter&) = delete;
    TableFilter& operator=(const TableFilter&) = delete;

    // Follows the grid's cells and row count from now on.
    void wire();

    [[nodiscard]] const FilterCriteria& criteria() const { return m_filter.criteria(); }
    // Applies new criteria to every row; the same criteria change nothing.
    void setCriteria(const FilterCriteria& criteria);

    // Rows that hold a server, and of them the rows shown.
    [[nodiscard]] int found() const { return m_found; }
    [[nodiscard]] int shown() const { return m_shown; }
    // The game types the table shows for servers that answered, sorted.
    [[nodiscard]] const std::vector<std::string>& gameTypes() const { return m_gameTypes; }

    // Reads a row (display row) again.
    void rowChanged(int row);

    std::function<void()> onCountsChanged;
    std::function<void()> onGameTypesChanged;

private:
    struct RowState {
        bool holds = false;
        bool passes = true;
        std::string gameType; // counted in m_typeCounts; empty for none
    };

    // Reads a row and hides or shows it; true when a count or the types changed.
    bool update(int row);
    void syncRowCount();
    // Tells of a changed list of game types.
    void publishTypes();
    void count(const RowState& state, int delta);
    void countType(const std::string& type, int delta);
    void forget(RowState& state);

    tk::StringGrid& m_grid;
    ServerOf m_serverOf;
    ServerFilter m_filter;
    std::vector<RowState> m_rows; // by data row
    std::map<std::string, int> m_typeCounts;
    std::vector<std::string> m_gameTypes;
    bool m_typesChanged = false;
    int m_found = 0;
    int m_shown = 0;
};

} // namespace serverlist
