/*
 * Compares two war nights and returns a path naming the first place they differ, such as
 * "maps[1].series.players[3].points[7]", or an empty string when they agree. nightDifference
 * checks the server and times, then the map count, then hands each pair of maps to mapDifference.
 * That checks texts, numbers, graph file names and player results before passing both courses to
 * courseDifference, which checks scales and counts, then team A, team B and each player's series
 * through seriesDifference. Each level returns at its first mismatch, so one difference at most is
 * reported, and each caller lengthens the `where` prefix it passes down.
 */
#pragma once

// Where two war nights differ, field by field down to every point of every
// course; for the tests and the fuzz target that hold two readers of the
// archive to the same night.

#include "war/WarNight.h"

#include <cstddef>
#include <string>

namespace testing_war {

inline std::string seriesDifference(const war::CourseSeries& a, const war::CourseSeries& b,
                                    const std::string& where) {
    // Scalar fields come before the point count, so a series thinned to another stride reports
    // that rather than a length or point mismatch.
    if (a.stride != b.stride || a.taken != b.taken || a.latestIsExtra != b.latestIsExtra) {
        return where + ": stride, taken or latestExtra";
    }
    if (a.points.size() != b.points.size()) {
        return where + ": number of points";
    }
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        // Written as a negated == so only equality of points is needed; with where
        // "maps[0].series.teamA" and the third point unequal, the result is
        // "maps[0].series.teamA.points[2]".
        if (!(a.points[i] == b.points[i])) {
            return where + ".points[" + std::to_string(i) + "]";
        }
    }
    return {};
}

inline std::string courseDifference(const war::MapCourse& a, const war::MapCourse& b,
                                    const std::string& where) {
    if (a.maxTeamTotal != b.maxTeamTotal || a.maxPlayerFrags != b.maxPlayerFrags ||
        a.redCount != b.redCount || a.blueCount != b.blueCount || a.redDeparted != b.redDeparted ||
        a.blueDeparted != b.blueDeparted) {
        return where + ": scales, counts or departed frags";
    }
    std::string d = seriesDifference(a.teamA, b.teamA, where + ".teamA");
    // Team B is compared only when team A matched, so a single message comes back.
    if (d.empty()) {
        d = seriesDifference(a.teamB, b.teamB, where + ".teamB");
    }
    if (!d.empty()) {
        return d;
    }
    if (a.players.size() != b.players.size()) {
        return where + ": number of player courses";
    }
    for (std::size_t i = 0; i < a.players.size(); ++i) {
        d = seriesDifference(a.players[i], b.players[i],
                             where + ".players[" + std::to_string(i) + "]");
        if (!d.empty()) {
            return d;
        }
    }
    return {};
}

inline std::string mapDifference(const war::MapResult& a, const war::MapResult& b,
                                 const std::string& where) {
    if (a.map != b.map || a.maptitle != b.maptitle || a.gametype != b.gametype ||
        a.hostname != b.hostname || a.teamAName != b.teamAName || a.teamBName != b.teamBName) {
        return where + ": a text";
    }
    if (a.teamATotal != b.teamATotal || a.teamBTotal != b.teamBTotal ||
        a.levelSeconds != b.levelSeconds || a.secondsPlayed != b.secondsPlayed ||
        a.timelimit != b.timelimit || a.fraglimit != b.fraglimit || a.endedAt != b.endedAt) {
        return where + ": a number";
    }
    if (a.warGraphFile != b.warGraphFile || a.playerGraphFile != b.playerGraphFile) {
        return where + ": the graph files";
    }
    if (a.players.size() != b.players.size()) {
        return where + ": number of players";
    }
    for (std::size_t i = 0; i < a.players.size(); ++i) {
        const war::PlayerResult& p = a.players[i];
        const war::PlayerResult& q = b.players[i];
        if (p.name != q.name || p.team != q.team || p.frags != q.frags || p.ping != q.ping ||
            p.secondsPlayed != q.secondsPlayed) {
            return where + ".players[" + std::to_string(i) + "]";
        }
    }
    // Presence is settled first, so b.course is dereferenced below only when both sides hold a
    // course; two maps without a course count as equal here.
    if ((a.course == nullptr) != (b.course == nullptr)) {
        return where + ": a course on one side only";
    }
    return a.course ? courseDifference(*a.course, *b.course, where + ".series") : std::string();
}

// Empty when the nights are the same.
inline std::string nightDifference(const war::WarNight& a, const war::WarNight& b) {
    if (a.serverAddress != b.serverAddress || a.hostname != b.hostname ||
        a.startedAt != b.startedAt || a.stoppedAt != b.stoppedAt) {
        return "server or times";
    }
    if (a.maps.size() != b.maps.size()) {
        return "number of maps";
    }
    // Maps are paired by index, so the same maps in another order differ at the first position
    // that changed.
    for (std::size_t i = 0; i < a.maps.size(); ++i) {
        std::string d = mapDifference(a.maps[i], b.maps[i], "maps[" + std::to_string(i) + "]");
        if (!d.empty()) {
            return d;
        }
    }
    return {};
}

} // namespace testing_war
