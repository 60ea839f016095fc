// raster.h - the pixels of the simulated window system: surfaces and the
// Windows rules for lines, polygons, rectangles and block transfers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/gdi.h"

namespace ui {
namespace sim {

// A picture: colours in Windows byte order (red low). A monochrome surface
// holds only black and white.
struct Surface {
    int width = 0;
    int height = 0;
    bool monochrome = false;
    std::vector<Colour> pixels;

    void Resize(int w, int h, Colour fill);
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Colour At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    void Put(int x, int y, Colour c) { pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = c; }
};

// The colour a monochrome surface keeps for `c`: black or white, whichever
// is nearer.
Colour NearestMono(Colour c);

// The mix of a pen colour with what is there, by a SetROP2 mode.
Colour Mix(Rop2 mode, Colour pen, Colour destination);

// Where a device context draws: a surface, an origin (device point of the
// context's (0, 0)) and a clip rectangle in surface coordinates.
struct Target {
    Surface *surface = nullptr;
    int originX = 0;
    int originY = 0;
    Rect clip;

    // Sets one pixel given in the context's coordinates, mixed.
    void Plot(int x, int y, Colour colour, Rop2 mode) const;
    bool Visible(int x, int y) const;
};

// A line from (x1, y1) up to, not including, (x2, y2).
void DrawLine(const Target &target, int x1, int y1, int x2, int y2, Colour colour, Rop2 mode);

// Fills the inside of a polygon by the alternate (even-odd) rule: on scan
// line y, an edge from a higher vertex (top) to a lower one (bottom) counts
// for top.y <= y < bottom.y at x = top.x + ceil(dx * (y - top.y) / dy), and
// the pixels from each such x up to, not including, the next are inside.
void FillPolygon(const Target &target, const Point *points, int count, Colour colour, Rop2 mode);

// Fills [left, right) x [top, bottom) in context coordinates.
void FillRectangle(const Target &target, int left, int top, int right, int bottom, Colour colour, Rop2 mode);

}  // namespace sim
}  // namespace ui
