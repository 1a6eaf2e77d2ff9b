/*
 * Recognises and strips IRC text formatting. withoutControlCodes walks the text once and lets
 * colourCodeLength measure each colour code, so the code is skipped whole along with its numbers.
 * Every other byte below 0x20, and DEL, is dropped.
 */
#include "toolkit/IrcCodes.h"

#include "toolkit/Ascii.h"

namespace tk {

namespace {

constexpr char kColour = '\x03';

} // namespace

std::size_t colourCodeLength(std::string_view text) {
    if (text.empty() || text.front() != kColour) {
        return 0;
    }
    std::size_t end = 1;
    const auto digits = [&] {
        const std::size_t start = end;
        while (end < text.size() && end - start < 2 && isAsciiDigit(text[end])) {
            ++end;
        }
        return end > start;
    };
    // For byte 3 followed by "12,5x", the first digits stop at offset 3, and a comma with a digit
    // follows. The second run then ends at 5, which is the code's length.
    if (digits() && end + 1 < text.size() && text[end] == ',' && isAsciiDigit(text[end + 1])) {
        ++end;
        digits();
    }
    return end;
}

std::string withoutControlCodes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (text[i] == kColour) {
            i += colourCodeLength(text.substr(i)) - 1;
        } else if (c >= 0x20 && c != 0x7F) {
            out += text[i];
        }
    }
    return out;
}

} // namespace tk
