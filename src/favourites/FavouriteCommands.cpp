// The commands that change the list of favourites: add, edit, remove, paste,
// copy and add from the table of all servers.
#include "favourites/Favourites.h"

#include "favourites/ServerLink.h"
#include "query/ServerTables.h"
#include "toolkit/Number.h"

#include <algorithm>

namespace favourites {

namespace {

constexpr int kMaxFavourites = query::kFavouriteSlots - 1;

std::size_t index(int slot) {
    return static_cast<std::size_t>(slot);
}

} // namespace

int Favourites::selectedFavourite() const {
    const tk::StringGrid& table = m_controls.favouritestable;
    const int row = table.selectedRow();
    if (row < table.fixedRows()) {
        return 0;
    }
    const int slot = table.dataRow(row);
    return slot >= 1 && slot < m_records.favouriteEnd ? slot : 0;
}

void Favourites::keepSorted() {
    // Rows are written where their slots are shown: a sorted table is put in
    // order again, its empty rows last.
    tk::StringGrid& table = m_controls.favouritestable;
    if (table.sortColumn() >= 0) {
        table.sort();
    }
}

bool Favourites::roomForOneMore() {
    if (m_records.favouriteEnd < query::kFavouriteSlots) {
        return true;
    }
    m_platform.showMessage("The favourites list is full: it holds " + tk::intText(kMaxFavourites) +
                           " servers. Remove one first.");
    return false;
}

void Favourites::append(const query::ServerEntry& entry) {
    int& end = m_records.favouriteEnd;
    if (end < 1 || end >= query::kFavouriteSlots) {
        return;
    }
    m_records.favourites[index(end)] = entry;
    query::ShowFavouriteRow(m_records, m_controls.favouritestable, end);
    ++end;
    keepSorted();
    favouritesChanged = true;
}

void Favourites::addThroughEditor(const query::ServerEntry& entry) {
    if (m_editing || !roomForOneMore()) {
        return;
    }
    frmFavourite.SetEntry(entry);
    m_editing = true;
    const tk::ModalResult result = m_platform.showModal(frmFavourite.form);
    m_editing = false;
    if (result != tk::ModalResult::Ok) {
        return;
    }
    query::ServerEntry added;
    frmFavourite.GetEntry(added);
    append(added);
}

void Favourites::actAddFavoriteExecute() {
    addThroughEditor(favouriteTemplate());
}

void Favourites::actFromClipExecute() {
    // The tray menu's "Add from clipboard" may come while the editor is open.
    if (m_editing || !roomForOneMore()) {
        return;
    }
    const std::optional<ServerLink> link = parseServerLink(m_platform.clipboardText());
    if (!link) {
        m_platform.showMessage("The clipboard holds no server address. Copy one such as "
                               "192.0.2.1:7777 or unreal://192.0.2.1:7777 first.");
        return;
    }
    query::ServerEntry entry = favouriteTemplate();
    entry.address = link->address;
    entry.hostport = link->port;
    if (!link->name.empty()) {
        entry.hostname = tk::cutText(link->name, decltype(entry.hostname)::kCapacity);
    }
    addThroughEditor(entry);
}

void Favourites::actEditFavoriteExecute() {
    const int slot = selectedFavourite();
    if (slot == 0 || m_editing) {
        return;
    }
    frmFavourite.SetEntry(m_records.favourites[index(slot)]);
    m_editing = true;
    const tk::ModalResult result = m_platform.showModal(frmFavourite.form);
    m_editing = false;
    if (result == tk::ModalResult::Ok && slot < m_records.favouriteEnd) {
        // Only what the editor shows: a reply that came in while it was open
        // stays.
        query::ServerEntry edited;
        frmFavourite.GetEntry(edited);
        query::ServerEntry& favourite = m_records.favourites[index(slot)];
        favourite.hostname = edited.hostname;
        favourite.address = edited.address;
        favourite.hostport = edited.hostport;
        favouritesChanged = true;
    }
    query::ShowFavouriteRow(m_records, m_controls.favouritestable, slot);
}

void Favourites::actRemoveFavoriteExecute() {
    tk::StringGrid& table = m_controls.favouritestable;
    const int row = table.selectedRow();
    const int removed = selectedFavourite();
    if (removed == 0) {
        return;
    }
    const bool watchedFavourite = m_records.watchSource == query::WatchSource::Favourites;
    const int watchedSlot = m_records.watchSlot;
    if (m_records.warRecording && watchedFavourite && watchedSlot == removed) {
        m_platform.showMessage("The favourite whose war is being recorded cannot be removed "
                               "until the war recording stops.");
        return;
    }

    // The favourite shown above the removed one gets the selection (a row
    // a filter hides is not shown).
    int above = 0;
    for (int r = row - 1; r >= table.fixedRows() && above == 0; --r) {
        above = table.rowHidden(r) ? 0 : table.dataRow(r);
    }

    int& end = m_records.favouriteEnd;
    for (int slot = removed; slot < end - 1; ++slot) {
        m_records.favourites[index(slot)] = m_records.favourites[index(slot + 1)];
        query::ShowFavouriteRow(m_records, table, slot);
    }
    m_records.favourites[index(end - 1)] = query::ServerEntry{};
    table.clearRow(table.displayRow(end - 1));
    --end;
    refresh.slotRemoved(removed);
    keepSorted();

    if (above >= 1) {
        table.setSelectedRow(table.displayRow(above > removed ? above - 1 : above));
    } else {
        table.setSelectedRow(table.shownRowNear(table.fixedRows()));
    }
    watchAfterRemoval(removed, watchedFavourite, watchedSlot);
    favouritesChanged = true;
}

void Favourites::watchAfterRemoval(int removedSlot, bool watchedFavourite, int watchedSlot) {
    // Where the favourite watched before is now; 0 when it was removed or the
    // watched server is no favourite.
    int movedTo = 0;
    if (watchedFavourite && watchedSlot != removedSlot) {
        movedTo = watchedSlot > removedSlot ? watchedSlot - 1 : watchedSlot;
    }
    if (m_records.warRecording) {
        // The war goes on with its server, wherever its row went.
        if (movedTo > 0) {
            m_records.watchSlot = movedTo;
        }
        return;
    }
    // The favourite of the selected row is watched now.
    const tk::StringGrid& table = m_controls.favouritestable;
    if (table.selectedRow() < table.fixedRows() && movedTo > 0) {
        // A filter hides every row: the watched favourite stays watched.
        m_records.watchSlot = movedTo;
        return;
    }
    const int row = std::max(table.selectedRow(), table.fixedRows());
    const int slot = table.dataRow(row);
    if (slot == movedTo) {
        m_records.watchSlot = slot; // the same server, one slot up
        return;
    }
    if (onWatch) {
        onWatch(slot);
    } else {
        m_records.watchSource = query::WatchSource::Favourites;
        m_records.watchSlot = slot;
    }
}

void Favourites::actToClipExecute() {
    const query::ServerEntry* entry = m_records.entry(m_records.watchSource, m_records.watchSlot);
    const bool inList = m_records.watchSource == query::WatchSource::Favourites
                            ? m_records.watchSlot < m_records.favouriteEnd
                            : m_records.watchSlot <= m_records.serverRows;
    if (entry == nullptr || !inList) {
        return; // nothing is watched
    }
    m_platform.setClipboardText(serverLinkText(*entry));
}

void Favourites::actAddToFavoritesExecute() {
    const tk::StringGrid& servertable = m_controls.servertable;
    const int row = servertable.selectedRow();
    if (row < servertable.fixedRows()) {
        return;
    }
    const int slot = servertable.dataRow(row);
    if (slot < 1 || slot > m_records.serverRows || slot >= query::kServerListSlots) {
        return; // a row that shows no answer
    }
    const query::ServerEntry& server = m_records.serverList[index(slot)];
    for (int i = 1; i < m_records.favouriteEnd; ++i) {
        const query::ServerEntry& favourite = m_records.favourites[index(i)];
        if (favourite.address == server.address && favourite.hostport == server.hostport) {
            m_platform.showMessage("Is already a favourite");
            return;
        }
    }
    if (roomForOneMore()) {
        append(server);
    }
}

} // namespace favourites
