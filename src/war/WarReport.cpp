/*
 * Builds the report of a war night in three forms from one WarNight: a single HTML page, and
 * BBCode or Markdown text for forums and chats. The HTML path writes the page style with rules for
 * the team colours, a header with the score in maps and the night's facts, and a table of maps
 * linking to one section per map. Each section holds the map's facts, its two SVG graphs, and a
 * table of players that the embedded script can sort. The two text forms share textReport and
 * differ only in the TextStyle they pass: escaping function, bold marks and list marks. The HTML
 * and text paths share the helpers byFrags, teamNameOf, winnerText, mapFacts and nightFacts.
 * writeWarReport saves any of these strings whole and returns a message on failure.
 */
#include "war/WarReport.h"

#include "toolkit/AtomicFile.h"
#include "toolkit/LocalTime.h"
#include "toolkit/NativePath.h"
#include "war/ReportText.h"
#include "war/WarSvg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace war {

namespace {

// The page's look; the team colours follow as rules of their own.
constexpr std::string_view kStyle = R"(
body { margin: 0 auto; max-width: 1000px; padding: 16px; background: #fff; color: #222;
       font: 15px/1.45 system-ui, -apple-system, "Segoe UI", sans-serif; }
h1 { font-size: 28px; margin: 8px 0 4px; }
h2 { font-size: 21px; margin: 32px 0 4px; border-bottom: 1px solid #ccc; padding-bottom: 4px; }
.facts { color: #555; margin: 0 0 12px; }
table { border-collapse: collapse; margin: 12px 0; }
th, td { padding: 4px 12px; border-bottom: 1px solid #e4e4e4; text-align: left; }
td.number, th.number { text-align: right; }
thead th { background: #f2f2f2; }
table.sortable th { cursor: pointer; user-select: none; }
table.sortable th[aria-sort="ascending"]::after { content: " \25B2"; }
table.sortable th[aria-sort="descending"]::after { content: " \25BC"; }
figure { margin: 12px 0; }
svg.graph { display: block; max-width: 100%; height: auto; }
footer { color: #888; margin-top: 32px; font-size: 13px; }
)";

// Sorts a table of class "sortable" by the column whose header is clicked
// (or given Enter): numbers first from high to low, texts from A to Z; a
// second click turns the order round. Rows of equal value keep their order.
constexpr std::string_view kSortScript = R"(
(function () {
  function sortBy(table, header, column) {
    var numeric = header.getAttribute('data-type') === 'number';
    var state = header.getAttribute('aria-sort');
    var next = state === 'descending' ? 'ascending'
             : state === 'ascending' ? 'descending'
             : (numeric ? 'descending' : 'ascending');
    var direction = next === 'ascending' ? 1 : -1;
    var body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.rows).map(function (row, index) {
      var cell = row.cells[column];
      var value = cell ? (cell.getAttribute('data-value') || cell.textContent) : '';
      return { row: row, index: index, value: numeric ? Number(value) : value.toLowerCase() };
    });
    rows.sort(function (a, b) {
      if (a.value < b.value) return -direction;
      if (a.value > b.value) return direction;
      return a.index - b.index;
    });
    rows.forEach(function (entry) { body.appendChild(entry.row); });
    Array.prototype.forEach.call(header.parentNode.cells, function (cell) {
      cell.removeAttribute('aria-sort');
    });
    header.setAttribute('aria-sort', next);
  }
  Array.prototype.forEach.call(document.querySelectorAll('table.sortable'), function (table) {
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (header, column) {
      header.tabIndex = 0;
      header.addEventListener('click', function () { sortBy(table, header, column); });
      header.addEventListener('keydown', function (event) {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          sortBy(table, header, column);
        }
      });
    });
  });
})();
)";

// Local date and hour:minute joined by a space; used for a map's end and the night's start.
std::string dateTimeText(std::int64_t epochMs) {
    const tk::LocalTime t = tk::localTimeOf(epochMs);
    return tk::dateText(t) + " " + tk::hourMinuteText(t);
}

// "19:50": minutes and seconds.
std::string durationText(std::int32_t seconds) {
    // Negative seconds count as zero, and the value is widened before dividing. Minutes are not
    // capped at 59: 1190 gives "19:50", and 3725 gives "62:05".
    const std::int64_t s = std::max<std::int64_t>(seconds, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
    return text;
}

// The players of a map by frags, the best first; equal frags keep their
// order of appearance.
std::vector<const PlayerResult*> byFrags(const MapResult& map) {
    // The pointers point into map.players, so they are valid only while that map lives and its
    // player vector is unchanged.
    std::vector<const PlayerResult*> players;
    for (const PlayerResult& p : map.players) {
        players.push_back(&p);
    }
    // A stable sort keeps equal frags in input order: frags 5, 9, 5 come out as 9, then the first
    // 5, then the second 5.
    std::ranges::stable_sort(
        players, [](const PlayerResult* a, const PlayerResult* b) { return a->frags > b->frags; });
    return players;
}

// The team name of a player on a map, as bytes; players of neither team
// have none.
std::string_view teamNameOf(const MapResult& map, std::int32_t team) {
    // Team 0 is A, team 1 is B, and any other value gives an empty view. The views refer to the
    // map's own strings.
    return team == 0   ? std::string_view(map.teamAName)
           : team == 1 ? std::string_view(map.teamBName)
                       : std::string_view();
}

// The line of facts under a map's heading, as plain bytes of the server
// and of this program, separated by " · ".
std::vector<std::string> mapFacts(const MapResult& map) {
    // Empty texts and limits of zero or less are left out. "played" is always added, so the list
    // is never empty.
    std::vector<std::string> facts;
    if (!map.maptitle.empty()) {
        facts.push_back(map.maptitle);
    }
    if (!map.gametype.empty()) {
        facts.push_back(map.gametype);
    }
    if (map.timelimit > 0) {
        facts.push_back("time limit " + std::to_string(map.timelimit) + " min");
    }
    if (map.fraglimit > 0) {
        facts.push_back("frag limit " + std::to_string(map.fraglimit));
    }
    facts.push_back("played " + durationText(map.secondsPlayed));
    if (map.endedAt != 0) {
        facts.push_back("ended " + dateTimeText(map.endedAt));
    }
    return facts;
}

// "won by Alpha" or "draw", as plain bytes.
std::string winnerText(const MapResult& map) {
    // A draw breaks out to the "draw" return after the switch, as does any value the switch does
    // not list.
    switch (map.winner()) {
    case MapWinner::TeamA:
        return "won by " + map.teamAName;
    case MapWinner::TeamB:
        return "won by " + map.teamBName;
    case MapWinner::Draw:
        break;
    }
    return "draw";
}

// "Server name (address), 2026-12-12 20:14 to 22:03", plain bytes.
std::string nightFacts(const WarNight& night) {
    // The hostname is preferred, and the address is added in parentheses only when both are known.
    // If neither is known, the start time stands without a leading comma. The end is shown only
    // with a start, and only as hour:minute, so a night that passes midnight shows no date for its
    // end.
    std::string text = night.hostname.empty() ? night.serverAddress : night.hostname;
    if (!night.hostname.empty() && !night.serverAddress.empty()) {
        text += " (" + night.serverAddress + ")";
    }
    if (night.startedAt != 0) {
        text += (text.empty() ? "" : ", ") + dateTimeText(night.startedAt);
        if (night.stoppedAt != 0) {
            text += " to " + tk::hourMinuteText(tk::localTimeOf(night.stoppedAt));
        }
    }
    return text;
}

// The character 'a' or 'b' picks the class team-a or team-b, whose colours come from the rules
// warReportHtml appends after kStyle. The name is escaped.
void appendTeamSpan(std::string& out, char team, std::string_view name) {
    out += "<span class=\"team-";
    out += team;
    out += "\">";
    appendHtmlText(out, name);
    out += "</span>";
}

// Row numbers are 1-based and link to "#map-N", the same ids appendMap gives its sections. The
// header uses the night's team names, while each winner cell uses that map's own names.
void appendMapsTable(std::string& out, const WarNight& night) {
    out += "<table class=\"maps\"><thead><tr><th class=\"number\">#</th><th>Map</th>"
           "<th class=\"number\">";
    appendHtmlText(out, night.teamAName());
    out += "</th><th class=\"number\">";
    appendHtmlText(out, night.teamBName());
    out += "</th><th>Winner</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < night.maps.size(); ++i) {
        const MapResult& m = night.maps[i];
        out += "<tr><td class=\"number\">" + std::to_string(i + 1) + "</td><td><a href=\"#map-" +
               std::to_string(i + 1) + "\">";
        appendHtmlText(out, m.map);
        out += "</a></td><td class=\"number\">" + std::to_string(m.teamATotal) +
               "</td><td class=\"number\">" + std::to_string(m.teamBTotal) + "</td><td>";
        switch (m.winner()) {
        case MapWinner::TeamA:
            appendTeamSpan(out, 'a', m.teamAName);
            break;
        case MapWinner::TeamB:
            appendTeamSpan(out, 'b', m.teamBName);
            break;
        case MapWinner::Draw:
            out += "draw";
            break;
        }
        out += "</td></tr>";
    }
    out += "</tbody></table>";
}

// Rows are written in byFrags order, which matches the Frags header's starting
// aria-sort="descending", so the script's first click on Frags turns the order to ascending. Cells
// carry no data-value, so the script sorts by their text. Players of neither team get an empty
// Team cell.
void appendPlayersTable(std::string& out, const MapResult& map) {
    out += "<table class=\"players sortable\"><thead><tr><th>Name</th><th>Team</th>"
           "<th class=\"number\" data-type=\"number\" aria-sort=\"descending\">Frags</th>"
           "<th class=\"number\" data-type=\"number\">Ping</th></tr></thead><tbody>";
    for (const PlayerResult* p : byFrags(map)) {
        out += "<tr><td>";
        appendHtmlText(out, p->name);
        out += "</td><td>";
        if (p->team == 0 || p->team == 1) {
            appendTeamSpan(out, p->team == 0 ? 'a' : 'b', teamNameOf(map, p->team));
        }
        out += "</td><td class=\"number\">" + std::to_string(p->frags) +
               "</td><td class=\"number\">" + std::to_string(p->ping) + "</td></tr>";
    }
    out += "</tbody></table>";
}

// Each fact is escaped on its own and joined with a middle dot entity. The section id matches the
// anchors of appendMapsTable.
void appendMap(std::string& out, const MapResult& map, std::size_t number,
               const GraphColors& colors) {
    out += "<section class=\"map\" id=\"map-" + std::to_string(number) + "\"><h2>" +
           std::to_string(number) + ". ";
    appendHtmlText(out, map.map);
    out += " &#8212; ";
    appendTeamSpan(out, 'a', map.teamAName);
    out += " " + std::to_string(map.teamATotal) + " : " + std::to_string(map.teamBTotal) + " ";
    appendTeamSpan(out, 'b', map.teamBName);
    out += "</h2><p class=\"facts\">";
    const std::vector<std::string> facts = mapFacts(map);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        out += i == 0 ? "" : " &#183; ";
        appendHtmlText(out, facts[i]);
    }
    // Since mapFacts always yields at least "played", this separator never starts the line.
    out += " &#183; <strong>";
    appendHtmlText(out, winnerText(map));
    out += "</strong></p><figure>";
    appendWarGraphSvg(out, map, colors);
    out += "</figure><figure>";
    appendPlayerGraphSvg(out, map, colors);
    out += "</figure>";
    appendPlayersTable(out, map);
    out += "</section>";
}

// A plain-text report, with the escaping and the marks of its language.
struct TextStyle {
    // The escaping function of the target language, applied to every server and player text before
    // it is marked up.
    std::string (*escape)(std::string_view);
    std::string_view boldOpen;
    std::string_view boldClose;
    std::string_view listOpen;  // a line before the items, or nothing
    std::string_view item;      // the start of an item
    std::string_view listClose; // a line after the items, or nothing
};

// Builds the score line in maps, an optional facts line, then per map one result line and, when
// the map has players, its list by frags. List open and close lines are written only when the
// style has them, so Markdown gives bare "- " items.
std::string textReport(const WarNight& night, const TextStyle& style) {
    const auto e = style.escape;
    std::string out;
    out += std::string(style.boldOpen) + e(night.teamAName()) + " " +
           std::to_string(night.mapsWonByA()) + " : " + std::to_string(night.mapsWonByB()) + " " +
           e(night.teamBName()) + std::string(style.boldClose) + "\n";
    const std::string facts = nightFacts(night);
    if (!facts.empty()) {
        out += "\n" + e(facts) + "\n";
    }
    for (std::size_t i = 0; i < night.maps.size(); ++i) {
        const MapResult& m = night.maps[i];
        out += "\n" + std::string(style.boldOpen) + std::to_string(i + 1) + ". " + e(m.map) +
               std::string(style.boldClose) + ": " + e(m.teamAName) + " " +
               std::to_string(m.teamATotal) + " : " + std::to_string(m.teamBTotal) + " " +
               e(m.teamBName) + ", " + e(winnerText(m)) + "\n";
        if (m.players.empty()) {
            continue;
        }
        if (!style.listOpen.empty()) {
            out += std::string(style.listOpen) + "\n";
        }
        for (const PlayerResult* p : byFrags(m)) {
            out += std::string(style.item) + e(p->name);
            const std::string_view team = teamNameOf(m, p->team);
            if (!team.empty()) {
                out += " (" + e(team) + ")";
            }
            out +=
                ": " + std::to_string(p->frags) + " frags, ping " + std::to_string(p->ping) + "\n";
        }
        if (!style.listClose.empty()) {
            out += std::string(style.listClose) + "\n";
        }
    }
    // Appended after the empty loop, so a night without maps still has its score and facts.
    if (night.maps.empty()) {
        out += "\nNo map was played.\n";
    }
    return out;
}

} // namespace

// Returns a view of a constant with static storage, so it stays valid for the whole program.
std::string_view sortableTableScript() {
    return kSortScript;
}

// The reserve grows with the number of drawn points. For example, 3 maps with 500 points in all
// reserve 65536 + 3 × 16384 + 500 × 40 = 134688 bytes.
std::string warReportHtml(const WarNight& night, const GraphColors& colors) {
    std::string out;
    // About 40 bytes a point of every line.
    std::size_t points = 0;
    for (const MapResult& m : night.maps) {
        // Maps without a course add no points, and their graphs draw only the "no samples
        // recorded" text.
        if (m.course) {
            points += m.course->teamA.points.size() + m.course->teamB.points.size();
            for (const CourseSeries& p : m.course->players) {
                points += p.points.size();
            }
        }
    }
    out.reserve(64 * 1024 + night.maps.size() * 16 * 1024 + points * 40);
    out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<meta name=\"generator\" content=\"Skarvell\"><title>";
    const std::string score = night.teamAName() + " " + std::to_string(night.mapsWonByA()) + " : " +
                              std::to_string(night.mapsWonByB()) + " " + night.teamBName();
    appendHtmlText(out, score);
    out += " &#8212; war report</title><style>";
    out += kStyle;
    // The team colours come from GraphColors through cssColor, so the same colours serve the
    // graphs, the headings and the table spans.
    out += ".team-a { color: " + cssColor(colors.teamA) +
           "; } .team-b { color: " + cssColor(colors.teamB) +
           "; }\n</style></head><body><header><h1>";
    appendTeamSpan(out, 'a', night.teamAName());
    out +=
        " " + std::to_string(night.mapsWonByA()) + " : " + std::to_string(night.mapsWonByB()) + " ";
    appendTeamSpan(out, 'b', night.teamBName());
    out += "</h1><p class=\"facts\">";
    appendHtmlText(out, nightFacts(night));
    out += "</p></header>";
    if (night.maps.empty()) {
        out += "<p>No map was played.</p>";
    } else {
        appendMapsTable(out, night);
    }
    for (std::size_t i = 0; i < night.maps.size(); ++i) {
        appendMap(out, night.maps[i], i + 1, colors);
    }
    // The script runs at the end of the body, after every sortable table has been parsed.
    out += "<footer>War report of Skarvell</footer><script>";
    out += kSortScript;
    out += "</script></body></html>\n";
    return out;
}

std::string warReportBBCode(const WarNight& night) {
    // The fields in TextStyle order: escape, bold open and close, list open, item mark, list
    // close.
    return textReport(night, {bbcodeText, "[b]", "[/b]", "[list]", "[*]", "[/list]"});
}

std::string warReportMarkdown(const WarNight& night) {
    // Markdown has no list wrapper lines, so listOpen and listClose are empty and textReport skips
    // them.
    return textReport(night, {markdownText, "**", "**", "", "- ", ""});
}

std::optional<std::string> writeWarReport(const std::filesystem::path& path,
                                          std::string_view text) {
    namespace fs = std::filesystem;
    // Owner read and write, group and others read only: mode 0644.
    constexpr fs::perms kMode = fs::perms::owner_read | fs::perms::owner_write |
                                fs::perms::group_read | fs::perms::others_read;
    // A non-zero error_code means the write failed. The message names the path in UTF-8 and the
    // system's reason.
    if (const std::error_code failed = tk::writeFileAtomically(path, text, kMode)) {
        return "Cannot save the war report to " + tk::utf8FromPath(path) + ": " + failed.message();
    }
    return std::nullopt;
}

} // namespace war
