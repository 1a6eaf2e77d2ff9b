#pragma once

#include "toolkit/TextRasterizer.h"
#include "war/FontFiles.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace war {

// Draws the text of the saved graphs with FreeType from font files. Every
// family name is drawn in the one family of the files (the graphs ask for
// Verdana; DejaVu Sans has its proportions). A bold font takes the bold
// face, or the regular one made bold when there is none. A character that
// face lacks comes from the first fallback face that has it, or else shows
// as the face's box for a missing glyph, as on screen; control characters
// take no room and show nothing. Glyphs are hinted lightly and smoothed.
//
// The files are loaded on first use, the fallbacks only when a character
// needs them. When the regular face cannot be loaded, text takes no room and
// draws nothing, and takeProblem() says why. Rendered glyphs are kept for the
// next time, up to a bound. For one thread.
class FontRasterizer final : public tk::TextRasterizer {
public:
    explicit FontRasterizer(FontFiles files);
    ~FontRasterizer() override;
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    [[nodiscard]] int textWidth(const tk::FontSpec& font, std::u32string_view text) override;
    [[nodiscard]] int lineHeight(const tk::FontSpec& font) override;
    [[nodiscard]] tk::CoverageMask render(const tk::FontSpec& font,
                                          std::u32string_view text) override;

    // Why text cannot be drawn, naming the file and the reason, the first
    // time it is asked: the problem is told once. Nothing when the font is
    // loaded.
    [[nodiscard]] std::optional<std::string> takeProblem();

private:
    struct Engine;
    Engine& engine();

    FontFiles m_files;
    std::unique_ptr<Engine> m_engine;
};

// The font the graph export draws with, from defaultFontFiles(), made on
// first use and kept for the program's life.
[[nodiscard]] FontRasterizer& graphFont();

} // namespace war
