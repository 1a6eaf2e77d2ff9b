#pragma once

#include "season/Figures.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace season {

// The answer to "!useason [clan]": the clan's record in two lines, for the
// home clan when none is named.
//   [SK] this season: wars 5-1-2, maps 12-3-6 (won-drawn-lost), frags 1234 for, 987 against
//   Last war: [SK] 2 : 1 =DoA= on 2026-12-12
// Texts of players and servers are shown as the reports show them (no
// control characters).
[[nodiscard]] std::vector<std::string> seasonLines(const Figures& figures, std::string_view clan);

// The clan's record in one line (the first of seasonLines), nothing when no
// war of the clan is kept.
[[nodiscard]] std::optional<std::string> standingLine(const Figures& figures,
                                                      std::string_view clan);

// "2026-12-12", the local date of a time in ms since 1970.
[[nodiscard]] std::string dateOf(std::int64_t epochMs);
// "[SK] 2 : 1 =DoA=", as bytes (not escaped).
[[nodiscard]] std::string scoreLine(const WarLine& war);

} // namespace season
