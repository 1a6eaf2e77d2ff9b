/*
 * Ties the favourites' table and actions to their handlers, and keeps the list in memory, the
 * settings document and the settings file in step. The constructor shares the timer, socket and
 * table with the refresh, the exchange with the game's list and the player survey, and wire() must
 * run before the first event so that actions and datagrams reach them. Each datagram on the shared
 * socket goes to the player survey first and to the refresh only when the survey does not take it.
 * Slot 0 is never used, and favouriteEnd is one past the last favourite.
 */
#include "favourites/Favourites.h"

#include "favourites/FavouritesStorage.h"
#include "query/QueryPort.h"
#include "query/ServerTables.h"
#include "settings/SettingsBlock.h"

namespace favourites {

Favourites::Favourites(tk::Platform& platform, const cfg::SettingsBlock& settings,
                       query::ServerRecords& records, cfg::SettingsFile& settingsFile,
                       FavouriteControls controls)
    : favouriteTimer(platform, 1500), udpfavping(platform),
      refresh(platform, settings, records, favouriteTimer, udpfavping, controls.favouritestable,
              controls.statusBar),
      gameIni(platform, records, controls.favouritestable, favouritesChanged),
      playerSurvey(platform, udpfavping), m_platform(platform), m_settings(settings),
      m_records(records), m_settingsFile(settingsFile), m_controls(controls) {}

void Favourites::wire() {
    tk::StringGrid& table = m_controls.favouritestable;
    // "Players" and "Ping" sort by their numbers, as in the table of all servers.
    table.setSortMode(tk::StringGrid::SortMode::LeadingNumber);
    // The grid passes the column first and the handler takes the row first, so the arguments are
    // swapped here.
    table.onDblClickCell = [this](int col, int row) { favouritestableDblClickCell(row, col); };
    m_controls.actAddFavorite.onExecute = [this] { actAddFavoriteExecute(); };
    m_controls.actEditFavorite.onExecute = [this] { actEditFavoriteExecute(); };
    m_controls.actRemoveFavorite.onExecute = [this] { actRemoveFavoriteExecute(); };
    m_controls.actFromClip.onExecute = [this] { actFromClipExecute(); };
    m_controls.actToClip.onExecute = [this] { actToClipExecute(); };
    m_controls.actAddToFavorites.onExecute = [this] { actAddToFavoritesExecute(); };
    m_controls.actOpenFavorites.onExecute = [this] { actOpenFavoritesExecute(); };
    m_controls.actSaveFavorites.onExecute = [this] { actSaveFavoritesExecute(); };
    m_controls.actQueryFavourites.onExecute = [this] { refresh.actQueryFavouritesExecute(); };
    m_controls.actExportINI.onExecute = [this] { gameIni.actExportINIExecute(); };
    // This replaces any handler the exchange installed itself, so that imported rows land in sort
    // order.
    m_controls.actImportINI.onExecute = [this] {
        gameIni.actImportINIExecute();
        keepSorted();
    };
    gameIni.onStartRefresh = [this] { startRefresh(); };
    favouriteTimer.onTimer = [this] { refresh.favouriteTimerTimer(); };
    udpfavping.onDataReceived = [this](std::string_view bytes, const std::string& fromHost,
                                       std::uint16_t fromPort) {
        // The survey and the refresh share one socket: a datagram the survey claims is not read as
        // an info answer as well.
        if (playerSurvey.takeDatagram(bytes, fromHost, fromPort)) {
            return;
        }
        refresh.udpfavpingDataReceived(bytes, fromHost, fromPort);
    };
}

void Favourites::applySettings(std::uint16_t localPort) {
    (void)udpfavping.setLocalPort(localPort);
    gameIni.applySettings(m_settings);
    refresh.applyIntervals();
    playerSurvey.setPace(m_settings.PingInterval);
    if (m_settings.qryFavsOnStartup) {
        startRefresh();
    }
}

int Favourites::LoadFavourites(const tk::IniFile& settingsFile) {
    // Kept before reading so that rows of a longer old list can be emptied: an old end of 6 and a
    // new end of 4 show slots 1 to 3 and clear the rows of slots 4 and 5.
    const int previousEnd = m_records.favouriteEnd;
    const int end = readFavourites(settingsFile, m_records.favourites);
    for (int slot = 1; slot < end; ++slot) {
        query::ShowFavouriteRow(m_records, m_controls.favouritestable, slot);
    }
    for (int slot = end; slot < previousEnd; ++slot) {
        m_controls.favouritestable.clearRow(m_controls.favouritestable.displayRow(slot));
    }
    return end;
}

void Favourites::SaveFavourites(tk::IniFile& settingsFile) const {
    writeFavourites(settingsFile, m_records.favourites, m_records.favouriteEnd);
}

bool Favourites::SaveFavourites() {
    tk::IniFile& document = m_settingsFile.document();
    // A full copy of the document, so that a failed save can put back every section and not only
    // the favourites.
    const tk::IniFile before = document;
    SaveFavourites(document);
    if (m_settingsFile.save()) {
        return true;
    }
    // The document keeps what the file holds, so that closing without
    // saving the list does not write it after all.
    document = before;
    return false;
}

void Favourites::actSaveFavoritesExecute() {
    if (SaveFavourites()) {
        favouritesChanged = false;
    } else {
        m_platform.showMessage("Favourites could not be saved!");
    }
}

void Favourites::actOpenFavoritesExecute() {
    // The list as last saved: the one in the file, not the document in memory.
    tk::IniFile stored;
    // Only an unreadable file stops here; any other load result goes on to load whatever the file
    // holds.
    if (stored.load(m_settingsFile.path()) == tk::IniLoadResult::Unreadable) {
        m_platform.showMessage("Favourites could not be read!");
        return;
    }
    m_records.favouriteEnd = LoadFavourites(stored);
    // The document in memory then holds the list just loaded, so a later save of the settings
    // writes this list and not the one that was replaced.
    SaveFavourites(m_settingsFile.document());
    // Answers to pings sent for the old list must not be stored in the new slots.
    refresh.listReplaced();
    keepSorted();
}

void Favourites::favouritestableDblClickCell(int row, int col) {
    // Row 0 is the header, and column 0 is never a sort key.
    if (row == 0 && col >= 1 && !m_records.warRecording) {
        m_controls.favouritestable.toggleSort(col);
    }
}

void Favourites::askPlayers(int slot) {
    const query::ServerEntry* entry = m_records.entry(query::WatchSource::Favourites, slot);
    // A slot at or past favouriteEnd is no favourite, and a favourite without an address cannot be
    // asked.
    if (entry == nullptr || slot >= m_records.favouriteEnd || entry->address.empty()) {
        return;
    }
    playerSurvey.ask({entry->address.str(), query::queryPort(entry->hostport.view()),
                      query::WatchSource::Favourites, slot, entry->hostname.str(),
                      entry->maptitle.str()});
}

} // namespace favourites
