/*
 * Turns server and player bytes into report text: displayText converts to UTF-8 and blanks control
 * characters, and each markup escaper then walks its result byte by byte.
 */
#include "war/ReportText.h"

#include "toolkit/Utf8.h"

namespace war {

std::string displayText(std::string_view bytes) {
    std::string text = tk::utf8Of(bytes);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A byte test is enough here: in UTF-8 every byte of a multibyte character is 0x80 or
        // above, so a C0 or DEL byte is always a whole character.
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += ' '; // U+0080 to U+009F
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void appendHtmlText(std::string& out, std::string_view bytes) {
    // Only ASCII bytes can match a case, so multibyte characters pass through untouched.
    for (const char c : displayText(bytes)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

std::string htmlText(std::string_view bytes) {
    std::string out;
    appendHtmlText(out, bytes);
    return out;
}

std::string bbcodeText(std::string_view bytes) {
    std::string out;
    for (const char c : displayText(bytes)) {
        out += c;
        if (c == '[') {
            out += "\xE2\x80\x8B"; // U+200B
        }
    }
    return out;
}

std::string markdownText(std::string_view bytes) {
    constexpr std::string_view kSpecial = "\\`*_[]<>|~&#";
    std::string out;
    for (const char c : displayText(bytes)) {
        if (kSpecial.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

} // namespace war
