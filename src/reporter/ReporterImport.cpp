/*
 * Imports the war archive into the season's database for the reporter and turns the result into
 * report text, a problem line and an exit code. It checks that the settings file exists, takes the
 * archive and database paths from its folder, and lets Season do the import.
 */
#include "reporter/ReporterImport.h"

#include "season/Season.h"
#include "season/SqliteWarStore.h"
#include "toolkit/NativePath.h"
#include "war/WarArchive.h"

#include <filesystem>
#include <system_error>

namespace reporter {

namespace {

// counted(1, "war", "wars") gives "1 war", and counted(3, "war", "wars") gives "3 wars".
std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

ImportRun importWars(const std::string& config) {
    namespace fs = std::filesystem;
    ImportRun run;
    std::error_code ec;
    // The error_code overload makes a failed check read as a missing file instead of throwing.
    if (!fs::is_regular_file(config, ec)) {
        run.exitCode = 1;
        run.problem = "the settings file " + config + " does not exist";
        return run;
    }
    const fs::path folder = fs::path(config).parent_path();
    const fs::path archive = folder / war::kWarArchiveFolder;
    const fs::path database = folder / season::kWarDatabase;
    if (!fs::is_directory(archive, ec)) {
        // A missing archive is not a failure, so the exit code stays 0.
        run.report = "No war archive at " + tk::utf8FromPath(archive) + ": nothing to import\n";
        return run;
    }
    season::Season season(database, archive);
    const season::ImportReport imported = season.importArchive();
    if (imported.error.empty()) {
        run.report =
            "The season's database " + tk::utf8FromPath(database) + ": " +
            counted(imported.imported, "war", "wars") + " imported from " +
            tk::utf8FromPath(archive) + ", " + counted(imported.unchanged, "file", "files") +
            " unchanged since their import, " +
            counted(static_cast<int>(imported.broken.size()), "file", "files") + " not readable\n";
    }
    // Broken files are listed even after an error, although the figures are not.
    for (const std::string& broken : imported.broken) {
        run.report += "Not in the season: " + broken + "\n";
    }
    if (!imported.error.empty()) {
        run.exitCode = 1;
        run.problem = "nothing imported: " + imported.error;
    }
    return run;
}

} // namespace reporter
