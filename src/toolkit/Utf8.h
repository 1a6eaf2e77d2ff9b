#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// Text from a game server as UTF-8: valid UTF-8 as it is, anything else
// with its characters as codePointsOf reads them. Never empty for a text
// that is not.
[[nodiscard]] std::string utf8Of(std::string_view bytes);

// How the bytes of a text are read: newer game servers send UTF-8, older
// ones Latin-1. Text that is valid UTF-8 is UTF-8. So is UTF-8 that ends in
// part of a character (a field's width or a server cut it there) when
// something comes before that part and it is a lead byte with continuation
// bytes after it, or a lone lead byte in a text that shows other UTF-8
// characters (a lone lead byte alone is as
// likely a Latin-1 letter, as in "Ren\xE9"). Anything else is Latin-1.
enum class TextEncoding { Utf8, Latin1 };
[[nodiscard]] TextEncoding encodingOf(std::string_view bytes);

// The longest start of the text that fits in maxBytes and ends on a
// character boundary of the text's encoding (see encodingOf): in UTF-8
// never inside a character nor between a letter and the combining marks on
// it (unless that would keep nothing), in Latin-1 at any byte. A text that
// fits is kept whole, as it is.
[[nodiscard]] std::string_view cutOnCharacter(std::string_view text, std::size_t maxBytes);

// The characters of a text kept as bytes, read by its encoding (see
// encodingOf): UTF-8 without a leading byte order mark (unless that is all
// there is) and without the part of a character it ends in, or Latin-1, so no byte is ever lost or turned
// into a replacement character. The screen, the graphs, the reports, IRC,
// Discord and the archive all read text by this one rule.
[[nodiscard]] std::u32string codePointsOf(std::string_view bytes);

// A character appended to UTF-8 text.
void appendUtf8(std::string& out, char32_t c);

} // namespace tk
