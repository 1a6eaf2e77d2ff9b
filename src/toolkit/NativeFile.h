#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

// What the files of the program ask of the system, where POSIX systems and
// Windows differ: the rest of the program uses these and never the system's
// own calls.
namespace tk::native {

// Creates the file (or empties it), writes every byte and pushes the data to
// the disk before it returns: a rename over the old file is only safe after
// that, or a crash could leave the name pointing at empty blocks. A new file
// gets the permission bits `mode` less the umask (POSIX; Windows has none).
[[nodiscard]] std::error_code writeAndSync(const std::filesystem::path& file,
                                           std::string_view bytes, std::filesystem::perms mode);

// Puts the file `from` in the place of `to` in one step, replacing what was
// there; the change of names is on the disk when it returns (POSIX: the
// folder is synced; Windows: the move is written through).
[[nodiscard]] std::error_code replaceFile(const std::filesystem::path& from,
                                          const std::filesystem::path& to);

// Why the system does not let this program open the file for writing, if it
// does not. Opening without truncating changes nothing in the file.
[[nodiscard]] std::error_code refusesWrite(const std::filesystem::path& file);

// Whether a folder's own permissions keep its files from being written or
// new ones from being made: its owner's write bit on POSIX systems (root
// may write anything, so the bit is looked at, not the system's answer).
// Never on Windows, where a folder's read-only attribute only marks it for
// the shell and means nothing to the files in it.
[[nodiscard]] bool folderKeepsFiles(const std::filesystem::file_status& folder);

// The file opened to read bytes, or null with errno set.
[[nodiscard]] std::FILE* openForReading(const std::filesystem::path& file);

} // namespace tk::native
