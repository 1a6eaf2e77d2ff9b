#pragma once

#include "season/Aliases.h"
#include "season/WarStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace season {

// Won, drawn and lost: of wars (by maps won) or of maps (by frags; a map
// of equal totals, a forfeit of 0 : 0 too, is a draw).
struct Record {
    int won = 0;
    int drawn = 0;
    int lost = 0;
    [[nodiscard]] int played() const { return won + drawn + lost; }
    friend bool operator==(const Record&, const Record&) = default;
};

// One war as the figures see it: the clans of its two sides.
struct WarLine {
    std::string id;
    std::int64_t startedAt = 0;
    std::string clanA; // the red side
    std::string clanB;
    int mapsA = 0;
    int mapsB = 0;
    std::int64_t fragsA = 0;
    std::int64_t fragsB = 0;
};

struct ClanStanding {
    std::string clan;
    Record wars;
    Record maps;
    std::int64_t fragsFor = 0;
    std::int64_t fragsAgainst = 0;
    std::optional<WarLine> last; // its latest war
};

// The meetings of two clans, from the first one's side.
struct HeadToHead {
    std::string clan;
    std::string opponent;
    Record wars;
    Record maps;
    std::int64_t fragsFor = 0;
    std::int64_t fragsAgainst = 0;
    std::vector<WarLine> meetings; // oldest first
};

// A clan's results on one map (by its file name).
struct MapStanding {
    std::string map;
    Record result;
    std::int64_t fragsFor = 0;
    std::int64_t fragsAgainst = 0;
};

struct Career {
    std::string player;             // the name the aliases give, or his own
    std::vector<std::string> clans; // in order of his first war for each
    int maps = 0;
    std::int64_t seconds = 0; // level time played
    std::int64_t frags = 0;
    int wins = 0; // maps his team won
    // His most frags in one map, and that map's name (the first such map).
    std::string bestMap;
    std::int32_t bestMapFrags = 0;

    [[nodiscard]] double minutes() const { return static_cast<double>(seconds) / 60.0; }
    // 0 without time played.
    [[nodiscard]] double fragsPerHour() const {
        return seconds > 0 ? static_cast<double>(frags) * 3600.0 / static_cast<double>(seconds)
                           : 0.0;
    }
};

// One war of a clan in the course of the season.
struct TrendPoint {
    WarLine war;
    char result = 'D'; // 'W', 'D', 'L' from the clan's side
    int balance = 0;   // wars won minus wars lost so far, this one included
};

struct MapRecord {
    WarLine war;
    std::string map;
    std::int64_t totalA = 0;
    std::int64_t totalB = 0;
};

struct PlayerMapRecord {
    std::string player;
    std::string map;
    std::int32_t frags = 0;
    WarLine war;
};

// The figures of the season, from every war of the store. Each side of a war
// is one clan: the clan tag most of its players carry over the war's maps
// (see war::commonClanTag), or without one the side's team name. A player is
// the name the aliases give him.
// The clan of a side (0 red, 1 blue) of a war: the tag most of its players
// carry over all its maps, or the side's team name.
[[nodiscard]] std::string clanOfSide(const war::WarNight& night, int side);

class Figures {
public:
    Figures(const std::vector<StoredWar>& wars, const Aliases& aliases);

    [[nodiscard]] const std::vector<WarLine>& wars() const { return m_lines; }
    // The clan the season is of: the one in most wars; between equals the
    // one of the latest war, the red side before the blue. Empty without
    // wars.
    [[nodiscard]] std::string homeClan() const;
    // The clan of that name, found without regard to ASCII letter case.
    [[nodiscard]] std::optional<std::string> findClan(std::string_view name) const;

    // Every clan: most wars won first, then fewest lost, then name.
    [[nodiscard]] std::vector<ClanStanding> standings() const;
    [[nodiscard]] std::optional<ClanStanding> standingOf(std::string_view clan) const;
    [[nodiscard]] HeadToHead headToHead(std::string_view clan, std::string_view opponent) const;
    // The clans a clan has met, most meetings first.
    [[nodiscard]] std::vector<std::string> opponentsOf(std::string_view clan) const;
    // The clan's results per map, most played first.
    [[nodiscard]] std::vector<MapStanding> mapResults(std::string_view clan) const;
    // Every player of team red or blue, most frags first.
    [[nodiscard]] std::vector<Career> careers() const;
    // The players with at least minMinutes played, best frags per hour first.
    [[nodiscard]] std::vector<Career> ranking(double minMinutes) const;
    [[nodiscard]] std::vector<TrendPoint> trend(std::string_view clan) const;

    [[nodiscard]] std::optional<WarLine> lastWar() const;
    // The latest wars, newest first.
    [[nodiscard]] std::vector<WarLine> recentWars(std::size_t count) const;
    // The map of the most frags of both teams; the first of equals.
    [[nodiscard]] std::optional<MapRecord> highestScoringMap() const;
    // The most frags of one player in one map; the first of equals.
    [[nodiscard]] std::optional<PlayerMapRecord> mostFragsInOneMap() const;

private:
    struct MapFacts {
        std::string map;
        std::int64_t totalA = 0;
        std::int64_t totalB = 0;
    };
    struct PlayerFacts {
        std::string player;
        int side = 0; // 0 red (clan A), 1 blue
        std::int32_t frags = 0;
        std::int32_t seconds = 0;
        std::size_t map = 0;
    };
    // Each war's maps and players, beside its line.
    std::vector<WarLine> m_lines;
    std::vector<std::vector<MapFacts>> m_maps;
    std::vector<std::vector<PlayerFacts>> m_players;
};

// "W", "D", "L"
[[nodiscard]] char resultOf(int mine, int theirs);

} // namespace season
