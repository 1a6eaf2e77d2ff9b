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
// Two lanes share that clock. The main lane carries what the bot says on its
// own (registration, joins, greetings, the timed reports, the user's lines);
// the answer lane carries what it says because somebody asked. An answer
// line leaves only while the main lane is empty and the clock has caught up
// with now, so a report that comes due finds the burst nearly whole: its
// first line leaves at once, and answers hold it back by at most one line's
// cost. The answer lane has a small limit of its own and takes whole
// answers or none, so a flood of commands drops answers, never a report.
//
// Time is the platform's 32-bit millisecond tick count, handed in.
class SendQueue {
public:
    static constexpr std::uint32_t kLineCostMs = 2000;
    static constexpr std::uint32_t kBytesPerSecond = 120;
    static constexpr std::uint32_t kMaxLeadMs = 8000;
    // Main-lane lines queued beyond this are refused. Only the bot itself
    // fills that lane, and a report waits for the previous one, so this is
    // a guard against a fault, far above a report to many channels.
    static constexpr std::size_t kMaxQueued = 2000;
    // Answer lines waiting at most: room for the longest answer (the player
    // details of a full server), not for a backlog of minutes.
    static constexpr std::size_t kMaxAnswerLines = 40;

    // Queues a line (with its line end) in the main lane. False when the
    // lane is full. Every queued line gets the next mark (see pushed()).
    bool push(std::string line);
    // Queues the lines of one answer (each with its line end), all of them
    // or, when the answer lane has no room for all, none (false).
    bool pushAnswer(std::vector<std::string> lines);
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

    // Lines waiting in both lanes, and in the answer lane alone.
    [[nodiscard]] std::size_t size() const { return m_lines.size() + m_answers.size(); }
    [[nodiscard]] std::size_t answers() const { return m_answers.size(); }
    [[nodiscard]] bool empty() const { return m_lines.empty() && m_answers.empty(); }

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

    void send(std::string& line, std::uint32_t now, std::vector<std::string>& out);

    std::deque<Line> m_lines;
    std::deque<std::string> m_answers;
    std::uint64_t m_pushed = 0;
    std::uint32_t m_clock = 0;
    bool m_clockSet = false;
};

} // namespace irc
