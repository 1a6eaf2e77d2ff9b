// The buddies' name patterns: the linear matcher of a pattern with '*'
// answers as matching by the rules' definition does (a table over every
// pair of places), for names and patterns of any bytes, UTF-8 or Latin-1,
// with colour codes.

#include "FuzzCheck.h"
#include "query/PlayerNames.h"
#include "toolkit/Ascii.h"
#include "toolkit/Utf8.h"

#include <string>
#include <vector>

namespace {

// The text as the matcher compares it: its characters without colour codes
// (char 27 and three bytes), ASCII and Latin-1 letters in lower case.
std::u32string comparable(std::string_view bytes) {
    const std::u32string text = tk::codePointsOf(bytes);
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 27) {
            i += 3;
            continue;
        }
        char32_t c = text[i];
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            c += 0x20;
        }
        out.push_back(c);
    }
    return out;
}

// Matching by definition: match[i][j] says whether the pattern's first i
// characters match the text's first j.
bool matchesByTable(const std::u32string& pattern, const std::u32string& text) {
    std::vector<std::vector<bool>> match(pattern.size() + 1,
                                         std::vector<bool>(text.size() + 1, false));
    match[0][0] = true;
    for (std::size_t i = 1; i <= pattern.size(); ++i) {
        for (std::size_t j = 0; j <= text.size(); ++j) {
            if (pattern[i - 1] == U'*') {
                match[i][j] = match[i - 1][j] || (j > 0 && match[i][j - 1]);
            } else {
                match[i][j] = j > 0 && match[i - 1][j - 1] && pattern[i - 1] == text[j - 1];
            }
        }
    }
    return match[pattern.size()][text.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzcheck::bytes(data, size);
    // The pattern, a newline, the name.
    const std::size_t newline = input.find('\n');
    const std::string_view pattern = input.substr(0, newline);
    const std::string_view name =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const query::NamePattern compiled(pattern);
    const std::u32string wanted = comparable(tk::trimmed(pattern));
    const bool expected = !wanted.empty() && matchesByTable(wanted, comparable(name));
    fuzzcheck::check(compiled.matches(name) == expected, "the matcher answers as the definition");
    return 0;
}
