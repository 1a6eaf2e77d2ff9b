/*
 * Answers the platform's dialogs for a program with no windows. Each message goes, line by line,
 * to the log function given at construction, and every question is answered No. Forms, colour
 * choices and input boxes come back cancelled or empty, and no process is started. The only state
 * is the log function and a clipboard string, which setClipboardText overwrites and clipboardText
 * returns.
 */
#include "toolkit/WindowlessPlatform.h"

#include "toolkit/NativePath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tk {

void WindowlessPlatform::showMessage(std::string_view text) {
    // Each pass logs one line and drops it with its newline. A last line without a newline is
    // taken whole, because the npos from find is clipped to the size. Lines of only spaces, tabs
    // and carriage returns are skipped, so "Saved\n\n  \nDone" gives two log lines.
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (const std::string_view line = text.substr(0, end);
            line.find_first_not_of(" \t\r") != std::string_view::npos) {
            m_log(line);
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

void WindowlessPlatform::logLine(std::string_view line) {
    m_log(line);
}

bool WindowlessPlatform::confirm(std::string_view text) {
    // The question and the answer it got go to the log together.
    m_log(std::string(text) + " No (no one to ask)");
    return false;
}

ModalResult WindowlessPlatform::showModal(Form&) {
    return ModalResult::Cancel;
}

void WindowlessPlatform::showForm(Form&) {}

std::optional<Color> WindowlessPlatform::chooseColor(Color) {
    return std::nullopt;
}

std::optional<std::string> WindowlessPlatform::inputQuery(std::string_view, std::string_view,
                                                          std::string_view) {
    return std::nullopt;
}

bool WindowlessPlatform::fileExists(const std::string& path) {
    std::error_code ec;
    // An empty path is no file, and the error code keeps a failing check from throwing: the check
    // then gives false.
    return !path.empty() && std::filesystem::is_regular_file(pathFromUtf8(path), ec);
}

std::optional<std::string> WindowlessPlatform::readRegistryString(const std::string&,
                                                                  const std::string&) {
    return std::nullopt;
}

std::string WindowlessPlatform::clipboardText() {
    return m_clipboard;
}

void WindowlessPlatform::setClipboardText(const std::string& text) {
    m_clipboard = text;
}

ProcessStart WindowlessPlatform::startProcess(const std::string&, const std::vector<std::string>&) {
    return {false, "the reporter starts no programs"};
}

Color WindowlessPlatform::systemColor(SystemColor which) {
    switch (which) {
    case SystemColor::Highlight:
        return rgb(48, 140, 198);
    case SystemColor::HighlightText:
        return colors::kWhite;
    case SystemColor::InfoBackground:
        return rgb(255, 255, 225);
    case SystemColor::Window:
        return colors::kWhite;
    case SystemColor::WindowText:
        return colors::kBlack;
    }
    // Reached only by a value outside the listed ones.
    return colors::kBlack;
}

} // namespace tk
