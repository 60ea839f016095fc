// Pictures of a scene: SVG (vector, one group per layer and per object, so
// that the file can be read back) and PNG (pixels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/scene.h"

namespace torvel {

// How world coordinates map to pixels: the scene's extents fitted into at
// most maxWidth x maxHeight pixels with a margin, y up.
struct PictureFrame {
    int width = 1, height = 1;
    double scale = 1;          // pixels per drawing unit
    double x0 = 0, y0 = 0;     // the world point at the top-left corner
    static PictureFrame Fit(const Scene &scene, int maxWidth, int maxHeight);
    double Px(double x) const { return (x - x0) * scale; }
    double Py(double y) const { return (y0 - y) * scale; }
};

// Pixels of a lineweight on the screen: a thin line is one pixel.
int StrokePixels(double widthMm);

std::string SceneToSvg(const Scene &scene, int maxWidth = 1600, int maxHeight = 1200);

// Row by row from the top, 0xRRGGBB.
std::vector<uint32_t> RasterizeScene(const Scene &scene, const PictureFrame &frame);

// A PNG file's bytes: 8-bit RGB, compressed.
std::string EncodeRgbPng(int width, int height, const std::vector<uint32_t> &pixels);

// Writes the picture of what the current view shows, or of the whole
// current space; the format follows the name (.svg or .png). False with
// *error when it cannot.
bool ExportPicture(const std::string &path, bool wholeSpace, std::string *error);
bool WriteSceneFile(const Scene &scene, const std::string &path, std::string *error);

}  // namespace torvel
