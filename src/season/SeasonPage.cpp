/*
 * Builds the season page as one HTML string. A Page collects markup in its out buffer, and each
 * section function adds a heading and then a table, a list or an SVG chart drawn from the Figures.
 * seasonPageHtml writes the head with the inline style, a facts line and the home clan's summary,
 * then the sections in a fixed order. It ends with the table-sorting script, which works on the
 * tables that header() marks sortable. Text taken from the figures passes through
 * war::appendHtmlText or html(); numbers are written as they are, and numeric cells carry
 * data-value for sorting.
 */
#include "season/SeasonPage.h"

#include "season/SeasonText.h"
#include "war/ReportText.h"
#include "war/WarReport.h"

#include <algorithm>
#include <cstdio>

namespace season {

namespace {

// The arrow rules apply to headers whose aria-sort is set; the classes W, L and D colour results
// as the chart's dots do.
constexpr std::string_view kStyle = R"(
body { margin: 0 auto; max-width: 1100px; padding: 16px; background: #fff; color: #222;
       font: 15px/1.45 system-ui, -apple-system, "Segoe UI", sans-serif; }
h1 { font-size: 28px; margin: 8px 0 4px; }
h2 { font-size: 21px; margin: 32px 0 4px; border-bottom: 1px solid #ccc; padding-bottom: 4px; }
.facts { color: #555; margin: 0 0 12px; }
table { border-collapse: collapse; margin: 12px 0; }
th, td { padding: 4px 10px; border-bottom: 1px solid #e4e4e4; text-align: left; }
td.number, th.number { text-align: right; }
thead th { background: #f2f2f2; }
table.sortable th { cursor: pointer; user-select: none; }
table.sortable th[aria-sort="ascending"]::after { content: " \25B2"; }
table.sortable th[aria-sort="descending"]::after { content: " \25BC"; }
svg.trend { display: block; max-width: 100%; height: auto; }
.W { color: #1a7f37; } .L { color: #c62828; } .D { color: #666; }
footer { color: #888; margin-top: 32px; font-size: 13px; }
)";

// The number of rows in the latest-wars table.
constexpr int kRecentWars = 20;

std::string html(std::string_view bytes) {
    return war::htmlText(bytes);
}

// Frags per hour with one decimal: 12.345 gives "12.3". snprintf cuts the text at the end of the
// buffer.
std::string fixed1(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// out is the only state, and every method adds to its end. Calls must therefore come in document
// order: header, then the rows the caller wraps in tr, then endTable.
class Page {
public:
    std::string out;

    // Each column is a name and whether it holds numbers; number columns are aligned right and
    // marked data-type="number". Names are written without escaping, so they must be literal text
    // that is safe in markup, as every call here passes.
    void header(std::initializer_list<std::pair<std::string_view, bool>> columns,
                std::string_view tableClass) {
        out += "<table class=\"";
        out += tableClass;
        out += " sortable\"><thead><tr>";
        for (const auto& [name, number] : columns) {
            out += number ? "<th class=\"number\" data-type=\"number\">" : "<th>";
            out += name;
            out += "</th>";
        }
        out += "</tr></thead><tbody>";
    }
    // The cell class is pasted in unescaped; only the text is escaped.
    void text(std::string_view bytes, std::string_view cellClass = {}) {
        out += cellClass.empty() ? "<td>" : "<td class=\"" + std::string(cellClass) + "\">";
        war::appendHtmlText(out, bytes);
        out += "</td>";
    }
    // data-value repeats the shown number, so 42 gives data-value="42" and the text 42. decimal
    // does the same with the one-decimal text.
    void number(std::int64_t v) {
        const std::string n = std::to_string(v);
        out += "<td class=\"number\" data-value=\"" + n + "\">" + n + "</td>";
    }
    void decimal(double v) {
        const std::string n = fixed1(v);
        out += "<td class=\"number\" data-value=\"" + n + "\">" + n + "</td>";
    }
    // Four cells in the order played, won, drawn, lost, which matches the Wars/Won/Drawn/Lost and
    // Maps/Maps won/Maps drawn/Maps lost headers.
    void record(const Record& r) {
        number(r.played());
        number(r.won);
        number(r.drawn);
        number(r.lost);
    }
    void endTable() { out += "</tbody></table>"; }
};

// One row per clan, in the order figures.standings() gives. The eleven headers match the clan, two
// records of four cells each and two frag counts.
void standings(Page& page, const Figures& figures) {
    page.out += "<h2>Standings</h2>";
    page.header({{"Clan", false},
                 {"Wars", true},
                 {"Won", true},
                 {"Drawn", true},
                 {"Lost", true},
                 {"Maps", true},
                 {"Maps won", true},
                 {"Maps drawn", true},
                 {"Maps lost", true},
                 {"Frags for", true},
                 {"Frags against", true}},
                "standings");
    for (const ClanStanding& s : figures.standings()) {
        page.out += "<tr>";
        page.text(s.clan);
        page.record(s.wars);
        page.record(s.maps);
        page.number(s.fragsFor);
        page.number(s.fragsAgainst);
        page.out += "</tr>";
    }
    page.endTable();
}

// One row per clan the home clan met, in the order opponentsOf gives.
void headToHead(Page& page, const Figures& figures, const std::string& home) {
    page.out += "<h2>Head to head</h2>";
    page.header({{"Against", false},
                 {"Wars", true},
                 {"Won", true},
                 {"Drawn", true},
                 {"Lost", true},
                 {"Maps", true},
                 {"Maps won", true},
                 {"Maps drawn", true},
                 {"Maps lost", true},
                 {"Frags for", true},
                 {"Frags against", true},
                 {"Last met", false}},
                "head-to-head");
    for (const std::string& opponent : figures.opponentsOf(home)) {
        const HeadToHead h = figures.headToHead(home, opponent);
        page.out += "<tr>";
        page.text(opponent);
        page.record(h.wars);
        page.record(h.maps);
        page.number(h.fragsFor);
        page.number(h.fragsAgainst);
        // The last entry of meetings is shown as Last met; a row without meetings gets an empty
        // cell.
        page.text(h.meetings.empty() ? std::string() : dateOf(h.meetings.back().startedAt));
        page.out += "</tr>";
    }
    page.endTable();
}

// Wars won minus lost after each war of the clan: a line over a zero line,
// a dot per war in the colour of its result, its score as the dot's title.
void trendChart(Page& page, const Figures& figures, const std::string& home) {
    const std::vector<TrendPoint> points = figures.trend(home);
    page.out += "<h2>Trend</h2>";
    if (points.empty()) {
        page.out += "<p>No wars yet.</p>";
        return;
    }
    // The plot area is 900 - 48 - 16 = 836 wide and 260 - 16 - 32 = 212 high; the margins leave
    // room for the labels.
    constexpr double kWidth = 900.0;
    constexpr double kHeight = 260.0;
    constexpr double kLeft = 48.0;
    constexpr double kRight = 16.0;
    constexpr double kTop = 16.0;
    constexpr double kBottom = 32.0;
    // Both ends start at 0, so the zero line always lies within the range: balances 2, 3, 1 give
    // low 0 and high 3.
    int low = 0;
    int high = 0;
    for (const TrendPoint& p : points) {
        low = std::min(low, p.balance);
        high = std::max(high, p.balance);
    }
    // When every balance is 0, low equals high; high becomes 1 so that y() does not divide by
    // zero, and the zero line sits at the bottom, y(0) = 16 + 212 = 228.
    if (low == high) {
        high = low + 1;
    }
    const double plotW = kWidth - kLeft - kRight;
    const double plotH = kHeight - kTop - kBottom;
    // A single war is centred at 48 + 836/2 = 466. Otherwise the wars are spread evenly from 48 to
    // 884, so three wars land at 48, 466 and 884.
    const auto x = [&](std::size_t i) {
        return points.size() == 1 ? kLeft + plotW / 2
                                  : kLeft + plotW * static_cast<double>(i) /
                                                static_cast<double>(points.size() - 1);
    };
    // high maps to the top (16) and low to the bottom (228). With low -2 and high 2, the zero line
    // lands at 16 + 212 * 2/4 = 122.
    const auto y = [&](int v) {
        return kTop + plotH * static_cast<double>(high - v) / static_cast<double>(high - low);
    };
    char buffer[160];
    std::snprintf(buffer, sizeof buffer,
                  "<svg class=\"trend\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" "
                  "height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" role=\"img\">",
                  kWidth, kHeight, kWidth, kHeight);
    page.out += buffer;
    page.out += "<title>";
    war::appendHtmlText(page.out, "Wars won minus wars lost of " + home + ", war by war");
    page.out += "</title>";
    // Grid lines at high, 0 and low, with the zero line darker. When low or high is 0, two of them
    // fall on the same place.
    for (int v : {high, 0, low}) {
        std::snprintf(buffer, sizeof buffer,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\"/>"
                      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"end\">%d</text>",
                      kLeft, y(v), kWidth - kRight, y(v), v == 0 ? "#888" : "#e4e4e4", kLeft - 6,
                      y(v) + 4, v);
        page.out += buffer;
    }
    page.out += "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" points=\"";
    // Coordinates are joined by single spaces, with none before the first.
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%.1f,%.1f", i == 0 ? "" : " ", x(i),
                      y(points[i].balance));
        page.out += buffer;
    }
    page.out += "\"/>";
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TrendPoint& p = points[i];
        // W and L take the colours of kStyle's .W and .L; any other result is grey.
        const char* color = p.result == 'W' ? "#1a7f37" : p.result == 'L' ? "#c62828" : "#888";
        std::snprintf(buffer, sizeof buffer,
                      "<circle class=\"war\" cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"%s\"><title>",
                      x(i), y(p.balance), color);
        page.out += buffer;
        war::appendHtmlText(page.out, dateOf(p.war.startedAt) + ": " + scoreLine(p.war));
        page.out += "</title></circle>";
    }
    // The dates of the first and last war sit under the left and right ends of the chart, 8 units
    // above its bottom edge.
    std::snprintf(buffer, sizeof buffer, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\">", kLeft,
                  kHeight - 8);
    page.out += buffer;
    war::appendHtmlText(page.out, dateOf(points.front().war.startedAt));
    std::snprintf(buffer, sizeof buffer,
                  "</text><text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"end\">",
                  kWidth - kRight, kHeight - 8);
    page.out += buffer;
    war::appendHtmlText(page.out, dateOf(points.back().war.startedAt));
    page.out += "</text></svg>";
}

void maps(Page& page, const Figures& figures, const std::string& home) {
    page.out += "<h2>Maps</h2>";
    page.header({{"Map", false},
                 {"Played", true},
                 {"Won", true},
                 {"Drawn", true},
                 {"Lost", true},
                 {"Frags for", true},
                 {"Frags against", true}},
                "map-results");
    for (const MapStanding& m : figures.mapResults(home)) {
        page.out += "<tr>";
        page.text(m.map);
        page.record(m.result);
        page.number(m.fragsFor);
        page.number(m.fragsAgainst);
        page.out += "</tr>";
    }
    page.endTable();
}

// One row per career, in the order careers() gives. Clans are joined with commas, and minutes are
// seconds divided by 60, rounded down (150 seconds give 2).
void careers(Page& page, const Figures& figures) {
    page.out += "<h2>Players</h2>";
    page.header({{"Player", false},
                 {"Clans", false},
                 {"Maps", true},
                 {"Minutes", true},
                 {"Frags", true},
                 {"Frags per hour", true},
                 {"Maps won", true},
                 {"Best map", false},
                 {"Frags there", true}},
                "careers");
    for (const Career& c : figures.careers()) {
        std::string clans;
        for (const std::string& clan : c.clans) {
            clans += (clans.empty() ? "" : ", ") + clan;
        }
        page.out += "<tr>";
        page.text(c.player);
        page.text(clans);
        page.number(c.maps);
        page.number(c.seconds / 60);
        page.number(c.frags);
        page.decimal(c.fragsPerHour());
        page.number(c.wins);
        page.text(c.bestMap);
        page.number(c.bestMapFrags);
        page.out += "</tr>";
    }
    page.endTable();
}

// Each record is listed only when the figures have one, so a season without wars gives an empty
// list apart from whatever ranking() returns.
void records(Page& page, const Figures& figures) {
    page.out += "<h2>Records</h2><ul class=\"records\">";
    const auto item = [&](std::string_view label, const std::string& bytes) {
        page.out += "<li>";
        page.out += label;
        page.out += ": ";
        war::appendHtmlText(page.out, bytes);
        page.out += "</li>";
    };
    if (const auto last = figures.lastWar()) {
        item("Last war", scoreLine(*last) + " on " + dateOf(last->startedAt));
    }
    if (const auto map = figures.highestScoringMap()) {
        item("Most frags in one map", map->map + ": " + map->war.clanA + " " +
                                          std::to_string(map->totalA) + " : " +
                                          std::to_string(map->totalB) + " " + map->war.clanB +
                                          " on " + dateOf(map->war.startedAt));
    }
    if (const auto player = figures.mostFragsInOneMap()) {
        item("Most frags of a player in one map",
             player->player + ", " + std::to_string(player->frags) + " on " + player->map + " on " +
                 dateOf(player->war.startedAt));
    }
    const std::vector<Career> ranked = figures.ranking(kRankingMinutes);
    if (!ranked.empty()) {
        // The cast prints 60 rather than the six decimals std::to_string gives a double.
        item("Most frags per hour (at least " + std::to_string(static_cast<int>(kRankingMinutes)) +
                 " minutes played)",
             ranked.front().player + ", " + fixed1(ranked.front().fragsPerHour()));
    }
    page.out += "</ul>";
}

// Red is clanA and Blue is clanB, with at most kRecentWars rows, in the order recentWars() gives.
void recentWars(Page& page, const Figures& figures) {
    page.out += "<h2>Latest wars</h2>";
    page.header(
        {{"Date", false}, {"Red", false}, {"Red maps", true}, {"Blue maps", true}, {"Blue", false}},
        "wars");
    for (const WarLine& w : figures.recentWars(kRecentWars)) {
        page.out += "<tr>";
        page.text(dateOf(w.startedAt));
        page.text(w.clanA);
        page.number(w.mapsA);
        page.number(w.mapsB);
        page.text(w.clanB);
        page.out += "</tr>";
    }
    page.endTable();
}

} // namespace

// With an empty home clan, the title and the heading read just "The season". The sections still
// receive that empty name, and the figures decide what they show for it.
std::string seasonPageHtml(const Figures& figures) {
    Page page;
    const std::string home = figures.homeClan();
    page.out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
    page.out += home.empty() ? std::string("The season") : "The season of " + html(home);
    page.out += "</title><style>";
    page.out += kStyle;
    page.out += "</style></head><body><h1>";
    page.out += home.empty() ? std::string("The season") : "The season of " + html(home);
    page.out += "</h1><p class=\"facts\">";
    // The first and last entries of wars give the dates the season runs from and to.
    const std::vector<WarLine>& wars = figures.wars();
    if (wars.empty()) {
        page.out += "No wars yet.";
    } else {
        page.out += std::to_string(wars.size()) + (wars.size() == 1 ? " war" : " wars") + " from " +
                    html(dateOf(wars.front().startedAt)) + " to " +
                    html(dateOf(wars.back().startedAt));
    }
    page.out += "</p>";
    // The summary appears only when the figures hold a standing for the home clan.
    if (const auto s = figures.standingOf(home)) {
        page.out += "<p class=\"summary\">";
        war::appendHtmlText(page.out, s->clan);
        page.out += ": wars " + std::to_string(s->wars.won) + "-" + std::to_string(s->wars.drawn) +
                    "-" + std::to_string(s->wars.lost) + ", maps " + std::to_string(s->maps.won) +
                    "-" + std::to_string(s->maps.drawn) + "-" + std::to_string(s->maps.lost) +
                    " (won-drawn-lost), frags " + std::to_string(s->fragsFor) + " for, " +
                    std::to_string(s->fragsAgainst) + " against</p>";
    }
    standings(page, figures);
    headToHead(page, figures, home);
    trendChart(page, figures, home);
    maps(page, figures, home);
    careers(page, figures);
    records(page, figures);
    recentWars(page, figures);
    // The script comes last, after every table it sorts.
    page.out += "<footer>Season of Skarvell</footer><script>";
    page.out += war::sortableTableScript();
    page.out += "</script></body></html>\n";
    return std::move(page.out);
}

} // namespace season
