/*
 * Turns the live record of a map into the compact result a war night keeps, and turns it back into
 * a record for drawing. mapResultOf copies the record's figures and its named players, then builds
 * one MapCourse. Each of its team and player series passes through courseOf, which thins it to a
 * point budget, and then withoutFlatRuns, which drops points inside runs of one value. recordOf
 * reverses this into a stopped WarRecord, filling each fixed-size SampleSeries from the kept
 * points. The night's score counts maps by the winner each MapResult works out from its two
 * totals.
 */
#include "war/WarNight.h"

#include <algorithm>
#include <limits>

namespace war {

int WarNight::mapsWonByA() const {
    // A draw counts for neither team, so mapsWonByA plus mapsWonByB can be less than the number of
    // maps.
    return static_cast<int>(std::ranges::count(maps, MapWinner::TeamA, &MapResult::winner));
}

int WarNight::mapsWonByB() const {
    return static_cast<int>(std::ranges::count(maps, MapWinner::TeamB, &MapResult::winner));
}

std::string WarNight::scoreText() const {
    // The names come from the latest map and the counts from all maps: maps won by A, B, A give
    // "Alpha 2 : 1 Beta".
    return teamAName() + " " + std::to_string(mapsWonByA()) + " : " + std::to_string(mapsWonByB()) +
           " " + teamBName();
}

namespace {

// The level time from one sample to a later one, 0 when the level time
// went back; a server's time may jump by more than an int holds.
std::int32_t secondsBetween(const WarSample& first, const WarSample& last) {
    // Both times are widened before subtracting, because the difference of two int32 values can
    // fall outside int32; the result is then clamped to 0..INT32_MAX.
    const std::int64_t seconds = std::int64_t{last.time} - first.time;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

bool hasPlayed(const WarRecord& record) {
    // A record counts as played once its red series has been offered a sample, since samplesTaken
    // reads redSeries.taken.
    return record.samplesTaken() > 0;
}

MapResult mapResultOf(const WarRecord& record, std::int64_t endedAt) {
    MapResult m;
    m.map = record.map.str();
    m.maptitle = record.maptitle.str();
    m.gametype = record.gametype.str();
    m.hostname = record.hostname.str();
    m.teamAName = record.teamAName.str();
    m.teamBName = record.teamBName.str();
    // Each total is frags plus departed of the latest team sample; an empty series gives 0,
    // because latest() is then all zero.
    m.teamATotal = record.redSeries.latest().total();
    m.teamBTotal = record.blueSeries.latest().total();
    m.levelSeconds = record.levelSeconds;
    // secondsPlayed stays 0 without samples; otherwise it spans from the first point to the latest
    // sample, and thinning keeps both of those.
    if (!record.redSeries.empty()) {
        m.secondsPlayed = secondsBetween(record.redSeries.points[0], record.redSeries.latest());
    }
    m.timelimit = record.timelimit;
    m.fraglimit = record.fraglimit;
    m.endedAt = endedAt;
    for (const PlayerHistory& h : record.histories) {
        // Slots with an empty name are free and are left out. The second loop below skips the same
        // slots, so course->players lines up index for index with m.players.
        if (h.name.empty()) {
            continue;
        }
        PlayerResult p;
        p.name = h.name.str();
        p.team = h.team;
        p.frags = h.frags;
        p.ping = h.ping;
        if (!h.samples.empty()) {
            p.secondsPlayed = secondsBetween(h.samples.points[0], h.samples.latest());
        }
        m.players.push_back(std::move(p));
    }
    // The course is built once and held through a shared_ptr, so copies of the result share it
    // instead of duplicating the series.
    auto course = std::make_shared<MapCourse>();
    // Teams keep up to kWarSamples points and players at most kMapPlayerPoints. Flat runs are
    // removed after thinning, so thinning works on the evenly spaced kept points.
    course->teamA = withoutFlatRuns(courseOf(record.redSeries));
    course->teamB = withoutFlatRuns(courseOf(record.blueSeries));
    course->players.reserve(m.players.size());
    for (const PlayerHistory& h : record.histories) {
        if (!h.name.empty()) {
            course->players.push_back(withoutFlatRuns(courseOf(h.samples, kMapPlayerPoints)));
        }
    }
    course->maxTeamTotal = record.maxTeamTotal;
    course->maxPlayerFrags = record.maxPlayerFrags;
    course->redCount = record.redCount;
    course->blueCount = record.blueCount;
    course->redDeparted = record.redDeparted;
    course->blueDeparted = record.blueDeparted;
    m.course = std::move(course);
    return m;
}

std::size_t MapCourse::heapBytes() const {
    const auto bytesOf = [](const CourseSeries& series) {
        return series.points.capacity() * sizeof(WarSample);
    };
    // Capacity is counted rather than size, because capacity is what each vector has allocated;
    // the players vector's own array of CourseSeries is counted as well as every series' points.
    std::size_t bytes = bytesOf(teamA) + bytesOf(teamB) + players.capacity() * sizeof(CourseSeries);
    for (const CourseSeries& p : players) {
        bytes += bytesOf(p);
    }
    return bytes;
}

CourseSeries withoutFlatRuns(CourseSeries course) {
    std::vector<WarSample>& points = course.points;
    const auto same = [](const WarSample& a, const WarSample& b) {
        return a.frags == b.frags && a.departed == b.departed;
    };
    // With two points or fewer there is no inside of a run to drop. Example with frags 0,0,0,1,1:
    // the second 0 is dropped, giving 0,0,1,1. Times are ignored by same(), and each point is
    // compared with the last point kept, points[n-1].
    if (points.size() > 2) {
        std::size_t n = 1;
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            // A point between two of its value lies on the line they draw.
            if (!same(points[i], points[n - 1]) || !same(points[i], points[i + 1])) {
                points[n++] = points[i];
            }
        }
        points[n++] = points.back();
        points.resize(n);
        points.shrink_to_fit();
    }
    return course;
}

CourseSeries courseOf(const SampleSeries& series, int maxPoints) {
    // Fewer than two points could not hold both the first point and the latest sample, so the
    // budget is raised to 2.
    maxPoints = std::max(maxPoints, 2);
    CourseSeries out;
    const std::span<const WarSample> view = series.view();
    out.points.assign(view.begin(), view.end());
    out.stride = series.stride;
    out.taken = series.taken;
    out.latestIsExtra = series.latestIsExtra;
    std::vector<WarSample>& points = out.points;
    while (points.size() > static_cast<std::size_t>(maxPoints)) {
        // As SampleSeries thins: the kept points at even places stay, and
        // the latest sample stays last, as an extra point unless it is one
        // of them.
        const WarSample latest = points.back();
        const std::size_t kept = points.size() - (out.latestIsExtra ? 1 : 0);
        // Example with points a,b,c,d, none extra, and maxPoints 2. The first pass keeps a,c; d
        // sits at an odd place, so it is appended and becomes extra. The second pass keeps a and
        // appends d again, giving a,d.
        const bool latestKept = !out.latestIsExtra && (kept - 1) % 2 == 0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < kept; i += 2) {
            points[n++] = points[i];
        }
        points.resize(n);
        if (!latestKept) {
            points.push_back(latest);
        }
        out.latestIsExtra = !latestKept;
        // Doubling stops once it would pass the int32 range.
        if (out.stride <= std::numeric_limits<std::int32_t>::max() / 2) {
            out.stride *= 2;
        }
    }
    // Frees the room the copy had beyond the kept points.
    points.shrink_to_fit();
    return out;
}

namespace {

void fillSeries(SampleSeries& series, const CourseSeries& course) {
    // A course longer than the fixed array loses its tail beyond kWarSamples points.
    const std::size_t n = std::min<std::size_t>(course.points.size(), kWarSamples);
    std::copy_n(course.points.begin(), n, series.points.begin());
    series.stored = static_cast<std::int32_t>(n);
    // The values are clamped so the series always ends up with stride at least 1 and taken at
    // least the number of points stored.
    series.stride = std::max(course.stride, 1);
    series.taken = std::max<std::int64_t>(course.taken, series.stored);
    // An empty course cannot end in an extra latest point.
    series.latestIsExtra = course.latestIsExtra && n > 0;
}

} // namespace

std::unique_ptr<WarRecord> recordOf(const MapResult& map) {
    // A map read without its course gives no record.
    if (!map.course) {
        return nullptr;
    }
    const MapCourse& course = *map.course;
    auto record = std::make_unique<WarRecord>();
    record->finished = true;
    record->levelSeconds = map.levelSeconds;
    // The result keeps no separate war clock, so the level time stands in for it.
    record->clockSeconds = map.levelSeconds;
    record->timelimit = map.timelimit;
    record->fraglimit = map.fraglimit;
    record->hostname = map.hostname;
    record->map = map.map;
    record->maptitle = map.maptitle;
    record->gametype = map.gametype;
    record->teamAName = map.teamAName;
    record->teamBName = map.teamBName;
    record->redCount = course.redCount;
    record->blueCount = course.blueCount;
    record->redDeparted = course.redDeparted;
    record->blueDeparted = course.blueDeparted;
    record->maxTeamTotal = course.maxTeamTotal;
    record->maxPlayerFrags = course.maxPlayerFrags;
    fillSeries(record->redSeries, course.teamA);
    fillSeries(record->blueSeries, course.teamB);
    // Players beyond the record's kWarHistories slots are dropped; a player without a matching
    // course keeps empty samples.
    const std::size_t players = std::min<std::size_t>(map.players.size(), kWarHistories);
    for (std::size_t i = 0; i < players; ++i) {
        const PlayerResult& p = map.players[i];
        PlayerHistory& h = record->histories[i];
        h.name = p.name;
        h.team = p.team;
        h.frags = p.frags;
        h.ping = p.ping;
        if (i < course.players.size()) {
            fillSeries(h.samples, course.players[i]);
        }
    }
    return record;
}

} // namespace war
