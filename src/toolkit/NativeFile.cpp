/*
 * Carries out the file steps that differ between Windows and POSIX systems, with the branch picked
 * at compile time. writeAndSync fills and syncs a file before replaceFile renames it over another,
 * so the target name never points at unwritten data. refusesWrite and folderKeepsFiles tell ahead
 * of time whether writing can work. Failures come back as std::error_code values, built by
 * lastError from the system's last error.
 */
#include "toolkit/NativeFile.h"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace tk::native {

namespace {

#if defined(_WIN32)

// The reason of the last failed Windows call, as the portable error where
// there is one, so callers compare and word it alike on every system.
std::error_code lastError() {
    const DWORD code = ::GetLastError();
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::make_error_code(std::errc::filename_too_long);
    case ERROR_DIRECTORY:
        return std::make_error_code(std::errc::is_a_directory);
    // A failed call that left no code still yields an error, since an empty error_code would read
    // as success.
    case ERROR_SUCCESS:
        return std::make_error_code(std::errc::io_error);
    default:
        return {static_cast<int>(code), std::system_category()};
    }
}

#else

// The reason of the last failed system call; fallback when it set none.
std::error_code lastError(std::errc fallback = std::errc::io_error) {
    return errno != 0 ? std::error_code(errno, std::generic_category())
                      : std::make_error_code(fallback);
}

#endif

} // namespace

#if defined(_WIN32)

std::error_code writeAndSync(const fs::path& file, std::string_view bytes, fs::perms) {
    // Share mode 0 keeps other opens out while writing, and CREATE_ALWAYS empties an existing
    // file. The mode argument goes unused here.
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    std::error_code error;
    while (!bytes.empty()) {
        // WriteFile takes a DWORD count, so large texts go in pieces of at most 1 GiB: 3 GiB takes
        // three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        // A call that succeeds but writes nothing counts as a failure, or the loop would never
        // end.
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            error = lastError();
            break;
        }
        bytes.remove_prefix(written);
    }
    if (!error && !::FlushFileBuffers(handle)) {
        error = lastError();
    }
    // The handle is closed even after a failure, and a close error counts only when nothing failed
    // before.
    if (!::CloseHandle(handle) && !error) {
        error = lastError();
    }
    return error;
}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return lastError();
    }
    return {};
}

std::error_code refusesWrite(const fs::path& file) {
    const HANDLE handle =
        ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    ::CloseHandle(handle);
    return {};
}

bool folderKeepsFiles(const fs::file_status&) {
    return false;
}

std::FILE* openForReading(const fs::path& file) {
    return ::_wfopen(file.c_str(), L"rb");
}

#else

std::error_code writeAndSync(const fs::path& file, std::string_view bytes, fs::perms mode) {
    // errno is zeroed before each call so that lastError can tell when a call set none.
    errno = 0;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                          static_cast<mode_t>(mode & fs::perms::all));
    if (fd < 0) {
        return lastError();
    }
    std::error_code error;
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A write cut short by a signal is retried.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes written is a failure too; with errno still 0, it reports io_error.
        if (n <= 0) {
            error = lastError();
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    errno = 0;
    if (!error && ::fsync(fd) != 0) {
        error = lastError();
    }
    errno = 0;
    if (::close(fd) != 0 && !error) {
        error = lastError();
    }
    return error;
}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        return ec;
    }
    // Makes the rename itself durable. Best effort: the new file is complete
    // either way.
    const fs::path folder = to.parent_path().empty() ? fs::path(".") : to.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
    return {};
}

std::error_code refusesWrite(const fs::path& file) {
    errno = 0;
    // There is no O_TRUNC, so the file keeps its bytes. O_NONBLOCK makes the open return at once
    // rather than wait on a FIFO.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return lastError(std::errc::permission_denied);
    }
    ::close(fd);
    return {};
}

bool folderKeepsFiles(const fs::file_status& folder) {
    // Only the owner's write bit is read, and a status that is not a folder gives false.
    return fs::is_directory(folder) &&
           (folder.permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::FILE* openForReading(const fs::path& file) {
    return std::fopen(file.c_str(), "rb");
}

#endif

} // namespace tk::native
