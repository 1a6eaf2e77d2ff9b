/*
 * Builds the path of a game file from a game folder and a relative path that may use either
 * separator. Off Windows, a component that does not exist on disk is replaced by the
 * case-insensitively matching name in its parent directory. Once a component has no match, the
 * rest are appended as given, since nothing below it can exist. fileExists and gameFileExists then
 * accept only regular files.
 */
#include "toolkit/GamePath.h"

#include "toolkit/Ascii.h"
#include "toolkit/NativePath.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace tk {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits on both separators and drops empty parts; for example "\maps//de.bsp" gives {"maps",
// "de.bsp"}.
std::vector<std::string_view> components(std::string_view relative) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < relative.size()) {
        while (pos < relative.size() && isSeparator(relative[pos])) {
            ++pos;
        }
        std::size_t end = pos;
        while (end < relative.size() && !isSeparator(relative[end])) {
            ++end;
        }
        if (end > pos) {
            parts.push_back(relative.substr(pos, end - pos));
        }
        pos = end;
    }
    return parts;
}

#ifndef _WIN32
// An error while checking counts as absent.
bool pathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec) && !ec;
}

// The name under which `name` exists in `dir`, matched case-insensitively; the
// smallest such name, so the answer does not depend on the directory's order.
std::optional<std::string> findIgnoreCase(const std::string& dir, std::string_view name) {
    std::error_code ec;
    // An empty parent means the path so far is just the separator, so the lookup is in the root.
    fs::directory_iterator it(fs::path(dir.empty() ? std::string("/") : dir), ec);
    std::optional<std::string> best;
    // increment(ec) ends the loop on the first error; the best name found up to then is still
    // returned.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().native();
        if (tk::equalsIgnoreAsciiCase(entry, name) && (!best || entry < *best)) {
            best = std::move(entry);
        }
    }
    return best;
}
#endif

} // namespace

std::string gamePath(std::string_view gameFolder, std::string_view relative) {
#ifdef _WIN32
    constexpr char kSeparator = '\\';
#else
    constexpr char kSeparator = '/';
#endif
    std::string path(gameFolder);
    bool matching = true; // off Windows: the path so far exists on disk
    for (std::string_view part : components(relative)) {
        // Taken before the separator is added, so path.substr(0, parentSize) is the parent
        // directory.
        const std::size_t parentSize = path.size();
        if (path.empty() || path.back() != kSeparator) {
            path += kSeparator;
        }
        const std::size_t nameAt = path.size();
        path += part;
#ifdef _WIN32
        (void)parentSize;
        (void)nameAt;
        (void)matching; // the file system ignores case itself
#else
        // A component holding a zero byte is never looked up on disk and stays as given.
        if (matching && part.find('\0') == std::string_view::npos && !pathExists(path)) {
            if (auto found = findIgnoreCase(path.substr(0, parentSize), part)) {
                // The path ends with this component, so replacing from nameAt to the end swaps in
                // the name found on disk.
                path.replace(nameAt, std::string::npos, *found);
            } else {
                matching = false; // nothing below a missing component can exist
            }
        }
#endif
    }
    return path;
}

// A zero byte cannot be part of a file-system path, so such text and empty text are never a file.
bool fileExists(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(pathFromUtf8(path), ec);
    return !ec && fs::is_regular_file(status);
}

// Uses the case-corrected path, so a relative path with the wrong case still counts off Windows.
bool gameFileExists(std::string_view gameFolder, std::string_view relative) {
    return fileExists(gamePath(gameFolder, relative));
}

} // namespace tk
