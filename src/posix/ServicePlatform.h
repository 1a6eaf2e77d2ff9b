#pragma once

#include "posix/EventLoop.h"

#include "toolkit/Color.h"
#include "toolkit/Platform.h"

#include <functional>
#include <string>

namespace posix {

// The machine as the service sees it, on the system's C library and OpenSSL
// alone: the event loop's timers, its sockets and HTTP client, and in place
// of every dialog a line in the log. A question is answered No (nothing is
// overwritten or thrown away on a guess), a form or an input box is
// cancelled, no program is started. The clipboard is a text kept in memory.
class ServicePlatform final : public tk::Platform {
public:
    using Log = std::function<void(std::string_view)>;

    ServicePlatform(EventLoop& loop, Log log);

    // The monotonic clock in milliseconds, cut to 32 bits: it wraps like the
    // system's tick count does.
    [[nodiscard]] std::uint32_t tickCount() override;

    [[nodiscard]] std::unique_ptr<tk::TimerDriver> createTimerDriver(tk::Timer& timer) override;
    [[nodiscard]] std::unique_ptr<tk::UdpDriver> createUdpDriver(tk::UdpSocket& socket) override;
    [[nodiscard]] std::unique_ptr<tk::TcpDriver>
    createTcpDriver(tk::TcpClientSocket& socket) override;
    [[nodiscard]] std::unique_ptr<tk::HttpDriver> createHttpDriver(tk::HttpClient& client) override;

    void showMessage(std::string_view text) override;
    void logLine(std::string_view line) override;
    [[nodiscard]] bool confirm(std::string_view text) override;
    tk::ModalResult showModal(tk::Form& form) override;
    void showForm(tk::Form& form) override;
    [[nodiscard]] std::optional<tk::Color> chooseColor(tk::Color initial) override;
    [[nodiscard]] std::optional<std::string>
    inputQuery(std::string_view title, std::string_view prompt, std::string_view preset) override;

    [[nodiscard]] bool fileExists(const std::string& path) override;
    [[nodiscard]] std::optional<std::string> readRegistryString(const std::string& key,
                                                                const std::string& name) override;
    [[nodiscard]] std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    [[nodiscard]] tk::ProcessStart startProcess(const std::string& program,
                                                const std::vector<std::string>& arguments) override;

    [[nodiscard]] tk::Color systemColor(tk::SystemColor which) override;
    [[nodiscard]] tk::SettingsPlace settingsPlace() const override {
        return tk::SettingsPlace::File;
    }

private:
    EventLoop& m_loop;
    Log m_log;
    std::string m_clipboard;
};

} // namespace posix
