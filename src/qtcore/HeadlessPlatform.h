#pragma once

#include "toolkit/Color.h"
#include "toolkit/Platform.h"

#include <QElapsedTimer>

#include <functional>
#include <string>

namespace qtcore {

// The machine as the core sees it without a screen: QtCore timers, the
// QtNetwork sockets, and in place of every dialog a line in the log. A
// question is answered No (nothing is overwritten or thrown away on a
// guess), a form or an input box is cancelled, no program is started. The
// clipboard is a text kept in memory.
class HeadlessPlatform final : public tk::Platform {
public:
    using Log = std::function<void(std::string_view)>;

    explicit HeadlessPlatform(Log log);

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
    Log m_log;
    QElapsedTimer m_clock;
    std::string m_clipboard;
};

} // namespace qtcore
