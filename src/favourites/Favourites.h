#pragma once

#include "favourites/FavouriteControls.h"
#include "favourites/FavouriteEditor.h"
#include "favourites/FavouritesRefresh.h"
#include "favourites/GameIniExchange.h"
#include "query/PlayerSurvey.h"
#include "query/Records.h"
#include "settings/SettingsFile.h"
#include "toolkit/IniFile.h"
#include "toolkit/Platform.h"
#include "toolkit/Timer.h"
#include "toolkit/UdpSocket.h"

#include <cstdint>
#include <functional>

namespace cfg {
struct SettingsBlock;
}

namespace favourites {

// The favourite servers: their list in the settings file, their table and
// its commands, the editor, and the timed refresh with its timer and socket.
class Favourites {
public:
    Favourites(tk::Platform& platform, const cfg::SettingsBlock& settings,
               query::ServerRecords& records, cfg::SettingsFile& settingsFile,
               FavouriteControls controls);
    Favourites(const Favourites&) = delete;
    Favourites& operator=(const Favourites&) = delete;

    // Installs the handlers of the actions, the table, the timer and the
    // socket.
    void wire();
    // The refresh socket's local port (bound here, and kept bound between
    // queries), the refresh's pace, the refresh at start when the settings
    // ask for it, and the game folder of the exchange with the game's list.
    void applySettings(std::uint16_t localPort);
    // Starts a refresh of every favourite, as at start-up.
    void startRefresh() { refresh.start(); }

    // Reads the list from a settings document into the slots and their rows
    // (rows beyond the new list are emptied); returns the new favouriteEnd.
    [[nodiscard]] int LoadFavourites(const tk::IniFile& settingsFile);
    // Writes the list into a settings document.
    void SaveFavourites(tk::IniFile& settingsFile) const;
    // Writes the list into the settings file; false, with the file and the
    // document in memory as they were, when the file cannot be written.
    [[nodiscard]] bool SaveFavourites();

    // Commands.
    void actAddFavoriteExecute();
    void actEditFavoriteExecute();
    void actRemoveFavoriteExecute();
    void actFromClipExecute();
    void actToClipExecute();
    void actAddToFavoritesExecute();
    void actOpenFavoritesExecute();
    void actSaveFavoritesExecute();
    // favouritestable: a double click on a header cell sorts by its column,
    // never while a war is recorded.
    void favouritestableDblClickCell(int row, int col);

    // Makes favourites[slot] the watched server, as choosing its row does;
    // set by the main window.
    std::function<void(int slot)> onWatch;

    bool favouritesChanged = false;

    tk::Timer favouriteTimer;
    tk::UdpSocket udpfavping;
    TfrmFavourite frmFavourite;
    FavouritesRefresh refresh;
    // The exchange with the game's own list in UnrealTournament.ini.
    GameIniExchange gameIni;
    // Asks favourites for their players through the refresh's socket, at its
    // pace.
    query::PlayerSurvey playerSurvey;
    // Asks favourites[slot] for its players.
    void askPlayers(int slot);

private:
    // The slot of the favourites table's selected row, 0 when it shows none.
    [[nodiscard]] int selectedFavourite() const;
    // False, and says so, when the list holds all the favourites it can.
    [[nodiscard]] bool roomForOneMore();
    // Shows the editor on a new entry; "Save" adds it at the end.
    void addThroughEditor(const query::ServerEntry& entry);
    void append(const query::ServerEntry& entry);
    // Sorts the table again by its sort column, if it has one.
    void keepSorted();
    // After a removal: which favourite is watched now.
    void watchAfterRemoval(int removedSlot, bool watchedFavourite, int watchedSlot);

    tk::Platform& m_platform;
    const cfg::SettingsBlock& m_settings;
    query::ServerRecords& m_records;
    cfg::SettingsFile& m_settingsFile;
    FavouriteControls m_controls;
    // The editor is open: it is one dialog and cannot open twice.
    bool m_editing = false;
};

} // namespace favourites
