// picture.h - compressed pictures decoded by the platform: on Windows its own
// picture services, elsewhere stb_image.
#pragma once

#include <cstddef>
#include <vector>

namespace ui {

// Pictures wider or taller than this are not decoded.
constexpr int kLargestPictureSide = 8192;

// Decodes the bytes of a JPEG file into a packed 24-bit bitmap (a 40-byte
// information header, then the rows from the bottom, each padded to four
// bytes): what follows the file header of a ".bmp" file. False when the bytes
// are no picture the platform can decode.
bool DecodeJpeg(const unsigned char *bytes, std::size_t size, std::vector<unsigned char> *packedDib);

// Builds that packed bitmap from rows of RGB bytes given from the top.
void PackRgbRows(int width, int height, const unsigned char *rgb, std::vector<unsigned char> *packedDib);

}  // namespace ui
