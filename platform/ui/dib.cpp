// Checking packed device-independent bitmaps before they are drawn.
#include <cstdint>

#include "platform/ui/gdi.h"

namespace ui {

namespace {
// Little-endian reads; each needs that many bytes readable at `p`.
uint32_t Read32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Read16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool ParsePackedDib(const void *packed, std::size_t size, DibLayout *layout) {
    // Twelve bytes is the smallest header, a core header, and they cover every core field read
    // below.
    if (!packed || size < 12) return false;
    const uint8_t *p = static_cast<const uint8_t *>(packed);
    DibLayout l;
    uint32_t headerSize = Read32(p);
    uint32_t used = 0;
    long long height = 0;
    // A core header stores width and height as unsigned 16-bit values, so it is never top-down;
    // its colour entries are 3 bytes.
    if (headerSize == 12) {
        l.width = Read16(p + 4);
        height = Read16(p + 6);
        l.bitCount = Read16(p + 10);
        l.colourEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        // The whole information header must be present before its fields at offsets 4 to 35 are
        // read.
        if (size < headerSize) return false;
        l.width = int32_t(Read32(p + 4));
        height = int32_t(Read32(p + 8));
        l.bitCount = Read16(p + 14);
        if (Read32(p + 16) != 0) return false;  // compressed or bit fields
        // The number of colours used; 0 means the full table.
        used = Read32(p + 32);
        l.colourEntrySize = 4;
    } else {
        return false;
    }
    if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8 && l.bitCount != 16 && l.bitCount != 24 &&
        l.bitCount != 32)
        return false;
    l.topDown = height < 0;
    if (l.topDown) height = -height;
    // Height is a long long so that negating the most negative 32-bit value cannot overflow.
    if (l.width <= 0 || height <= 0 || l.width > 32767 || height > 32767) return false;
    l.height = int(height);
    l.headerSize = int(headerSize);
    if (l.bitCount <= 8) {
        uint32_t full = 1u << l.bitCount;
        // For 4 bits, used 0 or used 20 both give 16 entries, and used 5 gives 5.
        l.colourCount = int(used != 0 && used < full ? used : full);
    } else {
        l.colourCount = 0;
    }
    l.colourTableOffset = headerSize;
    l.bitsOffset = headerSize + std::size_t(l.colourCount) * std::size_t(l.colourEntrySize);
    // Rows round up to 32 bits: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, 12 bytes.
    l.stride = ((std::size_t(l.width) * std::size_t(l.bitCount) + 31) / 32) * 4;
    // Dividing rather than multiplying stride by height avoids overflow; stride is never 0 here.
    if (l.bitsOffset > size || (size - l.bitsOffset) / l.stride < std::size_t(l.height)) return false;
    *layout = l;
    return true;
}

}  // namespace ui
