#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace tk {

// A whole file read as bytes, or the system's reason why it could not be.
struct FileContent {
    std::optional<std::string> bytes;
    std::error_code error; // set exactly when bytes is empty

    // There is nothing at the path, which some callers treat as an empty file.
    [[nodiscard]] bool missing() const { return error == std::errc::no_such_file_or_directory; }
};

// Reads the regular file at path. Fails, without reading, for a missing path
// (no_such_file_or_directory), a directory (is_a_directory), anything else
// that is not a plain file, such as a pipe that could block the program for
// good (invalid_argument), and a file larger than maxSize (file_too_large).
// Never throws.
[[nodiscard]] FileContent readWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize);

} // namespace tk
