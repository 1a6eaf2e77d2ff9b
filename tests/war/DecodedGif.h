/*
 * Reads a saved GIF back so that tests can compare it with the canvas it came from. decode loads
 * the whole file and takes the logical screen size and the frame count. It turns only the first
 * frame's colour indices into colours, using that frame's own colour map or, failing that, the
 * global one. Problems become test failures, and whatever was filled in so far is still returned.
 */
#pragma once

// A GIF file read back with giflib, for the tests of the saved graphs.

#include "toolkit/Color.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace testing_war {

// A deleter that lets unique_ptr close the file on every early return; the close error is ignored.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// A GIF file read back with giflib: its size, frames and colours.
struct DecodedGif {
    int width = 0;
    int height = 0;
    int frames = 0;
    int paletteSize = 0;
    std::vector<tk::Color> pixels;
};

inline DecodedGif decode(const std::filesystem::path& path) {
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.string().c_str(), &error));
    DecodedGif out;
    EXPECT_TRUE(gif) << path << ": " << GifErrorString(error);
    if (!gif) {
        return out;
    }
    EXPECT_EQ(DGifSlurp(gif.get()), GIF_OK) << path << ": " << GifErrorString(gif->Error);
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.frames = gif->ImageCount;
    if (gif->ImageCount < 1) {
        return out;
    }
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    EXPECT_NE(map, nullptr);
    if (map == nullptr) {
        return out;
    }
    out.paletteSize = map->ColorCount;
    // The pixel loop assumes the first frame covers the whole screen; these checks turn any other
    // case into a test failure.
    EXPECT_EQ(image.ImageDesc.Width, out.width);
    EXPECT_EQ(image.ImageDesc.Height, out.height);
    const auto count = static_cast<std::size_t>(image.ImageDesc.Width) *
                       static_cast<std::size_t>(image.ImageDesc.Height);
    for (std::size_t i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[image.RasterBits[i]];
        out.pixels.push_back(tk::rgb(c.Red, c.Green, c.Blue));
    }
    return out;
}

} // namespace testing_war
