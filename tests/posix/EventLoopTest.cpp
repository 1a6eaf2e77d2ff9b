// The POSIX backend's event loop and timers on the real clock.

#include "PosixTestSupport.h"

#include "posix/LogLine.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <thread>

#include "posix/TerminationSignals.h"

namespace {

using posixtest::Rig;
using posixtest::runUntil;

// Each timer disables itself in its own tick, so every name appears once. The list then shows the
// order in which the timers fall due, not the order in which they were started.
TEST(PosixTimers, TicksComeInTheOrderTheyFallDueAndAStoppedTimerStaysSilent) {
    Rig rig;
    std::vector<std::string> ticks;
    tk::Timer slow(rig.platform, 60);
    tk::Timer fast(rig.platform, 20);
    tk::Timer middle(rig.platform, 40);
    tk::Timer stopped(rig.platform, 30);
    for (auto [timer, name] : {std::pair{&slow, "60"}, {&fast, "20"}, {&middle, "40"}}) {
        timer->onTimer = [&ticks, timer, name] {
            ticks.emplace_back(name);
            timer->setEnabled(false);
        };
        timer->setEnabled(true);
    }
    stopped.onTimer = [&ticks] { ticks.emplace_back("stopped"); };
    stopped.setEnabled(true);
    // The 20 ms timer stops the 30 ms one before it falls due.
    fast.onTimer = [&] {
        ticks.emplace_back("20");
        fast.setEnabled(false);
        stopped.setEnabled(false);
    };
    ASSERT_TRUE(runUntil(rig.loop, [&] { return ticks.size() >= 3; }));
    EXPECT_EQ(ticks, (std::vector<std::string>{"20", "40", "60"}));
}

// Both timers fall due together every 15 ms, so the ticks alternate in the order the timers were
// enabled.
TEST(PosixTimers, TwoTimersDueTogetherTickInTheOrderStartedAndOneMayStopTheOther) {
    Rig rig;
    std::vector<int> ticks;
    tk::Timer first(rig.platform, 15);
    tk::Timer second(rig.platform, 15);
    first.onTimer = [&] { ticks.push_back(1); };
    second.onTimer = [&] { ticks.push_back(2); };
    first.setEnabled(true);
    second.setEnabled(true);
    ASSERT_TRUE(runUntil(rig.loop, [&] { return ticks.size() >= 4; }));
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 1, 2}));

    // A tick that stops a timer due in the same pass: it does not tick.
    ticks.clear();
    first.onTimer = [&] {
        ticks.push_back(1);
        second.setEnabled(false);
    };
    // The new handler stops second in the same pass in which second is due, so only first's ticks
    // are recorded.
    first.setInterval(10);
    second.setInterval(10);
    ASSERT_TRUE(runUntil(rig.loop, [&] { return ticks.size() >= 3; }));
    EXPECT_EQ(ticks, (std::vector<int>{1, 1, 1}));
}

TEST(PosixTimers, RepeatsAndTheEveryPassTimerTicksWhileOthersWait) {
    Rig rig;
    int repeats = 0;
    int passes = 0;
    tk::Timer repeating(rig.platform, 10);
    repeating.onTimer = [&] { ++repeats; };
    repeating.setEnabled(true);
    // This timer ticks on each pass of the loop, so it counts more ticks than the 10 ms timer over
    // the same wait.
    tk::Timer everyPass(rig.platform, tk::Timer::kEveryPass);
    everyPass.onTimer = [&] { ++passes; };
    everyPass.setEnabled(true);
    ASSERT_TRUE(runUntil(rig.loop, [&] { return repeats >= 3; }));
    EXPECT_GT(passes, repeats);
    // A timer destroyed with its ticks still due never reaches its owner.
    auto doomed = std::make_unique<tk::Timer>(rig.platform, 1);
    bool doomedTicked = false;
    doomed->onTimer = [&] { doomedTicked = true; };
    doomed->setEnabled(true);
    // The timer is destroyed while its 1 ms tick is pending. Waiting for two more 10 ms repeats
    // gives that tick time in which it would have fired.
    doomed.reset();
    const int before = repeats;
    ASSERT_TRUE(runUntil(rig.loop, [&] { return repeats >= before + 2; }));
    EXPECT_FALSE(doomedTicked);
}

TEST(PosixEventLoop, WorkFromAnotherThreadWakesTheLoopAndQuitEndsRun) {
    posix::EventLoop loop;
    std::thread::id ranOn;
    // The inbox is captured as a shared pointer, so the other thread holds it on its own.
    std::thread other([inbox = loop.inbox(), &loop, &ranOn] {
        inbox->post([&loop, &ranOn] {
            ranOn = std::this_thread::get_id();
            loop.quit(7);
        });
    });
    // No timer at all: only the wake-up ends the wait.
    EXPECT_EQ(loop.run(), 7);
    other.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // Work handed over after the loop has gone is dropped, not run.
    std::shared_ptr<posix::EventLoop::Inbox> inbox;
    {
        posix::EventLoop gone;
        // The inbox outlives its loop. After that, post returns false and the work is dropped.
        inbox = gone.inbox();
    }
    bool ran = false;
    EXPECT_FALSE(inbox->post([&ran] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(PosixEventLoop, SigtermBecomesACallOnTheLoopAndTheDefaultComesBackAfterwards) {
    posix::EventLoop loop;
    int calls = 0;
    {
        // raise delivers the signal to this process. The handler turns SIGTERM and also SIGINT
        // into calls on the loop, counted one by one.
        posix::TerminationSignals signals(loop, [&] { ++calls; });
        ASSERT_EQ(::raise(SIGTERM), 0); // the process lives on
        ASSERT_TRUE(runUntil(loop, [&] { return calls == 1; }));
        ASSERT_EQ(::raise(SIGINT), 0);
        ASSERT_TRUE(runUntil(loop, [&] { return calls == 2; }));
    }
    // With a null new action, sigaction only reads the current one. That shows the handler was put
    // back to the default when signals left scope.
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(PosixPlatform, TicksFollowTheMonotonicClockAndDialogsBecomeLogLines) {
    Rig rig;
    const std::uint32_t before = rig.platform.tickCount();
    bool ticked = false;
    tk::Timer timer(rig.platform, 50);
    timer.onTimer = [&] { ticked = true; };
    timer.setEnabled(true);
    ASSERT_TRUE(runUntil(rig.loop, [&] { return ticked; }));
    // Both counts are unsigned 32-bit, so the subtraction also gives the right elapsed time if the
    // count wraps.
    const std::uint32_t elapsed = rig.platform.tickCount() - before;
    EXPECT_GE(elapsed, 50U);
    EXPECT_LT(elapsed, 5000U);

    // With no window, the message becomes log lines with blank and whitespace-only lines dropped.
    // confirm answers false and logs the question with its answer.
    rig.platform.showMessage("first line\n\n  \nsecond line\n");
    EXPECT_FALSE(rig.platform.confirm("Overwrite war.html?"));
    EXPECT_EQ(rig.log, (std::vector<std::string>{"first line", "second line",
                                                 "Overwrite war.html? No (no one to ask)"}));
    EXPECT_EQ(rig.platform.settingsPlace(), tk::SettingsPlace::File);
    EXPECT_FALSE(rig.platform.startProcess("/bin/true", {}).started);
    rig.platform.setClipboardText("copied");
    EXPECT_EQ(rig.platform.clipboardText(), "copied");
    // Newline, tab and the control character 0x7f each become a space.
    EXPECT_EQ(posix::logText("a\nb\tc\x7f"), "a b c ");
}

} // namespace
