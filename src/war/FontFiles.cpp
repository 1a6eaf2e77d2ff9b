/*
 * Chooses the font files for the graphs' text. defaultFontFiles gathers candidate families and
 * fallback faces: on builds with fontconfig, first from the system's configuration, then from
 * fixed paths. Those paths are the Windows font folder, or common Unix and macOS locations.
 * findFontFiles then keeps the first family whose regular face is a file, and each fallback that
 * is a file. Every list runs in order of preference, so an earlier entry wins whenever its file
 * exists.
 */
#include "war/FontFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#if defined(SKARVELL_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace war {

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    // An empty path is no file, and the error code keeps a failed check from throwing: the path
    // then counts as absent.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

#if defined(_WIN32)

std::string systemFontFolder() {
    const char* windows = std::getenv("WINDIR");
    // An unset or empty WINDIR falls back to the usual Windows folder.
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
    // Faces with Chinese, Japanese and Korean glyphs, tried in this order.
    return {fonts + "msyh.ttc", fonts + "msgothic.ttc", fonts + "malgun.ttf", fonts + "simsun.ttc"};
}

#else

#if defined(SKARVELL_HAVE_FONTCONFIG)

// Deleters that hand fontconfig objects back to fontconfig when their unique_ptr is destroyed.
struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetFree {
    void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
struct FontSetFree {
    void operator()(FcFontSet* f) const { FcFontSetDestroy(f); }
};

// The files of the fonts the system's font configuration lists for the
// pattern, sorted, so that the same fonts give the same choice.
std::vector<std::string> listedFiles(FcConfig* config, FcPattern* pattern) {
    std::vector<std::string> files;
    // Only the file property of each listed font is requested.
    const std::unique_ptr<FcObjectSet, ObjectSetFree> objects(FcObjectSetBuild(FC_FILE, nullptr));
    if (config == nullptr || pattern == nullptr || !objects) {
        return files;
    }
    const std::unique_ptr<FcFontSet, FontSetFree> set(FcFontList(config, pattern, objects.get()));
    if (!set) {
        return files;
    }
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            file != nullptr) {
            // The path is copied into a std::string before the font set is destroyed on return.
            files.emplace_back(reinterpret_cast<const char*>(file));
        }
    }
    // Sorting makes the choice independent of the order fontconfig lists fonts in, since faceFile
    // and configuredFallbacks both take the first path.
    std::ranges::sort(files);
    return files;
}

// One face of a family: upright, of normal width, of the weight given.
std::string faceFile(FcConfig* config, const char* family, int weight) {
    const std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    if (!pattern) {
        return {};
    }
    // A family name, a weight, an upright slant and a normal width narrow the list to the face
    // wanted. Every matching file is listed, and the first in sorted order wins.
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern.get(), FC_WIDTH, FC_WIDTH_NORMAL);
    const std::vector<std::string> files = listedFiles(config, pattern.get());
    return files.empty() ? std::string() : files.front();
}

// Verdana, as the graphs are described, else DejaVu Sans, where the
// system's font configuration knows them.
std::vector<FontFamilyFiles> configuredFamilies(FcConfig* config) {
    std::vector<FontFamilyFiles> families;
    for (const char* family : {"Verdana", "DejaVu Sans"}) {
        FontFamilyFiles files{faceFile(config, family, FC_WEIGHT_REGULAR),
                              faceFile(config, family, FC_WEIGHT_BOLD)};
        // A family is kept only if its regular face was found. A bold face that was not found
        // stays empty.
        if (!files.regular.empty()) {
            families.push_back(std::move(files));
        }
    }
    return families;
}

// A face for each of Chinese, Japanese and Korean that the configuration
// lists as covering the language.
std::vector<std::string> configuredFallbacks(FcConfig* config) {
    std::vector<std::string> fallbacks;
    for (const char* language : {"zh-cn", "ja", "ko"}) {
        const std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
        const std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> languages(FcLangSetCreate(),
                                                                                &FcLangSetDestroy);
        if (!pattern || !languages) {
            continue;
        }
        FcLangSetAdd(languages.get(), reinterpret_cast<const FcChar8*>(language));
        FcPatternAddLangSet(pattern.get(), FC_LANG, languages.get());
        const std::vector<std::string> files = listedFiles(config, pattern.get());
        // One collection file may cover several of the languages, so it is added once.
        if (!files.empty() && std::ranges::find(fallbacks, files.front()) == fallbacks.end()) {
            fallbacks.push_back(files.front());
        }
    }
    return fallbacks;
}

#endif

FontFamilyFiles dejaVuIn(const std::string& folder) {
    return {folder + "/DejaVuSans.ttf", folder + "/DejaVuSans-Bold.ttf"};
}

std::vector<FontFamilyFiles> candidateFamilies() {
    std::vector<FontFamilyFiles> families;
#if defined(SKARVELL_FONT_DIR)
    // The folder chosen at build time is tried before any system folder.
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
    // Verdana on macOS, first in the system's font folder and then in the shared one.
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
    // When no regular face exists, the first family's path is still named, so that loading fails
    // with that path. With no families at all it stays empty.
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
    std::vector<FontFamilyFiles> families;
    std::vector<std::string> fallbacks;
#if defined(SKARVELL_HAVE_FONTCONFIG)
    // The system's font configuration first; the places below stay as the
    // fallback where it finds nothing or is not set up.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        families = configuredFamilies(config);
        fallbacks = configuredFallbacks(config);
        // The configuration is released once both lists are built, as they hold copied paths.
        FcConfigDestroy(config);
    }
#endif
    // The fixed paths go after whatever fontconfig found, so they are tried only after it.
    for (FontFamilyFiles& family : candidateFamilies()) {
        families.push_back(std::move(family));
    }
    for (std::string& path : candidateFallbacks()) {
        // A fallback already found by fontconfig is not listed twice.
        if (std::ranges::find(fallbacks, path) == fallbacks.end()) {
            fallbacks.push_back(std::move(path));
        }
    }
    return findFontFiles(families, fallbacks);
}

} // namespace war
