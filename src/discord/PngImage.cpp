/*
 * Encodes a toolkit raster canvas as a PNG. Each pixel is unpacked to three RGB bytes. Each row
 * gets the Up filter byte and is stored as its difference from the row above. All rows are
 * deflated at once with zlib's compress2. The result is wrapped in the signature and the IHDR,
 * IDAT and IEND chunks. appendChunk frames each chunk with a big-endian length and a CRC-32 over
 * its type and data.
 */
#include "discord/PngImage.h"

#include <zlib.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace discord {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr unsigned char kFilterUp = 2;

// PNG stores every multi-byte number most significant byte first.
void appendBigEndian(std::string& out, std::uint32_t value) {
    out += static_cast<char>((value >> 24) & 0xFF);
    out += static_cast<char>((value >> 16) & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// A chunk: its length, type, data and the CRC of type and data.
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the position where the type
    // starts is remembered before both are appended.
    const std::size_t typeAt = out.size();
    out += type;
    out += data;
    const auto* crcFrom = reinterpret_cast<const Bytef*>(out.data() + typeAt);
    appendBigEndian(out, static_cast<std::uint32_t>(
                             crc32(0L, crcFrom, static_cast<uInt>(type.size() + data.size()))));
}

} // namespace

std::string encodePng(const tk::RasterCanvas& image) {
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0) {
        return {};
    }
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    // The first row is compared with a row of zeros, so its Up-filtered bytes equal its plain
    // bytes.
    std::vector<unsigned char> previous(rowBytes, 0);
    std::vector<unsigned char> row(rowBytes);
    const std::vector<tk::Color>& pixels = image.pixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Colours are 0x00BBGGRR.
            const auto c = static_cast<std::uint32_t>(
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)]);
            const std::size_t at = static_cast<std::size_t>(x) * 3;
            row[at] = static_cast<unsigned char>(c & 0xFF);
            row[at + 1] = static_cast<unsigned char>((c >> 8) & 0xFF);
            row[at + 2] = static_cast<unsigned char>((c >> 16) & 0xFF);
        }
        raw.push_back(kFilterUp);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // Subtraction wraps modulo 256 in unsigned char, as the Up filter expects; for example
            // 0x10 above 0x20 gives 0xF0.
            raw.push_back(static_cast<unsigned char>(row[i] - previous[i]));
        }
        // Swapping makes the finished row the next row's predecessor without a copy; `row` is
        // fully overwritten on the next pass.
        previous.swap(row);
    }
    // compress2 writes the real size back into packedSize, hence the resize after success. A
    // failure gives an empty string, as an empty image does.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(8); // bits per sample
    header += static_cast<char>(2); // colour type: RGB
    header += static_cast<char>(0); // deflate
    header += static_cast<char>(0); // adaptive filtering
    header += static_cast<char>(0); // no interlace

    std::string png(kSignature);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace discord
