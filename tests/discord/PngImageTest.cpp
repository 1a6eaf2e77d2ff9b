/*
 * Checks that discord::encodePng turns a tk::RasterCanvas into a PNG file whose bytes a standard
 * decoder reads back to the same pixels. chunksOf walks the file after the signature, checks each
 * chunk's CRC with zlib and hands back type and data. The first test reads size and format from
 * IHDR, inflates IDAT with zlib's uncompress, undoes each row's filter and compares every byte
 * with canvas.pixel. The second test requires that a canvas with no pixels gives an empty string,
 * not a file.
 */
#include "discord/PngImage.h"

#include "toolkit/RasterCanvas.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// PNG stores its numbers most significant byte first; each char goes through unsigned char so a
// byte above 0x7F is not sign-extended into the upper bits.
std::uint32_t bigEndian(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

struct Chunk {
    std::string type;
    std::string data;
};

// The chunks of a PNG file, each CRC checked.
std::vector<Chunk> chunksOf(const std::string& png) {
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    // A chunk needs at least 12 bytes: four of length, four of type and four of CRC, plus its
    // data.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = bigEndian(png, at);
        Chunk chunk{png.substr(at + 4, 4), png.substr(at + 8, length)};
        // The PNG CRC covers the type and the data but not the length field.
        const std::string typeAndData = png.substr(at + 4, 4 + length);
        const auto crc =
            static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(typeAndData.data()),
                                             static_cast<uInt>(typeAndData.size())));
        EXPECT_EQ(bigEndian(png, at + 8 + length), crc) << chunk.type;
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    // The walk must end exactly at the file's end: a truncated chunk or stray bytes after IEND
    // leave at elsewhere.
    EXPECT_EQ(at, png.size());
    return chunks;
}

TEST(PngImage, DecodesToTheCanvasPixels) {
    tk::RasterCanvas canvas(7, 5);
    canvas.setBrushColor(0x00FFFFFF);
    canvas.fillRect({0, 0, 7, 5});
    canvas.setBrushColor(0x00123456); // 0x00BBGGRR
    canvas.fillRect({1, 1, 4, 3});
    canvas.setPen(0x000000FF, tk::PenStyle::Solid, 1);
    canvas.moveTo(0, 4);
    canvas.lineTo(7, 0);

    const std::string png = discord::encodePng(canvas);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::vector<Chunk> chunks = chunksOf(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    const std::string& ihdr = chunks[0].data;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ(bigEndian(ihdr, 0), 7u);
    EXPECT_EQ(bigEndian(ihdr, 4), 5u);
    // Bit depth 8, colour type 2 (truecolour RGB), then compression, filter and interlace methods
    // all 0.
    EXPECT_EQ(ihdr.substr(8), std::string("\x08\x02\x00\x00\x00", 5)); // 8-bit RGB

    // Inflate and undo each row's filter (none or Up).
    const std::size_t stride = 7 * 3 + 1;
    // Each row is one filter byte and 7 pixels of 3 bytes, 22 bytes, so 5 rows inflate to exactly
    // 110 bytes.
    std::vector<unsigned char> raw(stride * 5);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize,
                         reinterpret_cast<const Bytef*>(chunks[1].data.data()),
                         static_cast<uLong>(chunks[1].data.size())),
              Z_OK);
    // uncompress sets rawSize to what it wrote; a shorter stream leaves it below 110 and fails
    // here.
    ASSERT_EQ(rawSize, raw.size());
    // For the first row the Up filter adds zeros, as PNG treats the row above the image.
    std::vector<unsigned char> previous(7 * 3, 0);
    for (int y = 0; y < 5; ++y) {
        const unsigned char filter = raw[static_cast<std::size_t>(y) * stride];
        ASSERT_TRUE(filter == 0 || filter == 2) << y;
        std::vector<unsigned char> row(7 * 3);
        for (std::size_t i = 0; i < row.size(); ++i) {
            const unsigned char byte = raw[static_cast<std::size_t>(y) * stride + 1 + i];
            // Up adds the byte above modulo 256; the cast to unsigned char does the wrap, so 0xF0
            // above and 0x20 here give 0x10.
            row[i] = static_cast<unsigned char>(filter == 2 ? byte + previous[i] : byte);
        }
        for (int x = 0; x < 7; ++x) {
            const tk::Color c = canvas.pixel(x, y);
            const std::size_t at = static_cast<std::size_t>(x) * 3;
            // The canvas colour is 0x00BBGGRR, so red is the low byte: 0x00123456 gives R 0x56, G
            // 0x34, B 0x12.
            EXPECT_EQ(row[at], c & 0xFF) << x << "," << y;
            EXPECT_EQ(row[at + 1], (c >> 8) & 0xFF) << x << "," << y;
            EXPECT_EQ(row[at + 2], (c >> 16) & 0xFF) << x << "," << y;
        }
        previous = row;
    }
}

TEST(PngImage, AnImageWithoutPixelsIsNoFile) {
    // A width of 0 with a height of 3 still has no pixels.
    EXPECT_EQ(discord::encodePng(tk::RasterCanvas(0, 3)), "");
}

} // namespace
