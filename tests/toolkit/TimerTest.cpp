/*
 * Drives the toolkit timer with a fake platform whose virtual clock is advanced by hand, so the
 * time of each tick can be checked exactly. Ticks sets a timer's handler to record the clock at
 * every firing. The tests fix when a countdown starts (on enabling, or on a changed interval),
 * that enabling again or setting the same interval leaves it running, that handlers may disable
 * timers, that non-positive intervals never fire, and how the once-per-pass mode behaves.
 */
#include "toolkit/Timer.h"
#include "support/FakePlatform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Ticks {
    fake::FakePlatform platform;
    std::vector<std::uint64_t> at;
    void record(tk::Timer& t) {
        // The handler captures this, so the Ticks object must outlive any firing of the timer;
        // each entry is the clock's time at the moment of the tick.
        t.onTimer = [this] { at.push_back(platform.clock.now()); };
    }
};

TEST(Timer, TicksPeriodicallyOnlyWhileEnabled) {
    Ticks t;
    tk::Timer timer(t.platform, 1000);
    t.record(timer);
    t.platform.clock.advance(5000);
    EXPECT_TRUE(t.at.empty());
    timer.setEnabled(true);
    t.platform.clock.advance(3500);
    // Enabled at 5000, the first tick is due one interval later, at 6000; advancing to 8500 gives
    // ticks at 6000, 7000 and 8000.
    EXPECT_EQ(t.at, (std::vector<std::uint64_t>{6000, 7000, 8000}));
    timer.setEnabled(false);
    t.platform.clock.advance(3000);
    EXPECT_EQ(t.at.size(), 3u);
}

TEST(Timer, EnablingARunningTimerOrSettingTheSameIntervalDoesNotRestartIt) {
    Ticks t;
    tk::Timer timer(t.platform, 1000);
    t.record(timer);
    timer.setEnabled(true);
    t.platform.clock.advance(600);
    timer.setEnabled(true);
    timer.setInterval(1000);
    t.platform.clock.advance(400);
    EXPECT_EQ(t.at, (std::vector<std::uint64_t>{1000}));
    // A new interval restarts the countdown.
    t.platform.clock.advance(500);
    // The new interval counts from 1500, so the tick comes at 3500, not at 3000.
    timer.setInterval(2000);
    t.platform.clock.advance(2000);
    EXPECT_EQ(t.at, (std::vector<std::uint64_t>{1000, 3500}));
}

TEST(Timer, HandlersMayStopTheirOwnOrOtherTimers) {
    fake::FakePlatform platform;
    tk::Timer a(platform, 100);
    tk::Timer b(platform, 150);
    int aTicks = 0;
    int bTicks = 0;
    a.onTimer = [&] {
        ++aTicks;
        // This runs first at 100, before b's first due time of 150, so b never fires.
        b.setEnabled(false);
    };
    b.onTimer = [&] { ++bTicks; };
    a.setEnabled(true);
    b.setEnabled(true);
    platform.clock.advance(1000);
    EXPECT_EQ(aTicks, 10);
    EXPECT_EQ(bTicks, 0);
}

TEST(Timer, ZeroIntervalNeverTicks) {
    for (const int interval : {0, -2}) {
        Ticks t;
        tk::Timer timer(t.platform, interval);
        t.record(timer);
        timer.setEnabled(true);
        t.platform.clock.advance(10000);
        EXPECT_TRUE(t.at.empty()) << interval;
    }
}

TEST(Timer, EveryPassTicksOnEachPassOfTheLoopUntilSwitchedOff) {
    Ticks t;
    tk::Timer timer(t.platform, 20);
    t.record(timer);
    timer.setInterval(tk::Timer::kEveryPass);
    timer.setEnabled(true);
    t.platform.clock.advance(5 * fake::VirtualClock::kPassMs);
    EXPECT_EQ(t.at.size(), 5U);
    timer.setEnabled(false);
    t.platform.clock.advance(100);
    EXPECT_EQ(t.at.size(), 5U);
    // Back to a normal interval.
    timer.setInterval(20);
    timer.setEnabled(true);
    t.platform.clock.advance(100);
    // Re-enabled with an interval of 20, the next 100 ms give five more ticks: 5 + 5 = 10.
    EXPECT_EQ(t.at.size(), 10U);
}

} // namespace
