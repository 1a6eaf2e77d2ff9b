// A finished map keeps its course, not its live record: the courses thinned
// as the live series thin, a size that does not depend on the level's
// length, and the graphs drawn from it as from the live record.

#include "war/WarNight.h"

#include "WarNightRig.h"
#include "settings/SettingsBlock.h"
#include "toolkit/RasterCanvas.h"
#include "war/WarGraph.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testing_war;

// A series offered n samples, the i-th at time i.
war::SampleSeries seriesOf(int n) {
    war::SampleSeries series;
    for (int i = 0; i < n; ++i) {
        series.add({0, 2 * i, i});
    }
    return series;
}

TEST(MapCourse, ACourseIsThinnedAsTheLiveSeriesThinsAndKeepsItsEnds) {
    struct Case {
        int samples;
        int maxPoints;
    };
    const Case cases[] = {{0, 201},   {1, 201},    {2, 201},   {150, 201}, {201, 201}, {202, 201},
                          {400, 201}, {401, 201},  {402, 201}, {799, 201}, {801, 201}, {5000, 201},
                          {401, 400}, {5000, 400}, {37, 2},    {38, 2},    {1000, 7},  {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " samples into " + std::to_string(c.maxPoints));
        const war::SampleSeries live = seriesOf(c.samples);
        const war::CourseSeries course = war::courseOf(live, c.maxPoints);
        EXPECT_LE(course.points.size(), static_cast<std::size_t>(std::max(c.maxPoints, 2)));
        EXPECT_EQ(course.taken, c.samples);
        if (c.samples == 0) {
            EXPECT_TRUE(course.empty());
            continue;
        }
        // Never thinner than it must be: half the points would still fit.
        if (course.stride > live.stride) {
            EXPECT_GE(2 * course.points.size(), static_cast<std::size_t>(std::max(c.maxPoints, 2)));
        }
        EXPECT_EQ(course.points.front().time, 0);
        EXPECT_EQ(course.points.back().time, c.samples - 1) << "the latest sample is last";
        const std::size_t kept = course.points.size() - (course.latestIsExtra ? 1 : 0);
        for (std::size_t j = 0; j < kept; ++j) {
            ASSERT_EQ(course.points[j].time, static_cast<std::int32_t>(j) * course.stride) << j;
            ASSERT_EQ(course.points[j].frags, 2 * course.points[j].time);
        }
        EXPECT_EQ(course.latestIsExtra, (c.samples - 1) % course.stride != 0);
        // What fits is the live series as it is.
        if (live.stored <= c.maxPoints) {
            EXPECT_EQ(course.stride, live.stride);
            EXPECT_EQ(course.latestIsExtra, live.latestIsExtra);
            EXPECT_TRUE(std::ranges::equal(course.points, live.view()));
        }
    }
}

TEST(MapCourse, RunsOfOneValueKeepOnlyTheirEnds) {
    using Points = std::vector<war::WarSample>;
    struct Case {
        Points in;
        Points out;
    };
    const Case cases[] = {
        {{}, {}},
        {{{0, 1, 0}}, {{0, 1, 0}}},
        {{{0, 1, 0}, {0, 1, 5}}, {{0, 1, 0}, {0, 1, 5}}},
        {{{0, 1, 0}, {0, 1, 5}, {0, 1, 9}}, {{0, 1, 0}, {0, 1, 9}}},
        // A change keeps the run's last point before it and its first after.
        {{{0, 1, 0}, {0, 1, 3}, {0, 1, 6}, {0, 2, 9}, {0, 2, 12}, {0, 2, 15}, {0, 3, 18}},
         {{0, 1, 0}, {0, 1, 6}, {0, 2, 9}, {0, 2, 15}, {0, 3, 18}}},
        // Departed frags are a value of their own.
        {{{0, 4, 0}, {1, 4, 3}, {1, 4, 6}}, {{0, 4, 0}, {1, 4, 3}, {1, 4, 6}}},
        {{{0, 1, 0}, {0, 2, 3}, {0, 3, 6}}, {{0, 1, 0}, {0, 2, 3}, {0, 3, 6}}},
    };
    for (const Case& c : cases) {
        war::CourseSeries course;
        course.points = c.in;
        course.stride = 2;
        course.taken = 40;
        course.latestIsExtra = true;
        const war::CourseSeries out = war::withoutFlatRuns(course);
        EXPECT_EQ(out.points, c.out) << c.in.size() << " points";
        EXPECT_EQ(out.stride, 2);
        EXPECT_EQ(out.taken, 40);
        EXPECT_TRUE(out.latestIsExtra);
    }
}

TEST(MapCourse, AFinishedMapHoldsABoundedCourseWhateverTheLevelsLength) {
    // A full server for 64 players, and a level far longer than any.
    RigMap full;
    for (int i = 0; i < war::kWarHistories; ++i) {
        full.players.push_back({"P" + std::to_string(i), i % 2, 3 + i % 5, 40});
    }
    full.seconds = 4 * 3600;
    full.interval = 1;
    const std::shared_ptr<war::WarRecord> record = playRecord(full);
    const war::MapResult map = war::mapResultOf(*record, kWarStart);
    ASSERT_TRUE(map.course);
    const war::MapCourse& course = *map.course;
    ASSERT_EQ(course.players.size(), map.players.size());
    EXPECT_EQ(course.teamA.points.size(), static_cast<std::size_t>(record->redSeries.stored));
    for (const war::CourseSeries& p : course.players) {
        EXPECT_LE(p.points.size(), static_cast<std::size_t>(war::kMapPlayerPoints));
    }
    const std::size_t bound = (2 * war::kWarSamples + war::kWarHistories * war::kMapPlayerPoints) *
                                  sizeof(war::WarSample) +
                              war::kWarHistories * sizeof(war::CourseSeries);
    EXPECT_LE(course.heapBytes(), bound);
    EXPECT_LT(course.heapBytes(), sizeof(war::WarRecord) / 2);

    // A map of a usual night: 5 minutes of 10 players, a reply every 3 s.
    RigMap usual;
    usual.players = fiveOnFive();
    usual.seconds = 300;
    const war::MapResult small = war::mapResultOf(*playRecord(usual), kWarStart);
    EXPECT_LT(small.course->heapBytes(), 16U * 1024U);
}

TEST(MapCourse, TheRecordDrawnFromACourseIsTheLiveRecordAsItEnded) {
    RigMap m = threeMaps()[0]; // with a leaver
    m.players[4].team = 255;   // and a player of neither team
    const std::shared_ptr<war::WarRecord> live = playRecord(m);
    const war::MapResult map = war::mapResultOf(*live, kWarStart);
    const std::unique_ptr<war::WarRecord> drawn = war::recordOf(map);
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(drawn->active);
    EXPECT_TRUE(drawn->finished);
    EXPECT_EQ(drawn->teamAName.view(), live->teamAName.view());
    EXPECT_EQ(drawn->map.view(), live->map.view());
    EXPECT_EQ(drawn->levelSeconds, live->levelSeconds);
    EXPECT_EQ(drawn->maxTeamTotal, live->maxTeamTotal);
    EXPECT_EQ(drawn->maxPlayerFrags, live->maxPlayerFrags);
    EXPECT_EQ(drawn->redDeparted, live->redDeparted);
    EXPECT_GT(drawn->redDeparted, 0);
    // The courses keep every change of value and the ends; the graphs drawn
    // from them are the live record's, pixel for pixel.
    EXPECT_LE(drawn->redSeries.stored, live->redSeries.stored);
    EXPECT_EQ(drawn->redSeries.latest(), live->redSeries.latest());
    for (std::size_t i = 0; i < live->histories.size(); ++i) {
        const war::PlayerHistory& a = live->histories[i];
        const war::PlayerHistory& b = drawn->histories[i];
        ASSERT_EQ(b.name.view(), a.name.view()) << i;
        EXPECT_EQ(b.team, a.team) << i;
        EXPECT_EQ(b.frags, a.frags) << i;
        EXPECT_EQ(b.count(), a.count()) << i;
        EXPECT_EQ(b.samples.latest(), a.samples.latest()) << i;
    }
    const war::GraphColors colors = war::graphColorsOf(cfg::SettingsBlock{});
    for (const auto draw : {&war::DrawWarGraph, &war::DrawPlayerGraph}) {
        tk::RasterCanvas fromLive(400, 300);
        tk::RasterCanvas fromCourse(400, 300);
        draw(fromLive, 400, 300, *live, colors);
        draw(fromCourse, 400, 300, *drawn, colors);
        EXPECT_EQ(fromLive.pixels(), fromCourse.pixels());
    }
    // A map read without its course has nothing to draw.
    war::MapResult bare = map;
    bare.course.reset();
    EXPECT_EQ(war::recordOf(bare), nullptr);
}

} // namespace
