#include "discord/DiscordText.h"

#include "war/ReportText.h"

namespace discord {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kZeroWidthSpace = "\u200B";

// The bytes of the UTF-8 character that starts with `lead`; 1 for a byte
// that starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// The character at `at`: its bytes (never past the end) and its UTF-16 units.
std::pair<std::size_t, std::size_t> characterAt(std::string_view text, std::size_t at) {
    const std::size_t bytes =
        std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
    return {bytes, bytes == 4 ? 2 : 1};
}

} // namespace

std::size_t discordLength(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [bytes, count] = characterAt(utf8, at);
        at += bytes;
        units += count;
    }
    return units;
}

std::string shortenedText(std::string_view utf8, std::size_t limit) {
    if (discordLength(utf8) <= limit) {
        return std::string(utf8);
    }
    if (limit == 0) {
        return {};
    }
    std::size_t units = 0;
    std::size_t end = 0;
    while (end < utf8.size()) {
        const auto [bytes, count] = characterAt(utf8, end);
        if (units + count > limit - 1) {
            break;
        }
        units += count;
        end += bytes;
    }
    // A cut word does not end in a blank before the mark, nor in an '@'
    // whose zero-width space the cut took off (see withoutMentions).
    while (end > 0 && (utf8[end - 1] == ' ' || utf8[end - 1] == '@')) {
        --end;
    }
    return std::string(utf8.substr(0, end)) + std::string(kEllipsis);
}

std::string embedText(std::string_view bytes) {
    return withoutMentions(war::markdownText(bytes));
}

std::string withoutMentions(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        out += c;
        if (c == '@') {
            out += kZeroWidthSpace;
        }
    }
    return out;
}

} // namespace discord
