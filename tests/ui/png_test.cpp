// The PNG writer: chunk layout, checksums, and the stored deflate blocks
// read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/png.h"

namespace {

// Reads four bytes at `at` as a big-endian number, the order PNG uses for lengths and checksums;
// bytes 00 00 01 0D give 269.
uint32_t Be32(const std::string &s, std::size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

// Reads the chunks; gives the concatenated IDAT data.
std::string Chunks(const std::string &png, std::vector<std::string> *types) {
    std::string idat;
    // Starts past the eight-byte signature; a chunk is a 4-byte length, a 4-byte type, its data
    // and a 4-byte CRC, hence the step of 12 + length.
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = Be32(png, at);
        types->push_back(png.substr(at + 4, 4));
        if (types->back() == "IDAT") idat += png.substr(at + 8, length);
        at += 12 + length;
    }
    // Landing exactly on the end shows there are no truncated or trailing bytes.
    EXPECT_EQ(at, png.size());
    return idat;
}

// Undoes stored deflate blocks; false on anything else.
bool Inflate(const std::string &z, std::string *raw) {
    // Needs the zlib header byte 0x78; each stored block then has a head byte, then a
    // little-endian length and its ones' complement.
    if (z.size() < 6 || uint8_t(z[0]) != 0x78) return false;
    std::size_t at = 2;
    for (;;) {
        if (at + 5 > z.size()) return false;
        uint8_t head = uint8_t(z[at]);
        uint16_t n = uint16_t(uint8_t(z[at + 1]) | uint8_t(z[at + 2]) << 8);
        uint16_t complement = uint16_t(uint8_t(z[at + 3]) | uint8_t(z[at + 4]) << 8);
        // Bits 1-2 of the head are the block type, and only type 0, stored, is accepted; bit 0
        // marks the last block.
        if ((head & 6) != 0 || uint16_t(~n) != complement) return false;
        *raw += z.substr(at + 5, n);
        at += 5 + n;
        if (head & 1) break;
    }
    // Adler-32 of the inflated bytes: a single byte 0 makes a = 1 and b = 1, giving 0x00010001.
    uint32_t a = 1, b = 0;
    for (unsigned char c : *raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // The big-endian checksum must follow the last block and end the stream.
    return at + 4 == z.size() && Be32(z, at) == ((b << 16) | a);
}

}  // namespace

TEST(Png, SmallPictureRoundTrips) {
    std::vector<ui::Colour> pixels = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    std::string png = ui::EncodePng(2, 2, pixels);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::vector<std::string> types;
    std::string raw;
    ASSERT_TRUE(Inflate(Chunks(png, &types), &raw));
    EXPECT_EQ(types, std::vector<std::string>({"IHDR", "IDAT", "IEND"}));
    // Each row is a filter byte 0 then three bytes a pixel, red first, so 0x0000FF becomes FF 00
    // 00.
    EXPECT_EQ(raw, std::string("\0\xFF\0\0\0\xFF\0\0\0\0\xFF\xFF\xFF\xFF", 14));
    // the CRC of an empty IEND chunk is a well-known constant
    EXPECT_EQ(Be32(png, png.size() - 4), 0xAE426082u);
    // A 2 x 3 picture needs six colours but only four are given, so the encoder returns an empty
    // string.
    EXPECT_EQ(ui::EncodePng(2, 3, pixels), "");
}

TEST(Png, LargePictureSpansSeveralStoredBlocks) {
    // Rows are 901 bytes; 100 of them exceed the 65,535 bytes one stored block holds, so several
    // blocks must be joined.
    const int w = 300, h = 100;  // 90,100 bytes of image data
    std::vector<ui::Colour> pixels(std::size_t(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = ui::Colour(i * 2654435761u) & 0xFFFFFF;
    std::string png = ui::EncodePng(w, h, pixels);
    std::vector<std::string> types;
    std::string raw;
    ASSERT_TRUE(Inflate(Chunks(png, &types), &raw));
    ASSERT_EQ(raw.size(), std::size_t(h) * (3 * w + 1));
    // Row 50 starts at 901 * 50; after its filter byte, pixel 7 starts 21 bytes on, and its first
    // byte is red.
    EXPECT_EQ(uint8_t(raw[(3 * w + 1) * 50 + 1 + 3 * 7]), ui::RedOf(pixels[50 * w + 7]));
}
