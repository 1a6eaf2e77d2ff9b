#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// Text from a game server as UTF-8. Newer servers send UTF-8, older ones
// Latin-1: bytes that are valid UTF-8 stay as they are, anything else is
// read as Latin-1, so no byte is lost or turned into a replacement mark.
[[nodiscard]] std::string utf8Of(std::string_view bytes);

// The longest start of valid UTF-8 text that fits in maxBytes, never ending
// inside a character.
[[nodiscard]] std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

} // namespace tk
