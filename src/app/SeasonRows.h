#pragma once

#include "season/Aliases.h"
#include "season/ArchiveImport.h"
#include "season/Figures.h"
#include "season/WarStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// What the season page shows, worked out without a window: the wars with
// their filter, the rows of its tables, the points of its chart and the
// message of an import.

// One war of the season's list.
struct WarRow {
    std::string id;
    std::int64_t startedAt = 0;
    std::string date;   // "2026-12-12", local
    std::string server; // the server's name, else its address
    std::string clanA;  // the red side's clan
    std::string clanB;
    int mapsA = 0;
    int mapsB = 0;
    std::vector<std::string> maps; // file names, in the order played
};

// The wars as the figures name their clans, oldest first; a war the
// figures do not know (written between the two reads) is left out.
[[nodiscard]] std::vector<WarRow> warRowsOf(const std::vector<season::StoredWar>& wars,
                                            const season::Figures& figures);

// The list's filter: a clan on either side, a map played, and the first and
// last day ("2026-12-12", both included). Empty parts let every war through.
struct WarFilter {
    std::string clan;
    std::string map;
    std::string from;
    std::string to;
};

struct FilteredWars {
    std::vector<std::size_t> rows; // indexes into the rows given, in their order
    // Why a part of the filter was not used (a day that is no date), or
    // empty.
    std::string problem;
};

// Clans and maps match without regard to ASCII letter case; a day that is
// no date ("YYYY-MM-DD") is not used, and the problem says so.
[[nodiscard]] FilteredWars filterWars(const std::vector<WarRow>& rows, const WarFilter& filter);

// Whether the text is a day of the calendar as "YYYY-MM-DD".
[[nodiscard]] bool isDayText(std::string_view text);

// The clans and maps of the wars, each once, sorted without regard to
// letter case: the choices of the filter's boxes.
[[nodiscard]] std::vector<std::string> clansOf(const std::vector<WarRow>& rows);
[[nodiscard]] std::vector<std::string> mapsOf(const std::vector<WarRow>& rows);

// The cells of the tables' rows, in the order of their headers.
// Date, Server, Red, Score, Blue, Winner, Maps
[[nodiscard]] std::vector<std::string> warCells(const WarRow& row);
// Clan, Wars W-D-L, Maps W-D-L (won-drawn-lost), Frags for, Frags against
[[nodiscard]] std::vector<std::string> standingCells(const season::ClanStanding& standing);
// Map, Played, W-D-L, Frags for, Frags against
[[nodiscard]] std::vector<std::string> mapCells(const season::MapStanding& map);
// Date, Score (the clan's side first)
[[nodiscard]] std::vector<std::string> meetingCells(const season::WarLine& war,
                                                    std::string_view clan);
// Player, Clans, Maps, Minutes, Frags, Frags/h, Wins, Best map
[[nodiscard]] std::vector<std::string> careerCells(const season::Career& career);

// "5-1-2"
[[nodiscard]] std::string recordText(const season::Record& record);
// "123.4"
[[nodiscard]] std::string oneDecimal(double value);
// The head-to-head in one line, or what is missing.
[[nodiscard]] std::string headToHeadText(const season::HeadToHead& meeting);
// A player's career in one line.
[[nodiscard]] std::string careerText(const season::Career& career);

// A point of the page's chart.
struct ChartPoint {
    std::int64_t at = 0; // the war's start, ms since 1970
    double value = 0;
};

struct Chart {
    std::string title;
    std::string unit; // what the values are, for the axis
    std::vector<ChartPoint> points;
};

// A player's frags per hour war by war (the wars he played for a side in,
// his names as the aliases give them).
[[nodiscard]] Chart playerChart(const std::vector<season::StoredWar>& wars,
                                const season::Aliases& aliases, const std::string& player);
// The clan's wars won minus lost, war by war.
[[nodiscard]] Chart trendChart(const season::Figures& figures, const std::string& clan);

// What an import did, for the user to read:
//   "3 wars imported, 5 unchanged."
//   "Not imported (broken): wars/x.json: ..." one line per broken file
[[nodiscard]] std::string importMessage(const season::ImportReport& report);

} // namespace app
