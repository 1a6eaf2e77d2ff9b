#include "toolkit/AtomicFile.h"

#include <cerrno>
#include <fstream>
#include <optional>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#elif __has_include(<unistd.h>)
#include <fcntl.h>
#include <unistd.h>
#define SKARVELL_HAVE_FSYNC 1
#endif

namespace fs = std::filesystem;

namespace tk {

namespace {

// The reason of the last failed system call; fallback when it set none.
std::error_code lastError(std::errc fallback) {
    return errno != 0 ? std::error_code(errno, std::generic_category())
                      : std::make_error_code(fallback);
}

// Writes the whole file and pushes its data to the disk; a rename is only
// safe after that, or a crash could leave the new name pointing at empty
// blocks.
// The file is created with the permission bits `mode` (less the umask).
#if defined(SKARVELL_HAVE_FSYNC)
std::error_code writeAndSync(const fs::path& file, std::string_view bytes, fs::perms mode) {
    errno = 0;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                          static_cast<mode_t>(mode & fs::perms::all));
    if (fd < 0) {
        return lastError(std::errc::io_error);
    }
    std::error_code error;
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = lastError(std::errc::io_error);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    errno = 0;
    if (!error && ::fsync(fd) != 0) {
        error = lastError(std::errc::io_error);
    }
    errno = 0;
    if (::close(fd) != 0 && !error) {
        error = lastError(std::errc::io_error);
    }
    return error;
}

// Makes the rename itself durable. Best effort: the new file is complete
// either way.
void syncDirectory(const fs::path& dir) {
    const fs::path name = dir.empty() ? fs::path(".") : dir;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
}
#else
bool syncFile(const fs::path& path) {
#if defined(_WIN32)
    const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::_commit(fd) == 0;
    ::_close(fd);
    return ok;
#else
    (void)path;
    return true;
#endif
}

std::error_code writeAndSync(const fs::path& file, std::string_view bytes, fs::perms) {
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        return lastError(std::errc::io_error);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    const bool written = static_cast<bool>(out);
    out.close();
    if (!written || out.fail()) {
        return lastError(std::errc::io_error);
    }
    return syncFile(file) ? std::error_code() : lastError(std::errc::io_error);
}

void syncDirectory(const fs::path&) {} // the rename is journalled by NTFS
#endif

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

// Why the system does not let this program open the file for writing, if
// it does not. Opening without truncating changes nothing in the file.
#if defined(_WIN32)
std::error_code systemRefusesWrite(const fs::path& file) {
    errno = 0;
    const int fd = ::_wopen(file.c_str(), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        return lastError(std::errc::permission_denied);
    }
    ::_close(fd);
    return {};
}
#elif defined(SKARVELL_HAVE_FSYNC)
std::error_code systemRefusesWrite(const fs::path& file) {
    errno = 0;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return lastError(std::errc::permission_denied);
    }
    ::close(fd);
    return {};
}
#else
std::error_code systemRefusesWrite(const fs::path&) {
    return {};
}
#endif

bool ownerMayWrite(const fs::file_status& status) {
    return (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

// A read-only file stays as it is, even where the folder would allow the
// rename over it. The owner's write bit counts as well as the system's
// answer, because the system answers yes to everything for root; a folder
// whose owner may not write in it keeps its files the same way.
std::error_code refusal(const fs::path& target) {
    std::error_code ec;
    const auto status = fs::status(target, ec);
    if (fs::is_regular_file(status)) {
        if (!ownerMayWrite(status)) {
            return std::make_error_code(std::errc::permission_denied);
        }
        if (const std::error_code refused = systemRefusesWrite(target)) {
            return refused;
        }
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const auto folderStatus = fs::status(folder, ec);
    if (fs::is_directory(folderStatus) && !ownerMayWrite(folderStatus)) {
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
        if (const std::error_code failed = writeAndSync(temp, bytes, createMode)) {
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
        fs::rename(temp, target, ec);
        if (ec) {
            discard(temp);
            return ec;
        }
        syncDirectory(target.parent_path());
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
