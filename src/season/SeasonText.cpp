/*
 * Turns figures into the short text lines used by chat and by the war reports: a clan's record as
 * won-drawn-lost counts, a war's score line and a date in local time. seasonLines answers the
 * season question for a named clan or, when none is named, the home clan. It answers with a
 * message instead when the season holds no war or the clan is not found. Clan names go through
 * war::displayText.
 */
#include "season/SeasonText.h"

#include "toolkit/Ascii.h"
#include "toolkit/LocalTime.h"
#include "war/ReportText.h"

namespace season {

namespace {

// Five won, one drawn and two lost give "5-1-2".
std::string recordText(const Record& r) {
    return std::to_string(r.won) + "-" + std::to_string(r.drawn) + "-" + std::to_string(r.lost);
}

std::string recordLine(const ClanStanding& s) {
    return war::displayText(s.clan) + " this season: wars " + recordText(s.wars) + ", maps " +
           recordText(s.maps) + " (won-drawn-lost), frags " + std::to_string(s.fragsFor) +
           " for, " + std::to_string(s.fragsAgainst) + " against";
}

} // namespace

std::optional<std::string> standingLine(const Figures& figures, std::string_view clan) {
    const std::optional<ClanStanding> s = figures.standingOf(clan);
    if (!s) {
        return std::nullopt;
    }
    return recordLine(*s);
}

// Epoch milliseconds are turned into the local calendar date.
std::string dateOf(std::int64_t epochMs) {
    return tk::dateText(tk::localTimeOf(epochMs));
}

// Map counts in the order clanA, clanB: "Red 2 : 1 Blue".
std::string scoreLine(const WarLine& war) {
    return war.clanA + " " + std::to_string(war.mapsA) + " : " + std::to_string(war.mapsB) + " " +
           war.clanB;
}

std::vector<std::string> seasonLines(const Figures& figures, std::string_view clan) {
    // Trimming makes a blank question count as empty, which asks for the home clan.
    const std::string_view asked = tk::trimmed(clan);
    if (figures.wars().empty()) {
        return {"No war is kept in the season yet."};
    }
    // The home clan is taken without a lookup; a named clan goes through findClan, and no match
    // ends the answer.
    const std::optional<std::string> found =
        asked.empty() ? std::optional<std::string>(figures.homeClan()) : figures.findClan(asked);
    if (!found) {
        return {"No war of " + war::displayText(asked) + " is kept in the season."};
    }
    const std::optional<ClanStanding> s = figures.standingOf(*found);
    if (!s) {
        return {"No war of " + war::displayText(*found) + " is kept in the season."};
    }
    std::vector<std::string> lines{recordLine(*s)};
    // The last war is added only when the standing has one.
    if (s->last) {
        lines.push_back("Last war: " + war::displayText(scoreLine(*s->last)) + " on " +
                        dateOf(s->last->startedAt));
    }
    return lines;
}

} // namespace season
