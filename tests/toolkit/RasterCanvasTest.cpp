// The canvas that draws into memory, and how it draws text through its
// rasterizer.

#include "toolkit/RasterCanvas.h"
#include "toolkit/TextRasterizer.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr tk::Color kInk = tk::rgb(200, 10, 30);
constexpr tk::Color kPaper = tk::colors::kWhite;

// The pixels of a colour, as (x, y) pairs.
std::set<std::pair<int, int>> pixelsOf(const tk::RasterCanvas& canvas, tk::Color c) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) == c) {
                out.emplace(x, y);
            }
        }
    }
    return out;
}

using Pixels = std::set<std::pair<int, int>>;

TEST(RasterCanvas, StartsWhiteAndFillsRectanglesWithoutTheirRightAndBottomEdges) {
    tk::RasterCanvas canvas(6, 4);
    EXPECT_EQ(canvas.pixels().size(), 24U);
    EXPECT_EQ(pixelsOf(canvas, kPaper).size(), 24U);

    canvas.setBrushColor(kInk);
    canvas.fillRect({1, 1, 3, 3});
    EXPECT_EQ(pixelsOf(canvas, kInk), (Pixels{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));

    // Clipped at every edge, also far beyond.
    canvas.setBrushColor(tk::colors::kNavy);
    canvas.fillRect({-1'000'000, 3, 1'000'000, 1'000'000});
    EXPECT_EQ(pixelsOf(canvas, tk::colors::kNavy).size(), 6U);
    canvas.fillRect({4, 0, 2, 2}); // inverted: nothing
    EXPECT_EQ(pixelsOf(canvas, tk::colors::kNavy).size(), 6U);

    // Only the low 24 bits are a colour.
    canvas.setBrushColor(0x7F000000 | kInk);
    canvas.fillRect({0, 0, 1, 1});
    EXPECT_EQ(canvas.pixel(0, 0), kInk);
    EXPECT_EQ(canvas.pixel(-1, 0), tk::colors::kBlack);
    EXPECT_EQ(canvas.pixel(6, 0), tk::colors::kBlack);
}

// A rasterizer whose every character is a block of three columns, four
// pixels apart, as high as the font's pixel size, drawn from (1, 2) off the
// origin. Its columns cover all, half, a sixth and a twelfth of a pixel.
class BlockText final : public tk::TextRasterizer {
public:
    static constexpr int kLeft = 1;
    static constexpr int kTop = 2;
    static constexpr int kAdvance = 4;
    static constexpr std::array<std::uint8_t, 4> kColumns{255, 128, 40, 20};

    int textWidth(const tk::FontSpec& font, std::u32string_view text) override {
        seen(font, text);
        return kAdvance * static_cast<int>(text.size());
    }
    int lineHeight(const tk::FontSpec& font) override { return font.pixelSize + 3; }
    tk::CoverageMask render(const tk::FontSpec& font, std::u32string_view text) override {
        seen(font, text);
        tk::CoverageMask mask;
        if (text.empty()) {
            return mask;
        }
        mask.left = kLeft;
        mask.top = kTop;
        mask.width = kAdvance * static_cast<int>(text.size());
        mask.height = font.pixelSize;
        mask.coverage.resize(static_cast<std::size_t>(mask.width * mask.height));
        for (int y = 0; y < mask.height; ++y) {
            for (int x = 0; x < mask.width; ++x) {
                mask.coverage[static_cast<std::size_t>(y * mask.width + x)] =
                    kColumns[static_cast<std::size_t>(x % kAdvance)];
            }
        }
        return mask;
    }

    tk::FontSpec lastFont;
    std::u32string lastText;

private:
    void seen(const tk::FontSpec& font, std::u32string_view text) {
        lastFont = font;
        lastText = std::u32string(text);
    }
};

TEST(RasterCanvas, EmptyOrNegativeSizesHoldNoPixels) {
    BlockText text;
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, -3}}) {
        tk::RasterCanvas canvas(w, h, &text);
        EXPECT_TRUE(canvas.pixels().empty());
        canvas.setBrushColor(kInk);
        canvas.fillRect({0, 0, 5, 5});
        canvas.moveTo(0, 0);
        canvas.lineTo(5, 5);
        canvas.textOut(0, 0, "Hi");
        EXPECT_TRUE(canvas.pixels().empty());
    }
}

TEST(RasterCanvas, LinesRunUpToTheirEndPoint) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        Pixels pixels;
    };
    const Case cases[] = {
        {"across", 1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"leftwards", 5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        {"down", 3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}}},
        {"up", 3, 3, 3, 0, {{3, 3}, {3, 2}, {3, 1}}},
        {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {"steep upwards", 1, 4, 0, 0, {{1, 4}, {1, 3}, {1, 2}, {0, 1}}},
        {"a point", 2, 2, 2, 2, {}},
        {"clipped", -2, 1, 2, 1, {{0, 1}, {1, 1}}},
        {"outside", -5, -5, 5, -5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::RasterCanvas canvas(6, 5);
        canvas.setPen(kInk, tk::PenStyle::Solid, 1);
        canvas.moveTo(c.x0, c.y0);
        canvas.lineTo(c.x1, c.y1);
        EXPECT_EQ(pixelsOf(canvas, kInk), c.pixels);
    }
}

TEST(RasterCanvas, AFarLineDrawsItsVisiblePartOnly) {
    // From far outside to far outside, through the middle of the image:
    // exactly the image's row, and without walking two billion steps.
    tk::RasterCanvas canvas(50, 10);
    canvas.setPen(kInk, tk::PenStyle::Solid, 1);
    canvas.moveTo(-2'000'000'000, 5);
    canvas.lineTo(2'000'000'000, 5);
    Pixels row;
    for (int x = 0; x < 50; ++x) {
        row.emplace(x, 5);
    }
    EXPECT_EQ(pixelsOf(canvas, kInk), row);

    // A steep far line keeps its slope where it crosses.
    tk::RasterCanvas steep(10, 10);
    steep.setPen(kInk, tk::PenStyle::Solid, 1);
    steep.moveTo(-1'000'000'000, -1'000'000'000);
    steep.lineTo(1'000'000'000, 1'000'000'000);
    EXPECT_EQ(pixelsOf(steep, kInk).size(), 10U);
    EXPECT_EQ(steep.pixel(7, 7), kInk);
}

TEST(RasterCanvas, ADottedPenDrawsTwoPixelsAndSkipsTwo) {
    tk::RasterCanvas canvas(12, 3);
    canvas.setPen(kInk, tk::PenStyle::Dot, 1);
    canvas.moveTo(0, 1);
    canvas.lineTo(11, 1);
    EXPECT_EQ(pixelsOf(canvas, kInk), (Pixels{{0, 1}, {1, 1}, {4, 1}, {5, 1}, {8, 1}, {9, 1}}));
}

TEST(RasterCanvas, AWidePenDrawsASquareAtEachStep) {
    tk::RasterCanvas canvas(8, 5);
    canvas.setPen(kInk, tk::PenStyle::Solid, 3);
    canvas.moveTo(2, 2);
    canvas.lineTo(4, 2);
    // Steps at x 2 and 3, each a 3 x 3 square around the step.
    Pixels expected;
    for (int x = 1; x <= 4; ++x) {
        for (int y = 1; y <= 3; ++y) {
            expected.emplace(x, y);
        }
    }
    EXPECT_EQ(pixelsOf(canvas, kInk), expected);
}

// The font colour over the paper in so many quarters, as the canvas blends.
tk::Color quarters(tk::Color paper, tk::Color ink, int steps) {
    const auto mix = [&](int under, int over) {
        return (under * (4 - steps) + over * steps + 2) / 4;
    };
    return tk::rgb(mix(tk::redOf(paper), tk::redOf(ink)), mix(tk::greenOf(paper), tk::greenOf(ink)),
                   mix(tk::blueOf(paper), tk::blueOf(ink)));
}

TEST(RasterCanvas, BlendsTheRasterizersCoverageInTheFontColourInQuarters) {
    BlockText text;
    tk::RasterCanvas canvas(30, 20, &text);
    canvas.setBrushColor(tk::colors::kNavy);
    canvas.fillRect({0, 0, 30, 20});
    canvas.setFont("Verdana", 8, false);
    canvas.setFontColor(kInk);
    canvas.textOut(2, 3, "AB");

    EXPECT_EQ(text.lastFont, (tk::FontSpec{"Verdana", 11, false}));
    EXPECT_EQ(text.lastText, U"AB");
    // Full, half and a sixth of a pixel give four, two and one quarters of
    // the ink; a twelfth leaves the pixel as it was.
    const std::array<int, 4> steps{4, 2, 1, 0};
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            const int col = x - 2 - BlockText::kLeft;
            const int row = y - 3 - BlockText::kTop;
            const bool inMask = col >= 0 && col < 8 && row >= 0 && row < 11;
            const int quarter = inMask ? steps[static_cast<std::size_t>(col % 4)] : 0;
            ASSERT_EQ(canvas.pixel(x, y), quarters(tk::colors::kNavy, kInk, quarter))
                << x << ", " << y;
        }
    }
    EXPECT_EQ(canvas.textWidth("AB"), 8);
    EXPECT_EQ(canvas.textHeight("AB"), 14);

    canvas.setFont("", 6, true); // no name: the family stays
    EXPECT_EQ(canvas.textWidth("x"), 4);
    EXPECT_EQ(text.lastFont, (tk::FontSpec{"Verdana", 8, true}));
}

TEST(RasterCanvas, FontSizesArePointsAtNinetySixDotsPerInch) {
    struct Case {
        int points;
        int pixels;
    };
    for (const Case c : {Case{6, 8}, Case{8, 11}, Case{9, 12}, Case{10, 13}, Case{12, 16},
                         Case{1, 1}, Case{INT_MAX, 1000}}) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(tk::RasterCanvas::pixelsOfPoints(c.points), c.pixels);
        tk::RasterCanvas canvas(1, 1);
        canvas.setFont("Verdana", c.points, false);
        EXPECT_EQ(canvas.font().pixelSize, c.pixels);
        // A size of 0 or less keeps the one before.
        canvas.setFont("Verdana", 0, false);
        canvas.setFont("Verdana", -4, false);
        EXPECT_EQ(canvas.font().pixelSize, c.pixels);
    }
    EXPECT_EQ(tk::RasterCanvas(1, 1).font().pixelSize, 11); // 8 pt before any setFont
}

TEST(RasterCanvas, HandsTheRasterizerTheCharactersAsTheScreenReadsThem) {
    BlockText text;
    tk::RasterCanvas canvas(40, 20, &text);
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string characters;
    };
    const Case cases[] = {
        {"UTF-8", "Bj\xC3\xB6rn", U"Bj\u00F6rn"},
        {"Latin-1", "Bj\xF6rn", U"Bj\u00F6rn"},
        {"Cyrillic in UTF-8", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", U"\u0418\u0432\u0430\u043D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas.textOut(0, 0, c.bytes);
        EXPECT_EQ(text.lastText, c.characters);
        text.lastText.clear();
        EXPECT_EQ(canvas.textWidth(c.bytes), 4 * static_cast<int>(c.characters.size()));
        EXPECT_EQ(text.lastText, c.characters);
    }
}

TEST(RasterCanvas, TextIsClippedToItsRectangleAndTheImage) {
    BlockText text;
    tk::RasterCanvas canvas(30, 12, &text);
    canvas.setFontColor(kInk);
    canvas.textRect({0, 0, 8, 5}, 2, 1, "LLL");
    // Full-coverage columns at x 3 and 7, rows from 3 up to the clip's 5.
    EXPECT_EQ(pixelsOf(canvas, kInk), (Pixels{{3, 3}, {3, 4}, {7, 3}, {7, 4}}));

    // Far off in every direction, and across the edges: nothing breaks.
    tk::RasterCanvas edges(10, 10, &text);
    edges.setFontColor(kInk);
    for (const auto& [x, y, line] :
         {std::tuple{INT_MIN, INT_MIN, "LL"}, std::tuple{INT_MAX, INT_MAX, "LL"},
          std::tuple{INT_MIN, 0, "LL"}, std::tuple{-4, -9, "LL"}, std::tuple{7, 6, "L"}}) {
        edges.textOut(x, y, line);
    }
    EXPECT_EQ(pixelsOf(edges, kInk), (Pixels{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {8, 8}, {8, 9}}));
}

TEST(RasterCanvas, WithoutARasterizerTextDrawsNothingAndMeasuresNothing) {
    tk::RasterCanvas canvas(20, 10);
    canvas.setFontColor(kInk);
    canvas.textOut(0, 0, "Hello");
    canvas.textRect({0, 0, 20, 10}, 0, 0, "Hello");
    EXPECT_EQ(pixelsOf(canvas, kPaper).size(), 200U);
    EXPECT_EQ(canvas.textWidth("Hello"), 0);
    EXPECT_EQ(canvas.textHeight("Hello"), 0);
}

} // namespace
