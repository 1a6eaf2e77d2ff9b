/*
 * Reads a whole regular file into memory, or says why it could not, as an error code paired with
 * no bytes. The path is checked first with its file status: missing, directory, non-regular and
 * oversized files fail before anything is opened. The file is then read in 16 KiB chunks, and the
 * size limit is checked again after each chunk. A C library failure reports errno, or a chosen
 * reason when errno stays 0. Any exception becomes not_enough_memory, so the function never
 * throws.
 */
#include "toolkit/FileRead.h"

#include "toolkit/NativeFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace fs = std::filesystem;

namespace tk {

namespace {

// Deleter for the unique_ptr below, so every return path after a successful open closes the file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

FileContent failure(std::errc reason) {
    return {std::nullopt, std::make_error_code(reason)};
}

// The reason of the last failed C library call; fallback when it set none.
FileContent lastFailure(std::errc fallback) {
    return errno != 0 ? FileContent{std::nullopt, std::error_code(errno, std::generic_category())}
                      : failure(fallback);
}

} // namespace

FileContent readWholeFile(const fs::path& path, std::uintmax_t maxSize) {
    try {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        // A missing path is tested before ec, because status also sets ec for a missing path and
        // that case needs its own reason.
        if (status.type() == fs::file_type::not_found) {
            return failure(std::errc::no_such_file_or_directory);
        }
        if (ec) {
            return {std::nullopt, ec};
        }
        if (fs::is_directory(status)) {
            return failure(std::errc::is_a_directory);
        }
        if (!fs::is_regular_file(status)) {
            return failure(std::errc::invalid_argument);
        }
        // If the size cannot be read, ec is set and the check is skipped; the per-chunk check
        // below still enforces maxSize.
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec && size > maxSize) {
            return failure(std::errc::file_too_large);
        }
        // Cleared so that lastFailure cannot report a stale errno left by an earlier call.
        errno = 0;
        const std::unique_ptr<std::FILE, FileCloser> file(native::openForReading(path));
        if (!file) {
            return lastFailure(std::errc::permission_denied);
        }
        std::string bytes;
        // With no known size nothing is reserved; the string grows as chunks arrive.
        bytes.reserve(ec ? 0 : static_cast<std::size_t>(size));
        char buffer[16384];
        for (;;) {
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
            bytes.append(buffer, n);
            if (bytes.size() > maxSize) { // it grew while being read
                return failure(std::errc::file_too_large);
            }
            // A short chunk means end of file or an error; ferror below tells which.
            if (n < sizeof buffer) {
                break;
            }
        }
        if (std::ferror(file.get()) != 0) {
            return lastFailure(std::errc::io_error);
        }
        return {std::move(bytes), {}};
    } catch (const std::exception&) {
        // Any std::exception, such as bad_alloc from reserve or append, is reported as
        // not_enough_memory.
        return failure(std::errc::not_enough_memory);
    }
}

} // namespace tk
