#pragma once

// What the fuzz targets share: a property check that stops the run with a
// finding, and the input as bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzzcheck {

// A property that does not hold is a finding: libFuzzer keeps the input that
// broke it.
inline void check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", property);
        std::abort();
    }
}

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A small generator for cut points, seeded from the input itself, so that a
// finding replays the same cuts.
class Cuts {
public:
    explicit Cuts(std::string_view input) {
        for (const char c : input) {
            m_state = (m_state ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
        }
    }
    // A size from 1 to most.
    std::size_t next(std::size_t most) {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return 1 + static_cast<std::size_t>(m_state % most);
    }

private:
    std::uint64_t m_state = 0xCBF29CE484222325ULL;
};

} // namespace fuzzcheck
