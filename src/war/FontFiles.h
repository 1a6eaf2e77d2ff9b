#pragma once

#include <string>
#include <vector>

namespace war {

// The regular and the bold face of one font family, as files.
struct FontFamilyFiles {
    std::string regular;
    std::string bold;
};

// The files the graphs' text is drawn with: a regular face, a bold one
// (empty: the regular face is made bold), and faces that lend the glyphs the
// first one lacks, tried in order (Chinese, Japanese and Korean ones).
struct FontFiles {
    std::string regular;
    std::string bold;
    std::vector<std::string> fallbacks;
};

// The first family whose regular face exists, with its bold face if that
// exists too, and the fallbacks that exist. When no regular face exists, the
// first family's is named all the same, so that loading it fails with the
// path and the reason.
[[nodiscard]] FontFiles findFontFiles(const std::vector<FontFamilyFiles>& families,
                                      const std::vector<std::string>& fallbacks);

// The font of the graphs, as it would look on screen: Verdana, else DejaVu
// Sans, and faces for Chinese, Japanese and Korean, as the system's font
// configuration (fontconfig) finds them; where it finds none, DejaVu Sans
// from the folder chosen when Skarvell was built or from the places the
// common systems keep it. On Windows Verdana, else Arial, from the system's
// fonts.
[[nodiscard]] FontFiles defaultFontFiles();

} // namespace war
