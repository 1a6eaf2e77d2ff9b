#include "war/FontFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace war {

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

#if defined(_WIN32)

std::string systemFontFolder() {
    const char* windows = std::getenv("WINDIR");
    std::string folder = windows != nullptr && *windows != '\0' ? windows : "C:\\Windows";
    return folder + "\\Fonts\\";
}

std::vector<FontFamilyFiles> candidateFamilies() {
    const std::string fonts = systemFontFolder();
    return {
        {fonts + "verdana.ttf", fonts + "verdanab.ttf"},
        {fonts + "arial.ttf", fonts + "arialbd.ttf"},
        {fonts + "DejaVuSans.ttf", fonts + "DejaVuSans-Bold.ttf"},
    };
}

std::vector<std::string> candidateFallbacks() {
    const std::string fonts = systemFontFolder();
    return {fonts + "msyh.ttc", fonts + "msgothic.ttc", fonts + "malgun.ttf", fonts + "simsun.ttc"};
}

#else

FontFamilyFiles dejaVuIn(const std::string& folder) {
    return {folder + "/DejaVuSans.ttf", folder + "/DejaVuSans-Bold.ttf"};
}

std::vector<FontFamilyFiles> candidateFamilies() {
    std::vector<FontFamilyFiles> families;
#if defined(SKARVELL_FONT_DIR)
    families.push_back(dejaVuIn(SKARVELL_FONT_DIR));
#endif
    for (const char* folder : {
             "/usr/share/fonts/truetype/dejavu",   // Debian, Ubuntu
             "/usr/share/fonts/dejavu-sans-fonts", // Fedora
             "/usr/share/fonts/TTF",               // Arch
             "/usr/share/fonts/truetype",          // openSUSE
             "/usr/share/fonts/dejavu",            // Gentoo
             "/usr/local/share/fonts/dejavu",      // FreeBSD
         }) {
        families.push_back(dejaVuIn(folder));
    }
    families.push_back({"/System/Library/Fonts/Supplemental/Verdana.ttf",
                        "/System/Library/Fonts/Supplemental/Verdana Bold.ttf"});
    families.push_back({"/Library/Fonts/Verdana.ttf", "/Library/Fonts/Verdana Bold.ttf"});
    return families;
}

std::vector<std::string> candidateFallbacks() {
    return {
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
        "/System/Library/Fonts/PingFang.ttc",
    };
}

#endif

} // namespace

FontFiles findFontFiles(const std::vector<FontFamilyFiles>& families,
                        const std::vector<std::string>& fallbacks) {
    FontFiles files;
    for (const FontFamilyFiles& family : families) {
        if (isFile(family.regular)) {
            files.regular = family.regular;
            files.bold = isFile(family.bold) ? family.bold : std::string();
            break;
        }
    }
    if (files.regular.empty() && !families.empty()) {
        files.regular = families.front().regular;
    }
    for (const std::string& path : fallbacks) {
        if (isFile(path)) {
            files.fallbacks.push_back(path);
        }
    }
    return files;
}

FontFiles defaultFontFiles() {
    return findFontFiles(candidateFamilies(), candidateFallbacks());
}

} // namespace war
