/*
 * Turns stored season wars and their computed figures into what the season view shows. This covers
 * the war rows and their filtering, the clan and map choices, the cells of each grid, the summary
 * texts, the chart data and the message after an archive import. warRowsOf produces the rows.
 * filterWars, clansOf, mapsOf and warCells then work on those rows. The other functions format
 * season records directly. Names are compared ignoring ASCII case when picking and filtering.
 */
#include "app/SeasonRows.h"

#include "season/SeasonText.h"
#include "toolkit/Ascii.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace app {

namespace {

// A war without a hostname is shown by its server address.
std::string serverOf(const war::WarNight& night) {
    return night.hostname.empty() ? night.serverAddress : night.hostname;
}

// Empty names are dropped, and a name differing only in case from one already listed is not added
// again; the first spelling seen is kept.
void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (name.empty()) {
        return;
    }
    const bool known = std::ranges::any_of(
        names, [&](const std::string& n) { return tk::equalsIgnoreAsciiCase(n, name); });
    if (!known) {
        names.push_back(name);
    }
}

// Orders names by their lower-case text. Names that are equal apart from case may come out in
// either order.
void sortIgnoringCase(std::vector<std::string>& names) {
    std::ranges::sort(names, [](const std::string& a, const std::string& b) {
        return tk::asciiLower(a) < tk::asciiLower(b);
    });
}

// The month must be 1 to 12. Leap years follow the Gregorian rule, so 1900 has a 28-day February
// and 2000 has 29.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Expects only digit characters; isDayText checks them before calling.
int number(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// Joins each stored war to its figures line by id. Wars without a line are left out, and the rows
// keep the order of wars. When ids repeat among the lines, emplace keeps the first.
std::vector<WarRow> warRowsOf(const std::vector<season::StoredWar>& wars,
                              const season::Figures& figures) {
    std::unordered_map<std::string, const season::WarLine*> lines;
    for (const season::WarLine& line : figures.wars()) {
        lines.emplace(line.id, &line);
    }
    std::vector<WarRow> rows;
    rows.reserve(wars.size());
    for (const season::StoredWar& stored : wars) {
        const auto found = lines.find(stored.id);
        if (found == lines.end()) {
            continue;
        }
        const season::WarLine& line = *found->second;
        WarRow row;
        row.id = stored.id;
        row.startedAt = line.startedAt;
        row.date = season::dateOf(line.startedAt);
        row.server = serverOf(stored.night);
        row.clanA = line.clanA;
        row.clanB = line.clanB;
        row.mapsA = line.mapsA;
        row.mapsB = line.mapsB;
        for (const war::MapResult& map : stored.night.maps) {
            row.maps.push_back(map.map);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Accepts only the exact form YYYY-MM-DD naming a real day. The 30th of February is refused, and
// the 29th only passes in a leap year.
bool isDayText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (std::size_t i : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U}) {
        if (!tk::isAsciiDigit(text[i])) {
            return false;
        }
    }
    const int year = number(text.substr(0, 4));
    const int month = number(text.substr(5, 2));
    const int day = number(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// Returns indices into rows rather than copies. Blank filters match everything. A clan matches
// either side of a war, and a map matches if the war played it. From and To are both inclusive.
FilteredWars filterWars(const std::vector<WarRow>& rows, const WarFilter& filter) {
    FilteredWars out;
    const std::string_view clan = tk::trimmed(filter.clan);
    const std::string_view map = tk::trimmed(filter.map);
    std::string_view from = tk::trimmed(filter.from);
    std::string_view to = tk::trimmed(filter.to);
    // A From or To that is no day is reported in problem and then ignored, so a typo widens the
    // result instead of emptying it. Several problems are joined with a space.
    const auto checkDay = [&](std::string_view& day, const char* which) {
        if (!day.empty() && !isDayText(day)) {
            out.problem += std::string(out.problem.empty() ? "" : " ") + which + " \"" +
                           std::string(day) + "\" is no day (YYYY-MM-DD): not used.";
            day = {};
        }
    };
    checkDay(from, "From");
    checkDay(to, "To");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WarRow& row = rows[i];
        if (!clan.empty() && !tk::equalsIgnoreAsciiCase(row.clanA, clan) &&
            !tk::equalsIgnoreAsciiCase(row.clanB, clan)) {
            continue;
        }
        if (!map.empty() && std::ranges::none_of(row.maps, [&](const std::string& m) {
                return tk::equalsIgnoreAsciiCase(m, map);
            })) {
            continue;
        }
        // Days as "YYYY-MM-DD" run in the order of their texts.
        if ((!from.empty() && row.date < from) || (!to.empty() && row.date > to)) {
            continue;
        }
        out.rows.push_back(i);
    }
    return out;
}

// Every clan from either side of any war, each once, sorted ignoring case.
std::vector<std::string> clansOf(const std::vector<WarRow>& rows) {
    std::vector<std::string> clans;
    for (const WarRow& row : rows) {
        addOnce(clans, row.clanA);
        addOnce(clans, row.clanB);
    }
    sortIgnoringCase(clans);
    return clans;
}

// Every map played in any war, each once, sorted ignoring case.
std::vector<std::string> mapsOf(const std::vector<WarRow>& rows) {
    std::vector<std::string> maps;
    for (const WarRow& row : rows) {
        for (const std::string& map : row.maps) {
            addOnce(maps, map);
        }
    }
    sortIgnoringCase(maps);
    return maps;
}

// Won-drawn-lost, such as 3-1-2 for three won, one drawn and two lost.
std::string recordText(const season::Record& record) {
    return std::to_string(record.won) + "-" + std::to_string(record.drawn) + "-" +
           std::to_string(record.lost);
}

// Rounds to one decimal place, so 12.345 gives 12.3. snprintf cuts a longer text to fit the
// buffer.
std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Seven cells: day, server, clan A, score, clan B, winner and maps. Any result other than 'W' or
// 'L' is shown as Draw.
std::vector<std::string> warCells(const WarRow& row) {
    const char result = season::resultOf(row.mapsA, row.mapsB);
    std::string winner = result == 'W' ? row.clanA : result == 'L' ? row.clanB : "Draw";
    std::string maps;
    for (const std::string& map : row.maps) {
        maps += (maps.empty() ? "" : ", ") + map;
    }
    return {row.date,       row.server,
            row.clanA,      std::to_string(row.mapsA) + " : " + std::to_string(row.mapsB),
            row.clanB,      std::move(winner),
            std::move(maps)};
}

std::vector<std::string> standingCells(const season::ClanStanding& standing) {
    return {standing.clan, recordText(standing.wars), recordText(standing.maps),
            std::to_string(standing.fragsFor), std::to_string(standing.fragsAgainst)};
}

std::vector<std::string> mapCells(const season::MapStanding& map) {
    return {map.map, std::to_string(map.result.played()), recordText(map.result),
            std::to_string(map.fragsFor), std::to_string(map.fragsAgainst)};
}

// The score is given from clan's side. When clan is exactly clanA, A's maps come first; otherwise
// B's come first.
std::vector<std::string> meetingCells(const season::WarLine& war, std::string_view clan) {
    const bool red = war.clanA == clan;
    const int mine = red ? war.mapsA : war.mapsB;
    const int theirs = red ? war.mapsB : war.mapsA;
    return {season::dateOf(war.startedAt), std::to_string(mine) + " : " + std::to_string(theirs)};
}

// Minutes are whole minutes rounded down, so 119 seconds show as 1. The best-map cell stays empty
// when there is none.
std::vector<std::string> careerCells(const season::Career& career) {
    std::string clans;
    for (const std::string& clan : career.clans) {
        clans += (clans.empty() ? "" : ", ") + clan;
    }
    return {career.player,
            std::move(clans),
            std::to_string(career.maps),
            std::to_string(career.seconds / 60),
            std::to_string(career.frags),
            oneDecimal(career.fragsPerHour()),
            std::to_string(career.wins),
            career.bestMap.empty()
                ? std::string()
                : career.bestMap + " (" + std::to_string(career.bestMapFrags) + ")"};
}

// The checks run in order: a missing clan, then the same clan twice, then no meetings. Only after
// all three is the record shown.
std::string headToHeadText(const season::HeadToHead& meeting) {
    if (meeting.clan.empty() || meeting.opponent.empty()) {
        return "Choose two clans.";
    }
    if (meeting.clan == meeting.opponent) {
        return "Choose two different clans.";
    }
    if (meeting.meetings.empty()) {
        return meeting.clan + " and " + meeting.opponent + " have not met this season.";
    }
    return meeting.clan + " against " + meeting.opponent + ": wars " + recordText(meeting.wars) +
           ", maps " + recordText(meeting.maps) + " (won-drawn-lost), frags " +
           std::to_string(meeting.fragsFor) + " for, " + std::to_string(meeting.fragsAgainst) +
           " against";
}

// Gives a one-line summary. With maps 1 and seconds 150 it reads "1 map, 2 min". Only the map
// count switches between singular and plural.
std::string careerText(const season::Career& career) {
    std::string text = career.player;
    if (!career.clans.empty()) {
        text += " (";
        for (std::size_t i = 0; i < career.clans.size(); ++i) {
            text += (i > 0 ? ", " : "") + career.clans[i];
        }
        text += ")";
    }
    text += ": " + std::to_string(career.maps) + (career.maps == 1 ? " map, " : " maps, ") +
            std::to_string(career.seconds / 60) + " min, " + std::to_string(career.frags) +
            " frags, " + oneDecimal(career.fragsPerHour()) + " an hour, " +
            std::to_string(career.wins) + " won";
    if (!career.bestMap.empty()) {
        text += "; best map " + career.bestMap + " with " + std::to_string(career.bestMapFrags) +
                " frags";
    }
    return text;
}

// Only players on team 0 or 1 are counted, matched by their alias-resolved name. Their frags and
// seconds are summed over every map of a war. A war where the player never appears adds no point.
// For example, 30 frags in 1800 seconds give 60 an hour, and zero seconds give 0.
Chart playerChart(const std::vector<season::StoredWar>& wars, const season::Aliases& aliases,
                  const std::string& player) {
    Chart chart;
    chart.title = player + ": frags per hour, war by war";
    chart.unit = "frags/h";
    for (const season::StoredWar& stored : wars) {
        std::int64_t frags = 0;
        std::int64_t seconds = 0;
        bool played = false;
        for (const war::MapResult& map : stored.night.maps) {
            for (const war::PlayerResult& p : map.players) {
                if ((p.team == 0 || p.team == 1) && aliases.playerOf(p.name) == player) {
                    played = true;
                    frags += p.frags;
                    seconds += p.secondsPlayed;
                }
            }
        }
        if (played) {
            const double perHour =
                seconds > 0 ? static_cast<double>(frags) * 3600.0 / static_cast<double>(seconds)
                            : 0.0;
            chart.points.push_back({stored.night.startedAt, perHour});
        }
    }
    return chart;
}

// One point per entry of the clan's trend, in the order figures.trend returns them.
Chart trendChart(const season::Figures& figures, const std::string& clan) {
    Chart chart;
    chart.title = clan + ": wars won minus lost, war by war";
    chart.unit = "balance";
    for (const season::TrendPoint& point : figures.trend(clan)) {
        chart.points.push_back({point.war.startedAt, static_cast<double>(point.balance)});
    }
    return chart;
}

// A read error replaces every other message. With nothing imported and no broken files, a count of
// 2 unchanged reads "Nothing new: 2 war files imported before." Broken files are listed one per
// line after the summary.
std::string importMessage(const season::ImportReport& report) {
    if (!report.error.empty()) {
        return "The archive could not be read into the season: " + report.error;
    }
    std::string text;
    if (report.imported == 0 && report.unchanged == 0 && report.broken.empty()) {
        text = "No war files in the archive.";
    } else if (report.imported == 0 && report.broken.empty()) {
        text = "Nothing new: " + std::to_string(report.unchanged) +
               (report.unchanged == 1 ? " war file" : " war files") + " imported before.";
    } else {
        text = std::to_string(report.imported) +
               (report.imported == 1 ? " war imported, " : " wars imported, ") +
               std::to_string(report.unchanged) + " unchanged.";
    }
    if (!report.broken.empty()) {
        text += "\n" + std::to_string(report.broken.size()) +
                (report.broken.size() == 1 ? " file" : " files") + " could not be read:";
        for (const std::string& broken : report.broken) {
            text += "\n" + broken;
        }
    }
    return text;
}

} // namespace app
