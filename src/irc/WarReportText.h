#pragma once

#include "war/WarRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace irc {

// How the war report is written: with IRC colour codes for a channel, or
// as plain text (a log, a terminal).
enum class ReportStyle { Coloured, Plain };

// The four lines of the war report of a record: the teams' totals with the
// frags gained since the previous report, the map and its clock, and each
// team's players.
[[nodiscard]] std::vector<std::string> warReportLines(const war::WarRecord& record,
                                                      std::int64_t redGain, std::int64_t blueGain,
                                                      ReportStyle style);

// The report as plain text, one line each, the gains counted from the war's
// first sample: what `skarvell-reporter --once` writes.
[[nodiscard]] std::string plainWarReport(const war::WarRecord& record);

} // namespace irc
