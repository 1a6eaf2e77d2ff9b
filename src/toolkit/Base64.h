#pragma once

#include <string>
#include <string_view>

namespace tk {

// How the last group of fewer than three bytes is written.
enum class Base64Tail {
    Padded,     // the letters it needs and "=" up to four (RFC 4648)
    ZeroLetters // four letters, the missing bytes taken as zero, no "="
};

// Bytes as base64 letters (A-Z a-z 0-9 + /), three bytes to four letters.
[[nodiscard]] std::string base64(std::string_view bytes, Base64Tail tail = Base64Tail::Padded);

} // namespace tk
