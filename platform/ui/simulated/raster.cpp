/*
 * Draws into Surface pixels through a Target, which maps context coordinates to the surface by its
 * origin and limits them by its clip. Target::Plot is where every pixel is written: it checks
 * visibility, mixes by the ROP2 mode, and reduces the colour to black or white on monochrome
 * surfaces. DrawLine, FillRectangle and FillPolygon first narrow their loops to the clip in
 * context coordinates and then plot pixel by pixel. Offsets are done in long or long long, so
 * extreme int coordinates plus an origin do not overflow.
 */
#include "platform/ui/simulated/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ui {
namespace sim {

void Surface::Resize(int w, int h, Colour fill) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    // Negative sizes become 0, and a monochrome fill is reduced to black or white first.
    pixels.assign(std::size_t(width) * std::size_t(height), monochrome ? NearestMono(fill) : fill);
}

Colour NearestMono(Colour c) {
    // distance to black against distance to white, per component
    long black = 0, white = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        long v = long((c >> shift) & 0xFF);
        black += v * v;
        white += (255 - v) * (255 - v);
    }
    // For example, 0x808080 gives black 3 * 16384 and white 3 * 16129, so it becomes white; ties
    // also go to white.
    return white <= black ? 0xFFFFFFUL : 0;
}

Colour Mix(Rop2 mode, Colour pen, Colour destination) {
    // A mode's code less one is the truth table of the result bit, indexed
    // by (pen bit * 2 + destination bit).
    unsigned table = unsigned(int(mode) - 1) & 0xF;
    Colour p = pen & 0xFFFFFF, d = destination & 0xFFFFFF;
    Colour r = 0;
    // The test is done on all 24 bits at once. For example, a table of 6 keeps ~p & d and p & ~d,
    // which is p XOR d.
    if (table & 1) r |= ~p & ~d;
    if (table & 2) r |= ~p & d;
    if (table & 4) r |= p & ~d;
    if (table & 8) r |= p & d;
    return r & 0xFFFFFF;
}

bool Target::Visible(int x, int y) const {
    // The sum is taken in long so that an int coordinate plus the origin cannot overflow.
    long sx = long(x) + originX, sy = long(y) + originY;
    return surface && sx >= clip.left && sx < clip.right && sy >= clip.top && sy < clip.bottom && sx >= 0 &&
           sy >= 0 && sx < surface->width && sy < surface->height;
}

void Target::Plot(int x, int y, Colour colour, Rop2 mode) const {
    if (!Visible(x, y)) return;
    int sx = x + originX, sy = y + originY;
    Colour c = mode == Rop2::kCopyPen ? (colour & 0xFFFFFF) : Mix(mode, colour, surface->At(sx, sy));
    surface->Put(sx, sy, surface->monochrome ? NearestMono(c) : c);
}

namespace {

// Octants numbered as Windows' line code does; lines of octants 3, 5, 6 and
// 8 step their minor axis half a pixel earlier, so that a line drawn in the
// other direction covers the same pixels (ends aside).
int OctantNumber(long dx, long dy) {
    if (dy > 0) {
        if (dx > 0) return dx > dy ? 1 : 2;
        return -dx > dy ? 4 : 3;
    }
    // A horizontal line gets 8 when it runs right and 5 when it runs left; a vertical line gets 3
    // going down and 7 going up.
    if (dx < 0) return -dx > -dy ? 5 : 6;
    return dx > -dy ? 8 : 7;
}

long long FloorDiv(long long a, long long b) {
    // The result rounds toward minus infinity. For example, -3 / 2 gives q = -1 with a remainder
    // and differing signs, so q becomes -2.
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

}  // namespace

void DrawLine(const Target &target, int x1, int y1, int x2, int y2, Colour colour, Rop2 mode) {
    if (!target.surface) return;
    long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
    if (dx == 0 && dy == 0) return;
    int octant = OctantNumber(long(dx), long(dy));
    // For example, (0,0) to (4,1) is octant 1 with bias 0, and m over k = 0..3 is 0,0,0,1.
    // Reversed, it is octant 5 with bias 1, and m is 0,0,1,1. Both cover (1,0), (2,0) and (3,1).
    long long bias = (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 1 : 0;
    bool xMajor = octant == 1 || octant == 4 || octant == 5 || octant == 8;
    long long major = xMajor ? std::llabs(dx) : std::llabs(dy);  // pixels drawn
    long long minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    int minorStep = (xMajor ? dy : dx) > 0 ? 1 : -1;
    long long majorStart = xMajor ? x1 : y1;
    long long minorStart = xMajor ? y1 : x1;

    // Only the steps whose major coordinate lies in the clip rectangle can
    // set a pixel; after k steps the minor axis has moved
    // floor((2 minor k + major + bias - 1) / (2 major)) pixels.
    const Rect &clip = target.clip;
    // The clip is converted to context coordinates on the major axis; hi is inclusive.
    long long lo = (xMajor ? clip.left : clip.top) - (long long)(xMajor ? target.originX : target.originY);
    long long hi = (xMajor ? clip.right : clip.bottom) - (long long)(xMajor ? target.originX : target.originY) - 1;
    long long kFirst, kLast;
    if (majorStep > 0) {
        kFirst = lo - majorStart;
        kLast = hi - majorStart;
    } else {
        kFirst = majorStart - hi;
        kLast = majorStart - lo;
    }
    kFirst = std::max(kFirst, 0LL);
    // Stopping at major - 1 leaves the end point undrawn.
    kLast = std::min(kLast, major - 1);
    for (long long k = kFirst; k <= kLast; ++k) {
        long long m = FloorDiv(2 * minor * k + major + bias - 1, 2 * major);
        long long a = majorStart + majorStep * k, b = minorStart + minorStep * m;
        long long x = xMajor ? a : b, y = xMajor ? b : a;
        // Points outside int range cannot be passed to Plot and are skipped.
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
        target.Plot(int(x), int(y), colour, mode);
    }
}

void FillRectangle(const Target &target, int left, int top, int right, int bottom, Colour colour, Rop2 mode) {
    if (!target.surface) return;
    long long l = std::max<long long>(left, (long long)target.clip.left - target.originX);
    // Here right and bottom stay exclusive; if l >= r or t >= b, nothing is drawn.
    long long r = std::min<long long>(right, (long long)target.clip.right - target.originX);
    long long t = std::max<long long>(top, (long long)target.clip.top - target.originY);
    long long b = std::min<long long>(bottom, (long long)target.clip.bottom - target.originY);
    for (long long y = t; y < b; ++y)
        for (long long x = l; x < r; ++x) target.Plot(int(x), int(y), colour, mode);
}

void FillPolygon(const Target &target, const Point *points, int count, Colour colour, Rop2 mode) {
    if (!target.surface || count < 3) return;
    struct Edge {
        long long topX, topY, bottomY, dx, dy;
    };
    std::vector<Edge> edges;
    edges.reserve(std::size_t(count));
    long long minY = points[0].y, maxY = points[0].y;
    for (int i = 0; i < count; ++i) {
        // Each vertex pairs with the previous one, and the first pairs with the last, which closes
        // the polygon.
        const Point &a = points[i == 0 ? count - 1 : i - 1];
        const Point &b = points[i];
        minY = std::min<long long>(minY, b.y);
        maxY = std::max<long long>(maxY, b.y);
        // Skipping horizontal edges also keeps dy nonzero for the division below.
        if (a.y == b.y) continue;  // horizontal edges take no part
        const Point &top = a.y < b.y ? a : b;
        const Point &bottom = a.y < b.y ? b : a;
        edges.push_back({top.x, top.y, bottom.y, (long long)bottom.x - top.x, (long long)bottom.y - top.y});
    }
    long long yFirst = std::max<long long>(minY, (long long)target.clip.top - target.originY);
    long long yLast = std::min<long long>(maxY, (long long)target.clip.bottom - target.originY);
    long long xMin = (long long)target.clip.left - target.originX;
    long long xMax = (long long)target.clip.right - target.originX;
    std::vector<long long> xs;
    for (long long y = yFirst; y < yLast; ++y) {
        xs.clear();
        for (const Edge &e : edges)
            if (y >= e.topY && y < e.bottomY) xs.push_back(e.topX + CeilDiv(e.dx * (y - e.topY), e.dy));
        std::sort(xs.begin(), xs.end());
        // Crossings are filled in pairs; an unpaired last crossing draws nothing.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            long long l = std::max(xs[i], xMin), r = std::min(xs[i + 1], xMax);
            for (long long x = l; x < r; ++x) target.Plot(int(x), int(y), colour, mode);
        }
    }
}

}  // namespace sim
}  // namespace ui
