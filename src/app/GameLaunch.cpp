/*
 * Works out how to start the game to join a server, and finds programs on the PATH. planGameLaunch
 * builds the join target, then probes the game folder through existingGameFile: on Windows for the
 * Windows program, elsewhere also for the native binaries, whose execute bits mayExecute checks.
 * The result is either a launch or the file that was found with its reason. findProgram walks the
 * PATH list and can supply the wine path that planGameLaunch takes.
 */
#include "app/GameLaunch.h"

#include "toolkit/GamePath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

constexpr const char* kWindowsGame = "\\System\\UnrealTournament.exe";
constexpr const char* kNativeGames[] = {"\\System64\\ut-bin-amd64", "\\System\\ut-bin"};

// Returns the path tk::gamePath builds from folder and file, or nullopt when nothing exists there.
std::optional<std::string> existingGameFile(std::string_view gameFolder, std::string_view file) {
    if (gameFolder.empty()) {
        return std::nullopt; // no game folder set up: nothing to look for from the root
    }
    std::string path = tk::gamePath(gameFolder, file);
    if (!tk::fileExists(path)) {
        return std::nullopt;
    }
    return path;
}

// Whether the file has an execute permission at all; the system has the
// last word when it is started.
bool mayExecute(const std::string& path) {
    // A status error counts as not executable; any one of the owner, group or others exec bits is
    // enough.
    std::error_code error;
    const auto permissions = std::filesystem::status(path, error).permissions();
    using std::filesystem::perms;
    return !error && (permissions & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
                         perms::none;
}

} // namespace

GamePlan planGameLaunch(std::string_view gameFolder, std::string_view address,
                        std::string_view gamePort, GameSystem system,
                        const std::optional<std::string>& wine) {
    std::string target(address);
    if (!gamePort.empty()) {
        target += ":";
        target += gamePort;
    }
    const std::optional<std::string> windowsGame = existingGameFile(gameFolder, kWindowsGame);
    // On Windows only the .exe is considered, and no reason is given when it is missing.
    if (system == GameSystem::Windows) {
        if (windowsGame) {
            return {GameLaunch{*windowsGame, {target}}, {}, {}};
        }
        return {};
    }
    std::optional<std::string> notExecutable;
    // System64 is tried before System, and the first executable binary wins.
    for (const char* native : kNativeGames) {
        if (auto game = existingGameFile(gameFolder, native)) {
            if (mayExecute(*game)) {
                return {GameLaunch{*game, {target}}, {}, {}};
            }
            // value_or keeps the first non-executable binary found, so System64's is named ahead
            // of System's.
            notExecutable = notExecutable.value_or(*game);
        }
    }
    if (windowsGame && wine) {
        return {GameLaunch{*wine, {*windowsGame, target}}, {}, {}};
    }
    if (notExecutable) {
        return {std::nullopt, *notExecutable, "the file may not be executed"};
    }
    if (windowsGame) {
        return {std::nullopt, *windowsGame,
                "it is a Windows program, and wine, which would run it, is not installed"};
    }
    // With no game file at all, the plan has neither a launch nor a file.
    return {};
}

GameSystem thisSystem() {
#ifdef _WIN32
    return GameSystem::Windows;
#else
    return GameSystem::Unix;
#endif
}

std::optional<std::string> findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || name.empty()) {
        return std::nullopt;
    }
#ifdef _WIN32
    constexpr char kListSeparator = ';';
#else
    constexpr char kListSeparator = ':';
#endif
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t end = rest.find(kListSeparator);
        const std::string_view folder = rest.substr(0, end);
        // The last entry has no separator after it: rest becomes empty, so the loop ends after
        // that entry.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (folder.empty()) {
            continue;
        }
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        // Only a regular file is required, not an execute permission; a failed check moves on to
        // the next folder.
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

} // namespace app
