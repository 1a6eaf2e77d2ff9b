#pragma once

#include <array>

namespace irc {

// The pauses before the attempts to connect again after a lost connection:
// 5, 10, 30, 60 and 120 seconds, then every 120 seconds. A connection that
// registers starts the schedule over.
class ReconnectSchedule {
public:
    static constexpr std::array<int, 5> kPausesSeconds{5, 10, 30, 60, 120};

    // The pause before the next attempt, in seconds; counts the attempt.
    [[nodiscard]] int next() {
        const int pause = kPausesSeconds[m_attempts < static_cast<int>(kPausesSeconds.size())
                                             ? m_attempts
                                             : static_cast<int>(kPausesSeconds.size()) - 1];
        if (m_attempts < static_cast<int>(kPausesSeconds.size())) {
            ++m_attempts;
        }
        return pause;
    }
    void reset() { m_attempts = 0; }

private:
    int m_attempts = 0;
};

} // namespace irc
