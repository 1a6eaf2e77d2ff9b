#pragma once

#include <cstdint>
#include <string>

namespace tk {

// A moment of the wall clock as the local calendar shows it.
struct LocalTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int offsetSeconds = 0; // local time minus UTC, daylight saving included
};

// The local calendar time of a wall-clock time in ms since 1970 (UTC), in
// the time zone of the process (TZ). A time the system cannot convert gives
// the UTC time with offset 0.
[[nodiscard]] LocalTime localTimeOf(std::int64_t epochMs);

// ISO 8601 with the offset: "2026-12-12T20:14:05+01:00".
[[nodiscard]] std::string isoText(const LocalTime& t);
// "2026-12-12"
[[nodiscard]] std::string dateText(const LocalTime& t);
// "20:14"
[[nodiscard]] std::string hourMinuteText(const LocalTime& t);

} // namespace tk
