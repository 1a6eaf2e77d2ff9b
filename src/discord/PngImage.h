#pragma once

#include "toolkit/RasterCanvas.h"

#include <string>

namespace discord {

// The image as a PNG file's bytes: 8-bit RGB, no interlace, each row with
// the "Up" filter (the graphs repeat rows), compressed with zlib. An image
// without pixels gives an empty string.
[[nodiscard]] std::string encodePng(const tk::RasterCanvas& image);

} // namespace discord
