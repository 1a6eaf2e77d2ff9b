// The characters of 8-bit text from servers and files: UTF-8 when it is
// UTF-8, also when a field's width cut its last character, and Latin-1
// otherwise.

#include "toolkit/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The table fixes how codePointsOf reads 8-bit text. Valid UTF-8 decodes as such. A sequence cut
// at the very end is dropped when multi-byte UTF-8 comes before it, or when the cut kept at least
// two bytes. A lone lead byte after plain ASCII, a cut with nothing before it, or any invalid byte
// elsewhere makes every byte read as the Latin-1 code point of its value. For example, the bytes
// C3 B6 then read as two characters rather than one.
TEST(CodePoints, DecodesUtf8EvenWhenCutAtTheEndAndLatin1Otherwise) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string characters;
    };
    // A leading byte order mark is dropped when characters follow it. It is kept as U+FEFF when it
    // stands alone or only a cut sequence follows, so such text never reads as empty.
    const Case cases[] = {
        {"ASCII", "Player", U"Player"},
        {"valid UTF-8 of two, three and four bytes", "Bj\xc3\xb6rn \xe2\x82\xac \xf0\x9f\x8e\xae",
         U"Bj\u00f6rn \u20ac \U0001f3ae"},
        {"Cyrillic", "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", U"\u0418\u0432\u0430\u043d"},
        {"a byte order mark at the start", "\xef\xbb\xbfOk", U"Ok"},
        {"Latin-1 letters", "Bj\xf6rn Gr\xfc\xdf", U"Bj\u00f6rn Gr\u00fc\u00df"},
        {"a 2-byte sequence cut after its lead", "K\xc3\xb6nig J\xc3", U"K\u00f6nig J"},
        {"a 3-byte sequence cut after one byte", "\xc3\xa4 \xe2", U"\u00e4 "},
        {"a 3-byte sequence cut after two bytes", "100 \xe2\x82", U"100 "},
        {"a 4-byte sequence cut after three bytes", "gg \xf0\x9f\x8e", U"gg "},
        {"a 4-byte sequence cut after two bytes", "gg \xf0\x9f", U"gg "},
        {"a lone Latin-1 letter at the end of plain text", "Ren\xe9", U"Ren\u00e9"},
        {"a lone Latin-1 sharp s at the end", "Strau\xdf", U"Strau\u00df"},
        {"an invalid byte in the middle", "\xc3\xb6 \xff \xc3\xb6",
         U"\u00c3\u00b6 \u00ff \u00c3\u00b6"},
        {"a cut sequence in the middle", "\xe2\x82 ok \xc3\xb6", U"\u00e2\u0082 ok \u00c3\u00b6"},
        {"an overlong start at the end", "\xc3\xb6 \xe0\x80", U"\u00c3\u00b6 \u00e0\u0080"},
        {"an overlong two-byte form", "\xc0\xaf", U"\u00c0\u00af"},
        {"a surrogate start at the end", "\xc3\xb6 \xed\xa0", U"\u00c3\u00b6 \u00ed\u00a0"},
        {"a surrogate", "\xed\xa0\x80", U"\u00ed\u00a0\u0080"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", U"\u00f4\u0090\u0080\u0080"},
        {"a continuation byte alone at the end", "\xc3\xb6 \xb6", U"\u00c3\u00b6 \u00b6"},
        {"a complete sequence with one byte too many", "\xc3\xb6\xb6", U"\u00c3\u00b6\u00b6"},
        {"a cut sequence and nothing before it", "\xe2\x82", U"\u00e2\u0082"},
        {"a byte order mark alone", "\xef\xbb\xbf", U"\ufeff"},
        {"a byte order mark before a cut sequence", "\xef\xbb\xbf\xd0", U"\ufeff"},
        {"nothing", "", U""},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tk::codePointsOf(c.bytes), c.characters);
    }
}

} // namespace
