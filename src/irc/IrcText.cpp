#include "irc/IrcText.h"

#include "toolkit/Ascii.h"

namespace irc {

namespace {

bool isControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The longest start of text that fits maxBytes without cutting a UTF-8
// character.
std::size_t characterCut(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    std::size_t cut = maxBytes;
    while (cut > 0 && isContinuation(text[cut])) {
        --cut;
    }
    // Only UTF-8 has up to three continuation bytes; in Latin-1 text such
    // bytes are characters of their own.
    return maxBytes - cut > 3 ? maxBytes : cut;
}

} // namespace

std::string cleanText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return out;
}

bool isValidChannel(std::string_view name) {
    if (name.size() < 2 || name.size() > 50 || (name.front() != '#' && name.front() != '&')) {
        return false;
    }
    for (const char c : name) {
        if (c == ' ' || c == ',' || isControl(c)) {
            return false;
        }
    }
    return true;
}

bool isValidTarget(std::string_view target) {
    if (target.empty() || target.front() == ':') {
        return false;
    }
    if (target.front() == '#' || target.front() == '&') {
        return isValidChannel(target);
    }
    for (const char c : target) {
        if (c == ' ' || c == ',' || isControl(c)) {
            return false;
        }
    }
    return true;
}

std::string_view leadingColour(std::string_view text) {
    if (text.empty() || text.front() != '\x03') {
        return {};
    }
    std::size_t end = 1;
    auto digits = [&] {
        const std::size_t start = end;
        while (end < text.size() && end - start < 2 && tk::isAsciiDigit(text[end])) {
            ++end;
        }
        return end > start;
    };
    if (digits() && end + 1 < text.size() && text[end] == ',' && tk::isAsciiDigit(text[end + 1])) {
        ++end;
        digits();
    }
    return text.substr(0, end);
}

std::string cutAtCharacter(std::string_view text, std::size_t maxBytes) {
    return std::string(text.substr(0, characterCut(text, maxBytes)));
}

std::vector<std::string> splitText(std::string_view text, std::size_t maxBytes) {
    std::vector<std::string> pieces;
    std::string colour(leadingColour(text));
    if (colour.size() >= maxBytes) {
        colour.clear();
    }
    std::string_view rest = text;
    std::string head; // the colour in front of every piece after the first
    while (head.size() + rest.size() > maxBytes) {
        const std::size_t room = maxBytes - head.size();
        // After the last ", " that fits; a cut at the very start gains nothing.
        std::size_t cut = rest.substr(0, room).rfind(", ");
        cut = cut == std::string_view::npos || cut + 2 > room ? 0 : cut + 2;
        if (cut <= colour.size()) {
            cut = characterCut(rest, room);
        }
        if (cut == 0) {
            cut = room; // nothing fits whole: cut the bytes as they come
        }
        pieces.push_back(head + std::string(rest.substr(0, cut)));
        rest.remove_prefix(cut);
        head = colour;
    }
    if (!rest.empty() || pieces.empty()) {
        pieces.push_back(head + std::string(rest));
    }
    return pieces;
}

} // namespace irc
