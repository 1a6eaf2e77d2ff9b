/*
 * Tests small text helpers through tables of cases. They cover integer parsing with an optional
 * hexadecimal form, a fixed-capacity string and Base64 with two tail styles. They also cover
 * wildcard matching over any character type with a comparison the caller passes in, the removal of
 * IRC colour and control codes, and host:port keys.
 */
#include "toolkit/Ascii.h"
#include "toolkit/Base64.h"
#include "toolkit/FixedText.h"
#include "toolkit/HostPort.h"
#include "toolkit/IrcCodes.h"
#include "toolkit/Number.h"
#include "toolkit/Wildcard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ParseInt, AcceptsDecimalWithBlanksAndSignOnly) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // parseInt takes leading blanks and one sign, and rejects empty text, trailing text, a decimal
    // point, a bare sign and anything outside the 32-bit int range.
    const Case cases[] = {
        {"61", 61},
        {" 61", 61},
        {"-5", -5},
        {"+7", 7},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"-", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tk::parseInt(c.text), c.value);
    }
}

TEST(ParseInt, HexadecimalOnlyWhereAsked) {
    // toIntDefHex takes the 0x and $ prefixes. A full 32-bit hex value wraps to -1, a bad hex
    // digit gives the default, and plain decimal still parses.
    EXPECT_EQ(tk::toIntDefHex("0x10", 5), 16);
    EXPECT_EQ(tk::toIntDefHex("$FF", 5), 255);
    EXPECT_EQ(tk::toIntDefHex("0xFFFFFFFF", 5), -1);
    EXPECT_EQ(tk::toIntDefHex("0xZZ", 5), 5);
    EXPECT_EQ(tk::toIntDefHex("42", 5), 42);
    // toIntDef reads no hexadecimal, so "0x10" gives the default.
    EXPECT_EQ(tk::toIntDef("0x10", 5), 5);
}

TEST(FixedText, CutsToCapacityAndStopsAtZeroBytes) {
    // A capacity of 6 keeps at most five bytes: "hostport-too-long" becomes "hostp".
    tk::FixedText<6> t("hostport-too-long");
    EXPECT_EQ(t.view(), "hostp");
    // The text ends at its first zero byte, so "ab\0cd" keeps only "ab".
    t = std::string("ab\0cd", 5);
    EXPECT_EQ(t.view(), "ab");
    t = "";
    EXPECT_TRUE(t.empty());
}

TEST(FixedText, ACutNeverEndsInsideAUtf8Character) {
    // "abcd" plus a two-byte UTF-8 character needs six bytes, and cutting at five would split the
    // character, so both of its bytes go.
    tk::FixedText<6> t("abcd\xC3\xB6");
    EXPECT_EQ(t.view(), "abcd");
    t = "ab\xE9\xE9\xE9\xE9"; // Latin-1
    // Bytes that do not form a UTF-8 sequence are cut by plain count, keeping five.
    EXPECT_EQ(t.view(), "ab\xE9\xE9\xE9");
}

TEST(Base64, PaddedOrWithZeroLettersForTheLastGroup) {
    struct Case {
        std::string bytes;
        std::string padded;
        std::string zeroLetters;
    };
    // The padded form ends a short last group with =; the other form puts A, the Base64 letter for
    // zero, in its place. Example: "f" gives "Zg==" and "ZgAA".
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "ZgAA"},
        {"fo", "Zm8=", "Zm8A"},
        {"foo", "Zm9v", "Zm9v"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {std::string("\0bob\0pw\xFF", 8), "AGJvYgBwd/8=", "AGJvYgBwd/8A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk::base64(c.bytes), c.padded) << c.padded;
        EXPECT_EQ(tk::base64(c.bytes, tk::Base64Tail::ZeroLetters), c.zeroLetters) << c.padded;
    }
}

TEST(Wildcard, StarsAndQuestionMarksOverBytesOrCharacters) {
    const auto same = [](char a, char b) { return a == b; };
    struct Case {
        std::string_view pattern;
        std::string_view text;
        bool anyOne;
        bool matches;
    };
    // anyOne decides whether ? matches any one character; without it, ? matches only itself. The
    // last case gives many stars and forty a's without the b that the pattern ends in, so it must
    // fail, and it must fail without retrying every star at every position.
    const Case cases[] = {
        {"*", "", false, true},
        {"", "", false, true},
        {"", "a", false, false},
        {"a*c", "abbbc", false, true},
        {"a*c", "abbbd", false, false},
        {"*b*", "abc", false, true},
        {"a?c", "abc", true, true},
        {"a?c", "abc", false, false},
        {"a?c", "a?c", false, true},
        {"**a**", "xxa", false, true},
        {"*a*a*a*b", std::string_view("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk::wildcardMatches(c.pattern, c.text, same, c.anyOne), c.matches)
            << c.pattern << " " << c.text;
    }
    const auto caseless = [](char a, char b) { return tk::asciiLower(a) == tk::asciiLower(b); };
    // A comparison through asciiLower makes HOST match host; the char32_t call shows the same
    // pattern rules at work over characters wider than a byte.
    EXPECT_TRUE(tk::wildcardMatches(std::string_view("*!*@HOST"), std::string_view("n!u@host"),
                                    caseless, true));
    EXPECT_TRUE(tk::wildcardMatches(std::u32string_view(U"\u0414*"),
                                    std::u32string_view(U"\u0414\u0440"),
                                    [](char32_t a, char32_t b) { return a == b; }));
}

TEST(IrcCodes, ColourCodesAndControlsAreTakenOut) {
    struct Case {
        std::string text;
        std::size_t colour;
        std::string plain;
    };
    // colourCodeLength measures a colour code only at the start of the text: the code byte, up to
    // two digits, then a comma only when a digit follows it. Example: "04,12" makes the length 6.
    // withoutControlCodes takes out colour codes anywhere, along with the other control bytes in
    // these cases.
    const Case cases[] = {
        {"plain", 0, "plain"},
        {"\x03"
         "4Red",
         2, "Red"},
        {"\x03"
         "04,12Red",
         6, "Red"},
        {"\x03"
         "123",
         3, "3"}, // two digits at most
        {"\x03"
         "4,x",
         2, ",x"}, // a comma without a digit is text
        {"\x03"
         "Reset",
         1, "Reset"}, // alone it ends the colouring
        {"\x02"
         "bold\x0F\x1F\x16 \x7F!",
         0, "bold !"},
        {"a\x03"
         "4b\x03"
         "c",
         0, "abc"},
        {"\x03", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk::colourCodeLength(c.text), c.colour) << c.text;
        EXPECT_EQ(tk::withoutControlCodes(c.text), c.plain) << c.text;
    }
}

TEST(HostPort, IsHostColonPort) {
    // The key joins the host and the port with a colon, a port of 0 included.
    EXPECT_EQ(tk::hostPortKey("192.0.2.1", 7778), "192.0.2.1:7778");
    EXPECT_EQ(tk::hostPortKey("ut.example.org", 0), "ut.example.org:0");
}

} // namespace
