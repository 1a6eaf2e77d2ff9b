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

// The characters of a text kept as bytes. Newer game servers send UTF-8,
// older ones Latin-1: text that is valid UTF-8 is read as UTF-8 (without a
// leading byte order mark), anything else as Latin-1, so no byte is ever
// lost or turned into a replacement character. A UTF-8 text cut at a
// field's width ends in part of a character: that part is dropped when it
// is a lead byte with continuation bytes after it, or a lone lead byte in a
// text that shows other UTF-8 characters (a lone lead byte alone is as
// likely a Latin-1 letter, as in "Ren\xE9"). The screen shows text by the
// same rule.
[[nodiscard]] std::u32string codePointsOf(std::string_view bytes);

} // namespace tk
