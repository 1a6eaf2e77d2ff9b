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

// The character of the well-formed UTF-8 sequence at text[at] of `length` bytes.
char32_t characterAt(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's payload bits: all 7 of ASCII, else 5, 4 or 3.
    char32_t point = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t k = 1; k < length; ++k) {
        point = (point << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3FU);
    }
    return point;
}

// The characters of well-formed UTF-8 without a leading byte order mark
// (unless it is all there is).
std::u32string decodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = std::max<std::size_t>(characterLength(bytes, i), 1);
        const char32_t c = characterAt(bytes, i, length);
        if (i > 0 || c != U'\uFEFF' || length == bytes.size()) {
            out.push_back(c);
        }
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

// Combining marks: they sit on the character before them, so a cut keeps
// them with it or drops both.
bool isCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

// The bytes of a text read as UTF-8: all of valid UTF-8, or all but the cut
// character it ends in; nothing when the text is Latin-1.
std::optional<std::string_view> utf8Part(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return bytes;
    }
    if (const std::size_t cut = cutSequenceAtEnd(bytes); cut > 0) {
        const std::string_view kept = bytes.substr(0, bytes.size() - cut);
        if (!kept.empty() && (cut > 1 || hasHighByte(kept)) && isValidUtf8(kept)) {
            return kept;
        }
    }
    return std::nullopt;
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

TextEncoding encodingOf(std::string_view bytes) {
    return utf8Part(bytes) ? TextEncoding::Utf8 : TextEncoding::Latin1;
}

std::string_view cutOnCharacter(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    if (encodingOf(text) == TextEncoding::Latin1) {
        return text.substr(0, maxBytes);
    }
    std::size_t end = 0;
    std::size_t base = 0; // where the character before `end` with its marks begins
    while (end < text.size()) {
        const std::size_t length = characterLength(text, end);
        if (length == 0 || end + length > maxBytes) {
            break;
        }
        if (!isCombiningMark(characterAt(text, end, length))) {
            base = end;
        }
        end += length;
    }
    // The character after the cut may be a mark on the last one kept.
    if (end < text.size() && base > 0) {
        const std::size_t length = characterLength(text, end);
        if (length > 0 && isCombiningMark(characterAt(text, end, length))) {
            end = base;
        }
    }
    return text.substr(0, end);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8Of(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char32_t c : codePointsOf(bytes)) {
        appendUtf8(out, c);
    }
    return out;
}

std::u32string codePointsOf(std::string_view bytes) {
    if (const std::optional<std::string_view> utf8 = utf8Part(bytes)) {
        return decodeUtf8(*utf8);
    }
    std::u32string latin1;
    latin1.reserve(bytes.size());
    for (const char c : bytes) {
        latin1.push_back(static_cast<unsigned char>(c));
    }
    return latin1;
}

} // namespace tk
