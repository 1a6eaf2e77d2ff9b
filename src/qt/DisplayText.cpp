/*
 * Converts between the core's UTF-8 byte strings and QString in both directions, and splits a hint
 * at its first '|' into two display texts.
 */
#include "qt/DisplayText.h"

#include "toolkit/Utf8.h"

#include <string>

namespace gui {

QString toDisplay(std::string_view bytes) {
    const std::u32string chars = tk::codePointsOf(bytes);
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

std::string toCore(const QString& text) {
    return text.toUtf8().toStdString();
}

HintParts splitHint(std::string_view hint) {
    const auto bar = hint.find('|');
    if (bar == std::string_view::npos) {
        const QString both = toDisplay(hint);
        return {both, both};
    }
    // Only the first bar splits, so "a|b|c" gives "a" and "b|c"; without a bar both parts are the
    // whole hint.
    return {toDisplay(hint.substr(0, bar)), toDisplay(hint.substr(bar + 1))};
}

} // namespace gui
