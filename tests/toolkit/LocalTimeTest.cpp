#include "toolkit/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

// POSIX zone rules in TZ; Windows' C library reads only the zone's names and
// offset from TZ, not its daylight-saving rules.
#if !defined(_WIN32)
TEST(LocalTime, IsoTextCarriesTheZonesOffsetWithDaylightSaving) {
    struct Case {
        const char* zone; // POSIX rules: no zone database needed
        std::int64_t epochMs;
        std::string iso;
    };
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1797102845000, "2026-12-12T20:14:05+01:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1782900000999, "2026-07-01T12:00:00+02:00"},
        {"EST5EDT,M3.2.0,M11.1.0", 1797102845000, "2026-12-12T14:14:05-05:00"},
        {"IST-5:30", 1797102845000, "2026-12-13T00:44:05+05:30"},
        {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
        {"UTC0", -1, "1969-12-31T23:59:59+00:00"},
    };
    const char* saved = std::getenv("TZ");
    const std::string old = saved != nullptr ? saved : "";
    for (const Case& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        const tk::LocalTime t = tk::localTimeOf(c.epochMs);
        EXPECT_EQ(tk::isoText(t), c.iso) << c.zone;
        EXPECT_EQ(tk::dateText(t), c.iso.substr(0, 10)) << c.zone;
        EXPECT_EQ(tk::hourMinuteText(t), c.iso.substr(11, 5)) << c.zone;
    }
    if (saved != nullptr) {
        ::setenv("TZ", old.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}
#endif

// TZ for the test's time, given back afterwards.
class ZoneForTest {
public:
    explicit ZoneForTest(const char* zone) {
        const char* saved = std::getenv("TZ");
        m_saved = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
        set(zone);
    }
    ~ZoneForTest() { set(m_saved ? m_saved->c_str() : nullptr); }
    ZoneForTest(const ZoneForTest&) = delete;
    ZoneForTest& operator=(const ZoneForTest&) = delete;

private:
    static void set(const char* zone) {
#ifdef _WIN32
        ::_putenv_s("TZ", zone != nullptr ? zone : "");
        ::_tzset();
#else
        if (zone != nullptr) {
            ::setenv("TZ", zone, 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
#endif
    }
    std::optional<std::string> m_saved;
};

// Far from 1970 the calendar is the same whether the C library converts the
// moment or, where it will not (Windows' stops before 1970 and after 3000),
// the program's own arithmetic does: leap years of every kind, the ends of
// months and years, before the common era and long after it.
TEST(LocalTime, MomentsFarFrom1970ReadAsTheirUtcCalendar) {
    const ZoneForTest utc("UTC0");
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "1969-12-31T23:59:59+00:00"},
        {-2208988800000, "1900-01-01T00:00:00+00:00"},
        {-2203891200000, "1900-03-01T00:00:00+00:00"}, // 1900 has no 29 February
        {-62135596800000, "0001-01-01T00:00:00+00:00"},
        {-62167219200001, "-001-12-31T23:59:59+00:00"},
        {951782400000, "2000-02-29T00:00:00+00:00"},
        {32503680000000, "3000-01-01T00:00:00+00:00"},
        {32535215999000, "3000-12-31T23:59:59+00:00"},
        {32535216000000, "3001-01-01T00:00:00+00:00"},
        {95617584000000, "5000-01-01T00:00:00+00:00"},
        {95622681600000, "5000-03-01T00:00:00+00:00"}, // 5000 has no 29 February
        {253402300799000, "9999-12-31T23:59:59+00:00"},
    };
    for (const auto& [epochMs, iso] : cases) {
        EXPECT_EQ(tk::isoText(tk::localTimeOf(epochMs)), iso) << epochMs;
    }
}

// The earliest and the latest moment a war file can name: read as a date
// far before and far after 1970, never as a number that overflowed.
TEST(LocalTime, TheEarliestAndLatestMomentsAreFarBeforeAndAfter1970) {
    const tk::LocalTime earliest = tk::localTimeOf(std::numeric_limits<std::int64_t>::min());
    const tk::LocalTime latest = tk::localTimeOf(std::numeric_limits<std::int64_t>::max());
    EXPECT_LT(earliest.year, 0);
    EXPECT_GT(latest.year, 1970);
    EXPECT_FALSE(tk::isoText(earliest).empty());
    EXPECT_EQ(tk::localTimeOf(-999).second, tk::localTimeOf(-1000).second) << "a second before";
}

} // namespace
