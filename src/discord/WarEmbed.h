#pragma once

#include "toolkit/Color.h"
#include "war/WarNight.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace discord {

// Why a report is posted; its first line says it.
enum class ReportReason { Interval, MapEnd, WarEnd, Test };

// The file name of the attached war graph.
inline constexpr std::string_view kGraphFileName = "war.png";

struct EmbedOptions {
    tk::Color teamA = 0x000080; // 0x00BBGGRR, the settings' colours
    tk::Color teamB = 0x800000;
    int missedReports = 0;  // reports that could not be sent since the last one
    bool withGraph = false; // the war graph is attached as kGraphFileName
    // The clans' records in the season, shown at the war's end.
    std::vector<std::string> season;
};

// The message of a report as Discord's webhook takes it (the JSON of
// `payload_json`): a first line that says why it comes, and an embed of the
// night's latest map: the score as its title, the map and its time, a field
// per team with its players (name, frags, ping) by frags, the maps of the
// night when there is more than one, the leading team's colour, and the
// server's name and address in the footer; at the war's end, the clans'
// records in the season when there are any. Every text of a server or a
// player is escaped and cut to Discord's limits, and the message allows no
// mentions. A test report, or a night without maps, has no embed.
[[nodiscard]] std::string warReportPayload(const war::WarNight& night, ReportReason reason,
                                           const EmbedOptions& options);

// An RGB colour as Discord takes it (0xRRGGBB) from one of the settings'.
[[nodiscard]] std::int32_t embedColor(tk::Color color);

} // namespace discord
