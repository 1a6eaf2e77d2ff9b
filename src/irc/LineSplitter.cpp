/*
 * Splits received bytes into lines and keeps the unfinished tail in m_tail between calls.
 * m_skipping also lasts between calls, so a line that is too long is thrown away up to its LF,
 * even when that LF arrives several reads later.
 */
#include "irc/LineSplitter.h"

namespace irc {

LineSplitter::Lines LineSplitter::feed(std::string_view bytes) {
    Lines out;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const bool complete = end != std::string_view::npos;
        if (!m_skipping) {
            m_tail.append(bytes.substr(0, end));
            // A CR at the end may still turn out to be part of the line end.
            const bool crLast = !m_tail.empty() && m_tail.back() == '\r';
            // A trailing CR is not counted, so 8192 bytes followed by CR still fit.
            const std::size_t length = m_tail.size() - (crLast ? 1 : 0);
            if (length > kMaxLine) {
                ++out.dropped;
                m_skipping = true;
                m_tail.clear();
            } else if (complete) {
                m_tail.resize(length);
                if (!m_tail.empty()) {
                    out.lines.push_back(std::move(m_tail));
                }
                m_tail.clear();
            }
        }
        if (!complete) {
            break;
        }
        // Only a line end ends skipping, so the bytes after that LF start a new line.
        m_skipping = false;
        bytes.remove_prefix(end + 1);
    }
    return out;
}

void LineSplitter::reset() {
    m_tail.clear();
    m_skipping = false;
}

} // namespace irc
