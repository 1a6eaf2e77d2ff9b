/*
 * Supplies the service's platform pieces from one event loop. Each create method builds a posix
 * driver bound to that loop and to the given core object, and hands ownership to the caller.
 * tickCount reads the monotonic clock.
 */
#include "posix/ServicePlatform.h"

#include "posix/PosixHttpDriver.h"
#include "posix/PosixTcpDriver.h"
#include "posix/PosixTimerDriver.h"
#include "posix/PosixUdpDriver.h"

#include <ctime>
#include <utility>

namespace posix {

ServicePlatform::ServicePlatform(EventLoop& loop, Log log)
    : WindowlessPlatform(std::move(log)), m_loop(loop) {}

std::uint32_t ServicePlatform::tickCount() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds become milliseconds, plus the whole milliseconds in the nanoseconds: 5 s and
    // 2,500,000 ns give 5002 ms.
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000U +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000U;
    // Only the low 32 bits are kept, so the count wraps about every 49.7 days (2^32 ms). Compare
    // ticks by subtracting them, not by ordering them.
    return static_cast<std::uint32_t>(ms);
}

std::unique_ptr<tk::TimerDriver> ServicePlatform::createTimerDriver(tk::Timer& timer) {
    return std::make_unique<PosixTimerDriver>(m_loop, timer);
}

std::unique_ptr<tk::UdpDriver> ServicePlatform::createUdpDriver(tk::UdpSocket& socket) {
    return std::make_unique<PosixUdpDriver>(m_loop, socket);
}

std::unique_ptr<tk::TcpDriver> ServicePlatform::createTcpDriver(tk::TcpClientSocket& socket) {
    return std::make_unique<PosixTcpDriver>(m_loop, socket);
}

std::unique_ptr<tk::HttpDriver> ServicePlatform::createHttpDriver(tk::HttpClient& client) {
    return std::make_unique<PosixHttpDriver>(m_loop, client);
}

} // namespace posix
