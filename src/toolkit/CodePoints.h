#pragma once

#include <string>
#include <string_view>

namespace tk {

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
