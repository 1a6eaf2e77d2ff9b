#pragma once

#include "season/Figures.h"

#include <string>
#include <string_view>

namespace season {

// The name of the page in the web folder.
inline constexpr std::string_view kSeasonPageFile = "season.html";
// The ranking by frags per hour counts players with at least this much play.
inline constexpr double kRankingMinutes = 60.0;

// The season page: one self-contained HTML page in UTF-8 (no external
// script, style, font or image) of the home clan's season: the standings of
// every clan, the home clan's head-to-head with each clan it met, its trend
// as an inline SVG chart (wars won minus lost, war by war), its results per
// map, the careers of every player, the records and the latest wars. Every
// table sorts by a click on its header; every text of a clan, player, map or
// server is escaped.
[[nodiscard]] std::string seasonPageHtml(const Figures& figures);

} // namespace season
