#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace posix {

// The service's message loop on one thread: poll() over the descriptors
// watched, the timers on the monotonic clock (those due fire in the order
// they fell due), and work handed over from other threads or from a signal
// handler, which wakes it through an eventfd. Everything it calls runs on the
// thread that runs it; a callback may add, change or remove any watch or
// timer, its own included.
class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;

    // What another thread uses to hand work to the loop. It outlives the loop:
    // work handed over after the loop has gone is dropped.
    class Inbox {
    public:
        // Queues the work and wakes the loop; false when the loop has gone.
        bool post(std::function<void()> work);

    private:
        friend class EventLoop;
        std::mutex m_mutex;
        std::vector<std::function<void()>> m_work;
        int m_wakeFd = -1; // -1 once the loop has gone
    };

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Watches a descriptor for the poll events asked (POLLIN, POLLOUT); the
    // callback gets what poll() reported (POLLERR and POLLHUP included).
    Id watch(int fd, short events, std::function<void(short)> onReady);
    void setEvents(Id watch, short events);
    void unwatch(Id watch);

    // A timer: after start(), the callback runs every intervalMs (0: on every
    // pass, after the events waiting). The ticks keep to their beat; ticks
    // missed while the loop was busy are not made up.
    Id addTimer(std::function<void()> onTimer);
    void startTimer(Id timer, int intervalMs);
    void stopTimer(Id timer);
    void removeTimer(Id timer);

    // Runs the work on the loop's next pass (from this thread).
    void post(std::function<void()> work);
    [[nodiscard]] std::shared_ptr<Inbox> inbox() const { return m_inbox; }

    // Runs until quit(); returns its exit code.
    int run();
    void quit(int exitCode = 0);
    // One pass: waits at most maxWaitMs for something to do (less when a
    // timer falls due first), and does what there is.
    void runOnce(int maxWaitMs);

private:
    struct Watch {
        int fd;
        short events;
        std::function<void(short)> onReady;
    };
    struct TimerEntry {
        std::function<void()> onTimer;
        bool active = false;
        int intervalMs = 0;
        Clock::time_point due;
        std::uint64_t serial = 0; // changes at every (re)start: the order of ties
    };

    void drainWakeUps();
    void runPosted();
    void fireTimers();
    [[nodiscard]] int msToNextTimer(int maxWaitMs) const;

    std::shared_ptr<Inbox> m_inbox;
    int m_wakeFd = -1;
    Id m_nextId = 1;
    std::uint64_t m_nextSerial = 1;
    std::map<Id, std::shared_ptr<Watch>> m_watches;
    std::map<Id, std::shared_ptr<TimerEntry>> m_timers;
    std::vector<std::function<void()>> m_posted;
    bool m_quit = false;
    int m_exitCode = 0;
};

} // namespace posix
