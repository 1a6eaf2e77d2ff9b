// Fair answers: one answer per 10 s to each user, the player details once a
// minute to each, and answers that never drop, cut or hold back a timed
// report beyond its interval, however many users ask at once.

#include "IrcRig.h"
#include "WarBuilder.h"

#include "irc/AnswerLimits.h"
#include "irc/WarReporter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using irc::AnswerLimits;
using Lines = std::vector<std::string>;
using Verdict = AnswerLimits::Verdict;

TEST(AnswerLimits, OneAnswerPerTenSecondsAndThePlayerDetailsOnceAMinute) {
    struct Step {
        std::uint32_t at; // ms
        const char* sender;
        bool details;
        Verdict verdict;
        bool firstRefusal;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::uint32_t t0 = 0xFFFFF000U; // the tick count wraps on the way
    const Case cases[] = {
        {"a second command within 10 s",
         {{0, "Bob", false, Verdict::Answer, false},
          {9999, "Bob", false, Verdict::TooSoon, true},
          {9999, "bob", false, Verdict::TooSoon, false},
          {10000, "BOB", false, Verdict::Answer, false},
          {10001, "Bob", false, Verdict::TooSoon, true}}},
        {"others are not held up",
         {{0, "Bob", false, Verdict::Answer, false}, {1, "Ann", true, Verdict::Answer, false}}},
        {"the player details",
         {{0, "Bob", true, Verdict::Answer, false},
          {15000, "Bob", false, Verdict::Answer, false},
          {30000, "Bob", true, Verdict::PlayerDetailsTooSoon, true},
          {45000, "Bob", true, Verdict::PlayerDetailsTooSoon, false},
          {50000, "Bob", false, Verdict::Answer, false},
          {55000, "Bob", true, Verdict::TooSoon, true},
          {60000, "Bob", true, Verdict::Answer, false}}},
        {"refused commands do not count",
         {{0, "Bob", false, Verdict::Answer, false},
          {5000, "Bob", false, Verdict::TooSoon, true},
          {10000, "Bob", false, Verdict::Answer, false}}},
        {"forgotten after a while",
         {{0, "Bob", true, Verdict::Answer, false},
          {3600000, "Bob", true, Verdict::Answer, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerLimits limits;
        for (const Step& s : c.steps) {
            const auto decision = limits.take(s.sender, s.details, t0 + s.at);
            EXPECT_EQ(decision.verdict, s.verdict) << s.sender << " at " << s.at;
            EXPECT_EQ(decision.firstRefusal, s.firstRefusal) << s.sender << " at " << s.at;
        }
    }
}

TEST(AnswerLimits, AFloodOfNicknamesIsForgottenOldestFirst) {
    AnswerLimits limits;
    for (std::uint32_t i = 0; i <= AnswerLimits::kMaxSenders; ++i) {
        ASSERT_EQ(limits.take("nick" + std::to_string(i), false, i).verdict, Verdict::Answer);
    }
    // The first was forgotten to make room; the last is still known.
    EXPECT_EQ(limits.take("nick0", false, 1000).verdict, Verdict::Answer);
    EXPECT_EQ(limits.take("nick" + std::to_string(AnswerLimits::kMaxSenders), false, 1000).verdict,
              Verdict::TooSoon);
}

// A line as it left, and when.
struct Sent {
    std::uint32_t at;
    std::string line;
};

class FairAnswers : public ircrig::IrcRig {
protected:
    FairAnswers() {
        bot.setReporter(&warReporter);
        // Twelve players: a player list of 13 lines, report lines of one
        // piece each.
        war.sample(10, 10);
        for (int i = 0; i < 12; ++i) {
            war.player("Player" + std::to_string(i), i % 2, i, 50 + i);
        }
        window.TakeWarRecord(*war.record);
        connectAndRegister();
        EXPECT_TRUE(bot.JoinExtraChannel("#second"));
        platform.clock.advance(5000);
        takeSent();
        bot.reportsCount = 0;
        // The timer starts again from now: reports at every full minute.
        bot.reporttimer.setEnabled(false);
        bot.reporttimer.setEnabled(true);
        m_start = platform.tickCount();
    }

    // Runs for `minutes`, 100 ms at a time; `ask` may receive lines at each
    // step (ms since the start). Then no more reports, and the queue has
    // time to empty. Keeps every line sent, with its time.
    void run(int minutes, const std::function<void(int)>& ask) {
        for (int ms = 100; ms <= minutes * 60000 + 300000; ms += 100) {
            if (ms == minutes * 60000 + 30000) {
                bot.reporttimer.setEnabled(false);
            }
            platform.clock.advance(100);
            if (ms % 10000 == 0) {
                war.sample(10 + ms / 10000, 10);
                window.TakeWarRecord(*war.record);
            }
            if (ms <= minutes * 60000) {
                ask(ms);
            } else if (ms % 60000 == 0) {
                receive(":srv PONG srv :skarvell\r\n"); // a link that is alive
            }
            for (const std::string& line : ircrig::linesOf(takeSent())) {
                sent.push_back({platform.tickCount() - m_start, line});
            }
        }
    }

    // Every report arrives whole (its eight lines, two channels, together)
    // and starts at its tick; it is done within the interval.
    void expectReportsWholeAndOnTime(int minutes) {
        std::vector<std::vector<Sent>> reports;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].line.find(" Frags [") != std::string::npos &&
                sent[i].line.rfind("PRIVMSG #main : ", 0) == 0) {
                reports.emplace_back(sent.begin() + static_cast<std::ptrdiff_t>(i),
                                     sent.begin() +
                                         static_cast<std::ptrdiff_t>(std::min(i + 8, sent.size())));
            }
        }
        ASSERT_EQ(reports.size(), static_cast<std::size_t>(minutes));
        for (std::size_t k = 0; k < reports.size(); ++k) {
            const auto& report = reports[k];
            ASSERT_EQ(report.size(), 8U) << "report " << k << " cut short";
            EXPECT_EQ(report.front().at, (k + 1) * 60000) << "report " << k << " late";
            EXPECT_LT(report.back().at - report.front().at, 60000U) << "report " << k;
            for (std::size_t i = 0; i < 8; ++i) {
                EXPECT_EQ(
                    report[i].line.rfind(i % 2 == 0 ? "PRIVMSG #main : " : "PRIVMSG #second : ", 0),
                    0U)
                    << "report " << k << " line " << i << ": " << report[i].line;
            }
        }
    }

    // The times of the answers' first lines to each user.
    std::map<std::string, std::vector<std::uint32_t>> answerStarts(const std::string& first) {
        std::map<std::string, std::vector<std::uint32_t>> out;
        for (const Sent& s : sent) {
            if (s.line.rfind("NOTICE ", 0) == 0 && s.line.ends_with(" : " + first)) {
                out[s.line.substr(7, s.line.find(' ', 7) - 7)].push_back(s.at);
            }
        }
        return out;
    }

    irc::WarReporter warReporter{bot};
    ircrig::WarBuilder war;
    std::vector<Sent> sent;

private:
    std::uint32_t m_start = 0;
};

TEST_F(FairAnswers, TwentyPlayerRequestsFromOneUserWhileReportsRun) {
    int asked = 0;
    run(5, [&](int ms) {
        // Every 15 s from the first second: 20 requests in 5 minutes.
        if (ms % 15000 == 1000 && asked < 20) {
            ++asked;
            receive(":Bob!b@h PRIVMSG #main :!uplayer\r\n");
        }
    });
    ASSERT_EQ(asked, 20);
    expectReportsWholeAndOnTime(5);
    EXPECT_EQ(bot.reportsCount, 5);
    // Once a minute: at 1 s, 61 s, 121 s, ...
    const auto starts = answerStarts("Detailed Player Information:");
    ASSERT_EQ(starts.count("Bob"), 1U);
    EXPECT_EQ(starts.at("Bob").size(), 5U);
    for (std::size_t i = 1; i < starts.at("Bob").size(); ++i) {
        EXPECT_GE(starts.at("Bob")[i] - starts.at("Bob")[i - 1], 60000U);
    }
    // Each answer whole: its 13 lines.
    int detailLines = 0;
    for (const Sent& s : sent) {
        detailLines += s.line.rfind("NOTICE Bob : ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(detailLines, 5 * 13);
    EXPECT_EQ(bot.queriesCount, 5);
    int told = 0;
    for (const std::string& line : window.IRCHistory.lines()) {
        told += line.find("Ignored !uplayer from Bob") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(told, 5) << "one history line per minute of ignored requests";
}

TEST_F(FairAnswers, ACrowdAskingAtOnceLosesAnswersNeverAReport) {
    run(5, [&](int ms) {
        // Twenty users, each asking for something every 2 s.
        if (ms % 2000 == 0) {
            for (int user = 0; user < 20; ++user) {
                const char* commands[] = {"!uplayer", "!uhelp", "!uwar"};
                receive(":User" + std::to_string(user) +
                        "!u@h PRIVMSG #main :" + commands[(ms / 2000 + user) % 3] + "\r\n");
            }
        }
    });
    expectReportsWholeAndOnTime(5);
    // The answers that went are whole: each user's lines in one run of its
    // answer's length (reports may come between, other answers may not).
    Lines notices;
    for (const Sent& sent : this->sent) {
        if (sent.line.rfind("NOTICE ", 0) == 0) {
            notices.push_back(sent.line);
        }
    }
    std::map<std::string, int> answers;
    for (std::size_t i = 0; i < notices.size();) {
        const std::string head = notices[i].substr(0, notices[i].find(" : ") + 3);
        const std::string first = notices[i].substr(head.size());
        const std::size_t length = first == "Here is a list of all commands I understand:" ? 8
                                   : first == "Detailed Player Information:"               ? 13
                                                                                           : 4;
        ASSERT_LE(i + length, notices.size()) << "an answer cut short: " << notices[i];
        for (std::size_t k = 0; k < length; ++k) {
            ASSERT_EQ(notices[i + k].rfind(head, 0), 0U) << "answers mixed: " << notices[i + k];
        }
        ++answers[head];
        i += length;
    }
    // Answers went on between the reports; nobody got more than one per 10 s.
    EXPECT_GE(answers.size(), 5U);
    for (const auto& [head, count] : answers) {
        EXPECT_LE(count, 5 * 6) << head;
    }
    bool dropped = false;
    for (const std::string& line : window.IRCHistory.lines()) {
        dropped = dropped || line.find("dropped: too many answers wait") != std::string::npos;
    }
    EXPECT_TRUE(dropped) << "the crowd asked for more than the server takes";
}

} // namespace
