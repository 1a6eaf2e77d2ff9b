#include "irc/OperatorMask.h"

#include "toolkit/Ascii.h"

namespace irc {

bool maskMatches(std::string_view pattern, std::string_view mask) {
    // Greedy matching with one point to return to: the last *. Linear in
    // practice and never recursive, whatever a hostile pattern holds.
    std::size_t p = 0;
    std::size_t m = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (m < mask.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = m;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || tk::asciiLower(pattern[p]) == tk::asciiLower(mask[m]))) {
            ++p;
            ++m;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            m = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<std::string> operatorMasks(std::string_view list) {
    std::vector<std::string> masks;
    std::string current;
    for (const char c : list) {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!current.empty()) {
                masks.push_back(std::move(current));
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        masks.push_back(std::move(current));
    }
    return masks;
}

bool isOperator(std::string_view list, std::string_view senderMask) {
    const std::size_t bang = senderMask.find('!');
    if (bang == 0 || bang == std::string_view::npos ||
        senderMask.find('@', bang) == std::string_view::npos) {
        return false;
    }
    for (const std::string& pattern : operatorMasks(list)) {
        if (maskMatches(pattern, senderMask)) {
            return true;
        }
    }
    return false;
}

} // namespace irc
