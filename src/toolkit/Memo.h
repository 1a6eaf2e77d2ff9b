#pragma once

#include "toolkit/Signal.h"

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace tk {

// A read-only pane of text lines that grows at its end. It keeps the latest
// maxLines lines, so a window that runs for days does not grow without end.
class Memo {
public:
    explicit Memo(std::size_t maxLines = 5000) : m_maxLines(maxLines == 0 ? 1 : maxLines) {}

    [[nodiscard]] const std::deque<std::string>& lines() const { return m_lines; }
    [[nodiscard]] std::size_t maxLines() const { return m_maxLines; }

    // Adds one line; a text holding line breaks shows as several lines.
    void add(std::string line) {
        m_lines.push_back(line);
        while (m_lines.size() > m_maxLines) {
            m_lines.pop_front();
        }
        added.notify(line);
    }
    void clear() {
        m_lines.clear();
        cleared.notify();
    }

    // The view appends the line it is told about, or starts over.
    Signal<const std::string&> added;
    Signal<> cleared;

private:
    std::size_t m_maxLines;
    std::deque<std::string> m_lines;
};

} // namespace tk
