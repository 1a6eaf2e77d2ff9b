/*
 * Draws into a row-major vector of colours. Every write goes through plot, which clips to both a
 * given rectangle and the buffer and keeps 24 bits of colour. fillRect and the pen go through
 * plot. lineTo walks only the steps near the buffer and stamps a square pen at each one. Text asks
 * the TextRasterizer for a coverage mask and blends it pixel by pixel in quantised steps. The pen
 * position set by moveTo and lineTo carries from one line call to the next.
 */
#include "toolkit/RasterCanvas.h"

#include "toolkit/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tk {

namespace {

constexpr Color kRgbMask = 0xFFFFFF;
// A wider pen than this is drawn this wide.
constexpr int kWidestPen = 64;
// Dotted pens: so many pixels drawn, then so many skipped.
constexpr std::int64_t kDotRun = 2;
// Text: points at the screen's 96 dots per inch, and the steps of coverage
// that are blended.
constexpr int kDotsPerInch = 96;
constexpr int kPointsPerInch = 72;
constexpr int kLargestFontPixels = 1000;
constexpr int kCoverageSteps = 4;

// i * delta / steps rounded to the nearest integer, halves upwards; steps > 0
// and |delta| <= steps. The product of two coordinate differences needs up to
// 65 bits.
std::int64_t scaledStep(std::int64_t i, std::int64_t delta, std::int64_t steps) {
#if defined(__SIZEOF_INT128__)
    using Wide = __int128;
    // floor((2*i*delta + steps) / (2*steps)) equals floor(i*delta/steps + 1/2). Example: i=1,
    // delta=-2, steps=3 gives twice=-1 and d=6. Division truncates to 0, and the negative
    // remainder moves it to -1, the rounding of -0.67.
    const Wide twice = 2 * static_cast<Wide>(i) * delta + steps;
    const Wide d = 2 * static_cast<Wide>(steps);
    Wide q = twice / d;
    if (twice % d != 0 && twice < 0) {
        --q; // floor, not toward zero
    }
    return static_cast<std::int64_t>(q);
#else
    const long double exact = static_cast<long double>(i) * delta / steps;
    return static_cast<std::int64_t>(std::floor(exact + 0.5L));
#endif
}

bool inside(std::int64_t x, std::int64_t y, const Rect& clip) {
    return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
}

} // namespace

// Negative sizes give an empty buffer. Pixels start white. The font starts with an empty name at 8
// pt, which is 11 pixels.
RasterCanvas::RasterCanvas(int width, int height, TextRasterizer* text)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height),
               colors::kWhite),
      m_text(text), m_font{std::string(), pixelsOfPoints(kDefaultFontPt), false} {}

int RasterCanvas::pixelsOfPoints(int sizePt) {
    // In 64 bits so a huge sizePt cannot overflow before the clamp. Example: 8 pt gives (768 + 36)
    // / 72 = 11. Zero or negative sizes clamp to 1.
    const std::int64_t pixels =
        (static_cast<std::int64_t>(sizePt) * kDotsPerInch + kPointsPerInch / 2) / kPointsPerInch;
    return static_cast<int>(std::clamp<std::int64_t>(pixels, 1, kLargestFontPixels));
}

Color RasterCanvas::pixel(int x, int y) const {
    if (!inside(x, y, bounds())) {
        return colors::kBlack;
    }
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                    static_cast<std::size_t>(x)];
}

void RasterCanvas::setFont(std::string_view name, int sizePt, bool bold) {
    // An empty name or a non-positive size keeps the current value; bold is always replaced.
    if (!name.empty()) {
        m_font.name = std::string(name);
    }
    if (sizePt > 0) {
        m_font.pixelSize = pixelsOfPoints(sizePt);
    }
    m_font.bold = bold;
}

void RasterCanvas::setPen(Color c, PenStyle style, int width) {
    m_penColor = c;
    m_penStyle = style;
    m_penWidth = std::clamp(width, 1, kWidestPen);
}

void RasterCanvas::plot(int x, int y, Color c, const Rect& clip) {
    // Checking the buffer as well as the clip keeps a caller's clip that reaches past the buffer
    // from indexing outside it.
    if (!inside(x, y, clip) || !inside(x, y, bounds())) {
        return;
    }
    m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
             static_cast<std::size_t>(x)] = c & kRgbMask;
}

void RasterCanvas::fillRect(const Rect& r) {
    // Clamping first means the loops visit only buffer pixels; an inverted or empty rectangle
    // draws nothing.
    const int left = std::max(r.left, 0);
    const int top = std::max(r.top, 0);
    const int right = std::min(r.right, m_width);
    const int bottom = std::min(r.bottom, m_height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            plot(x, y, m_brushColor, bounds());
        }
    }
}

// The font colour over the pixel in so many steps of kCoverageSteps, each
// component rounded.
void RasterCanvas::blend(int x, int y, int coverage) {
    // Maps coverage 0..255 to steps 0..4, rounded: 31 gives 0 and leaves the pixel untouched,
    // while 32 gives 1. For mix with step 2, under 255 and over 0 gives (510 + 2) / 4 = 128.
    const int step = (coverage * kCoverageSteps + 127) / 255;
    if (step == 0) {
        return;
    }
    // There is no bounds check here: drawText is only called with a clip inside the buffer, so
    // every (x, y) it passes lies within it.
    Color& c = m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                        static_cast<std::size_t>(x)];
    const auto mix = [step](int under, int over) {
        return (under * (kCoverageSteps - step) + over * step + kCoverageSteps / 2) /
               kCoverageSteps;
    };
    c = rgb(mix(redOf(c), redOf(m_fontColor)), mix(greenOf(c), greenOf(m_fontColor)),
            mix(blueOf(c), blueOf(m_fontColor)));
}

void RasterCanvas::drawText(const Rect& clip, int x, int y, std::string_view text) {
    // No rasterizer, an empty or inverted clip, or empty text draws nothing.
    if (m_text == nullptr || clip.left >= clip.right || clip.top >= clip.bottom || text.empty()) {
        return;
    }
    const CoverageMask mask = m_text->render(m_font, codePointsOf(text));
    // A mask whose coverage size disagrees with width x height is dropped before it is indexed.
    if (mask.width <= 0 || mask.height <= 0 ||
        mask.coverage.size() !=
            static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height)) {
        return;
    }
    // Only the rows and columns of the mask that land inside the clip.
    const std::int64_t left = static_cast<std::int64_t>(x) + mask.left;
    const std::int64_t top = static_cast<std::int64_t>(y) + mask.top;
    const std::int64_t firstCol = std::max<std::int64_t>(0, clip.left - left);
    const std::int64_t lastCol = std::min<std::int64_t>(mask.width, clip.right - left);
    const std::int64_t firstRow = std::max<std::int64_t>(0, clip.top - top);
    const std::int64_t lastRow = std::min<std::int64_t>(mask.height, clip.bottom - top);
    for (std::int64_t row = firstRow; row < lastRow; ++row) {
        for (std::int64_t col = firstCol; col < lastCol; ++col) {
            const std::uint8_t coverage =
                mask.coverage[static_cast<std::size_t>(row * mask.width + col)];
            if (coverage != 0) {
                blend(static_cast<int>(left + col), static_cast<int>(top + row), coverage);
            }
        }
    }
}

void RasterCanvas::textRect(const Rect& clip, int x, int y, std::string_view text) {
    // Intersected with the buffer because blend writes without checking bounds.
    const Rect within{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, m_width),
                      std::min(clip.bottom, m_height)};
    drawText(within, x, y, text);
}

void RasterCanvas::textOut(int x, int y, std::string_view text) {
    drawText(bounds(), x, y, text);
}

int RasterCanvas::textWidth(std::string_view text) {
    return m_text != nullptr ? m_text->textWidth(m_font, codePointsOf(text)) : 0;
}

// The text is ignored: the answer is the current font's line height.
int RasterCanvas::textHeight(std::string_view) {
    return m_text != nullptr ? m_text->lineHeight(m_font) : 0;
}

void RasterCanvas::moveTo(int x, int y) {
    m_penX = x;
    m_penY = y;
}

void RasterCanvas::plotPen(int x, int y) {
    // The square is centred with the extra pixel of an even width to the right and below. Width 4
    // gives before = 1, covering x-1..x+2; width 1 covers only (x, y).
    const int before = (m_penWidth - 1) / 2;
    for (int dy = 0; dy < m_penWidth; ++dy) {
        for (int dx = 0; dx < m_penWidth; ++dx) {
            const std::int64_t px = static_cast<std::int64_t>(x) - before + dx;
            const std::int64_t py = static_cast<std::int64_t>(y) - before + dy;
            if (inside(px, py, bounds())) {
                plot(static_cast<int>(px), static_cast<int>(py), m_penColor, bounds());
            }
        }
    }
}

// Steps along the longer axis, one pixel per step, the other coordinate
// rounded to the nearest pixel. Only the steps that can reach the buffer are
// walked, so a line to a far point costs no more than one across the image.
void RasterCanvas::lineTo(int x, int y) {
    const std::int64_t x0 = m_penX;
    const std::int64_t y0 = m_penY;
    // Differences of two ints are taken in 64 bits, since they can exceed int's range.
    const std::int64_t dx = static_cast<std::int64_t>(x) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y) - y0;
    m_penX = x;
    m_penY = y;

    // When |dx| equals |dy|, the line steps along x.
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t steps = alongX ? std::llabs(dx) : std::llabs(dy);
    // A zero-length line only moves the pen. Because last is steps - 1, the end point itself is
    // never drawn.
    if (steps == 0) {
        return;
    }
    const std::int64_t majorStart = alongX ? x0 : y0;
    const std::int64_t majorDir = (alongX ? dx : dy) > 0 ? 1 : -1;
    const std::int64_t minorStart = alongX ? y0 : x0;
    const std::int64_t minorDelta = alongX ? dy : dx;
    const std::int64_t majorSize = alongX ? m_width : m_height;
    // The margin is one pen width, so a wide pen centred just outside the buffer still paints its
    // inner edge.
    const std::int64_t margin = m_penWidth;

    // Steps i whose major coordinate majorStart + i * majorDir lies within
    // [-margin, majorSize + margin).
    std::int64_t first = 0;
    std::int64_t last = steps - 1;
    if (majorDir > 0) {
        // Example: majorStart -100 with margin 1 gives first = 99, whose major coordinate is -1.
        first = std::max(first, -margin - majorStart);
        last = std::min(last, majorSize + margin - 1 - majorStart);
    } else {
        // Stepping backwards, major = majorStart - i, so the bounds on i swap: i must be at least
        // majorStart - (majorSize + margin - 1) and at most majorStart + margin.
        first = std::max(first, majorStart - (majorSize + margin - 1));
        last = std::min(last, majorStart + margin);
    }
    for (std::int64_t i = first; i <= last; ++i) {
        // Dots count from the line's start even when the walk begins later, so steps 0 and 1 are
        // drawn, 2 and 3 skipped, and so on.
        if (m_penStyle == PenStyle::Dot && (i / kDotRun) % 2 != 0) {
            continue;
        }
        const std::int64_t major = majorStart + i * majorDir;
        const std::int64_t minor = minorStart + scaledStep(i, minorDelta, steps);
        const std::int64_t px = alongX ? major : minor;
        const std::int64_t py = alongX ? minor : major;
        // The minor coordinate is tested here too, since a steep line can step along x while y is
        // far off the buffer.
        if (px < -margin || py < -margin || px > m_width + margin || py > m_height + margin) {
            continue;
        }
        plotPen(static_cast<int>(px), static_cast<int>(py));
    }
}

void RasterCanvas::drawImage(int, int, int) {}

} // namespace tk
