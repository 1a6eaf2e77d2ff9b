// The palette of an image of more than 256 colours: the colours that cover
// much of it stay exact, the rare ones take a near colour.

#include "war/GifWriter.h"

#include "DecodedGif.h"
#include "support/TempFolder.h"
#include "toolkit/RasterCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(GifPalette, AnImageOfManyColoursKeepsItsFlatColoursExactAndTheRestNear) {
    // A background, 40 stripes of colours of their own, and below them a
    // band of 4096 colours of one pixel each, as the smoothed edges of text
    // crossing lines give.
    constexpr int kWidth = 256;
    constexpr int kStripes = 40;
    tk::RasterCanvas image(kWidth, 64);
    const auto stripeColor = [](int i) { return tk::rgb(i * 6, 255 - i * 5, (i * 37) % 256); };
    for (int i = 0; i < kStripes; ++i) {
        image.setBrushColor(stripeColor(i));
        image.fillRect({i * 6, 0, i * 6 + 4, 40});
    }
    for (int y = 48; y < 64; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            image.setBrushColor(tk::rgb(x, (y - 48) * 16, 128));
            image.fillRect({x, y, x + 1, y + 1});
        }
    }

    fake::TempFolder folder;
    ASSERT_EQ(war::writeGifFile(image, folder.file("many.gif")), std::nullopt);
    const testing_war::DecodedGif gif = testing_war::decode(folder.file("many.gif"));
    ASSERT_EQ(gif.pixels.size(), image.pixels().size());
    EXPECT_EQ(gif.paletteSize, 256);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto at = static_cast<std::size_t>(y * kWidth + x);
            const tk::Color want = image.pixels()[at];
            const tk::Color got = gif.pixels[at];
            if (y < 48) {
                ASSERT_EQ(got, want) << x << ", " << y;
            } else {
                ASSERT_LE(std::abs(tk::redOf(want) - tk::redOf(got)), 16) << x << ", " << y;
                ASSERT_LE(std::abs(tk::greenOf(want) - tk::greenOf(got)), 16) << x << ", " << y;
                ASSERT_LE(std::abs(tk::blueOf(want) - tk::blueOf(got)), 16) << x << ", " << y;
            }
        }
    }
}

} // namespace
