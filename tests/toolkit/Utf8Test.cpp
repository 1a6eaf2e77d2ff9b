/*
 * Tests the toolkit's handling of 8-bit text: validating it and converting it to UTF-8, cutting it
 * to a byte limit on a character boundary, and how a FixedText field keeps the start of a name.
 * utf8Of is checked against both isValidUtf8 and codePointsOf, so the converter, the validator and
 * the reader agree on the same bytes.
 */
#include "toolkit/Utf8.h"
#include "toolkit/FixedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// isValidUtf8 rejects cut, overlong, surrogate and out-of-range sequences and stray continuation
// bytes. For such input, utf8Of re-encodes each byte as its Latin-1 code point: the lone byte C3
// becomes U+00C3, which is the two bytes C3 83.
TEST(Utf8, ValidTextStaysAndAnythingElseIsReadAsLatin1) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string utf8;
    };
    const Case cases[] = {
        {"", true, ""},
        {"Player", true, "Player"},
        {"Bj\xC3\xB6rn", true, "Bj\xC3\xB6rn"},
        {"Stefan Strau\xC3\x9F", true, "Stefan Strau\xC3\x9F"},
        {"\xE6\x88\xA6\xE5\xA3\xAB", true, "\xE6\x88\xA6\xE5\xA3\xAB"},  // CJK
        {"\xF0\x9F\x8E\xAE", true, "\xF0\x9F\x8E\xAE"},                  // beyond the BMP
        {"Bj\xF6rn", false, "Bj\xC3\xB6rn"},                             // Latin-1
        {"\xC3", false, "\xC3\x83"},                                     // cut short
        {"\xC0\xAF", false, "\xC3\x80\xC2\xAF"},                         // overlong "/"
        {"\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xC2\x80"},             // a surrogate
        {"\xF4\x90\x80\x80", false, "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"}, // past U+10FFFF
        {"\x80", false, "\xC2\x80"},                                     // stray continuation
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk::isValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(tk::utf8Of(c.bytes), c.utf8) << c.bytes;
        // Whatever the input, the output of utf8Of must itself be valid UTF-8.
        EXPECT_TRUE(tk::isValidUtf8(tk::utf8Of(c.bytes))) << c.bytes;
    }
}

// cutOnCharacter keeps at most max bytes and never splits a character of the text's own encoding.
// With max 4, a two-byte character on bytes 4 and 5 is dropped whole, leaving "abc". A letter
// moves together with its combining marks: with max 3, "a" plus "e" with its two-byte mark would
// need 4 bytes, so only "a" is kept.
TEST(Utf8, ACutEndsOnACharacterBoundaryOfTheTextsEncoding) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t max;
        std::string kept;
    };
    const std::string cjk = "\xE6\x88\xA6\xE5\xA3\xAB"; // two characters of three bytes
    const Case cases[] = {
        {"a text that fits stays as it is", "ab\xC3", 5, "ab\xC3"},
        {"ASCII at any byte", "abcdef", 4, "abcd"},
        {"a two-byte character across the end", "abc\xC3\xB6", 4, "abc"},
        {"a three-byte character across the end", "a" + cjk, 5, "a\xE6\x88\xA6"},
        {"a four-byte character across the end", "a\xF0\x9F\x98\x80", 4, "a"},
        {"Latin-1 bytes are characters of one byte", "ab\xE9\xE9\xE9", 4, "ab\xE9\xE9"},
        {"Latin-1 that looks like a lead byte at the cut", "Ren\xE9 \xC3", 4, "Ren\xE9"},
        {"a combining mark goes with its letter", "ae\xCC\x81z", 3, "a"},
        {"marks that fit stay on their letter", "ae\xCC\x81z", 4, "ae\xCC\x81"},
        {"a letter with more marks than fit is kept as far as it fits", "e\xCC\x81\xCC\x81\xCC\x81",
         4, "e\xCC\x81"},
        {"UTF-8 cut short by a server reads as UTF-8", "\xD0\x94\xD0\xB0\xD0", 3, "\xD0\x94"},
        {"nothing fits", "\xC3\xB6", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tk::cutOnCharacter(c.text, c.max), c.kept);
    }
}

// Names of the 32-byte field the record once had, and of its 64 bytes now:
// whatever is kept reads as the start of the name, by the same rule that
// reads it everywhere (screen, graphs, IRC, Discord, web page, archive).
TEST(Utf8, AFieldKeepsTheStartOfANameAndReadsItBack) {
    // Each name goes into a FixedText<32>, whose view keeps at most 31 bytes cut on a character
    // boundary. Thirty 'n' plus a two-byte letter is 32 bytes, so the letter is dropped. The CJK
    // case keeps '[' plus ten three-byte characters, exactly 31 bytes.
    struct Case {
        const char* what;
        std::string name;
        std::u32string kept31; // in 31 bytes
    };
    const Case cases[] = {
        {"Cyrillic of exactly 32 bytes",
         "\xD0\x94\xD1\x80\xD1\x83\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xB0_00_"
         "\xD0\xAF\xD1\x80\xD0\xBE\xD1\x81\xD0\xBB\xD0\xB0\xD0\xB2",
         U"\u0414\u0440\u0443\u0436\u0438\u043d\u0430_00_\u042f\u0440\u043e\u0441\u043b\u0430"},
        {"CJK of 33 bytes",
         "[\xE6\x88\xA6\xE5\xA3\xAB\xE6\x88\xA6\xE5\xA3\xAB\xE6\x88\xA6\xE5\xA3\xAB"
         "\xE6\x88\xA6\xE5\xA3\xAB\xE6\x88\xA6\xE5\xA3\xAB]]",
         U"[\u6226\u58eb\u6226\u58eb\u6226\u58eb\u6226\u58eb\u6226\u58eb"},
        {"a combining accent on the 31st byte", std::string(29, 'a') + "e\xCC\x81",
         std::u32string(29, U'a')},
        {"Latin-1 of 33 bytes", std::string(30, 'x') + "\xE9\xE9\xE9",
         std::u32string(30, U'x') + U"\u00e9"},
        {"ASCII of exactly 31 bytes", std::string(31, 'n'), std::u32string(31, U'n')},
        {"a two-byte letter on bytes 31 and 32", std::string(30, 'n') + "\xC3\xB6",
         std::u32string(30, U'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tk::FixedText<32> field(c.name);
        EXPECT_EQ(tk::codePointsOf(field.view()), c.kept31);
        // The kept text must read as a prefix of the whole name's reading, so a cut never changes
        // a character it keeps.
        EXPECT_TRUE(tk::codePointsOf(c.name).starts_with(c.kept31));
        // A wide field keeps names of up to 63 bytes whole.
        const tk::FixedText<64> wide(c.name);
        EXPECT_EQ(wide.view(), c.name);
    }
}

TEST(Utf8, Utf8OfReadsTextAsTheScreenDoes) {
    const std::string samples[] = {"K\xC3\xB6nig J\xC3", "Ren\xE9", "gg \xF0\x9F\x8E",
                                   "\xD0\x94\xD0", "\xE2\x82", "\xEF\xBB\xBF\xD0"};
    for (const std::string& bytes : samples) {
        SCOPED_TRACE(bytes);
        std::string expected;
        for (const char32_t c : tk::codePointsOf(bytes)) {
            tk::appendUtf8(expected, c);
        }
        EXPECT_EQ(tk::utf8Of(bytes), expected);
        // The samples include a cut with nothing before it and a byte order mark before a cut;
        // these read as Latin-1 or as U+FEFF rather than as empty.
        EXPECT_FALSE(expected.empty()) << "a name never reads as nothing";
    }
}

} // namespace
