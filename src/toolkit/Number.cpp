/*
 * Parses 32-bit integers from settings text. parseInt walks decimal digits itself into a 64-bit
 * accumulator. parseIntHex recognises the "0x" and "$" prefixes and hands hex digits to
 * std::from_chars; without a prefix it falls back to parseInt. The toIntDef variants only put a
 * default in place of a failed parse.
 */
#include "toolkit/Number.h"

#include <charconv>
#include <limits>

namespace tk {

namespace {

// Only leading spaces and tabs are skipped, so " 12" parses but "12 " does not.
std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

std::optional<std::int32_t> parseInt(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // The limit is 2^31, the magnitude of INT32_MIN; because it is checked after every digit,
        // the accumulator stays below about 2.2e10 and cannot overflow however long the text is.
        if (value > 0x80000000ULL) {
            return std::nullopt;
        }
    }
    if (negative) {
        // Negated in 64 bits, so "-2147483648" yields INT32_MIN; 2^31 is only reachable on this
        // branch.
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    }
    // "2147483648" passes the loop but fails here, since the positive side ends at 2147483647.
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t toIntDef(std::string_view text, std::int32_t def) {
    return parseInt(text).value_or(def);
}

std::optional<std::int32_t> parseIntHex(std::string_view text) {
    std::string_view t = skipBlanks(text);
    std::string_view digits;
    // Requiring more than the prefix means "0x" or "$" alone goes to parseInt, which rejects it at
    // the 'x' or '$'.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        digits = t.substr(2);
    } else if (t.size() > 1 && t[0] == '$') {
        digits = t.substr(1);
    } else {
        // The original text is passed, and parseInt skips the blanks itself.
        return parseInt(text);
    }
    std::uint32_t value = 0;
    // from_chars into an unsigned 32-bit value takes no sign and reports out-of-range above
    // 0xFFFFFFFF; the cast below wraps 0x80000000..0xFFFFFFFF to negatives.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Trailing characters, including blanks, make the whole text not a number.
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t toIntDefHex(std::string_view text, std::int32_t def) {
    return parseIntHex(text).value_or(def);
}

} // namespace tk
