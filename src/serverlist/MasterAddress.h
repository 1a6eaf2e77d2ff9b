#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The most masters asked at once.
inline constexpr std::size_t kMaxMasters = 16;

// "host:port".
[[nodiscard]] std::string masterName(const MasterAddress& address);

// The masters of a list of "host:port" texts separated by commas (or
// semicolons or line ends), each read as splitMasterserverURI reads one. Entries without a
// host and repeats of a master named before (host case ignored) are left
// out; so are entries beyond kMaxMasters.
[[nodiscard]] std::vector<MasterAddress> splitMasterList(std::string_view text);

// The list text of masters: their names joined by commas.
[[nodiscard]] std::string joinMasterList(const std::vector<MasterAddress>& masters);

} // namespace serverlist
