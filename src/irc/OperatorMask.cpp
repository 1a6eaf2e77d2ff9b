/*
 * Decides whether a sender is an operator. It splits the configured list into masks and tests the
 * sender's whole nick!user@host against each one with wildcards, ignoring ASCII case.
 */
#include "irc/OperatorMask.h"

#include "toolkit/Ascii.h"
#include "toolkit/Wildcard.h"

namespace irc {

bool maskMatches(std::string_view pattern, std::string_view mask) {
    return tk::wildcardMatches(
        pattern, mask, [](char a, char b) { return tk::asciiLower(a) == tk::asciiLower(b); },
        /*anyOne=*/true);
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
    // A nick must come before the ! and an @ must follow it. Both "!u@h" (bang at 0) and a bare
    // server name fail before any pattern is tried, so even a pattern of * cannot match them.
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
