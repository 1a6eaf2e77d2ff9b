#include "favourites/GameIniExchange.h"

#include "favourites/GameIniList.h"
#include "query/ServerTables.h"
#include "settings/SettingsBlock.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FileRead.h"
#include "toolkit/GamePath.h"
#include "toolkit/IniFile.h"
#include "toolkit/NativePath.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace favourites {

namespace {

constexpr std::string_view kGameIni = "\\system\\unrealtournament.ini";
constexpr std::string_view kBackup = "\\system\\unrealtournament.bak";
// The same values that a list read from the settings file starts with.
constexpr std::int32_t kNoResponsePing = 9999;

// A game file created from nothing gets the line ends the game writes on
// this system.
#if defined(_WIN32)
constexpr std::string_view kNativeLineEnd = "\r\n";
#else
constexpr std::string_view kNativeLineEnd = "\n";
#endif

// Where the game folder is set: the Unreal Tournament page of the preferences.
constexpr std::string_view kChooseFolder =
    ": choose it under Preferences, page \"Unreal Tournament\".";

std::string cannotRead(const std::string& path, std::error_code error) {
    return "Cannot read file \"" + path + "\": " + error.message();
}

std::string cannotWrite(const std::string& path, std::error_code error) {
    // Used only after an atomic write has failed, which leaves the old file in place.
    return "Cannot write file \"" + path + "\": " + error.message() +
           "\nThe file was left as it was.";
}

} // namespace

GameIniExchange::GameIniExchange(tk::Platform& platform, query::ServerRecords& records,
                                 tk::StringGrid& favouritestable, bool& favouritesChanged)
    : m_platform(platform), m_records(records), m_table(favouritestable),
      m_favouritesChanged(favouritesChanged) {}

void GameIniExchange::wire(tk::Action& actExportINI, tk::Action& actImportINI) {
    actExportINI.onExecute = [this] { actExportINIExecute(); };
    actImportINI.onExecute = [this] { actImportINIExecute(); };
}

void GameIniExchange::applySettings(const cfg::SettingsBlock& settings) {
    m_utDir = settings.UTDir.str();
    m_backup = settings.UTINIBackup;
    // The import refreshes afterwards under the same setting that refreshes the favourites at
    // start-up.
    m_refreshAfterImport = settings.qryFavsOnStartup;
}

std::string GameIniExchange::gameIniPath() const {
    return tk::gamePath(m_utDir, kGameIni);
}

std::string GameIniExchange::backupPath() const {
    return tk::gamePath(m_utDir, kBackup);
}

void GameIniExchange::makeBackup(const std::string* bytes) {
    // The backup is replaced atomically too: an old backup stays whole until
    // the new one is complete.
    if (bytes == nullptr || tk::writeFileAtomically(tk::pathFromUtf8(backupPath()), *bytes)) {
        m_platform.showMessage("Failed making a backup of unrealtournament.ini!");
    }
}

bool GameIniExchange::gameFolderFound() {
    // Without a folder the game's paths would lead into the root of the file
    // system; a folder that is not there would only give a chain of failures.
    if (m_utDir.empty()) {
        m_platform.showMessage("No Unreal Tournament folder is set" + std::string(kChooseFolder));
        return false;
    }
    std::error_code error;
    // The error code keeps a failed check from throwing; it then counts as no folder.
    if (!std::filesystem::is_directory(tk::pathFromUtf8(m_utDir), error)) {
        m_platform.showMessage("The Unreal Tournament folder \"" + m_utDir + "\" was not found" +
                               std::string(kChooseFolder));
        return false;
    }
    return true;
}

std::optional<tk::FileContent> GameIniExchange::readGameIni(const std::string& path) {
    tk::FileContent content = tk::readWholeFile(tk::pathFromUtf8(path), tk::IniFile::kMaxFileSize);
    // A missing file is no failure here: the content comes back without bytes, and only other read
    // errors stop the caller.
    if (!content.bytes && !content.missing()) {
        m_platform.showMessage(cannotRead(path, content.error));
        return std::nullopt;
    }
    return content;
}

void GameIniExchange::actExportINIExecute() {
    if (!gameFolderFound()) {
        return;
    }
    const std::string path = gameIniPath();
    // Going on without the file's bytes would replace it with the favourites
    // alone.
    const std::optional<tk::FileContent> content = readGameIni(path);
    if (!content) {
        return;
    }
    if (m_backup) {
        // Without bytes the file is missing, and makeBackup only reports that no backup was made.
        makeBackup(content->bytes ? &*content->bytes : nullptr);
    }
    const std::string old = content->bytes.value_or(std::string());
    tk::IniFile ini = tk::IniFile::fromBytes(old);
    // An empty file or one without any line break gives no line end to follow, so the system's own
    // is used.
    if (old.find('\n') == std::string::npos) {
        ini.setLineEnding(kNativeLineEnd);
    }
    const ExportCount count =
        addMissingFavourites(ini, m_records.favourites, m_records.favouriteEnd);
    // A file that exists and gains no favourite is not written at all; a missing one is always
    // created.
    if (!content->bytes || ini.bytes() != old) {
        if (const std::error_code error =
                tk::writeFileAtomically(tk::pathFromUtf8(path), ini.bytes())) {
            m_platform.showMessage(cannotWrite(path, error));
            return;
        }
    }
    if (count.notWritten > 0) {
        m_platform.showMessage("unrealtournament.ini holds at most 100 favourites: " +
                               (count.notWritten == 1
                                    ? std::string("1 favourite was")
                                    : std::to_string(count.notWritten) + " favourites were") +
                               " not exported.");
    }
}

void GameIniExchange::actImportINIExecute() {
    if (!gameFolderFound()) {
        return;
    }
    const std::optional<tk::FileContent> content = readGameIni(gameIniPath());
    // A missing file imports nothing but still reaches the refresh below.
    if (content && content->bytes) {
        const tk::IniFile ini = tk::IniFile::fromBytes(*content->bytes);
        for (const std::string& text : readGameEntries(ini, "")) {
            const GameEntry parsed = parseGameEntry(text);
            // An empty entry, or a name alone, is no server to add.
            if (!hasGameAddress(parsed.address)) {
                continue;
            }
            query::ServerEntry entry;
            entry.hostname = parsed.name;
            entry.address = parsed.address;
            entry.hostport = parsed.hostport;
            // Compared as stored, so that a text cut to its field is found
            // again by the next import.
            if (isFavourite(m_records, entry)) {
                continue;
            }
            // Checked before each addition, so the list fills up to its last slot and the message
            // appears once.
            if (m_records.favouriteEnd >= query::kFavouriteSlots) {
                m_platform.showMessage("The favourites list holds at most 99 servers: the other "
                                       "servers of unrealtournament.ini were not imported.");
                break;
            }
            addImported(entry);
        }
    }
    // The refresh runs even when nothing was imported.
    if (m_refreshAfterImport && onStartRefresh) {
        onStartRefresh();
    }
}

void GameIniExchange::addImported(const query::ServerEntry& entry) {
    const int slot = m_records.favouriteEnd;
    query::ServerEntry& favourite = m_records.favourites[static_cast<std::size_t>(slot)];
    // The slot is cleared first, so nothing of a favourite that once used it survives.
    favourite = query::ServerEntry{};
    favourite.hostname = entry.hostname;
    favourite.address = entry.address;
    favourite.hostport = entry.hostport;
    favourite.responded = false;
    favourite.ping = kNoResponsePing;
    favourite.gametype = "No response";
    query::ShowFavouriteRow(m_records, m_table, slot);
    // The new favourite becomes part of the list only now, after its row was shown.
    ++m_records.favouriteEnd;
    m_favouritesChanged = true;
}

} // namespace favourites
