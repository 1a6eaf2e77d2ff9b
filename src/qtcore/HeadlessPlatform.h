#pragma once

#include "toolkit/WindowlessPlatform.h"

#include <QElapsedTimer>

#include <cstdint>
#include <memory>

namespace qtcore {

// The machine as the core sees it without a screen: QtCore timers and the
// QtNetwork sockets; the dialogs are log lines (tk::WindowlessPlatform).
class HeadlessPlatform final : public tk::WindowlessPlatform {
public:
    explicit HeadlessPlatform(Log log);

    [[nodiscard]] std::uint32_t tickCount() override;

    [[nodiscard]] std::unique_ptr<tk::TimerDriver> createTimerDriver(tk::Timer& timer) override;
    [[nodiscard]] std::unique_ptr<tk::UdpDriver> createUdpDriver(tk::UdpSocket& socket) override;
    [[nodiscard]] std::unique_ptr<tk::TcpDriver>
    createTcpDriver(tk::TcpClientSocket& socket) override;
    [[nodiscard]] std::unique_ptr<tk::HttpDriver> createHttpDriver(tk::HttpClient& client) override;

private:
    QElapsedTimer m_clock;
};

} // namespace qtcore
