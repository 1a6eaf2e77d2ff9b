/*
 * Reads a master's reply. It cuts the list out of the reply up to the end marker, and fills
 * fixed-width host and port entries from each "\key\" mark found in the text.
 */
#include "serverlist/MasterReply.h"

#include "toolkit/Ascii.h"

#include <string>

namespace serverlist {

namespace {

// A list written one entry per line has line ends between its entries.
constexpr std::string_view kEntryBlanks = " \t\r\n";

} // namespace

int parseMasterReply(std::string_view key, std::string_view text, std::vector<MasterEntry>& list,
                     int count) {
    const std::string mark = "\\" + std::string(key) + "\\";
    const int capacity = static_cast<int>(list.size());
    std::size_t from = 0;
    // The count is checked against the list's size before each write, so a reply with more entries
    // than the list holds stops here. A negative count writes nothing and comes back unchanged.
    while (count >= 0 && count < capacity && from <= text.size()) {
        const std::size_t at = text.find(mark, from);
        if (at == std::string_view::npos) {
            break;
        }
        const std::string_view rest = text.substr(at + mark.size());
        const std::string_view entry = tk::trimmed(rest.substr(0, rest.find('\\')), kEntryBlanks);
        MasterEntry& e = list[static_cast<std::size_t>(count)];
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos) {
            e.host = std::string_view();
            e.port = entry;
        } else {
            e.host = tk::trimmed(entry.substr(0, colon), kEntryBlanks);
            e.port = tk::trimmed(entry.substr(colon + 1), kEntryBlanks);
        }
        ++count;
        from = at + mark.size() + 1;
    }
    return count;
}

std::string_view listText(std::string_view reply) {
    const std::size_t end = reply.find(kEndMarker);
    // For "abc\final\x", end is 3 and the result is the first 10 characters, "abc\final\".
    return end == std::string_view::npos ? reply : reply.substr(0, end + kEndMarker.size());
}

} // namespace serverlist
