#pragma once

#include "toolkit/Canvas.h"
#include "toolkit/Color.h"
#include "toolkit/TextRasterizer.h"

#include <string_view>
#include <vector>

namespace tk {

// A canvas that draws into a buffer of width x height pixels in memory, with
// no windowing system: the graphs are drawn onto it to be saved as images.
//
// Like the screen's canvas, rectangles and lines exclude their right and
// bottom edges and their end point: fillRect({0, 0, w, h}) covers the whole
// buffer, and lineTo(x, y) draws up to the pixel before (x, y). A dotted pen
// draws two pixels, skips two, counted along the line from its start.
// Everything outside the buffer is clipped. Colours keep their low 24 bits
// (0x00BBGGRR); the image list is not available here, so drawImage draws
// nothing.
//
// Text goes through the text rasterizer given at construction, with the
// top-left corner of its line at (x, y), transparently over what is there.
// Its bytes are read as the screen reads them (see codePointsOf). Font sizes
// are points at 96 dots per inch, as on the screen: 8 pt is 11 pixels. The
// glyphs' coverage is blended in the font colour over the pixels in five
// steps (none, a quarter, half, three quarters, all), so that smooth edges
// add few colours and an image keeps within a GIF's palette. Without a
// rasterizer, text draws nothing and measures 0.
class RasterCanvas final : public Canvas {
public:
    // The size of a font before setFont, in points.
    static constexpr int kDefaultFontPt = 8;

    // Sizes below 0 count as 0. The rasterizer, if any, outlives the canvas.
    RasterCanvas(int width, int height, TextRasterizer* text = nullptr);

    // The pixels of a font size in points, rounded: 96 / 72 per point,
    // within 1 and 1000.
    [[nodiscard]] static int pixelsOfPoints(int sizePt);

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    // The colour at (x, y); black outside the buffer.
    [[nodiscard]] Color pixel(int x, int y) const;
    // Row by row from the top left, width x height values.
    [[nodiscard]] const std::vector<Color>& pixels() const { return m_pixels; }
    // The font text is drawn in, as the rasterizer is asked for it.
    [[nodiscard]] const FontSpec& font() const { return m_font; }

    void setFontColor(Color c) override { m_fontColor = c; }
    [[nodiscard]] Color fontColor() const override { return m_fontColor; }
    void setFont(std::string_view name, int sizePt, bool bold) override;
    void setBrushColor(Color c) override { m_brushColor = c; }
    [[nodiscard]] Color brushColor() const override { return m_brushColor; }
    void setPen(Color c, PenStyle style, int width) override;

    void fillRect(const Rect& r) override;
    void textRect(const Rect& clip, int x, int y, std::string_view text) override;
    void textOut(int x, int y, std::string_view text) override;
    [[nodiscard]] int textWidth(std::string_view text) override;
    [[nodiscard]] int textHeight(std::string_view text) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void drawImage(int x, int y, int imageIndex) override;

private:
    void plot(int x, int y, Color c, const Rect& clip);
    void blend(int x, int y, int coverage);
    void plotPen(int x, int y);
    void drawText(const Rect& clip, int x, int y, std::string_view text);
    [[nodiscard]] Rect bounds() const { return Rect{0, 0, m_width, m_height}; }

    int m_width;
    int m_height;
    std::vector<Color> m_pixels;
    Color m_fontColor = colors::kBlack;
    Color m_brushColor = colors::kWhite;
    Color m_penColor = colors::kBlack;
    PenStyle m_penStyle = PenStyle::Solid;
    int m_penWidth = 1;
    TextRasterizer* m_text;
    FontSpec m_font;
    int m_penX = 0;
    int m_penY = 0;
};

} // namespace tk
