#pragma once

#include "war/WarNight.h"

#include <optional>
#include <string>
#include <string_view>

namespace season {

// The courses of a map as the store keeps them: small byte strings of
// variable-length integers, each point as the change from the one before
// (a player's course is mostly runs of small steps, a byte or two a value).
//
//   series:  version 1, stride, taken, latestIsExtra, count, then per point
//            time, frags, departed (each the difference to the last point)
//   scales:  version 1, maxTeamTotal, maxPlayerFrags, redCount, blueCount,
//            redDeparted, blueDeparted, then the red and the blue series
//
// Integers are LEB128 of their zig-zag form. Decoding checks every length
// and count: broken bytes give nullopt, never a read past their end.
[[nodiscard]] std::string seriesBlob(const war::CourseSeries& series);
[[nodiscard]] std::optional<war::CourseSeries> seriesOfBlob(std::string_view bytes);

// The team courses and the graphs' scales of a map (its players' courses
// are kept with each player).
[[nodiscard]] std::string teamCourseBlob(const war::MapCourse& course);
// Fills all but the players' courses; false for broken bytes.
[[nodiscard]] bool readTeamCourseBlob(std::string_view bytes, war::MapCourse& course);

} // namespace season
