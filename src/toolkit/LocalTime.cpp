#include "toolkit/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace tk {

namespace {

// Seconds since 1970, rounded down also before it.
std::int64_t epochSeconds(std::int64_t epochMs) {
    // Without negating: the earliest moment has no positive counterpart.
    const std::int64_t seconds = epochMs / 1000;
    return epochMs % 1000 < 0 ? seconds - 1 : seconds;
}

LocalTime fromTm(const std::tm& tm, int offsetSeconds) {
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.offsetSeconds = offsetSeconds;
    return t;
}

// The UTC calendar of a moment, by arithmetic alone: for moments the C
// library will not convert (Windows' stops before 1970 and after 3000).
LocalTime utcOf(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 0000-03-01 in eras of 400 years (proleptic Gregorian).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153; // from March
    LocalTime t;
    t.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.offsetSeconds = 0;
    return t;
}

std::string twoDigits(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", v);
    return text;
}

} // namespace

LocalTime localTimeOf(std::int64_t epochMs) {
    const auto seconds = static_cast<std::time_t>(epochSeconds(epochMs));
    std::tm tm{};
#if defined(_WIN32)
    if (::localtime_s(&tm, &seconds) == 0) {
        // The local calendar read as UTC, minus the moment itself; at the end
        // of the library's range the calendar may not be read back (-1), and
        // no zone is a day or more away from UTC.
        std::tm copy = tm;
        const std::time_t asUtc = ::_mkgmtime(&copy);
        constexpr std::time_t kDay = 86400;
        if (asUtc != -1 && asUtc - seconds > -kDay && asUtc - seconds < kDay) {
            return fromTm(tm, static_cast<int>(asUtc - seconds));
        }
    }
#else
    if (::localtime_r(&seconds, &tm) != nullptr) {
        return fromTm(tm, static_cast<int>(tm.tm_gmtoff));
    }
#endif
    return utcOf(epochSeconds(epochMs));
}

std::string isoText(const LocalTime& t) {
    const int offset = t.offsetSeconds < 0 ? -t.offsetSeconds : t.offsetSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.offsetSeconds < 0 ? '-' : '+', offset / 3600,
                  offset / 60 % 60);
    return text;
}

std::string dateText(const LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::string hourMinuteText(const LocalTime& t) {
    return twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

} // namespace tk
