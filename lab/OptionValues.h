/*
 * Parsers the key tables build on. number reads a whole value with from_chars, and numberIn adds
 * an int range. choice maps a word from a fixed table, and flag is choice over eight spellings.
 * forEachPair splits a comma list into keys and values for whatever applies them.
 */
#pragma once

#include "ServerOptions.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>

// Reading the values of configuration keys; every failure is a ConfigError naming key and value.
namespace utlab::optionvalues {

[[noreturn]] inline void fail(std::string_view key, std::string_view value,
                              std::string_view expected) {
    // For key port and value x, the message reads: bad value "x" for port (expected a number).
    throw ConfigError("bad value \"" + std::string(value) + "\" for " + std::string(key) +
                      " (expected " + std::string(expected) + ")");
}

// Calls apply(key, value) for each key=value pair of a comma-separated list.
template <typename Apply>
void forEachPair(std::string_view text, std::string_view flag, const Apply& apply) {
    // Empty items are skipped, so "a=1,,b=2," applies two pairs. The split uses the first '=', so
    // "b = x=y" gives key b and value x=y, both trimmed. The flag text only names the list in the
    // error for an item without '='.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string_view pair = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (pair.empty()) {
            continue;
        }
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            throw ConfigError("\"" + std::string(pair) + "\" in " + std::string(flag) +
                              " is not key=value");
        }
        apply(trimmed(pair.substr(0, equals)), trimmed(pair.substr(equals + 1)));
    }
}

template <typename T> T number(std::string_view key, std::string_view value) {
    T result{};
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, result);
    // The whole value must be consumed, so "12x" stops at x and fails. from_chars takes no leading
    // '+' or space, so " 5" fails too, and an empty value is tested explicitly.
    if (value.empty() || error != std::errc() || stop != end) {
        fail(key, value, "a number");
    }
    return result;
}

// A whole number from low to high.
inline int numberIn(std::string_view key, std::string_view value, int low, int high) {
    // Parsed as long long so that values beyond int still compare against the bounds before the
    // narrowing cast.
    const auto result = number<long long>(key, value);
    if (result < low || result > high) {
        fail(key, value, std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(result);
}

// Picks the choice whose name equals the value.
template <typename T, std::size_t N>
T choice(std::string_view key, std::string_view value,
         const std::array<std::pair<std::string_view, T>, N>& choices, std::string_view expected) {
    // Names match without regard to case, and the first match wins; fail never returns, so nothing
    // follows the loop.
    for (const auto& [name, result] : choices) {
        if (equalsIgnoreCase(name, value)) {
            return result;
        }
    }
    fail(key, value, expected);
}

inline bool flag(std::string_view key, std::string_view value) {
    constexpr std::array<std::pair<std::string_view, bool>, 8> kFlags = {{{"true", true},
                                                                          {"yes", true},
                                                                          {"on", true},
                                                                          {"1", true},
                                                                          {"false", false},
                                                                          {"no", false},
                                                                          {"off", false},
                                                                          {"0", false}}};
    return choice(key, value, kFlags, "true or false");
}

} // namespace utlab::optionvalues
