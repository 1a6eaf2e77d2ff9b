#pragma once

#include "toolkit/Color.h"
#include "toolkit/Platform.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tk {

// What a program without windows (the reporter service) makes of the
// platform's dialogs, whatever its event loop: in place of every dialog a
// line in the log. A question is answered No (nothing is overwritten or
// thrown away on a guess), a form or an input box is cancelled, no program
// is started. The clipboard is a text kept in memory; the settings are
// changed in the settings file. The clock and the drivers are the backend's.
class WindowlessPlatform : public Platform {
public:
    using Log = std::function<void(std::string_view)>;

    explicit WindowlessPlatform(Log log) : m_log(std::move(log)) {}

    // A message of several lines (a list) is a log line for each.
    void showMessage(std::string_view text) override;
    void logLine(std::string_view line) override;
    [[nodiscard]] bool confirm(std::string_view text) override;
    ModalResult showModal(Form& form) override;
    void showForm(Form& form) override;
    [[nodiscard]] std::optional<Color> chooseColor(Color initial) override;
    [[nodiscard]] std::optional<std::string>
    inputQuery(std::string_view title, std::string_view prompt, std::string_view preset) override;

    [[nodiscard]] bool fileExists(const std::string& path) override;
    [[nodiscard]] std::optional<std::string> readRegistryString(const std::string& key,
                                                                const std::string& name) override;
    [[nodiscard]] std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    [[nodiscard]] ProcessStart startProcess(const std::string& program,
                                            const std::vector<std::string>& arguments) override;

    // The usual light theme.
    [[nodiscard]] Color systemColor(SystemColor which) override;
    [[nodiscard]] SettingsPlace settingsPlace() const override { return SettingsPlace::File; }

private:
    Log m_log;
    std::string m_clipboard;
};

} // namespace tk
