#pragma once

#include <cstdint>

namespace irc {

// Finds a dead connection: TCP may keep a connection to a vanished server
// open for hours. After 240 s without a byte from the server the bot sends
// a PING of its own; 60 s more of silence is a lost connection.
//
// Time is the platform's 32-bit millisecond tick count, handed in.
class LinkWatch {
public:
    static constexpr std::uint32_t kQuietMs = 240000;
    static constexpr std::uint32_t kGraceMs = 60000;

    enum class Step { None, SendPing, Drop };

    // A connection starts, or something arrived: the silence starts now.
    void heard(std::uint32_t now) {
        m_last = now;
        m_pinged = false;
    }
    // What to do at `now`: SendPing once per silence, Drop after the grace.
    [[nodiscard]] Step poll(std::uint32_t now) {
        const std::uint32_t silent = now - m_last;
        if (silent >= kQuietMs + kGraceMs) {
            return Step::Drop;
        }
        if (silent >= kQuietMs && !m_pinged) {
            m_pinged = true;
            return Step::SendPing;
        }
        return Step::None;
    }

private:
    std::uint32_t m_last = 0;
    bool m_pinged = false;
};

} // namespace irc
