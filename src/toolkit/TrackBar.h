#pragma once

#include "toolkit/Signal.h"

#include <algorithm>
#include <functional>

namespace tk {

// A slider over a range of whole numbers. Every change of the position,
// by the user or by the program, runs onChange.
class TrackBar {
public:
    TrackBar(int min, int max, int position)
        : m_min(min), m_max(std::max(min, max)), m_position(std::clamp(position, min, m_max)) {}

    [[nodiscard]] int min() const { return m_min; }
    [[nodiscard]] int max() const { return m_max; }
    [[nodiscard]] int position() const { return m_position; }
    // A position outside the range takes its nearer end.
    void setPosition(int position) {
        position = std::clamp(position, m_min, m_max);
        if (position == m_position) {
            return;
        }
        m_position = position;
        changed.notify();
        if (onChange) {
            onChange();
        }
    }

    std::function<void()> onChange;
    Signal<> changed;

private:
    int m_min;
    int m_max;
    int m_position;
};

} // namespace tk
