/*
 * Turns server entries into table cells and makes a favourites or server list slot the watched
 * server. Selecting a favourites row maps it to its slot, then either switches the watch through
 * WatchEntry or, for the slot already watched, only redraws the details. WatchEntry sets
 * watchSource, watchSlot and watchAnswered and copies the entry into currentServer before
 * ShowServerDetails runs, so the details read the new server.
 */
#include "query/ServerTables.h"

#include "query/ServerDisplay.h"
#include "query/Vocabulary.h"
#include "toolkit/Number.h"

namespace query {

namespace {

[[nodiscard]] std::string playersText(const ServerEntry& entry) {
    return tk::intText(entry.numplayers) + "/" + tk::intText(entry.maxplayers);
}

} // namespace

std::vector<std::string> serverRowCells(const ServerEntry& entry) {
    return {"",
            entry.hostname.str(),
            GameTypeName(entry.gametype),
            entry.maptitle.str(),
            playersText(entry),
            tk::intText(entry.ping)};
}

void ShowFavouriteRow(const ServerRecords& records, tk::StringGrid& favouritestable, int slot) {
    // Slot 0 and every slot from kFavouriteSlots on are never drawn.
    if (slot < 1 || slot >= kFavouriteSlots) {
        return;
    }
    const int row = favouritestable.displayRow(slot);
    // A slot that the grid maps into its fixed rows has no data row of its own, and writing there
    // would overwrite the header.
    if (row < favouritestable.fixedRows()) {
        return;
    }
    const ServerEntry& entry = records.favourites[static_cast<std::size_t>(slot)];
    if (entry.responded) {
        favouritestable.setRow(row, serverRowCells(entry));
    } else {
        favouritestable.setRow(row, {"", entry.hostname.str(), "No response", "", "", "9999"});
    }
}

void ServerTables::ShowFavouriteRow(int slot) {
    query::ShowFavouriteRow(m_records, m_controls.favouritestable, slot);
}

void ServerTables::WatchEntry(WatchSource source, int slot) {
    const ServerEntry* entry = m_records.entry(source, slot);
    if (entry == nullptr) {
        return;
    }
    m_records.watchSource = source;
    m_records.watchSlot = slot;
    // Cleared here and set true by the status reply; while it is false, favouriteRefreshed redraws
    // the details after each refresh.
    m_records.watchAnswered = false;
    m_records.currentServer = *entry;

    // The previous server's players go; one empty row stays under the header.
    // Its image goes too, so the empty row shows no ngStats mark.
    tk::StringGrid& rooster = m_controls.rooster;
    for (int row = 1; row < rooster.rowCount(); ++row) {
        rooster.clearRow(row);
    }
    for (int col = 0; col < rooster.colCount(); ++col) {
        rooster.removeColumnImages(col);
    }
    rooster.setRowCount(2);
    m_display.ShowServerDetails();
}

void ServerTables::favouritestableSelectCell(int row) {
    if (m_records.warRecording || row < 1 || row >= m_records.favouriteEnd) {
        return;
    }
    // The display order of the table can differ from slot order, so the row is mapped to its slot
    // and that slot is checked again.
    const int slot = m_controls.favouritestable.dataRow(row);
    if (slot < 1 || slot >= m_records.favouriteEnd) {
        return; // a row that shows no favourite
    }
    // Selecting the watched favourite again keeps its roster and its watchAnswered state instead
    // of restarting the watch.
    if (m_records.watchSource == WatchSource::Favourites && m_records.watchSlot == slot) {
        // Already watched; until it answers, its details follow its row.
        favouriteRefreshed(slot);
        return;
    }
    WatchEntry(WatchSource::Favourites, slot);
}

void ServerTables::favouriteRefreshed(int slot) {
    if (m_records.watchSource == WatchSource::Favourites && m_records.watchSlot == slot &&
        !m_records.watchAnswered) {
        m_display.ShowServerDetails();
    }
}

} // namespace query
