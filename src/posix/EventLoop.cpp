/*
 * Runs a single-threaded poll loop. Each runOnce pass polls the eventfd and every watched
 * descriptor, with a timeout set by the nearest active timer. It then runs, in this order, the
 * watch callbacks, the posted work and the timers that are due. Other threads reach the loop only
 * through the Inbox, which shares the eventfd under a mutex; drainWakeUps moves the Inbox's work
 * into m_posted. Watches and timers are held by shared_ptr and looked up again by id before each
 * callback, so a callback may remove or restart any of them during a pass.
 */
#include "posix/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/eventfd.h>
#include <tuple>
#include <unistd.h>

namespace posix {

// The check, the push and the eventfd write all happen under one lock, so the destructor cannot
// close the descriptor between them.
bool EventLoop::Inbox::post(std::function<void()> work) {
    const std::lock_guard lock(m_mutex);
    if (m_wakeFd < 0) {
        return false;
    }
    m_work.push_back(std::move(work));
    const std::uint64_t one = 1;
    // Each write adds 1 to the eventfd counter; however many items are queued, poll sees one
    // readable descriptor and drainWakeUps takes the whole queue.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    return true;
}

EventLoop::EventLoop() : m_inbox(std::make_shared<Inbox>()) {
    // Non-blocking so drainWakeUps can read until the counter is empty. If eventfd fails, -1 makes
    // Inbox::post report the loop as gone.
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_inbox->m_wakeFd = m_wakeFd;
}

EventLoop::~EventLoop() {
    {
        const std::lock_guard lock(m_inbox->m_mutex);
        // Under the inbox lock, a post racing the destructor either queues before this point or
        // sees -1; the queued work is dropped without running.
        m_inbox->m_wakeFd = -1;
        m_inbox->m_work.clear();
    }
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

EventLoop::Id EventLoop::watch(int fd, short events, std::function<void(short)> onReady) {
    // Watches and timers draw ids from one counter, so an id belongs to one watch or timer only.
    const Id id = m_nextId++;
    // The shared_ptr lets runOnce keep the Watch alive while its callback runs, even when the
    // callback unwatches it.
    m_watches[id] = std::make_shared<Watch>(Watch{fd, events, std::move(onReady)});
    return id;
}

void EventLoop::setEvents(Id watch, short events) {
    if (const auto it = m_watches.find(watch); it != m_watches.end()) {
        it->second->events = events;
    }
}

void EventLoop::unwatch(Id watch) {
    m_watches.erase(watch);
}

EventLoop::Id EventLoop::addTimer(std::function<void()> onTimer) {
    const Id id = m_nextId++;
    auto entry = std::make_shared<TimerEntry>();
    entry->onTimer = std::move(onTimer);
    m_timers[id] = std::move(entry);
    return id;
}

void EventLoop::startTimer(Id timer, int intervalMs) {
    if (const auto it = m_timers.find(timer); it != m_timers.end()) {
        TimerEntry& t = *it->second;
        t.active = true;
        // A negative interval counts as 0, which makes the timer due on every pass.
        t.intervalMs = std::max(0, intervalMs);
        t.due = Clock::now() + std::chrono::milliseconds(t.intervalMs);
        // A new serial on every start orders timers due at the same instant by start time, and
        // marks as stale any older copy of this timer in fireTimers' list.
        t.serial = m_nextSerial++;
    }
}

void EventLoop::stopTimer(Id timer) {
    if (const auto it = m_timers.find(timer); it != m_timers.end()) {
        it->second->active = false;
        // Changing the serial makes fireTimers skip a tick of this pass that was collected before
        // the stop.
        it->second->serial = m_nextSerial++;
    }
}

void EventLoop::removeTimer(Id timer) {
    m_timers.erase(timer);
}

void EventLoop::post(std::function<void()> work) {
    m_posted.push_back(std::move(work));
}

int EventLoop::run() {
    // A quit() that came before (a service done at once) ends it at once.
    while (!m_quit) {
        runOnce(INT_MAX);
    }
    // Reset so that run can be called again.
    m_quit = false;
    return m_exitCode;
}

void EventLoop::quit(int exitCode) {
    m_exitCode = exitCode;
    m_quit = true;
}

int EventLoop::msToNextTimer(int maxWaitMs) const {
    // Work posted from this thread makes poll return at once, so the work runs in this pass.
    if (!m_posted.empty()) {
        return 0;
    }
    int wait = maxWaitMs;
    const Clock::time_point now = Clock::now();
    for (const auto& [id, t] : m_timers) {
        if (!t->active) {
            continue;
        }
        if (t->due <= now) {
            return 0;
        }
        // Rounded up: a timer never fires before it is due.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t->due - now).count();
        // e.g. with maxWaitMs at INT_MAX and timers due in 2.3 ms and 40 ms, the wait is ceil(2.3)
        // = 3 ms.
        wait = static_cast<int>(std::min<std::int64_t>(wait, left));
    }
    return wait;
}

void EventLoop::runOnce(int maxWaitMs) {
    std::vector<pollfd> fds;
    std::vector<std::pair<Id, std::shared_ptr<Watch>>> watched;
    fds.reserve(m_watches.size() + 1);
    // Slot 0 always holds the eventfd, so fds[i] pairs with watched[i - 1].
    fds.push_back({m_wakeFd, POLLIN, 0});
    for (const auto& [id, w] : m_watches) {
        fds.push_back({w->fd, w->events, 0});
        watched.emplace_back(id, w);
    }
    const int timeout = msToNextTimer(std::max(0, maxWaitMs));
    // INT_MAX means no limit and becomes -1, a wait without end; when poll fails or is
    // interrupted, the pass still runs posted work and timers.
    const int ready = ::poll(fds.data(), fds.size(), timeout == INT_MAX ? -1 : timeout);
    if (ready > 0) {
        if (fds[0].revents != 0) {
            // Inbox work joins m_posted here and runs in this pass's runPosted.
            drainWakeUps();
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            const auto& [id, w] = watched[i - 1];
            // Skipped when an earlier callback of this pass removed it.
            const auto it = m_watches.find(id);
            if (it == m_watches.end() || it->second != w) {
                continue;
            }
            const std::shared_ptr<Watch> keep = w; // alive while its callback runs
            // revents may hold POLLERR, POLLHUP or POLLNVAL as well as the events asked for.
            keep->onReady(fds[i].revents);
        }
    }
    runPosted();
    fireTimers();
}

void EventLoop::drainWakeUps() {
    std::uint64_t count = 0;
    // Reads until the eventfd is empty; the count itself is not used.
    while (::read(m_wakeFd, &count, sizeof count) > 0) {
    }
    std::vector<std::function<void()>> work;
    {
        const std::lock_guard lock(m_inbox->m_mutex);
        // Swapped under the lock, so the jobs run without holding it and other threads can keep
        // posting.
        work.swap(m_inbox->m_work);
    }
    for (auto& w : work) {
        m_posted.push_back(std::move(w));
    }
}

void EventLoop::runPosted() {
    std::vector<std::function<void()>> work;
    // Swapped out first: work posted while these jobs run goes to a fresh m_posted and runs on the
    // next pass.
    work.swap(m_posted);
    for (auto& w : work) {
        w();
    }
}

void EventLoop::fireTimers() {
    const Clock::time_point now = Clock::now();
    // Those due now, in the order they fell due; one started later ticks later.
    std::vector<std::tuple<Clock::time_point, std::uint64_t, Id, std::shared_ptr<TimerEntry>>> due;
    for (const auto& [id, t] : m_timers) {
        // The due timers are collected before any tick runs, so a timer that a tick starts does
        // not fire in the same pass.
        if (t->active && t->due <= now) {
            due.emplace_back(t->due, t->serial, id, t);
        }
    }
    // e.g. A due at 10 ms, B due at 5 ms, and C due at 10 ms but started after A fire in the order
    // B, A, C.
    std::ranges::sort(due, [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (auto& [when, serial, id, t] : due) {
        // Stopped, restarted or removed by an earlier tick of this pass.
        const auto it = m_timers.find(id);
        if (it == m_timers.end() || it->second != t || !t->active || t->serial != serial) {
            continue;
        }
        const auto interval = std::chrono::milliseconds(t->intervalMs);
        // On the beat (no drift); a tick missed altogether is not made up.
        t->due += interval;
        // e.g. with a 100 ms interval, due 1000 and now 1030, the next tick is due at 1100; if now
        // were 1250, 1100 would already be past, so it is due at 1350.
        if (t->due <= now) {
            t->due = now + interval;
        }
        // due is moved before the callback runs, so a startTimer or stopTimer inside the callback
        // is the one that stays in effect.
        t->onTimer();
    }
}

} // namespace posix
