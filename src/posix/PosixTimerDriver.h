#pragma once

#include "posix/EventLoop.h"

#include "toolkit/Timer.h"

namespace posix {

// A core timer ticking on a timer of the event loop.
class PosixTimerDriver final : public tk::TimerDriver {
public:
    PosixTimerDriver(EventLoop& loop, tk::Timer& timer);
    ~PosixTimerDriver() override;
    PosixTimerDriver(const PosixTimerDriver&) = delete;
    PosixTimerDriver& operator=(const PosixTimerDriver&) = delete;

    void start(int intervalMs) override { m_loop.startTimer(m_id, intervalMs); }
    void stop() override { m_loop.stopTimer(m_id); }

private:
    EventLoop& m_loop;
    EventLoop::Id m_id;
};

} // namespace posix
