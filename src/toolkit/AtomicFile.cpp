#include "toolkit/AtomicFile.h"

#include "toolkit/NativeFile.h"

#include <optional>

namespace fs = std::filesystem;

namespace tk {

namespace {

fs::path resolveLink(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path real = fs::canonical(path, ec);
        if (!ec) {
            return real;
        }
    }
    return path;
}

// Removes the temporary file, never a directory that happens to carry its name.
void discard(const fs::path& temp) {
    std::error_code ec;
    const auto status = fs::symlink_status(temp, ec);
    if (!ec && fs::exists(status) && !fs::is_directory(status)) {
        fs::remove(temp, ec);
    }
}

bool ownerMayWrite(const fs::file_status& status) {
    return (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

// A read-only file stays as it is, even where the folder would allow the
// rename over it. The owner's write bit counts as well as the system's
// answer, because the system answers yes to everything for root; a folder
// whose owner may not write in it keeps its files the same way (POSIX). A
// folder in the file's place is never replaced, whatever the system would
// say to the rename (Windows: access denied).
std::error_code refusal(const fs::path& target) {
    std::error_code ec;
    const auto status = fs::status(target, ec);
    if (fs::is_directory(status)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    if (fs::is_regular_file(status)) {
        if (!ownerMayWrite(status)) {
            return std::make_error_code(std::errc::permission_denied);
        }
        if (const std::error_code refused = native::refusesWrite(target)) {
            return refused;
        }
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (native::folderKeepsFiles(fs::status(folder, ec))) {
        return std::make_error_code(std::errc::permission_denied);
    }
    return {};
}

// The atomic write; `mode`, when given, replaces the old file's permissions.
std::error_code writeAtomically(const fs::path& path, std::string_view bytes,
                                std::optional<fs::perms> mode) {
    try {
        const fs::path target = resolveLink(path);
        if (const std::error_code refused = refusal(target)) {
            return refused;
        }
        const fs::path temp = tempPathFor(target);
        std::error_code ec;
        // A temporary file left by an earlier crash is replaced; a directory
        // in its place is not ours to delete.
        const auto tempStatus = fs::symlink_status(temp, ec);
        if (fs::is_directory(tempStatus)) {
            return std::make_error_code(std::errc::is_a_directory);
        }
        if (fs::exists(tempStatus) && !fs::remove(temp, ec)) {
            return ec ? ec : std::make_error_code(std::errc::io_error);
        }
        // Keep the old file's permissions (a user may have made it private):
        // the new content is never readable by more than the old.
        const auto oldStatus = fs::status(target, ec);
        const bool hadFile = !ec && fs::is_regular_file(oldStatus);
        const fs::perms createMode = mode ? *mode
                                     : hadFile
                                         ? oldStatus.permissions() & fs::perms::all
                                         : fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::group_write |
                                               fs::perms::others_read | fs::perms::others_write;
        if (const std::error_code failed = native::writeAndSync(temp, bytes, createMode)) {
            discard(temp);
            return failed;
        }
        if (mode) {
            // The umask may have taken bits away: the mode asked for is the one.
            fs::permissions(temp, *mode, fs::perm_options::replace, ec);
            if (ec) {
                discard(temp);
                return ec;
            }
        } else if (hadFile) {
            fs::permissions(temp, oldStatus.permissions(), ec);
        }
        if (const std::error_code failed = native::replaceFile(temp, target)) {
            discard(temp);
            return failed;
        }
        return {};
    } catch (const std::exception&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
}

} // namespace

fs::path tempPathFor(const fs::path& path) {
    fs::path temp = path;
    temp += ".tmp";
    return temp;
}

bool replaceFileContents(const fs::path& path, std::string_view bytes) {
    return !writeFileAtomically(path, bytes);
}

std::error_code writeFileAtomically(const fs::path& path, std::string_view bytes) {
    return writeAtomically(path, bytes, std::nullopt);
}

std::error_code writeFileAtomically(const fs::path& path, std::string_view bytes, fs::perms mode) {
    return writeAtomically(path, bytes, mode);
}

} // namespace tk
