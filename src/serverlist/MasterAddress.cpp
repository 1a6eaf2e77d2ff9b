/*
 * Parses and formats master server addresses. One "host:port" text becomes a MasterAddress, a
 * separated list becomes up to kMaxMasters distinct masters, and masters are joined back into a
 * comma list that splitMasterList reads again.
 */
#include "serverlist/MasterAddress.h"

#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

#include <algorithm>

namespace serverlist {

MasterAddress splitMasterserverURI(std::string_view uri) {
    MasterAddress out;
    uri = tk::trimmed(uri);
    const auto colon = uri.find(':');
    out.host = std::string(tk::trimmed(uri.substr(0, colon)));
    if (colon == std::string_view::npos) {
        return out; // a host alone: the master's usual port
    }
    // Only five characters after the colon are read. "host:0" and "host:70000" both fail the range
    // check and keep the default 28900.
    const auto port = tk::parseInt(tk::trimmed(uri.substr(colon + 1)).substr(0, 5));
    if (port && *port > 0 && *port <= 65535) {
        out.port = static_cast<std::uint16_t>(*port);
    }
    return out;
}

std::string masterName(const MasterAddress& address) {
    return address.host + ":" + tk::intText(address.port);
}

std::vector<MasterAddress> splitMasterList(std::string_view text) {
    std::vector<MasterAddress> out;
    std::size_t from = 0;
    // The cap counts accepted masters: skipped empty entries and repeats do not use up any of the
    // 16.
    while (from < text.size() && out.size() < kMaxMasters) {
        std::size_t end = text.find_first_of(",;\r\n", from);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const MasterAddress address = splitMasterserverURI(text.substr(from, end - from));
        // from moves past the separator before the empty-host check, so "a,,b" or a "\r\n" pair
        // only yields an empty entry that is skipped.
        from = end + 1;
        if (address.host.empty()) {
            continue;
        }
        const bool known = std::any_of(out.begin(), out.end(), [&](const MasterAddress& a) {
            // "Host" and "host:28900" count as the same master, since a missing port reads as
            // 28900.
            return a.port == address.port && tk::equalsIgnoreAsciiCase(a.host, address.host);
        });
        if (!known) {
            out.push_back(address);
        }
    }
    return out;
}

std::string joinMasterList(const std::vector<MasterAddress>& masters) {
    std::string out;
    for (const MasterAddress& address : masters) {
        if (!out.empty()) {
            out += ",";
        }
        out += masterName(address);
    }
    return out;
}

} // namespace serverlist
