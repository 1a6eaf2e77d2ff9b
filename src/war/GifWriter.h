#pragma once

#include "toolkit/Color.h"
#include "toolkit/RasterCanvas.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace war {

// An image as a GIF holds it: at most 256 colours and one palette index per
// pixel.
struct IndexedImage {
    std::vector<tk::Color> palette;    // 0x00BBGGRR, at most 256
    std::vector<std::uint8_t> indexes; // row by row, one per pixel
};

// The image with a palette of its own colours, in the order they first
// appear from the top left. An image of more than 256 colours takes a
// palette of 256 chosen by median cut instead: colours that cover much of
// the image, such as the background and the lines, keep their exact value,
// and the rare ones (the smoothed edges of text over a line) take a near
// one.
[[nodiscard]] IndexedImage indexedImage(const tk::RasterCanvas& image);

// The image as the bytes of a single-frame GIF file, or why it cannot be
// one (a side of 0 or above 65535 pixels).
struct GifBytes {
    std::optional<std::string> bytes;
    std::string error;
};
[[nodiscard]] GifBytes gifBytesOf(const tk::RasterCanvas& image);

// Writes the image as a single-frame GIF file at path, readable by everyone
// (mode 0644), through tk::writeFileAtomically: the file appears whole or not
// at all, and a folder or a file whose owner has no write permission is
// refused. Returns nothing on success, otherwise a message naming the path
// and the reason; the old file then stays as it was and no temporary file
// is left.
[[nodiscard]] std::optional<std::string> writeGifFile(const tk::RasterCanvas& image,
                                                      const std::filesystem::path& path);

} // namespace war
