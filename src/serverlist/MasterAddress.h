#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace serverlist {

// The master server's default port.
inline constexpr std::uint16_t kDefaultMasterPort = 28900;

struct MasterAddress {
    std::string host;
    std::uint16_t port = kDefaultMasterPort;
};

// Splits "host:port" at the first colon, blanks around either part dropped;
// the port is read from at most five characters and falls back to 28900 when
// they give no TCP port. A host without ":port" uses 28900.
[[nodiscard]] MasterAddress splitMasterserverURI(std::string_view uri);

} // namespace serverlist
