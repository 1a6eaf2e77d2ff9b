#include "serverlist/MasterFile.h"

#include "toolkit/AtomicFile.h"
#include "toolkit/FileRead.h"
#include "toolkit/NativePath.h"

#include <system_error>

namespace fs = std::filesystem;

namespace serverlist {

namespace {

// A list of 4000 entries is about 100 KB; a file far beyond that is no list.
constexpr std::uintmax_t kMaxListFile = 64u * 1024u * 1024u;

std::string readError(const fs::path& path, const std::string& reason) {
    return "Cannot open file \"" + tk::utf8FromPath(path) + "\": " + reason;
}

std::string writeError(const fs::path& path, const std::string& reason) {
    return "Cannot write file \"" + tk::utf8FromPath(path) + "\": " + reason;
}

// Line ends and blanks after the last entry; the list ends before them.
constexpr std::string_view kTrailing = " \t\r\n";

// The lines joined by CR LF, whatever ended them in the file; what follows
// the last entry is left out, so that saving adds the one line end the file
// had.
std::string joinLines(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        out.append(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        out += "\r\n";
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
    out.erase(out.find_last_not_of(kTrailing) + 1);
    return out;
}

} // namespace

MasterFileText readMasterFile(const fs::path& path) {
    tk::FileContent content = tk::readWholeFile(path, kMaxListFile);
    if (!content.bytes) {
        return {std::nullopt, readError(path, content.error.message())};
    }
    return {joinLines(*content.bytes), {}};
}

std::optional<std::string> writeMasterFile(const fs::path& path, std::string_view reply) {
    std::string line(reply);
    line += "\r\n";
    if (const std::error_code error = tk::writeFileAtomically(path, line)) {
        return writeError(path, error.message());
    }
    return std::nullopt;
}

} // namespace serverlist
