/*
 * Ties a core timer to an event-loop timer that is added with the driver and removed with it.
 */
#include "posix/PosixTimerDriver.h"

namespace posix {

PosixTimerDriver::PosixTimerDriver(EventLoop& loop, tk::Timer& timer)
    : m_loop(loop), m_id(loop.addTimer([&timer] { timer.fire(); })) {}

PosixTimerDriver::~PosixTimerDriver() {
    m_loop.removeTimer(m_id);
}

} // namespace posix
