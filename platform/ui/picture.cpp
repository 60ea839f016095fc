/*
 * Converts RGB rows given from the top into a packed 24-bit bottom-up bitmap: a zeroed buffer is
 * sized, the 40-byte header written little-endian, and each row copied to its mirrored place with
 * red and blue swapped.
 */
#include "platform/ui/picture.h"

#include <cstdint>

namespace ui {

namespace {
void Put32(std::vector<unsigned char> &out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}
}  // namespace

void PackRgbRows(int width, int height, const unsigned char *rgb, std::vector<unsigned char> *packedDib) {
    const std::size_t header = 40;
    // Rows pad to four bytes: width 5 gives 15 bytes, rounded up to 16.
    std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    packedDib->assign(header + stride * std::size_t(height), 0);
    std::vector<unsigned char> &d = *packedDib;
    Put32(d, 0, 40);
    Put32(d, 4, uint32_t(width));
    Put32(d, 8, uint32_t(height));  // positive: rows from the bottom
    d[12] = 1;                      // planes
    d[14] = 24;                     // bits per pixel
    Put32(d, 20, uint32_t(stride * std::size_t(height)));
    for (int y = 0; y < height; ++y) {
        const unsigned char *src = rgb + std::size_t(y) * std::size_t(width) * 3;
        // Source row 0 goes to the last stored row, because a positive height means bottom-up.
        unsigned char *dst = d.data() + header + std::size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            // The stored order is blue, green, red; the padding bytes stay zero from the assign.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
}

}  // namespace ui
