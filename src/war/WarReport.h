#pragma once

#include "war/WarGraph.h"
#include "war/WarNight.h"

#include <filesystem>
#include <optional>
#include <string>

namespace war {

// The name of the report in the web folder.
inline constexpr std::string_view kWarReportFile = "war.html";

// The war report: one self-contained HTML page in UTF-8 (no external
// script, style, font or image) with the night's score in maps, the table of
// the maps, and for each map its result, its war graph and player graph as
// inline SVG (see WarSvg.h) and a table of its players (name, team, frags,
// ping) that sorts by a click on its header. The team colours are the
// settings' TeamA and TeamB. Every text of a server or a player is escaped.
[[nodiscard]] std::string warReportHtml(const WarNight& night, const GraphColors& colors);

// The result as plain text for a forum (BBCode) or a chat or forum that
// reads Markdown: the score in maps, the server and the start, each map's
// result and its players by frags. Texts of servers and players are
// escaped so they cannot format anything.
[[nodiscard]] std::string warReportBBCode(const WarNight& night);
[[nodiscard]] std::string warReportMarkdown(const WarNight& night);

// The small script of the report that sorts every table of class
// "sortable" by the column whose header is clicked (or given Enter): numbers
// (headers with data-type="number", cells by their data-value) from high to
// low first, texts from A to Z; a second click turns the order round. Other
// pages of this program use it too.
[[nodiscard]] std::string_view sortableTableScript();

// Writes a report to path whole or not at all (a temporary file renamed over
// it), readable by everyone (0644). Returns nothing on success, otherwise a
// message with the path and the reason; the old file then stays as it was.
[[nodiscard]] std::optional<std::string> writeWarReport(const std::filesystem::path& path,
                                                        std::string_view text);

} // namespace war
