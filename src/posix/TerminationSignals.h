#pragma once

#include "posix/EventLoop.h"

#include <functional>

namespace posix {

// Turns SIGTERM and SIGINT (the service being stopped, Ctrl+C) into a call on
// the event loop, so the program can end in order instead of dying. Caught
// from construction on: a signal that comes before the loop runs is handled
// as soon as it does. One object at a time.
class TerminationSignals {
public:
    TerminationSignals(EventLoop& loop, std::function<void()> onTermination);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    EventLoop& m_loop;
    std::function<void()> m_onTermination;
    int m_readFd = -1;
    int m_writeFd = -1;
    EventLoop::Id m_watch = 0;
};

} // namespace posix
