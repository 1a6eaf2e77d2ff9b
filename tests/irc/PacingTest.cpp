// The pace of outgoing lines, the attempts to connect again and the watch
// over a silent link: plain classes, driven with times handed in.

#include "irc/LinkWatch.h"
#include "irc/ReconnectSchedule.h"
#include "irc/SendQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using irc::SendQueue;

// A line of n bytes with its LF.
std::string lineOf(std::size_t n) {
    return std::string(n - 1, 'x') + "\n";
}

// The send time of every line when the queue is emptied as soon as it lets
// lines go, starting at `start`.
std::vector<std::uint32_t> sendTimes(SendQueue& queue, std::uint32_t start) {
    std::vector<std::uint32_t> times;
    std::uint32_t now = start;
    while (!queue.empty()) {
        for (std::size_t i = queue.take(now).size(); i > 0; --i) {
            times.push_back(now);
        }
        if (const auto wait = queue.waitMs(now)) {
            now += *wait;
        }
    }
    return times;
}

TEST(SendQueue, FourShortLinesAtOnceThenOneLineEveryTwoSecondsAndABit) {
    SendQueue queue;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(queue.push(lineOf(40)));
    }
    const std::uint32_t start = 0xFFFFF000U; // the tick count wraps on the way
    const auto times = sendTimes(queue, start);
    ASSERT_EQ(times.size(), 8U);
    const std::uint32_t cost = SendQueue::costOf(lineOf(40));
    // 39 bytes of text and a line end counted as CR LF.
    EXPECT_EQ(cost, 2000U + (41 * 1000 + 119) / 120);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(times[i], start) << i;
    }
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(times[i] - times[i - 1], i == 4 ? 4 * cost - SendQueue::kMaxLeadMs : cost) << i;
    }
}

// The flood rule of the ircu family: every line adds 2 s + 1 s per 120
// bytes (whole seconds) to the client's clock, and the server reads no
// further while that clock is 10 s or more ahead. Whatever the bot sends,
// the server must read each line as it comes.
TEST(SendQueue, AnIrcuServerReadsEveryLineAsItArrives) {
    for (const std::size_t size : {20U, 120U, 300U, 510U}) {
        SendQueue queue;
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(queue.push(lineOf(size)));
        }
        std::int64_t serverClock = 0; // ms
        for (const std::uint32_t t : sendTimes(queue, 0)) {
            const std::int64_t now = t;
            serverClock = std::max(serverClock, now);
            EXPECT_LT(serverClock - now, 10000) << "line of " << size << " held at " << t;
            serverClock += (2 + static_cast<std::int64_t>(size + 1) / 120) * 1000;
        }
    }
}

TEST(SendQueue, AnswerFirstAndNoBacklogBeyondItsLimit) {
    SendQueue queue;
    for (std::size_t i = 0; i < SendQueue::kMaxQueued; ++i) {
        ASSERT_TRUE(queue.push("PRIVMSG #c :" + std::to_string(i) + "\n"));
    }
    EXPECT_FALSE(queue.push("PRIVMSG #c :one too many\n"));
    queue.pushFront("PONG :token\n");
    const auto first = queue.take(1000);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "PONG :token\n");
    queue.reset();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.waitMs(5000), std::nullopt);
    // A new connection starts with a new clock: a burst again.
    for (int i = 0; i < 4; ++i) {
        queue.push(lineOf(30));
    }
    EXPECT_EQ(queue.take(1001).size(), 4U);
}

// Answers go behind the bot's own lines, only while the clock has caught
// up: a report that comes due while answers wait leaves its first line at
// once and is held back by at most one answer line's cost.
TEST(SendQueue, AnswersWaitForTheBotsOwnLinesAndNeverHoldAReportBackLong) {
    SendQueue queue;
    ASSERT_TRUE(queue.pushAnswer(std::vector<std::string>(30, lineOf(300))));
    std::uint32_t now = 0;
    std::uint32_t lastAnswer = 0;
    for (int i = 0; i < 5; ++i) {
        const auto out = queue.take(now);
        ASSERT_EQ(out.size(), 1U) << "answers leave one at a time, at " << now;
        lastAnswer = now;
        now += *queue.waitMs(now);
    }
    EXPECT_EQ(queue.answers(), 25U);
    // The report comes due halfway through the next answer line's wait.
    now = lastAnswer + SendQueue::costOf(lineOf(300)) / 2;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(queue.push(lineOf(200)));
    }
    const std::uint32_t due = now;
    std::vector<std::uint32_t> reportTimes;
    while (reportTimes.size() < 4) {
        for (const std::string& line : queue.take(now)) {
            ASSERT_EQ(line, lineOf(200)) << "an answer went before the report's end";
            reportTimes.push_back(now);
        }
        now += *queue.waitMs(now);
    }
    EXPECT_EQ(reportTimes.front(), due);
    // Without the answers three lines of 200 bytes would leave at once and
    // the fourth once the clock allows: the answers' lead costs the report
    // at most one answer line.
    const std::uint32_t cost = SendQueue::costOf(lineOf(200));
    EXPECT_LE(reportTimes.back() - due,
              3 * cost - SendQueue::kMaxLeadMs + SendQueue::costOf(lineOf(300)));
    // Then the answers go on.
    EXPECT_EQ(queue.take(now + 60000).size(), 1U);
    EXPECT_EQ(queue.answers(), 24U);
}

TEST(SendQueue, AnAnswerIsTakenWholeOrNotAtAllAndNeverCrowdsOutTheBotsLines) {
    SendQueue queue;
    const std::size_t half = SendQueue::kMaxAnswerLines / 2;
    ASSERT_TRUE(queue.pushAnswer(std::vector<std::string>(half, lineOf(20))));
    ASSERT_TRUE(queue.pushAnswer(std::vector<std::string>(half, lineOf(21))));
    EXPECT_FALSE(queue.pushAnswer({lineOf(22)}));
    EXPECT_EQ(queue.answers(), 2 * half);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue.push(lineOf(30))) << "the bot's own lines have a lane of their own";
    }
    // An answer too long for the lane is dropped whole even when empty.
    queue.reset();
    EXPECT_FALSE(
        queue.pushAnswer(std::vector<std::string>(SendQueue::kMaxAnswerLines + 1, lineOf(20))));
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.waitMs(0), std::nullopt);
}

TEST(SendQueue, MarksTellWhetherAQueuedLineHasLeft) {
    SendQueue queue;
    EXPECT_EQ(queue.pushed(), 0U);
    EXPECT_FALSE(queue.holds(0));
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(queue.push(lineOf(40)));
    }
    const std::uint64_t fifth = queue.pushed() - 1;
    EXPECT_EQ(queue.pushed(), 6U);
    // Four leave in the burst: the fifth still waits, the second does not.
    queue.pushFront("PONG :token\n"); // a line ahead of all others has no mark
    EXPECT_EQ(queue.take(0).size(), 4U);
    EXPECT_TRUE(queue.holds(fifth));
    EXPECT_TRUE(queue.holds(queue.pushed()));
    EXPECT_FALSE(queue.holds(2));
    EXPECT_EQ(queue.take(4000).size(), 2U); // the fourth and the fifth
    EXPECT_FALSE(queue.holds(fifth));
    EXPECT_TRUE(queue.holds(queue.pushed()));
    // Dropped with a new connection; marks go on from where they were.
    queue.reset();
    EXPECT_FALSE(queue.holds(6));
    ASSERT_TRUE(queue.push(lineOf(40)));
    EXPECT_EQ(queue.pushed(), 7U);
    EXPECT_FALSE(queue.holds(6));
    EXPECT_TRUE(queue.holds(7));
}

TEST(ReconnectSchedule, PausesGrowAndStayAtTwoMinutes) {
    irc::ReconnectSchedule schedule;
    std::vector<int> pauses;
    for (int i = 0; i < 8; ++i) {
        pauses.push_back(schedule.next());
    }
    EXPECT_EQ(pauses, (std::vector<int>{5, 10, 30, 60, 120, 120, 120, 120}));
    schedule.reset();
    EXPECT_EQ(schedule.next(), 5);
}

TEST(LinkWatch, PingAfterFourMinutesOfSilenceAndDropAfterOneMore) {
    irc::LinkWatch watch;
    const std::uint32_t start = 0xFFFF0000U;
    watch.heard(start);
    EXPECT_EQ(watch.poll(start + 239999), irc::LinkWatch::Step::None);
    EXPECT_EQ(watch.poll(start + 240000), irc::LinkWatch::Step::SendPing);
    EXPECT_EQ(watch.poll(start + 250000), irc::LinkWatch::Step::None); // one PING only
    EXPECT_EQ(watch.poll(start + 299999), irc::LinkWatch::Step::None);
    EXPECT_EQ(watch.poll(start + 300000), irc::LinkWatch::Step::Drop);
    // Anything heard starts the silence over.
    watch.heard(start + 260000);
    EXPECT_EQ(watch.poll(start + 300000), irc::LinkWatch::Step::None);
    EXPECT_EQ(watch.poll(start + 500000), irc::LinkWatch::Step::SendPing);
}

} // namespace
