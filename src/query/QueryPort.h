#pragma once

#include <cstdint>
#include <string_view>

namespace query {

// The game port used for a server whose port text is not a number.
inline constexpr std::int32_t kDefaultGamePort = 7777;

// The UDP query port of a server: its game port text read as a decimal
// number, plus one. A text that is not a number, or gives no valid port,
// counts as the default game port (query port 7778).
[[nodiscard]] std::uint16_t queryPort(std::string_view hostport);

} // namespace query
