#pragma once

#include "irc/Reporter.h"

#include "war/WarRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace irc {

class Bot;

// The war reporter of the IRC bot: keeps its copy of the war record,
// builds the four-line war report, posts it at every tick of the report
// timer (unless the previous one still waits to be sent) and answers the
// commands, through the bot's Say, AnswerTo and AnswerIn.
class WarReporter final : public Reporter {
public:
    explicit WarReporter(Bot& bot);

    void TakeWarRecord(const war::WarRecord& record) override;
    void reporttimerTimer() override;
    void AnswerNameQuery(const std::string& sender, const std::string& block) override;
    void SendHelp(const std::string& sender) override;
    void ReportWarTo(const std::string& sender) override;
    void Kidnap(const std::string& sender, const std::string& block) override;
    void SendPlayerDetails(const std::string& sender) override;

    // The four lines of the war report. Moves the report baseline to the
    // latest samples and counts the report.
    [[nodiscard]] std::vector<std::string> BuildWarReport();

    // The war copy; all zero (no war) before the first.
    [[nodiscard]] const war::WarRecord& warCopy() const { return *m_war; }

private:
    // What the previous report measured: a gain is counted against it while
    // the record is the same one and its samples went on from there.
    struct Baseline {
        bool set = false; // false: measure from the war's first sample
        std::int64_t serial = 0;
        std::int64_t samplesTaken = 0;
        std::int64_t redTotal = 0;
        std::int64_t blueTotal = 0;
    };

    [[nodiscard]] std::int64_t gain(const war::SampleSeries& series,
                                    std::int64_t baselineTotal) const;

    Bot& m_bot;
    std::unique_ptr<war::WarRecord> m_war; // large: kept off the stack
    Baseline m_baseline;
};

} // namespace irc
