#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// A font as a canvas asks for it: the family's name, the size of its em
// square in pixels and its weight.
struct FontSpec {
    std::string name;
    int pixelSize = 0;
    bool bold = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// How much of each pixel a line of text covers: 0 nothing, 255 all of it.
// The mask's top-left pixel lies at (left, top) from the text's origin.
struct CoverageMask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage; // row by row, width x height

    // The coverage of the pixel at (x, y) from the text's origin; 0 outside.
    [[nodiscard]] std::uint8_t at(int x, int y) const {
        const int col = x - left;
        const int row = y - top;
        if (col < 0 || row < 0 || col >= width || row >= height) {
            return 0;
        }
        return coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(col)];
    }
};

// Draws text for a canvas that has no windowing system of its own: it
// measures a line of characters and renders it as coverage, which the canvas
// blends in its font colour. The origin of a line is the top-left corner of
// its cell, as for the screen's text: the glyphs stand on a base line one
// ascent below it.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;

    // The width of the line: where a character after it would start.
    [[nodiscard]] virtual int textWidth(const FontSpec& font, std::u32string_view text) = 0;
    // The height of a line: ascent plus descent.
    [[nodiscard]] virtual int lineHeight(const FontSpec& font) = 0;
    // The line's glyphs; an empty mask when nothing shows.
    [[nodiscard]] virtual CoverageMask render(const FontSpec& font, std::u32string_view text) = 0;
};

} // namespace tk
