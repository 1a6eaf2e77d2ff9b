#include "toolkit/Utf8.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tk {

namespace {

// How many bytes a UTF-8 sequence that starts with `lead` has; 0 for a byte
// that cannot start one (ASCII, a continuation byte, C0, C1, F5..FF).
int sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Whether `second` may follow `lead`: the ranges that keep a sequence from
// being overlong, a surrogate or past U+10FFFF.
bool validSecondByte(unsigned char lead, unsigned char second) {
    switch (lead) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return second >= 0x80 && second <= 0xBF;
    }
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at text[at], 0 if there is none.
std::size_t characterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    const auto length = static_cast<std::size_t>(sequenceLength(lead));
    if (length == 0 || text.size() - at < length ||
        !validSecondByte(lead, static_cast<unsigned char>(text[at + 1]))) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 0;
        }
    }
    return length;
}

// The characters of well-formed UTF-8, or nothing when it is not.
std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = characterLength(bytes, i);
        if (length == 0) {
            return std::nullopt;
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte's payload bits: all 7 of ASCII, else 5, 4 or 3.
        char32_t point = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            point = (point << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3FU);
        }
        out.push_back(point);
        i += length;
    }
    return out;
}

// The length of a UTF-8 sequence cut off at the end of `bytes`: a lead byte
// and fewer continuation bytes than it announces, each one allowed where it
// stands. 0 when the text does not end that way.
std::size_t cutSequenceAtEnd(std::string_view bytes) {
    for (std::size_t tail = 1; tail <= 3 && tail <= bytes.size(); ++tail) {
        const auto lead = static_cast<unsigned char>(bytes[bytes.size() - tail]);
        if (isContinuation(lead)) {
            continue; // the lead is further back
        }
        const int length = sequenceLength(lead);
        if (length == 0 || static_cast<std::size_t>(length) <= tail) {
            return 0;
        }
        for (std::size_t i = 1; i < tail; ++i) {
            const auto next = static_cast<unsigned char>(bytes[bytes.size() - tail + i]);
            if (i == 1 ? !validSecondByte(lead, next) : !isContinuation(next)) {
                return 0;
            }
        }
        return tail;
    }
    return 0;
}

bool hasHighByte(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

std::u32string withoutByteOrderMark(std::u32string text) {
    if (!text.empty() && text.front() == U'\uFEFF') {
        text.erase(0, 1);
    }
    return text;
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = characterLength(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string utf8Of(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = characterLength(text, end);
        if (length == 0 || end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return text.substr(0, end);
}

std::u32string codePointsOf(std::string_view bytes) {
    if (std::optional<std::u32string> text = decodeUtf8(bytes)) {
        return withoutByteOrderMark(std::move(*text));
    }
    if (const std::size_t cut = cutSequenceAtEnd(bytes); cut > 0) {
        const std::string_view kept = bytes.substr(0, bytes.size() - cut);
        if (cut > 1 || hasHighByte(kept)) {
            if (std::optional<std::u32string> text = decodeUtf8(kept)) {
                return withoutByteOrderMark(std::move(*text));
            }
        }
    }
    std::u32string latin1;
    latin1.reserve(bytes.size());
    for (const char c : bytes) {
        latin1.push_back(static_cast<unsigned char>(c));
    }
    return latin1;
}

} // namespace tk
