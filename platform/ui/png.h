// png.h - writing pictures as PNG files: 8-bit RGB, the image data in
// stored (uncompressed) deflate blocks.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace ui {

// The PNG bytes of a width x height picture given row by row from the top,
// colours in Windows byte order. Empty when the sizes and the pixel count do
// not agree.
std::string EncodePng(int width, int height, const std::vector<Colour> &pixels);

// Writes EncodePng's bytes to `path`; false when it cannot.
bool WritePngFile(const std::string &path, int width, int height, const std::vector<Colour> &pixels);

}  // namespace ui
