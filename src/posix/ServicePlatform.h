#pragma once

#include "posix/EventLoop.h"

#include "toolkit/WindowlessPlatform.h"

#include <cstdint>
#include <memory>

namespace posix {

// The machine as the service sees it, on the system's C library and OpenSSL
// alone: the event loop's timers, its sockets and HTTP client; the dialogs
// are log lines (tk::WindowlessPlatform).
class ServicePlatform final : public tk::WindowlessPlatform {
public:
    ServicePlatform(EventLoop& loop, Log log);

    // The monotonic clock in milliseconds, cut to 32 bits: it wraps like the
    // system's tick count does.
    [[nodiscard]] std::uint32_t tickCount() override;

    [[nodiscard]] std::unique_ptr<tk::TimerDriver> createTimerDriver(tk::Timer& timer) override;
    [[nodiscard]] std::unique_ptr<tk::UdpDriver> createUdpDriver(tk::UdpSocket& socket) override;
    [[nodiscard]] std::unique_ptr<tk::TcpDriver>
    createTcpDriver(tk::TcpClientSocket& socket) override;
    [[nodiscard]] std::unique_ptr<tk::HttpDriver> createHttpDriver(tk::HttpClient& client) override;

private:
    EventLoop& m_loop;
};

} // namespace posix
