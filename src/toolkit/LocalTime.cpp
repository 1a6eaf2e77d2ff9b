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
        // The local calendar read as UTC, minus the moment itself.
        std::tm copy = tm;
        return fromTm(tm, static_cast<int>(::_mkgmtime(&copy) - seconds));
    }
    ::gmtime_s(&tm, &seconds);
#else
    if (::localtime_r(&seconds, &tm) != nullptr) {
        return fromTm(tm, static_cast<int>(tm.tm_gmtoff));
    }
    ::gmtime_r(&seconds, &tm);
#endif
    return fromTm(tm, 0);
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
