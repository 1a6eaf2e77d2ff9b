#include "war/GifWriter.h"

#include "toolkit/AtomicFile.h"
#include "toolkit/NativePath.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace fs = std::filesystem;

namespace war {

namespace {

constexpr std::size_t kMaxColors = 256;
constexpr tk::Color kRgbMask = 0xFFFFFF;
constexpr int kColorResolution = 8; // bits per component in the palette

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        static_cast<void>(EGifCloseFile(gif, &error));
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

struct ColorMapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMapHandle = std::unique_ptr<ColorMapObject, ColorMapFreer>;

struct ColorCount {
    tk::Color color;
    std::uint32_t count;
};

int componentOf(tk::Color c, int channel) {
    return (c >> (8 * channel)) & 0xFF;
}

// A box of the median cut: a range of the colour table, and the channel
// (0 red, 1 green, 2 blue) over which its colours spread the most.
struct Box {
    std::size_t begin;
    std::size_t end;
    int channel = 0;
    int spread = 0;
};

Box boxOf(const std::vector<ColorCount>& colors, std::size_t begin, std::size_t end) {
    Box box{begin, end};
    for (int channel = 0; channel < 3; ++channel) {
        int low = 255;
        int high = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const int v = componentOf(colors[i].color, channel);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (high - low > box.spread) {
            box.spread = high - low;
            box.channel = channel;
        }
    }
    return box;
}

// Splits the box at the median of its pixels along its widest channel,
// leaving at least one colour on each side.
std::pair<Box, Box> split(std::vector<ColorCount>& colors, const Box& box) {
    const auto first = colors.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = colors.begin() + static_cast<std::ptrdiff_t>(box.end);
    std::sort(first, last, [&](const ColorCount& a, const ColorCount& b) {
        const int va = componentOf(a.color, box.channel);
        const int vb = componentOf(b.color, box.channel);
        return va != vb ? va < vb : a.color < b.color;
    });
    std::uint64_t total = 0;
    for (auto it = first; it != last; ++it) {
        total += it->count;
    }
    std::size_t cut = box.begin + 1;
    std::uint64_t below = colors[box.begin].count;
    while (cut + 1 < box.end && 2 * below < total) {
        below += colors[cut].count;
        ++cut;
    }
    return {boxOf(colors, box.begin, cut), boxOf(colors, cut, box.end)};
}

// The colour that stands for a box: its most frequent colour when that
// holds at least half of the box's pixels, as the flat colours of a graph
// do; otherwise the mean of its pixels.
tk::Color representative(const std::vector<ColorCount>& colors, const Box& box) {
    const ColorCount* most = &colors[box.begin];
    std::uint64_t total = 0;
    std::array<std::uint64_t, 3> sums{};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const ColorCount& c = colors[i];
        total += c.count;
        for (int channel = 0; channel < 3; ++channel) {
            sums[static_cast<std::size_t>(channel)] +=
                static_cast<std::uint64_t>(componentOf(c.color, channel)) * c.count;
        }
        if (c.count > most->count) {
            most = &c;
        }
    }
    if (2 * static_cast<std::uint64_t>(most->count) >= total) {
        return most->color;
    }
    const auto mean = [&](int channel) {
        return static_cast<int>((sums[static_cast<std::size_t>(channel)] + total / 2) / total);
    };
    return tk::rgb(mean(0), mean(1), mean(2));
}

// A palette of kMaxColors for an image of more colours, by median cut: the
// box of colours that spreads the most is split at the median of its pixels
// until there are as many boxes as palette entries, and every pixel takes
// the colour of its box.
IndexedImage reduced(const tk::RasterCanvas& image) {
    std::unordered_map<tk::Color, std::uint32_t> counts;
    for (const tk::Color pixel : image.pixels()) {
        ++counts[pixel & kRgbMask];
    }
    std::vector<ColorCount> colors;
    colors.reserve(counts.size());
    for (const auto& [color, count] : counts) {
        colors.push_back({color, count});
    }
    std::sort(colors.begin(), colors.end(),
              [](const ColorCount& a, const ColorCount& b) { return a.color < b.color; });

    std::vector<Box> boxes{boxOf(colors, 0, colors.size())};
    while (boxes.size() < kMaxColors) {
        const auto widest =
            std::max_element(boxes.begin(), boxes.end(),
                             [](const Box& a, const Box& b) { return a.spread < b.spread; });
        if (widest->spread == 0) {
            break; // every box holds one colour
        }
        const auto [low, high] = split(colors, *widest);
        *widest = low;
        boxes.push_back(high);
    }

    IndexedImage out;
    std::unordered_map<tk::Color, std::uint8_t> indexOf;
    for (const Box& box : boxes) {
        const auto index = static_cast<std::uint8_t>(out.palette.size());
        out.palette.push_back(representative(colors, box));
        for (std::size_t i = box.begin; i < box.end; ++i) {
            indexOf.emplace(colors[i].color, index);
        }
    }
    out.indexes.reserve(image.pixels().size());
    for (const tk::Color pixel : image.pixels()) {
        out.indexes.push_back(indexOf.at(pixel & kRgbMask));
    }
    return out;
}

// The reason for a failure: the system's, when it gave one, else giflib's.
std::string reasonOf(int savedErrno, int gifError) {
    if (savedErrno != 0) {
        return std::generic_category().message(savedErrno);
    }
    const char* text = GifErrorString(gifError);
    return text != nullptr ? std::string(text)
                           : std::string("GIF error ") + std::to_string(gifError);
}

std::string failure(const fs::path& path, const std::string& reason) {
    return "Cannot save the graph to " + tk::utf8FromPath(path) + ": " + reason;
}

// giflib's writer into memory: every block it writes is appended.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::string*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return length;
}

} // namespace

GifBytes gifBytesOf(const tk::RasterCanvas& image) {
    GifBytes out;
    const int width = image.width();
    const int height = image.height();
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) {
        out.error = "an image of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels cannot be saved as GIF";
        return out;
    }
    const IndexedImage indexed = indexedImage(image);
    // A GIF palette has a power of two entries, at least two.
    int mapSize = 2;
    while (static_cast<std::size_t>(mapSize) < indexed.palette.size()) {
        mapSize *= 2;
    }
    std::vector<GifColorType> colors(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < indexed.palette.size(); ++i) {
        const tk::Color c = indexed.palette[i];
        colors[i] = GifColorType{static_cast<GifByteType>(tk::redOf(c)),
                                 static_cast<GifByteType>(tk::greenOf(c)),
                                 static_cast<GifByteType>(tk::blueOf(c))};
    }
    const ColorMapHandle map(GifMakeMapObject(mapSize, colors.data()));
    if (!map) {
        out.error = reasonOf(ENOMEM, 0);
        return out;
    }
    std::string bytes;
    int gifError = 0;
    GifHandle gif(EGifOpen(&bytes, appendBytes, &gifError));
    if (!gif) {
        out.error = reasonOf(0, gifError);
        return out;
    }
    if (EGifPutScreenDesc(gif.get(), width, height, kColorResolution, 0, map.get()) == GIF_ERROR ||
        EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR) {
        out.error = reasonOf(0, gif->Error);
        return out;
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const auto rowStart = indexed.indexes.begin() + static_cast<std::ptrdiff_t>(y) * width;
        std::copy(rowStart, rowStart + width, line.begin());
        if (EGifPutLine(gif.get(), line.data(), width) == GIF_ERROR) {
            out.error = reasonOf(0, gif->Error);
            return out;
        }
    }
    if (EGifCloseFile(gif.release(), &gifError) == GIF_ERROR) {
        out.error = reasonOf(0, gifError);
        return out;
    }
    out.bytes = std::move(bytes);
    return out;
}

IndexedImage indexedImage(const tk::RasterCanvas& image) {
    IndexedImage out;
    std::unordered_map<tk::Color, std::uint8_t> known;
    out.indexes.reserve(image.pixels().size());
    // Most pixels have the colour of the one before: the background, a line.
    tk::Color last = -1;
    std::uint8_t lastIndex = 0;
    for (const tk::Color pixel : image.pixels()) {
        const tk::Color c = pixel & kRgbMask;
        if (c != last) {
            auto it = known.find(c);
            if (it == known.end()) {
                if (out.palette.size() == kMaxColors) {
                    return reduced(image);
                }
                it = known.emplace(c, static_cast<std::uint8_t>(out.palette.size())).first;
                out.palette.push_back(c);
            }
            last = c;
            lastIndex = it->second;
        }
        out.indexes.push_back(lastIndex);
    }
    return out;
}

std::optional<std::string> writeGifFile(const tk::RasterCanvas& image, const fs::path& path) {
    try {
        const GifBytes gif = gifBytesOf(image);
        if (!gif.bytes) {
            return failure(path, gif.error);
        }
        constexpr fs::perms kPublic = fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read;
        if (const std::error_code failed = tk::writeFileAtomically(path, *gif.bytes, kPublic)) {
            return failure(path, failed.message());
        }
        return std::nullopt;
    } catch (const std::exception& e) {
        return failure(path, e.what());
    }
}

} // namespace war
