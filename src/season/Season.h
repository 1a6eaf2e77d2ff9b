#pragma once

#include "season/Aliases.h"
#include "season/ArchiveImport.h"
#include "season/Figures.h"
#include "season/LeagueAddress.h"
#include "season/WarStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {
class Platform;
}

namespace season {

// The season of one program: its war database (wars.db beside the settings
// file), the archive it imports from, the aliases of its players, and the
// figures, page and chat answer drawn from them. The database is opened at
// the first need and tried again at the next when it could not be; the
// figures are computed once per change of the wars or the aliases.
class Season {
public:
    // databaseFile: wars.db; archiveFolder: the war archive (wars/).
    Season(std::filesystem::path databaseFile, std::filesystem::path archiveFolder);
    // A store of the caller's (a test's, another database's).
    Season(std::unique_ptr<WarStore> store, std::filesystem::path archiveFolder);

    using Log = std::function<void(const std::string&)>;

    // A reporter of a league: from the next open on, the wars go into
    // wars.db and from there to the league's database, and the figures are
    // read from the league (see LeagueStore); without a connection, the
    // local file alone. An open store is closed. The log hears of the
    // league: cut off, caught up, not readable.
    void setLeague(tk::Platform& platform, std::optional<LeagueConnection> connection, Log log);
    [[nodiscard]] bool hasLeague() const { return m_league.has_value(); }

    void setAliases(Aliases aliases);
    [[nodiscard]] const Aliases& aliases() const { return m_aliases; }

    // Opens the database when it is not open; the message when it cannot be.
    [[nodiscard]] std::optional<std::string> open();
    // Reads the archive files not imported yet (without an archive folder,
    // the database is not even opened).
    [[nodiscard]] ImportReport importArchive();
    // Writes the war as it stands (see WarStore::putWar).
    [[nodiscard]] std::optional<std::string> record(const war::WarNight& night);
    // Writes season.html into the folder (whole or not at all, 0644).
    [[nodiscard]] std::optional<std::string> writePage(const std::filesystem::path& folder);
    // The answer to "!useason [clan]".
    [[nodiscard]] std::vector<std::string> chatLines(std::string_view clan);

    // The record of each clan of the war this season, a line each, as
    // standingLine gives it; nothing when the season cannot be read (the log
    // hears why) or does not keep the war.
    [[nodiscard]] std::vector<std::string> warLines(const war::WarNight& night);
    // The figures as the wars stand; nullptr with the message when the
    // database cannot be read. A league's are read anew at each call: the
    // other reporters write too.
    [[nodiscard]] const Figures* figures(std::string* error = nullptr);
    [[nodiscard]] WarStore* store() { return m_store.get(); }

private:
    std::filesystem::path m_databaseFile;
    std::filesystem::path m_archiveFolder;
    std::unique_ptr<WarStore> m_store;
    Aliases m_aliases;
    std::optional<Figures> m_figures;
    tk::Platform* m_platform = nullptr;
    std::optional<LeagueConnection> m_league;
    Log m_log;
};

} // namespace season
