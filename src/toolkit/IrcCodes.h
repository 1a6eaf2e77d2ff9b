#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

// The length of the IRC colour code a text starts with: the byte 3 and up
// to two digits, then optionally a comma and up to two more (a comma
// without a digit after it is text); 0 when it starts without one.
[[nodiscard]] std::size_t colourCodeLength(std::string_view text);

// The text as it reads without its formatting: IRC colour codes with their
// numbers and every other control character (bold, underline, reverse,
// reset, C0 controls and DEL) taken out.
[[nodiscard]] std::string withoutControlCodes(std::string_view text);

} // namespace tk
