#include "posix/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace posix {

namespace {

// The write end of the self-pipe. A signal handler can reach no object, only
// static storage, so this one descriptor is static; it is set while a
// TerminationSignals object exists and -1 otherwise.
volatile std::sig_atomic_t s_writeFd = -1;

extern "C" void onTerminationSignal(int) {
    const int saved = errno;
    const int fd = s_writeFd;
    if (fd >= 0) {
        const char byte = 1;
        // Async-signal-safe; a full pipe already holds a pending request.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void catchSignal(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(EventLoop& loop, std::function<void()> onTermination)
    : m_loop(loop), m_onTermination(std::move(onTermination)) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        return; // no clean close on signals; the program works on
    }
    setNonBlocking(fds[0]);
    setNonBlocking(fds[1]);
    m_readFd = fds[0];
    m_writeFd = fds[1];
    s_writeFd = m_writeFd;
    m_watch = m_loop.watch(m_readFd, POLLIN, [this](short) {
        char buffer[16];
        while (::read(m_readFd, buffer, sizeof buffer) > 0) {
        }
        if (m_onTermination) {
            m_onTermination();
        }
    });
    catchSignal(SIGTERM, onTerminationSignal);
    catchSignal(SIGINT, onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    if (m_readFd < 0) {
        return;
    }
    catchSignal(SIGTERM, SIG_DFL);
    catchSignal(SIGINT, SIG_DFL);
    s_writeFd = -1;
    m_loop.unwatch(m_watch); // before its descriptor closes
    ::close(m_writeFd);
    ::close(m_readFd);
}

} // namespace posix
