/*
 * Converts between UTF-8 file names and std::filesystem::path. On Windows, valid UTF-8 goes in
 * through std::u8string, and any other bytes are widened one by one. The way back decodes the
 * native UTF-16 by hand. Elsewhere both directions copy the bytes unchanged.
 */
#include "toolkit/NativePath.h"

#include "toolkit/Utf8.h"

namespace tk {

#if defined(_WIN32)

std::filesystem::path pathFromUtf8(std::string_view name) {
    // Invalid UTF-8 falls through to the widening loop, so the result is a path in every case.
    if (isValidUtf8(name)) {
        return std::filesystem::path(std::u8string(name.begin(), name.end()));
    }
    std::wstring wide;
    wide.reserve(name.size());
    for (const char c : name) {
        // Going through unsigned char maps each byte 0x00..0xFF to the code point of the same
        // value, which is its Latin-1 meaning; a plain char cast would sign-extend bytes above
        // 0x7F.
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return std::filesystem::path(std::move(wide));
}

// UTF-16 to UTF-8 by hand: the library's conversion throws on a lone
// surrogate, which NTFS names may hold; it becomes U+FFFD here.
std::string utf8FromPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // Cast through char16_t so each unit is read as an unsigned 16-bit value before the range
        // tests.
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the low
            // unit is consumed by ++i.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

#else

std::filesystem::path pathFromUtf8(std::string_view name) {
    return std::filesystem::path(std::string(name));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    return path.string();
}

#endif

} // namespace tk
