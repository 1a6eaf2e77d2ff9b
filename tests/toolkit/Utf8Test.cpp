#include "toolkit/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
        EXPECT_TRUE(tk::isValidUtf8(tk::utf8Of(c.bytes))) << c.bytes;
    }
}

TEST(Utf8, APrefixNeverEndsInsideACharacter) {
    const std::string text = "ab\xC3\xB6\xE6\x88\xA6";
    const std::size_t expected[] = {0, 1, 2, 2, 4, 4, 4, 7, 7};
    for (std::size_t max = 0; max < std::size(expected); ++max) {
        EXPECT_EQ(tk::utf8Prefix(text, max), text.substr(0, expected[max])) << max;
    }
    EXPECT_EQ(tk::utf8Prefix("ab\xFF"
                             "cd",
                             10),
              "ab"); // stops at the first invalid byte
}

} // namespace
