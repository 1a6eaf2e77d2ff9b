/*
 * Ties a war store to the season. The local SQLite file is opened only when first needed, and it
 * is wrapped with the league's PostgreSQL store when a league is set; the archive import and each
 * recorded war then go into that store. Figures are computed from the stored wars and cached in
 * m_figures. Every change of store, aliases or wars drops that cache, and a store shared with
 * other writers skips the cache altogether. The page, the chat answer and the war lines all read
 * through figures(), so a failure to open or read reaches them as nullptr with the message.
 */
#include "season/Season.h"

#include "season/LeagueStore.h"
#include "season/PgWarStore.h"
#include "season/SeasonPage.h"
#include "season/SeasonText.h"
#include "season/SqliteWarStore.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/NativePath.h"

#include <utility>

namespace season {

// With a database file, m_store stays empty until open() builds it from the file.
Season::Season(std::filesystem::path databaseFile, std::filesystem::path archiveFolder)
    : m_databaseFile(std::move(databaseFile)), m_archiveFolder(std::move(archiveFolder)) {}

// m_databaseFile stays empty here, so setLeague keeps this store and open() returns at once
// without building one of its own.
Season::Season(std::unique_ptr<WarStore> store, std::filesystem::path archiveFolder)
    : m_archiveFolder(std::move(archiveFolder)), m_store(std::move(store)) {}

void Season::setLeague(tk::Platform& platform, std::optional<LeagueConnection> connection,
                       Log log) {
    m_platform = &platform;
    m_league = std::move(connection);
    m_log = std::move(log);
    // Only a store this Season built from its file is dropped, so that the next open() decides
    // again whether to wrap it in a LeagueStore. A caller's store is kept.
    if (!m_databaseFile.empty()) {
        m_store.reset();
    }
    // Figures drawn from the old store would not match the store to come.
    m_figures.reset();
}

void Season::setAliases(Aliases aliases) {
    m_aliases = std::move(aliases);
    m_figures.reset();
}

std::optional<std::string> Season::open() {
    // Every read and write calls open() first; an open store is simply reused.
    if (m_store) {
        return std::nullopt;
    }
    // Reached only by a Season built from a file path that is empty, since the other constructor
    // sets m_store.
    if (m_databaseFile.empty()) {
        return "No war database is set";
    }
    std::error_code ec;
    // The error from create_directories is dropped; the open below decides whether the database
    // can be used.
    if (m_databaseFile.has_parent_path()) {
        std::filesystem::create_directories(m_databaseFile.parent_path(), ec);
    }
    std::string error;
    std::unique_ptr<SqliteWarStore> local = SqliteWarStore::open(m_databaseFile, error);
    if (!local) {
        return error;
    }
    // A league store needs both the connection and the platform. Without either of them, the local
    // file alone is the store.
    if (m_league && m_platform != nullptr) {
        m_store = std::make_unique<LeagueStore>(*m_platform, std::move(local),
                                                std::make_unique<PgWarStore>(*m_league), m_log);
    } else {
        m_store = std::move(local);
    }
    m_figures.reset();
    return std::nullopt;
}

ImportReport Season::importArchive() {
    // No archive, nothing to read: the database is made when the first
    // war is written.
    std::error_code ec;
    // The folder is checked only while nothing is open: without an archive folder and without a
    // store, the report is empty and no database file is made just to read nothing.
    if (!m_store && !std::filesystem::is_directory(m_archiveFolder, ec)) {
        return {};
    }
    if (auto failed = open()) {
        ImportReport report;
        report.error = *failed;
        return report;
    }
    ImportReport report = season::importArchive(*m_store, m_archiveFolder);
    // Only an import that added wars drops the cached figures.
    if (report.imported > 0) {
        m_figures.reset();
    }
    return report;
}

std::optional<std::string> Season::record(const war::WarNight& night) {
    // A war without maps is not written and opens no database; the call still counts as a success.
    if (night.maps.empty()) {
        return std::nullopt;
    }
    if (auto failed = open()) {
        return failed;
    }
    // The cache is dropped before the write, whatever its outcome, so the next figures() reads the
    // store again.
    m_figures.reset();
    return m_store->putWar(night);
}

const Figures* Season::figures(std::string* error) {
    // The cache serves only a store whose sharedWithOthers() is false. A shared store is read
    // again at every call.
    if (m_figures && !(m_store && m_store->sharedWithOthers())) {
        return &*m_figures;
    }
    if (auto failed = open()) {
        if (error != nullptr) {
            *error = *failed;
        }
        return nullptr;
    }
    // false: the wars are read without the players' courses.
    StoredWars wars = m_store->wars(false);
    if (!wars.error.empty()) {
        if (error != nullptr) {
            *error = wars.error;
        }
        return nullptr;
    }
    // emplace replaces any earlier figures. The returned pointer stays valid only until the next
    // reset or emplace.
    m_figures.emplace(wars.wars, m_aliases);
    return &*m_figures;
}

std::optional<std::string> Season::writePage(const std::filesystem::path& folder) {
    std::string error;
    const Figures* f = figures(&error);
    if (f == nullptr) {
        return "The season page cannot be made: " + error;
    }
    const std::filesystem::path path = folder / kSeasonPageFile;
    // Published for the web server: readable by everyone.
    if (const std::error_code ec = tk::writeFileAtomically(
            path, seasonPageHtml(*f),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read)) {
        return "Cannot save the season page to " + tk::utf8FromPath(path) + ": " + ec.message();
    }
    return std::nullopt;
}

std::vector<std::string> Season::warLines(const war::WarNight& night) {
    std::string error;
    const Figures* f = figures(&error);
    if (f == nullptr) {
        if (m_log) {
            m_log("The season cannot be read: " + error);
        }
        return {};
    }
    // Sides 0 and 1 give the two clans of the war.
    std::vector<std::string> clans{clanOfSide(night, 0), clanOfSide(night, 1)};
    if (clans[1] == clans[0]) {
        clans.pop_back(); // a clan against itself is one record
    }
    std::vector<std::string> lines;
    for (const std::string& clan : clans) {
        // standingLine gives nothing for a clan the figures do not hold, so the result has zero,
        // one or two lines.
        if (auto line = standingLine(*f, clan)) {
            lines.push_back(std::move(*line));
        }
    }
    return lines;
}

std::vector<std::string> Season::chatLines(std::string_view clan) {
    std::string error;
    const Figures* f = figures(&error);
    if (f == nullptr) {
        if (m_log) {
            m_log("The season cannot be read: " + error);
        }
        // The chat gets a short line, while the log gets the reason.
        return {"The season cannot be read just now."};
    }
    return seasonLines(*f, clan);
}

} // namespace season
