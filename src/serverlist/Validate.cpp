/*
 * Derives the answer to a challenge from a key. The key shuffles a 256-entry permutation. Each
 * challenge byte then moves two indices through that table, swaps the two entries and is XORed
 * with a third entry. The result is written in Base64.
 */
#include "serverlist/Validate.h"

#include "toolkit/Base64.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace serverlist {

namespace {

using Table = std::array<std::uint8_t, 256>;

// Begins from the identity table; an empty key returns it unshuffled, which also avoids a modulo
// by zero.
Table scheduleKey(std::string_view key) {
    Table t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
        t[i] = static_cast<std::uint8_t>(i);
    }
    if (key.empty()) {
        return t;
    }
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        j = static_cast<std::uint8_t>(j + t[i] + static_cast<std::uint8_t>(key[i % key.size()]));
        std::swap(t[i], t[j]);
    }
    return t;
}

std::string encipher(std::string_view challenge, Table t) {
    std::string out;
    out.reserve(challenge.size());
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (const char ch : challenge) {
        const auto c = static_cast<std::uint8_t>(ch);
        // The index advances by the challenge byte plus one, so each mask depends on earlier
        // challenge bytes as well as the key; the table arrives by value, so every call starts
        // from the scheduled state.
        a = static_cast<std::uint8_t>(a + c + 1);
        const std::uint8_t x = t[a];
        b = static_cast<std::uint8_t>(b + x);
        const std::uint8_t y = t[b];
        t[b] = x;
        t[a] = y;
        out.push_back(static_cast<char>(c ^ t[static_cast<std::uint8_t>(x + y)]));
    }
    return out;
}

} // namespace

std::string validateAnswer(std::string_view challenge, std::string_view key) {
    // The last group padded with zero bytes, written as four letters.
    return tk::base64(encipher(challenge, scheduleKey(key)), tk::Base64Tail::ZeroLetters);
}

} // namespace serverlist
