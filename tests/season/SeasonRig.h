#pragma once

// Small seasons written by hand: wars of a few maps with their players'
// frags and time, and their courses where a test needs them.

#include "war/WarNight.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace seasonrig {

// 2026-11-02 19:00 UTC; each war a day later than the one before.
inline constexpr std::int64_t kFirstWar = 1793646000000;
inline constexpr std::int64_t kDayMs = 86400000;

struct Player {
    std::string name;
    int team = 0;
    int frags = 0;
    int seconds = 1200;
};

struct Map {
    std::string map;
    std::vector<Player> players;
    // The totals; by default the sums of the players' frags.
    std::int64_t totalA = -1;
    std::int64_t totalB = -1;
};

inline war::WarNight warOf(int day, const std::string& teamA, const std::string& teamB,
                           const std::vector<Map>& maps,
                           const std::string& server = "10.0.0.5:7777") {
    war::WarNight night;
    night.serverAddress = server;
    night.hostname = "Clan Server";
    night.startedAt = kFirstWar + day * kDayMs;
    night.stoppedAt = night.startedAt + 3600000;
    std::int64_t ended = night.startedAt;
    for (const Map& m : maps) {
        war::MapResult r;
        r.map = m.map;
        r.maptitle = m.map + " title";
        r.gametype = "CTFGame";
        r.hostname = night.hostname;
        r.teamAName = teamA;
        r.teamBName = teamB;
        std::int64_t sums[2] = {0, 0};
        for (const Player& p : m.players) {
            r.players.push_back({p.name, p.team, p.frags, 40 + p.frags, p.seconds});
            if (p.team == 0 || p.team == 1) {
                sums[p.team] += p.frags;
            }
        }
        r.teamATotal = m.totalA >= 0 ? m.totalA : sums[0];
        r.teamBTotal = m.totalB >= 0 ? m.totalB : sums[1];
        r.levelSeconds = 1200;
        r.secondsPlayed = 1200;
        r.timelimit = 20;
        ended += 1200000;
        r.endedAt = ended;
        night.maps.push_back(std::move(r));
    }
    return night;
}

// Gives every map of the night a course: the team totals and each player's
// frags rising in steps over the level.
inline void addCourses(war::WarNight& night, int points = 40) {
    for (war::MapResult& map : night.maps) {
        auto course = std::make_shared<war::MapCourse>();
        for (int i = 0; i < points; ++i) {
            const int t = i * 30;
            course->teamA.points.push_back(
                {i % 3, static_cast<std::int32_t>(map.teamATotal * i / points), t});
            course->teamB.points.push_back(
                {0, static_cast<std::int32_t>(map.teamBTotal * i / points), t});
        }
        course->teamA.taken = course->teamB.taken = points * 2;
        course->teamA.stride = course->teamB.stride = 2;
        course->teamB.latestIsExtra = true;
        for (const war::PlayerResult& p : map.players) {
            war::CourseSeries s;
            for (int i = 0; i < points; i += 2) {
                s.points.push_back({0, p.frags * i / points - (i == 2 ? 3 : 0), i * 30});
            }
            s.taken = points;
            course->players.push_back(std::move(s));
        }
        course->maxTeamTotal = static_cast<std::int32_t>(std::max(map.teamATotal, map.teamBTotal));
        course->maxPlayerFrags = 77;
        course->redCount = 4;
        course->blueCount = 3;
        course->redDeparted = 2;
        map.course = std::move(course);
    }
}

} // namespace seasonrig
