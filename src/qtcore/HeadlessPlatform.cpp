/*
 * Gives the windowless core its clock, timers and sockets from QtCore and QtNetwork. Each create
 * call builds a new Qt driver bound to the core object passed in, and the caller owns it through
 * the returned pointer.
 */
#include "qtcore/HeadlessPlatform.h"

#include "qtcore/QtHttpDriver.h"
#include "qtcore/QtTcpDriver.h"
#include "qtcore/QtTimerDriver.h"
#include "qtcore/QtUdpDriver.h"
#include "qtcore/TickCount.h"

#include <utility>

namespace qtcore {

HeadlessPlatform::HeadlessPlatform(Log log) : WindowlessPlatform(std::move(log)) {
    // tickCount reads this clock, so it is started before any call can reach it.
    m_clock.start();
}

std::uint32_t HeadlessPlatform::tickCount() {
    return tickCountOf(m_clock); // as the desktop counts
}

std::unique_ptr<tk::TimerDriver> HeadlessPlatform::createTimerDriver(tk::Timer& timer) {
    return std::make_unique<QtTimerDriver>(timer);
}

std::unique_ptr<tk::UdpDriver> HeadlessPlatform::createUdpDriver(tk::UdpSocket& socket) {
    return std::make_unique<QtUdpDriver>(socket);
}

std::unique_ptr<tk::TcpDriver> HeadlessPlatform::createTcpDriver(tk::TcpClientSocket& socket) {
    return std::make_unique<QtTcpDriver>(socket);
}

std::unique_ptr<tk::HttpDriver> HeadlessPlatform::createHttpDriver(tk::HttpClient& client) {
    return std::make_unique<QtHttpDriver>(client);
}

} // namespace qtcore
