#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tk {

// File names in the program's texts (settings, messages, the game folder)
// are UTF-8. Windows keeps them as UTF-16 and reads a plain std::string as
// its own 8-bit code page, so a name such as "C:\Users\Jörg" has to be made
// a path by these two, never by std::filesystem::path(std::string).

// The path a UTF-8 file name names. A name that is not valid UTF-8 (an old
// Latin-1 setting) is taken byte by byte as Latin-1 on Windows and as the
// bytes it is elsewhere. Never throws but for lack of memory.
[[nodiscard]] std::filesystem::path pathFromUtf8(std::string_view name);

// The path's name as UTF-8 text (on POSIX systems: its bytes).
[[nodiscard]] std::string utf8FromPath(const std::filesystem::path& path);

} // namespace tk
