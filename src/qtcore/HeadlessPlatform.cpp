#include "qtcore/HeadlessPlatform.h"

#include "qtcore/QtHttpDriver.h"
#include "qtcore/QtTcpDriver.h"
#include "qtcore/QtTimerDriver.h"
#include "qtcore/QtUdpDriver.h"
#include "qtcore/TickCount.h"

#include "toolkit/Form.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qtcore {

HeadlessPlatform::HeadlessPlatform(Log log) : m_log(std::move(log)) {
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

void HeadlessPlatform::showMessage(std::string_view text) {
    // A message of several lines (a list) is a log line for each.
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (const std::string_view line = text.substr(0, end);
            line.find_first_not_of(" \t\r") != std::string_view::npos) {
            m_log(line);
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

void HeadlessPlatform::logLine(std::string_view line) {
    m_log(line);
}

bool HeadlessPlatform::confirm(std::string_view text) {
    m_log(std::string(text) + " No (no one to ask)");
    return false;
}

tk::ModalResult HeadlessPlatform::showModal(tk::Form&) {
    return tk::ModalResult::Cancel;
}

void HeadlessPlatform::showForm(tk::Form&) {}

std::optional<tk::Color> HeadlessPlatform::chooseColor(tk::Color) {
    return std::nullopt;
}

std::optional<std::string> HeadlessPlatform::inputQuery(std::string_view, std::string_view,
                                                        std::string_view) {
    return std::nullopt;
}

bool HeadlessPlatform::fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> HeadlessPlatform::readRegistryString(const std::string&,
                                                                const std::string&) {
    return std::nullopt;
}

std::string HeadlessPlatform::clipboardText() {
    return m_clipboard;
}

void HeadlessPlatform::setClipboardText(const std::string& text) {
    m_clipboard = text;
}

tk::ProcessStart HeadlessPlatform::startProcess(const std::string&,
                                                const std::vector<std::string>&) {
    return {false, "the reporter starts no programs"};
}

tk::Color HeadlessPlatform::systemColor(tk::SystemColor which) {
    // The usual light theme.
    switch (which) {
    case tk::SystemColor::Highlight:
        return tk::rgb(48, 140, 198);
    case tk::SystemColor::HighlightText:
        return tk::colors::kWhite;
    case tk::SystemColor::InfoBackground:
        return tk::rgb(255, 255, 225);
    case tk::SystemColor::Window:
        return tk::colors::kWhite;
    case tk::SystemColor::WindowText:
        return tk::colors::kBlack;
    }
    return tk::colors::kBlack;
}

} // namespace qtcore
