#pragma once

#include "query/Records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace query {

class ReplyIndex;

// The "info" ping of the ping sweep and the favourites refresh.

// The size of a ping datagram: the text, then zero bytes.
inline constexpr std::size_t kInfoPingSize = 400;

// "\info\" + the echo stamp of tickCount + target (what the answer's echo
// brings back after "|"), zero-padded to kInfoPingSize bytes.
[[nodiscard]] std::string infoPing(std::uint32_t tickCount, std::string_view target);

// The text of an answer: at most the first 2047 bytes of the datagram, up to
// its first zero byte.
[[nodiscard]] std::string_view infoAnswerText(std::string_view datagram);

// Takes the server's game type, map, title, player counts and version from an
// answer into entry (a count that is not a number reads as 0).
void readInfoAnswer(const ReplyIndex& answer, ServerEntry& entry);

} // namespace query
