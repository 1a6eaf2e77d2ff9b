#pragma once

#include "war/WarRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace war {

// What a player had at the end of a map.
struct PlayerResult {
    std::string name;
    std::int32_t team = -1; // 0 red, 1 blue, other values: neither
    std::int32_t frags = 0;
    std::int32_t ping = 0;
    std::int32_t secondsPlayed = 0; // level time between his first and last sample
};

enum class MapWinner { TeamA, TeamB, Draw };

// One map of a war as it ended (or as it stood when the war was stopped).
struct MapResult {
    std::string map;      // file name
    std::string maptitle; // title, may be empty
    std::string gametype;
    std::string hostname;
    std::string teamAName;
    std::string teamBName;
    std::int64_t teamATotal = 0; // red frags with the departed ones
    std::int64_t teamBTotal = 0;
    std::int32_t levelSeconds = 0; // the level time at the last update
    std::int32_t secondsPlayed =
        0; // level time from the war's first update on this map to its last
    std::int32_t timelimit = 0;
    std::int32_t fraglimit = 0;
    std::int64_t endedAt = 0;          // the wall clock at its end, ms since 1970
    std::vector<PlayerResult> players; // in order of first appearance
    // The whole record, for the graphs and the sampled courses.
    std::shared_ptr<const WarRecord> record;
    // The archived graph files of this map, names only (in the archive folder).
    std::string warGraphFile;
    std::string playerGraphFile;

    [[nodiscard]] MapWinner winner() const {
        return teamATotal > teamBTotal   ? MapWinner::TeamA
               : teamBTotal > teamATotal ? MapWinner::TeamB
                                         : MapWinner::Draw;
    }
};

// A war night: every map of one war, from its start to its stop.
struct WarNight {
    std::string serverAddress; // host:port as the user watches it
    std::string hostname;
    std::int64_t startedAt = 0; // the wall clock at the start, ms since 1970
    std::int64_t stoppedAt = 0; // 0 while the war runs
    std::vector<MapResult> maps;

    // The names of the night: those of its latest map.
    [[nodiscard]] std::string teamAName() const {
        return maps.empty() ? "Red" : maps.back().teamAName;
    }
    [[nodiscard]] std::string teamBName() const {
        return maps.empty() ? "Blue" : maps.back().teamBName;
    }
    [[nodiscard]] int mapsWonByA() const;
    [[nodiscard]] int mapsWonByB() const;
    // "Alpha 2 : 1 Beta"
    [[nodiscard]] std::string scoreText() const;
};

// The result of a map from its record, `endedAt` the wall clock now.
[[nodiscard]] MapResult mapResultOf(const WarRecord& record, std::int64_t endedAt);

// Whether a record holds anything of a map: at least one update.
[[nodiscard]] bool hasPlayed(const WarRecord& record);

} // namespace war
