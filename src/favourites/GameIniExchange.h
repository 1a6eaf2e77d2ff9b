#pragma once

#include "query/Records.h"
#include "toolkit/Action.h"
#include "toolkit/FileRead.h"
#include "toolkit/Platform.h"
#include "toolkit/StringGrid.h"

#include <functional>
#include <optional>
#include <string>

namespace cfg {
struct SettingsBlock;
}

namespace favourites {

// Exchanges the favourites with the game's own list in
// <game folder>/System/UnrealTournament.ini: the export appends the
// favourites that the game does not list yet, the import adds the game's
// servers that are not favourites yet.
//
// The game's file is edited in place: every byte outside the keys written
// stays as it was, and the file is replaced atomically, so a failure leaves
// it whole and says why. Before an export a backup copy goes to
// unrealtournament.bak beside it, when the settings ask for one.
class GameIniExchange {
public:
    GameIniExchange(tk::Platform& platform, query::ServerRecords& records,
                    tk::StringGrid& favouritestable, bool& favouritesChanged);
    GameIniExchange(const GameIniExchange&) = delete;
    GameIniExchange& operator=(const GameIniExchange&) = delete;

    // Makes the two actions run the export and the import.
    void wire(tk::Action& actExportINI, tk::Action& actImportINI);
    // Takes the game folder (UTDir), the backup switch (UTINIBackup) and
    // whether an import starts the favourites refresh (qryFavsOnStartup).
    void applySettings(const cfg::SettingsBlock& settings);

    void actExportINIExecute();
    void actImportINIExecute();

    // Starts the favourites refresh; called after every import while
    // qryFavsOnStartup is on.
    std::function<void()> onStartRefresh;

    // The game's file and its backup under the game folder, matched without
    // regard to case off Windows.
    [[nodiscard]] std::string gameIniPath() const;
    [[nodiscard]] std::string backupPath() const;

private:
    // False, after saying so, when no game folder is set or it is not there.
    [[nodiscard]] bool gameFolderFound();
    // The game's file, missing or read; nullopt, after saying why, when it
    // is there but cannot be read.
    [[nodiscard]] std::optional<tk::FileContent> readGameIni(const std::string& path);
    void makeBackup(const std::string* bytes);
    void addImported(const query::ServerEntry& entry);

    tk::Platform& m_platform;
    query::ServerRecords& m_records;
    tk::StringGrid& m_table;
    bool& m_favouritesChanged;

    std::string m_utDir;
    bool m_backup = true;
    bool m_refreshAfterImport = false;
};

} // namespace favourites
