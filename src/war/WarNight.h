#pragma once

#include "war/WarRecord.h"

#include <cstddef>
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

// A course as a finished map keeps it: only the points in use of a
// SampleSeries, with its thinning (see SampleSeries for stride, taken and
// latestIsExtra).
struct CourseSeries {
    std::vector<WarSample> points; // oldest first
    std::int32_t stride = 1;
    std::int64_t taken = 0;
    bool latestIsExtra = false;

    [[nodiscard]] bool empty() const { return points.empty(); }
    [[nodiscard]] WarSample latest() const { return points.empty() ? WarSample{} : points.back(); }
    friend bool operator==(const CourseSeries&, const CourseSeries&) = default;
};

// Points a player's course of a finished map keeps at most: a full course
// halved and its latest sample. Longer ones are thinned on (every second
// point dropped) when the map ends; the teams keep their kWarSamples.
inline constexpr int kMapPlayerPoints = kWarSamples / 2 + 1;

// What the reports of a finished map draw: the course of both teams and of
// every player, and the figures of the graphs' scales. A few kilobytes where
// the live record takes hundreds.
struct MapCourse {
    CourseSeries teamA; // red
    CourseSeries teamB; // blue
    // One per player of the map's result, in the same order.
    std::vector<CourseSeries> players;
    std::int32_t maxTeamTotal = 0;
    std::int32_t maxPlayerFrags = 0;
    std::int32_t redCount = 0; // players present at the last update
    std::int32_t blueCount = 0;
    std::int32_t redDeparted = 0; // frags of players who left
    std::int32_t blueDeparted = 0;

    // The heap memory the course holds, in bytes.
    [[nodiscard]] std::size_t heapBytes() const;
};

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
    // The sampled courses, for the graphs; none for a map read without them.
    // Shared by the copies of a night.
    std::shared_ptr<const MapCourse> course;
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

// The result of a map from its record, `endedAt` the wall clock now: its
// figures and its course, players' courses thinned to kMapPlayerPoints.
[[nodiscard]] MapResult mapResultOf(const WarRecord& record, std::int64_t endedAt);

// A course as a finished map keeps it, thinned like SampleSeries does to at
// most maxPoints points (at least 2): the first point stays, and so does the
// latest sample.
[[nodiscard]] CourseSeries courseOf(const SampleSeries& series, int maxPoints = kWarSamples);
// The course without the points inside a run of one value: a line through
// the run's first and last point draws the same. The first and the latest
// point always stay; most of a player's course is such runs (a frag a
// minute, a sample every few seconds).
[[nodiscard]] CourseSeries withoutFlatRuns(CourseSeries course);

// A record that draws the map's course as the live record drew it: stopped,
// with the map's facts, team series and player histories. Built on the heap
// for a moment's drawing; nullptr for a map without its course.
[[nodiscard]] std::unique_ptr<WarRecord> recordOf(const MapResult& map);

// Whether a record holds anything of a map: at least one update.
[[nodiscard]] bool hasPlayed(const WarRecord& record);

} // namespace war
