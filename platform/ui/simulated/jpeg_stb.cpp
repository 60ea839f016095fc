// JPEG pictures decoded by stb_image (Debian's libstb-dev) off Windows.
#include "platform/ui/picture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// stb refuses to decode any picture with a side longer than this, which caps the pixel buffer it
// allocates.
#define STBI_MAX_DIMENSIONS 8192
#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif
#pragma GCC diagnostic pop

namespace ui {

bool DecodeJpeg(const unsigned char *bytes, std::size_t size, std::vector<unsigned char> *packedDib) {
    // stb takes the byte count as an int, so larger inputs are refused before the cast below.
    if (!bytes || size == 0 || size > 0x7FFFFFFF) return false;
    // Reading only the header first lets bad or oversized pictures fail without decoding their
    // pixels.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, int(size), &width, &height, &channels) || width <= 0 || height <= 0 ||
        width > kLargestPictureSide || height > kLargestPictureSide)
        return false;
    // Requesting 3 components makes stb return packed RGB whatever the file holds; `channels`
    // still receives the file's own count.
    unsigned char *rgb = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 3);
    if (!rgb) return false;
    PackRgbRows(width, height, rgb, packedDib);
    stbi_image_free(rgb);
    return true;
}

}  // namespace ui
