#pragma once

#include "query/Records.h"
#include "toolkit/FixedText.h"

#include <array>
#include <cstdint>
#include <span>

namespace war {

// Points kept per team and per player. A course that would need more is
// thinned (see SampleSeries), so a level of any length stays whole.
inline constexpr int kWarSamples = 400;
// Player histories per war: as many players as the watch keeps, whatever the
// server's own slots, so a player who joins late or comes back under a new
// name on a full server still has a line.
inline constexpr int kWarHistories = query::kMaxPlayers;

// One point of a team's or a player's course. A team's total is frags +
// departed; a player's departed is always 0.
struct WarSample {
    std::int32_t departed = 0;
    std::int32_t frags = 0;
    std::int32_t time = 0; // the level time of the update, in seconds

    [[nodiscard]] std::int64_t total() const { return std::int64_t{frags} + departed; }
    friend bool operator==(const WarSample&, const WarSample&) = default;
};

// The course of a team or a player over a whole level in at most
// kWarSamples points, oldest first. Every `stride`-th sample offered is kept;
// when the points are used up, every second one is dropped and the stride
// doubles, so the course keeps its start whatever the level's length and
// the query interval. The latest sample offered is always the last point,
// also between two kept ones.
struct SampleSeries {
    std::array<WarSample, kWarSamples> points{};
    std::int32_t stored = 0;    // points[0 .. stored - 1] are in use
    std::int32_t stride = 1;    // samples offered per kept point
    std::int64_t taken = 0;     // samples offered since the course began; never falls
    bool latestIsExtra = false; // the last point is the latest sample, not a kept one

    void add(const WarSample& sample);
    [[nodiscard]] std::span<const WarSample> view() const {
        return {points.data(), static_cast<std::size_t>(stored)};
    }
    [[nodiscard]] bool empty() const { return stored == 0; }
    // The latest sample; all zero before the first.
    [[nodiscard]] WarSample latest() const {
        return stored > 0 ? points[static_cast<std::size_t>(stored - 1)] : WarSample{};
    }
};

// One player seen during the war, in order of first appearance.
struct PlayerHistory {
    tk::FixedText<64> name; // as the watch keeps it (see PlayerRecord); empty while free
    std::int32_t team = -1; // 0 red, 1 blue; -1 while the slot is free
    std::int32_t frags = 0;
    std::int32_t ping = 0;
    SampleSeries samples; // one sample per update in which the player was present

    // Samples taken so far; 0 while the slot is free.
    [[nodiscard]] std::int64_t count() const { return samples.taken; }
};

// The record of the war on the level being played: the facts of the match,
// the team names, the course of both teams and of every player.
struct WarRecord {
    bool active = false;   // belongs to a running war
    bool finished = false; // a stopped war: frozen, shown until the next war starts
    // Counts the records built since the program started; a report that
    // measures gains tells a new record from the old one by it.
    std::int64_t serial = 0;
    std::int32_t levelSeconds = 0; // the server's level time at the last update
    std::int32_t clockSeconds = 0; // the war clock
    std::int32_t timelimit = 0;    // minutes; 0 for none
    std::int32_t fraglimit = 0;    // 0 for none
    tk::FixedText<128> hostname;
    tk::FixedText<30> map;      // the map's file name after the first update
    tk::FixedText<64> maptitle; // the map's title
    tk::FixedText<30> gametype;
    std::int32_t redCount = 0;
    std::int32_t blueCount = 0;
    tk::FixedText<20> teamAName;
    tk::FixedText<20> teamBName;
    std::array<PlayerHistory, kWarHistories> histories{};
    SampleSeries redSeries;
    SampleSeries blueSeries;
    std::int32_t redDeparted = 0;
    std::int32_t blueDeparted = 0;
    std::int32_t maxPlayerFrags = 0;
    std::int32_t maxTeamTotal = 0;

    // Updates folded into the record: the samples each team series was offered.
    [[nodiscard]] std::int64_t samplesTaken() const { return redSeries.taken; }
};

} // namespace war
