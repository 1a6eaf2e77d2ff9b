/*
 * Paces outgoing lines with its own clock. send() moves m_clock on by each line's cost, starting
 * from now when the clock has fallen behind. take() lets main-lane lines go while the lead stays
 * within kMaxLeadMs, and answer lines only when the main lane is empty and the lead is zero.
 * waitMs tells the caller when to call take() again.
 */
#include "irc/SendQueue.h"

#include <cstdint>

namespace irc {

std::uint32_t SendQueue::costOf(const std::string& line) {
    // The line end counts as CR LF, whatever this line ends with.
    std::size_t bytes = line.size();
    if (!line.empty() && line.back() == '\n') {
        --bytes;
        if (bytes > 0 && line[bytes - 1] == '\r') {
            --bytes;
        }
    }
    // A 100-byte line without a line end counts as 102 bytes and costs 2000 + 850 = 2850 ms; the
    // division rounds up.
    bytes += 2;
    return kLineCostMs +
           static_cast<std::uint32_t>((bytes * 1000 + kBytesPerSecond - 1) / kBytesPerSecond);
}

bool SendQueue::push(std::string line) {
    if (m_lines.size() >= kMaxQueued) {
        return false;
    }
    // Marks start at 1, which leaves 0 for pushFront lines; holds() skips those.
    m_lines.push_back(Line{std::move(line), ++m_pushed});
    return true;
}

bool SendQueue::pushAnswer(std::vector<std::string> lines) {
    // The check covers the whole answer, so an answer is never cut off partway through.
    if (m_answers.size() + lines.size() > kMaxAnswerLines) {
        return false;
    }
    for (std::string& line : lines) {
        m_answers.push_back(std::move(line));
    }
    return true;
}

void SendQueue::pushFront(std::string line) {
    m_lines.push_front(Line{std::move(line), 0});
}

std::uint32_t SendQueue::lead(std::uint32_t now) const {
    if (!m_clockSet) {
        return 0;
    }
    // The signed difference keeps the lead right when the 32-bit tick count wraps, and a clock in
    // the past counts as no lead.
    const auto ahead = static_cast<std::int32_t>(m_clock - now);
    return ahead > 0 ? static_cast<std::uint32_t>(ahead) : 0;
}

void SendQueue::send(std::string& line, std::uint32_t now, std::vector<std::string>& out) {
    const std::uint32_t start = lead(now) == 0 ? now : m_clock;
    m_clock = start + costOf(line);
    m_clockSet = true;
    out.push_back(std::move(line));
}

std::vector<std::string> SendQueue::take(std::uint32_t now) {
    std::vector<std::string> out;
    for (;;) {
        if (!m_lines.empty() && lead(now) <= kMaxLeadMs) {
            send(m_lines.front().text, now, out);
            m_lines.pop_front();
        } else if (m_lines.empty() && !m_answers.empty() && lead(now) == 0) {
            send(m_answers.front(), now, out);
            m_answers.pop_front();
        } else {
            return out;
        }
    }
}

std::optional<std::uint32_t> SendQueue::waitMs(std::uint32_t now) const {
    const std::uint32_t ahead = lead(now);
    if (!m_lines.empty()) {
        // With main-lane lines waiting, only the lead beyond 8 s has to pass; a lead of 9500 ms
        // means waiting 1500 ms.
        return ahead <= kMaxLeadMs ? 0 : ahead - kMaxLeadMs;
    }
    if (!m_answers.empty()) {
        return ahead;
    }
    return std::nullopt;
}

bool SendQueue::holds(std::uint64_t mark) const {
    // The first queued line that push() marked is the oldest one waiting.
    for (const Line& line : m_lines) {
        if (line.mark != 0) {
            return line.mark <= mark;
        }
    }
    return false;
}

void SendQueue::reset() {
    m_lines.clear();
    m_answers.clear();
    // m_pushed is kept, so marks are never reused on a new connection.
    m_clockSet = false;
}

} // namespace irc
