#pragma once

// War nights built directly from records: maps of a chosen length, players
// with a steady rate of frags, leavers; the time zone the tests read local
// times in, and a count of a part of a text.

#include "war/WarNight.h"
#include "war/WarRecord.h"
#include "war/WarUpdate.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace testing_war {

struct RigPlayer {
    std::string name;
    int team = 0;
    int fragsPerMinute = 3;
    int ping = 50;
    int leavesAt = -1; // level second at which he leaves; -1: stays
};

struct RigMap {
    std::string map = "CTF-Face";
    std::string teamA = "Alpha";
    std::string teamB = "Beta";
    std::string hostname = "War Server";
    std::vector<RigPlayer> players;
    int startAt = 0;   // level second of the war's first update
    int seconds = 600; // level second of its last
    int interval = 3;  // seconds between updates
    int timelimit = 20;
};

// The frags a player holds at level second t: his rate, a little apart from
// his mates, below zero at the start for some (suicides happen).
inline int fragsAt(const RigPlayer& p, std::size_t index, int t) {
    return t * p.fragsPerMinute / 60 + static_cast<int>(index % 3) - 1;
}

// The record of a map played as the rig says, every update folded in.
inline std::shared_ptr<war::WarRecord> playRecord(const RigMap& m) {
    auto record = std::make_shared<war::WarRecord>();
    war::NewWarRecord(*record, m.teamA, m.teamB, m.map, "CTFGame", m.hostname);
    record->timelimit = m.timelimit;
    std::int32_t departed[2] = {0, 0};
    for (int t = m.startAt; t <= m.seconds; t += m.interval) {
        std::int32_t frags[2] = {0, 0};
        std::int32_t count[2] = {0, 0};
        for (std::size_t i = 0; i < m.players.size() && i < war::kWarHistories; ++i) {
            const RigPlayer& p = m.players[i];
            war::PlayerHistory& h = record->histories[i];
            const bool present = p.leavesAt < 0 || t < p.leavesAt;
            const std::size_t team = p.team == 1 ? 1 : 0;
            if (!present) {
                if (h.team >= 0 && t - m.interval < p.leavesAt && (p.team == 0 || p.team == 1)) {
                    departed[team] += h.frags; // left since the last update
                }
                continue;
            }
            const int f = fragsAt(p, i, t);
            h.name = p.name;
            h.team = p.team;
            h.frags = f;
            h.ping = p.ping;
            h.samples.add({0, f, t});
            record->maxPlayerFrags = std::max(record->maxPlayerFrags, f);
            if (p.team == 0 || p.team == 1) {
                frags[team] += f;
                ++count[team];
            }
        }
        record->redSeries.add({departed[0], frags[0], t});
        record->blueSeries.add({departed[1], frags[1], t});
        record->redCount = count[0];
        record->blueCount = count[1];
        record->redDeparted = departed[0];
        record->blueDeparted = departed[1];
        record->maxTeamTotal =
            std::max({record->maxTeamTotal, frags[0] + departed[0], frags[1] + departed[1]});
        record->levelSeconds = t;
        record->clockSeconds = t;
    }
    record->map = m.map;
    return record;
}

inline war::MapResult playedMap(const RigMap& m, std::int64_t endedAt) {
    return war::mapResultOf(*playRecord(m), endedAt);
}

// Ten players, five a team.
inline std::vector<RigPlayer> fiveOnFive() {
    std::vector<RigPlayer> players;
    for (int i = 0; i < 10; ++i) {
        players.push_back({(i % 2 == 0 ? "Red" : "Blue") + std::to_string(i / 2 + 1), i % 2,
                           2 + i % 4, 40 + 7 * i});
    }
    return players;
}

// 2026-12-12 20:14:05 in Central Europe (19:14:05 UTC).
inline constexpr std::int64_t kWarStart = 1797102845000;
inline constexpr std::int64_t kMinuteMs = 60'000;

// A night of the given maps, the first starting at kWarStart and each
// ending 25 minutes after the one before.
inline war::WarNight nightOf(const std::vector<RigMap>& maps, std::int64_t startedAt = kWarStart) {
    war::WarNight night;
    night.serverAddress = "192.0.2.7:7777";
    night.hostname = "War Server";
    night.startedAt = startedAt;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        night.maps.push_back(
            playedMap(maps[i], startedAt + static_cast<std::int64_t>(i + 1) * 25 * kMinuteMs));
    }
    return night;
}

// Alpha wins CTF-Face and DM-Deck16][, Beta wins CTF-Face again: 2 : 1.
inline std::vector<RigMap> threeMaps() {
    std::vector<RigMap> maps(3);
    maps[0].players = fiveOnFive();
    maps[0].players[0].fragsPerMinute = 10;
    maps[0].players[2].leavesAt = 300;
    maps[1].map = "DM-Deck16][";
    maps[1].players = fiveOnFive();
    maps[1].players[4].fragsPerMinute = 8;
    maps[2].players = fiveOnFive();
    maps[2].players[1].fragsPerMinute = 12;
    maps[2].seconds = 1200;
    return maps;
}

// How often a part occurs in a text (a page, a DOM).
inline std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// Local times in Central European time, whatever the machine's zone: a
// POSIX rule, so no zone database is needed. Windows' C library takes the
// names and the offset from it, and its own dates of summer time.
inline void useCentralEuropeanTime() {
#ifdef _WIN32
    ::_putenv_s("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    ::_tzset();
#else
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
#endif
}

} // namespace testing_war
