#include "serverlist/MasterAddress.h"

#include "toolkit/Ascii.h"
#include "toolkit/Number.h"

namespace serverlist {

MasterAddress splitMasterserverURI(std::string_view uri) {
    MasterAddress out;
    uri = tk::trimmed(uri);
    const auto colon = uri.find(':');
    out.host = std::string(tk::trimmed(uri.substr(0, colon)));
    if (colon == std::string_view::npos) {
        return out; // a host alone: the master's usual port
    }
    const auto port = tk::parseInt(tk::trimmed(uri.substr(colon + 1)).substr(0, 5));
    if (port && *port > 0 && *port <= 65535) {
        out.port = static_cast<std::uint16_t>(*port);
    }
    return out;
}

} // namespace serverlist
