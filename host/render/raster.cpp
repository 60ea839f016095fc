// The scene as pixels: strokes as lines of their lineweight's width, areas
// and glyphs filled by scanlines (even-odd or by winding).
#include <algorithm>
#include <cmath>

#include "render/picture.h"

namespace torvel {

// Centres the extents and uses one scale for both axes. Extents 0..100 by 0..50 with the 4% margin
// become 104 by 52. The scale is min(1600/104, 1200/52) ≈ 15.38, giving about 1600 by 800 pixels
// and a top-left corner near (-2, 51).
PictureFrame PictureFrame::Fit(const Scene &scene, int maxWidth, int maxHeight) {
    PictureFrame f;
    maxWidth = std::max(16, maxWidth);
    maxHeight = std::max(16, maxHeight);
    double lo[2] = {scene.lo[0], scene.lo[1]}, hi[2] = {scene.hi[0], scene.hi[1]};
    if (scene.empty) {
        lo[0] = lo[1] = 0;
        hi[0] = hi[1] = 1;
    }
    double w = hi[0] - lo[0], h = hi[1] - lo[1];
    if (!(w > 0) && !(h > 0)) w = h = 1;
    // a margin of 2% on each side, none around a view's window
    double margin = scene.window ? 1.0 : 1.04;
    // Each side is at least a thousandth of the other, so a horizontal or vertical line still gets
    // a finite scale and a picture at least one pixel tall.
    double mw = std::max(w, h * 1e-3) * margin, mh = std::max(h, w * 1e-3) * margin;
    double scale = std::min(maxWidth / mw, maxHeight / mh);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    f.width = std::max(1, std::min(maxWidth, int(std::ceil(mw * scale))));
    f.height = std::max(1, std::min(maxHeight, int(std::ceil(mh * scale))));
    f.scale = scale;
    f.x0 = (lo[0] + hi[0]) / 2 - f.width / scale / 2;
    f.y0 = (lo[1] + hi[1]) / 2 + f.height / scale / 2;
    return f;
}

// Converts quarter millimetres to pixels, rounded and held to 1..16: 0.5 mm gives 2, and 0.13 mm
// gives 1.
int StrokePixels(double widthMm) { return std::max(1, std::min(16, int(std::lround(widthMm / 0.25)))); }

namespace {

class Canvas {
public:
    Canvas(const PictureFrame &f, uint32_t background)
        : f_(f), pixels_(size_t(f.width) * size_t(f.height), background) {}

    // Draws a size-by-size square. For even sizes the extra pixel goes right and down, so size 4
    // covers x-1 to x+2.
    void Dot(int x, int y, int size, uint32_t rgb) {
        int a = (size - 1) / 2;
        for (int dy = -a; dy < size - a; ++dy)
            for (int dx = -a; dx < size - a; ++dx) Set(x + dx, y + dy, rgb);
    }

    void Line(double x0, double y0, double x1, double y1, int size, uint32_t rgb) {
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
        // lines far outside are clipped to a box around the picture first
        double lim = 4.0 * (f_.width + f_.height);
        // Clipping keeps the step count and the int conversions of the dots bounded when
        // coordinates are far off the picture.
        if (!Clip(&x0, &y0, &x1, &y1, -lim, lim)) return;
        double dx = x1 - x0, dy = y1 - y0;
        // Places one dot per pixel along the longer axis, so neighbouring dots touch. A
        // zero-length line still draws one dot at its start.
        int n = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        for (int i = 0; i <= n; ++i) {
            double t = n ? double(i) / n : 0;
            Dot(int(std::floor(x0 + dx * t)), int(std::floor(y0 + dy * t)), size, rgb);
        }
    }

    // Scanline fill at the pixel centres.
    void Fill(const std::vector<std::vector<Vec2>> &rings, bool nonZero, uint32_t rgb) {
        struct Edge {
            double x0, y0, x1, y1;
            int dir;
        };
        std::vector<Edge> edges;
        double top = 1e300, bottom = -1e300;
        for (const auto &ring : rings) {
            for (size_t i = 0; i < ring.size(); ++i) {
                const Vec2 &a = ring[i], &b = ring[(i + 1) % ring.size()];
                double ax = f_.Px(a.x), ay = f_.Py(a.y), bx = f_.Px(b.x), by = f_.Py(b.y);
                if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
                if (ay == by) continue;
                // Edges are stored top to bottom in pixel rows. dir records the original
                // direction, which nonzero winding adds up. Horizontal edges never cross a
                // scanline centre and are dropped.
                edges.push_back(ay < by ? Edge{ax, ay, bx, by, 1} : Edge{bx, by, ax, ay, -1});
                top = std::min(top, std::min(ay, by));
                bottom = std::max(bottom, std::max(ay, by));
            }
        }
        int yStart = std::max(0, int(std::floor(top))), yEnd = std::min(f_.height - 1, int(std::ceil(bottom)));
        std::vector<std::pair<double, int>> xs;
        for (int y = yStart; y <= yEnd; ++y) {
            double cy = y + 0.5;
            xs.clear();
            // The span in y is half-open, so a vertex shared by two edges is crossed only once.
            for (const Edge &e : edges)
                if (cy >= e.y0 && cy < e.y1) xs.push_back({e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
            std::sort(xs.begin(), xs.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                winding += nonZero ? xs[i].second : 1;
                bool inside = nonZero ? winding != 0 : (winding & 1) != 0;
                if (!inside) continue;
                // Sets the pixels whose centres lie in [left crossing, right crossing): crossings
                // 2.3 and 5.5 give pixels 2 to 4. The clamps keep the span inside the row, and it
                // is empty when wholly off it.
                double fa = std::max(0.0, std::min(double(f_.width), std::ceil(xs[i].first - 0.5)));
                double fb = std::max(-1.0, std::min(double(f_.width - 1), std::ceil(xs[i + 1].first - 0.5) - 1));
                int xa = int(fa), xb = int(fb);
                for (int x = xa; x <= xb; ++x) Set(x, y, rgb);
            }
        }
    }

    std::vector<uint32_t> Take() { return std::move(pixels_); }

private:
    void Set(int x, int y, uint32_t rgb) {
        if (x < 0 || y < 0 || x >= f_.width || y >= f_.height) return;
        pixels_[size_t(y) * size_t(f_.width) + size_t(x)] = rgb;
    }

    // Liang-Barsky against a square; false when nothing is left.
    static bool Clip(double *x0, double *y0, double *x1, double *y1, double lo, double hi) {
        // Keeps the part of the segment with t in [t0, t1] that lies inside [lo, hi] on both axes,
        // moving both ends in place. A segment parallel to a side and outside it is dropped.
        double t0 = 0, t1 = 1, dx = *x1 - *x0, dy = *y1 - *y0;
        double p[4] = {-dx, dx, -dy, dy}, q[4] = {*x0 - lo, hi - *x0, *y0 - lo, hi - *y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            double r = q[i] / p[i];
            if (p[i] < 0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
            if (t0 > t1) return false;
        }
        double ax = *x0 + t0 * dx, ay = *y0 + t0 * dy, bx = *x0 + t1 * dx, by = *y0 + t1 * dy;
        *x0 = ax, *y0 = ay, *x1 = bx, *y1 = by;
        return true;
    }

    const PictureFrame &f_;
    std::vector<uint32_t> pixels_;
};

}  // namespace

// Paint order is item order, and within an item the fills come before the strokes, so later items
// and outlines cover earlier ones. Closed strokes of three or more points get the closing segment.
// A one-point stroke becomes a zero-length line, which draws a single square dot.
std::vector<uint32_t> RasterizeScene(const Scene &scene, const PictureFrame &frame) {
    Canvas canvas(frame, scene.background);
    for (const SceneItem &item : scene.items) {
        for (const SceneFill &fill : item.fills) canvas.Fill(fill.rings, fill.nonZero, fill.rgb);
        for (const SceneStroke &s : item.strokes) {
            int size = StrokePixels(s.widthMm);
            const auto &p = s.points;
            for (size_t i = 0; i + 1 < p.size(); ++i)
                canvas.Line(frame.Px(p[i].x), frame.Py(p[i].y), frame.Px(p[i + 1].x), frame.Py(p[i + 1].y), size, s.rgb);
            if (s.closed && p.size() > 2)
                canvas.Line(frame.Px(p.back().x), frame.Py(p.back().y), frame.Px(p[0].x), frame.Py(p[0].y), size, s.rgb);
            if (p.size() == 1) canvas.Line(frame.Px(p[0].x), frame.Py(p[0].y), frame.Px(p[0].x), frame.Py(p[0].y), size, s.rgb);
        }
    }
    return canvas.Take();
}

}  // namespace torvel
