#include "posix/ServicePlatform.h"

#include "posix/PosixHttpDriver.h"
#include "posix/PosixTcpDriver.h"
#include "posix/PosixTimerDriver.h"
#include "posix/PosixUdpDriver.h"

#include "toolkit/Form.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace posix {

ServicePlatform::ServicePlatform(EventLoop& loop, Log log) : m_loop(loop), m_log(std::move(log)) {}

std::uint32_t ServicePlatform::tickCount() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000U +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000U;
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

void ServicePlatform::showMessage(std::string_view text) {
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

void ServicePlatform::logLine(std::string_view line) {
    m_log(line);
}

bool ServicePlatform::confirm(std::string_view text) {
    m_log(std::string(text) + " No (no one to ask)");
    return false;
}

tk::ModalResult ServicePlatform::showModal(tk::Form&) {
    return tk::ModalResult::Cancel;
}

void ServicePlatform::showForm(tk::Form&) {}

std::optional<tk::Color> ServicePlatform::chooseColor(tk::Color) {
    return std::nullopt;
}

std::optional<std::string> ServicePlatform::inputQuery(std::string_view, std::string_view,
                                                       std::string_view) {
    return std::nullopt;
}

bool ServicePlatform::fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> ServicePlatform::readRegistryString(const std::string&,
                                                               const std::string&) {
    return std::nullopt;
}

std::string ServicePlatform::clipboardText() {
    return m_clipboard;
}

void ServicePlatform::setClipboardText(const std::string& text) {
    m_clipboard = text;
}

tk::ProcessStart ServicePlatform::startProcess(const std::string&,
                                               const std::vector<std::string>&) {
    return {false, "the reporter starts no programs"};
}

tk::Color ServicePlatform::systemColor(tk::SystemColor which) {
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

} // namespace posix
