#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace irc {

// The lines waiting to go to the server, paced so that no server drops the
// bot for flooding. Servers of the ircu family add 2 s plus 1 s per 120
// bytes to a client's clock for every line and stop reading while that
// clock runs 10 s ahead (more than about 1 KB unread is "Excess Flood");
// others allow a short burst and then about two lines a second. The queue
// keeps the same clock: a line leaves while the clock is at most 8 s ahead
// of now, so four short lines go at once and after them one line every 2 s
// plus 1 s per 120 bytes.
//
// Time is the platform's 32-bit millisecond tick count, handed in.
class SendQueue {
public:
    static constexpr std::uint32_t kLineCostMs = 2000;
    static constexpr std::uint32_t kBytesPerSecond = 120;
    static constexpr std::uint32_t kMaxLeadMs = 8000;
    // Lines queued beyond this are refused: a flood of commands must not
    // build a backlog of hours.
    static constexpr std::size_t kMaxQueued = 200;

    // Queues a line (with its line end). False when the queue is full.
    // Every queued line gets the next mark (see pushed()).
    bool push(std::string line);
    // Queues a line ahead of all others (the answer to a server's PING).
    void pushFront(std::string line);
    // The lines that may leave now, in order; the clock moves on by each.
    [[nodiscard]] std::vector<std::string> take(std::uint32_t now);
    // Milliseconds until the next line may leave; nullopt when none waits.
    [[nodiscard]] std::optional<std::uint32_t> waitMs(std::uint32_t now) const;
    // Drops the waiting lines and starts a new clock (a new connection).
    void reset();

    // The mark of the last line push() queued; 0 before the first. Marks
    // grow with every line and are not reused after reset().
    [[nodiscard]] std::uint64_t pushed() const { return m_pushed; }
    // A line push() queued with this mark or an earlier one still waits.
    // Lines leave in the order push() queued them, so this is whether the
    // line with this mark has not gone yet (or was dropped with the rest).
    [[nodiscard]] bool holds(std::uint64_t mark) const;

    [[nodiscard]] std::size_t size() const { return m_lines.size(); }
    [[nodiscard]] bool empty() const { return m_lines.empty(); }

    // What one line adds to the clock: 2 s plus 1 s per 120 bytes, counting
    // a CR LF line end.
    [[nodiscard]] static std::uint32_t costOf(const std::string& line);

private:
    // How far the clock runs ahead of now; 0 when it is behind.
    [[nodiscard]] std::uint32_t lead(std::uint32_t now) const;

    struct Line {
        std::string text;
        std::uint64_t mark = 0; // 0: queued ahead of all others
    };

    std::deque<Line> m_lines;
    std::uint64_t m_pushed = 0;
    std::uint32_t m_clock = 0;
    bool m_clockSet = false;
};

} // namespace irc
