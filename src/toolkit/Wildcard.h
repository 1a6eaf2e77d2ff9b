#pragma once

#include <cstddef>
#include <string_view>

namespace tk {

// Whether text matches pattern, where '*' stands for any run of characters
// (none included) and, with `anyOne`, '?' for one character; other
// characters match where `same` says so. The usual greedy walk that returns
// to the last '*': linear in practice, never recursive or exponential,
// whatever a hostile pattern holds. Works on bytes and on characters.
template <typename Char, typename Same>
[[nodiscard]] bool wildcardMatches(std::basic_string_view<Char> pattern,
                                   std::basic_string_view<Char> text, Same same,
                                   bool anyOne = false) {
    constexpr auto kNone = std::basic_string_view<Char>::npos;
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = kNone;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == Char('*')) {
            star = p++;
            resume = t;
        } else if (p < pattern.size() &&
                   ((anyOne && pattern[p] == Char('?')) || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (star != kNone) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*')) {
        ++p;
    }
    return p == pattern.size();
}

} // namespace tk
