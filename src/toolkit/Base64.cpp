/*
 * Encodes bytes as base64 three at a time: each group is packed into 24 bits, high byte first, and
 * cut into four 6-bit alphabet indexes. A short last group is zero-filled.
 */
#include "toolkit/Base64.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tk {

std::string base64(std::string_view bytes, Base64Tail tail) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group <<= 8;
            if (k < n) {
                group |= static_cast<std::uint8_t>(bytes[i + k]);
            }
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // n bytes fill n + 1 letters.
            const bool letter = k <= n || tail == Base64Tail::ZeroLetters;
            // For the one byte "M" (0x4D) the group is 0x4D0000, giving indexes 19 and 16: "TQ=="
            // padded or "TQAA" with zero letters.
            out.push_back(letter ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=');
        }
    }
    return out;
}

} // namespace tk
