/*
 * Presents the watched server held in the shared records. Its settings go into the details grid,
 * its players into the roster, and its state goes back into the favourite or server-list slot it
 * came from. The roster's columns all come from one static table, filtered by the player
 * properties in the settings. Building headers, filling rows, finding the ngStats column and
 * drawing cells therefore all agree on one column order. Rows are written where the grid's last
 * sort placed each slot, and the draw handler colours them by team after the grid has drawn.
 */
#include "query/ServerDisplay.h"

#include "query/ServerTables.h"
#include "query/Vocabulary.h"
#include "settings/SettingsBlock.h"
#include "toolkit/Ascii.h"
#include "toolkit/ImageIndex.h"
#include "toolkit/Number.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace query {

namespace {

constexpr int kTextIndent = 3; // pixels between a cell's left edge and its text

// Teams 0 to 3 get their roster colour; any other team number, negative included, is drawn black.
[[nodiscard]] tk::Color teamColor(std::int32_t team) {
    switch (team) {
    case 0:
        return rosterColors::kTeam0;
    case 1:
        return rosterColors::kTeam1;
    case 2:
        return rosterColors::kTeam2;
    case 3:
        return rosterColors::kTeam3;
    default:
        return tk::colors::kBlack;
    }
}

} // namespace

namespace {

// The shown-test of columns that every property set keeps, ngStats among them, so ngStatsColumn
// always finds that column.
bool always(const PlayerProperties&) {
    return true;
}

// The ngStats cell shows its tick or cross as an image over a blank.
constexpr const char* kNgStatsHeader = "ngStats";

// This order is the roster's column order; a column whose shown-test fails is dropped and the ones
// after it move left. The No. cell shows the slot number, not the display row.
const RosterColumn kRosterColumns[] = {
    {"No.", 26, always, [](const PlayerRecord&, int slot) { return tk::intText(slot); }},
    {"Player", 169, always, [](const PlayerRecord& p, int) { return p.name.str(); }},
    {"Frags", 43, always, [](const PlayerRecord& p, int) { return tk::intText(p.frags); }},
    {"Health", 43, [](const PlayerProperties& p) { return p.health; },
     [](const PlayerRecord& p, int) { return p.health.str(); }},
    {"Ping", 47, always, [](const PlayerRecord& p, int) { return tk::intText(p.ping); }},
    {"Team", 43, always, [](const PlayerRecord& p, int) { return TeamName(p.team); }},
    {kNgStatsHeader, 42, always, [](const PlayerRecord&, int) { return std::string(" "); }},
    {"Spree", 64, [](const PlayerProperties& p) { return p.spree; },
     [](const PlayerRecord& p, int) { return SpreeName(p.spree); }},
    {"Weapon", 80, [](const PlayerProperties& p) { return p.weapon; },
     [](const PlayerRecord& p, int) { return p.weapon.str(); }},
    {"Specials", 80, [](const PlayerProperties& p) { return p.inventory; },
     [](const PlayerRecord& p, int) { return p.inventory.str(); }},
};

} // namespace

// Returns pointers into a static table, valid for the whole run; rebuilt on each call, so a
// settings change counts from the next call.
std::vector<const RosterColumn*> rosterColumns(const PlayerProperties& properties) {
    std::vector<const RosterColumn*> columns;
    for (const RosterColumn& column : kRosterColumns) {
        if (column.shown(properties)) {
            columns.push_back(&column);
        }
    }
    return columns;
}

std::vector<std::string> rosterHeaders(const PlayerProperties& properties) {
    std::vector<std::string> headers;
    for (const RosterColumn* column : rosterColumns(properties)) {
        headers.emplace_back(column->header);
    }
    return headers;
}

PlayerProperties playerProperties(const cfg::SettingsBlock& s) {
    return {s.Health, s.Spree, s.Weapon, s.Inventory};
}

ServerDisplay::ServerDisplay(tk::Platform& platform, const cfg::SettingsBlock& settings,
                             ServerRecords& records, WatchControls& controls)
    : m_platform(platform), m_settings(settings), m_records(records), m_controls(controls) {
    m_controls.rooster.setSortMode(tk::StringGrid::SortMode::Numeric);
}

void ServerDisplay::BuildRosterColumns() {
    tk::StringGrid& rooster = m_controls.rooster;
    const std::vector<const RosterColumn*> columns = rosterColumns(playerProperties(m_settings));
    // A column that stays keeps the width the user gave it, wherever it
    // moves; a new one starts at its own width.
    std::map<std::string, int> widths;
    // Widths are keyed by the old header text in row 0; with duplicate headers the first column's
    // width wins, as emplace keeps the first.
    for (int col = 0; col < rooster.colCount(); ++col) {
        widths.emplace(rooster.cell(col, 0), rooster.colWidth(col));
        // The ngStats images go with the column that held them.
        rooster.removeColumnImages(col);
    }
    rooster.setColCount(static_cast<int>(columns.size()));
    // Example: turning Health on moves Ping from column 3 to 4; its header is found in widths, so
    // it keeps its dragged width while Health starts at 43.
    for (int col = 0; col < static_cast<int>(columns.size()); ++col) {
        const RosterColumn& column = *columns[static_cast<std::size_t>(col)];
        const auto kept = widths.find(column.header);
        rooster.setCell(col, 0, column.header);
        rooster.setColWidth(col, kept != widths.end() ? kept->second : column.width);
    }
}

// Recomputes the column list from the current settings on every call, including once per drawn
// cell.
int ServerDisplay::ngStatsColumn() const {
    const std::vector<const RosterColumn*> columns = rosterColumns(playerProperties(m_settings));
    for (std::size_t col = 0; col < columns.size(); ++col) {
        if (columns[col]->header == std::string_view(kNgStatsHeader)) {
            return static_cast<int>(col);
        }
    }
    return -1;
}

void ServerDisplay::ShowRoster() {
    tk::StringGrid& rooster = m_controls.rooster;
    const std::vector<const RosterColumn*> columns = rosterColumns(playerProperties(m_settings));
    const int ngStats = ngStatsColumn();
    // The parser's last record is an empty one; slots 1..n hold the players.
    const int n = std::clamp(m_records.playerEnd - 2, 0, kMaxPlayers);
    // Example: playerEnd 5 means slots 1 to 3 hold players and slot 4 is the parser's empty
    // record, so n is 3 and the grid gets the header plus 3 rows; a playerEnd of 2 or less leaves
    // only the header.
    rooster.setRowCount(n + 1);

    std::vector<std::string> cells(columns.size());
    for (int slot = 1; slot <= n; ++slot) {
        const PlayerRecord& p = m_records.players[static_cast<std::size_t>(slot)];
        for (std::size_t col = 0; col < columns.size(); ++col) {
            cells[col] = columns[col]->cell(p, slot);
        }
        // The row the last sort gave to this slot; the rows are not sorted again.
        const int row = rooster.displayRow(slot);
        rooster.setRow(row, cells);
        // The ngStats cell text is a blank; the image set here is what RoosterDrawCell leaves in
        // place for this column.
        rooster.setCellImage(ngStats, row,
                             p.ngsecret == "Enabled" ? tk::images::kTick : tk::images::kCross);
    }
}

// With no map name the title stands alone; for title "Deck16" and name "DM-Deck16" the text is
// "Deck16  ->  dm-deck16.unr", plus a note when MapInstalled returns false for UTDir.
std::string ServerDisplay::mapText(const ServerEntry& s) const {
    if (s.mapname.empty()) {
        return s.maptitle.str();
    }
    std::string text = s.maptitle.str() + "  ->  " + tk::asciiLower(s.mapname) + ".unr";
    if (!MapInstalled(s.mapname, m_settings.UTDir)) {
        text += " (You don't have this map!)";
    }
    return text;
}

ServerDisplay::DetailRows ServerDisplay::refreshedDetails() const {
    const ServerEntry* entry = m_records.entry(m_records.watchSource, m_records.watchSlot);
    // Any of these gives no rows, which makes ShowServerDetails fall back to fullDetails of
    // currentServer: an answer since choosing, a server-list source, a slot out of range, or a
    // favourite that never responded.
    if (m_records.watchAnswered || m_records.watchSource != WatchSource::Favourites ||
        entry == nullptr || !entry->responded) {
        return {};
    }
    // What the favourite's row knows, from its last info answer.
    const std::vector<std::string> row = serverRowCells(*entry);
    // Cells 2, 4 and 5 of the favourite's table row give game type, players and ping as that table
    // shows them.
    return {
        {"Variable", "Value"},
        {"Server", entry->hostname.str()},
        {"Address", entry->address.str() + ":" + entry->hostport.str()},
        {"GameType", row[2]},
        {"Map", mapText(*entry)},
        {"Players", row[4]},
        {"Ping", row[5]},
        {"Details", kFromTheLastRefresh},
    };
}

void ServerDisplay::ShowServerDetails() {
    const ServerEntry& s = m_records.currentServer;
    DetailRows rows = refreshedDetails();
    if (rows.empty()) {
        rows = fullDetails(s);
    }
    showDetailRows(rows);
}

ServerDisplay::DetailRows ServerDisplay::fullDetails(const ServerEntry& s) const {
    DetailRows rows{
        {"Variable", "Value"},
        {"Server", s.hostname.str()},
        {"Address", s.address.str() + ":" + s.hostport.str()},
        {"Game Version", s.gamever.str()},
        {"Min Game Vers", s.minnetver.str()},
        {"GameType", GameTypeName(s.gametype)},
        {"Map", mapText(s)},
        {"Tournament", s.tournament.str()},
        {"Game style", s.gamestyle.str()},
        {"Max Players", tk::intText(s.maxplayers)},
        {"Players", tk::intText(s.numplayers)},
        {"Goal Team Score", s.goalteamscore.str()},
        {"Balanced Teams", s.balanceteams.str()},
        {"Friendly Fire", s.friendlyfire.str()},
        {"Max Teams", s.maxteams.str()},
    };
    // A limit of zero or less is left out, so the full set has 15 to 17 rows.
    if (s.timelimit > 0) {
        rows.emplace_back("Time limit", tk::intText(s.timelimit));
    }
    if (s.fraglimit > 0) {
        rows.emplace_back("Frag limit", tk::intText(s.fraglimit));
    }
    return rows;
}

void ServerDisplay::showDetailRows(const DetailRows& rows) {
    tk::StringGrid& infos = m_controls.serverInfos;
    // The grid only grows; when 8 refreshed rows follow 17 full ones, rows 8 to 16 are cleared
    // below instead of removed.
    if (infos.rowCount() < static_cast<int>(rows.size())) {
        infos.setRowCount(static_cast<int>(rows.size()));
    }
    // Row by row, so that a cell whose text stays is not touched.
    for (int row = 0; row < infos.rowCount(); ++row) {
        if (row < static_cast<int>(rows.size())) {
            const auto& [name, value] = rows[static_cast<std::size_t>(row)];
            infos.setRow(row, {name, value});
        } else {
            infos.clearRow(row);
        }
    }
}

// Must run before the slot is overwritten: it copies the slot's address and port into
// currentServer, so the assignment that follows writes them back unchanged.
void ServerDisplay::keepAddressOf(const ServerEntry& slot) {
    // The address and port the user gave (or the list held) stay: a server
    // behind port forwarding reports its inner game port, which cannot be
    // reached from outside.
    m_records.currentServer.address = slot.address;
    m_records.currentServer.hostport = slot.hostport;
}

void ServerDisplay::storeServerListEntry(int slot) {
    if (slot < 1 || slot >= kServerListSlots) {
        return;
    }
    // The non-const subscript makes the slot's block if it was never written.
    ServerEntry& target = m_records.serverList[static_cast<std::size_t>(slot)];
    keepAddressOf(target);
    target = m_records.currentServer;

    tk::StringGrid& table = m_controls.servertable;
    const int row = table.displayRow(slot);
    // Rows within the table's fixed header rows are never overwritten.
    if (row >= table.fixedRows()) {
        table.setRow(row, serverRowCells(target));
    }
}

void ServerDisplay::storeFavourite(int slot) {
    // The slot comes back from the network in the echo: a reply that names no
    // favourite in use is not written anywhere.
    if (slot < 1 || slot >= m_records.favouriteEnd || slot >= kFavouriteSlots) {
        return;
    }
    ServerEntry& target = m_records.favourites[static_cast<std::size_t>(slot)];
    keepAddressOf(target);
    // With HostAutoUpdate off, only the hostname is held back; every other field comes from the
    // reply.
    if (m_settings.HostAutoUpdate) {
        target = m_records.currentServer;
    } else {
        const auto ownName = target.hostname; // the user's name for it survives
        target = m_records.currentServer;
        target.hostname = ownName;
    }
    ShowFavouriteRow(m_records, m_controls.favouritestable, slot);
}

void ServerDisplay::StoreWatchedEntry() {
    if (m_records.watchSource == WatchSource::ServerList) {
        storeServerListEntry(m_records.watchSlot);
    } else if (m_records.watchSource == WatchSource::Favourites) {
        // Favourites are stored by the slot echoed in the reply, not by watchSlot; storeFavourite
        // drops an echo outside the favourites in use.
        storeFavourite(m_records.currentServer.echoSlot);
    }
    const ServerEntry& s = m_records.currentServer;
    // The tooltip has three lines: address:port, map title with game type, and players of maximum.
    m_controls.trayicon.setHint(s.address.str() + ":" + s.hostport.str() + "\n" + s.maptitle.str() +
                                " " + GameTypeName(s.gametype) + "\n" + tk::intText(s.numplayers) +
                                " of " + tk::intText(s.maxplayers) + " Players");
}

void ServerDisplay::RoosterDrawCell(tk::Canvas& canvas, int col, int row, const tk::Rect& rect,
                                    tk::CellState state) {
    if (row == 0) {
        return; // the header keeps the grid's own drawing
    }
    tk::StringGrid& rooster = m_controls.rooster;
    canvas.setFontColor(tk::colors::kBlack);
    // Team colour applies only with player colours on; a selected cell then turns white over the
    // team colour.
    if (m_settings.usePlayerColor) {
        // The display row maps back to a player slot, so after a sort the colour still follows the
        // player.
        const int slot = rooster.dataRow(row);
        if (slot >= 1 && slot < kPlayerSlots) {
            canvas.setFontColor(teamColor(m_records.players[static_cast<std::size_t>(slot)].team));
        }
        if (state.selected) {
            canvas.setFontColor(tk::colors::kWhite);
        }
    }
    if (row == rooster.selectedRow()) {
        canvas.setBrushColor(m_platform.systemColor(tk::SystemColor::Highlight));
    }
    // Returning before the fill keeps the tick or cross image from being painted over.
    if (col == ngStatsColumn()) {
        return; // keeps the image the grid drew
    }
    canvas.fillRect(rect);
    canvas.textRect(rect, rect.left + kTextIndent, rect.top, rooster.cell(col, row));
}

void ServerDisplay::RoosterDblClickCell(int col, int row) {
    // Only a double click on the header row sorts; player rows ignore it.
    if (row != 0) {
        return;
    }
    m_controls.rooster.toggleSort(col);
}

} // namespace query
