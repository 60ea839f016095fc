// The three preview slides of the revision-cloud options dialog, drawn from
// the same geometry the cloud command produces: arcs of a fixed included
// angle (110 degrees) whose chords follow a closed path.
//   rev_norm  a normal cloud
//   rev_clfy  a calligraphy cloud: each arc tapers from width 0 to one tenth
//             of the arc length
//   rev_lgth  one arc with its chord and the chord's length dimensioned
#ifndef TOLLEX_TOOLS_PREVIEW_SLIDES_H
#define TOLLEX_TOOLS_PREVIEW_SLIDES_H

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/gallery/slide_writer.h"

namespace previewslides {

const int kXmax = 440;
const int kYmax = 400;
const double kPi = 3.14159265358979323846;
const double kIncluded = 110.0 * kPi / 180.0;

struct P {
    double x, y;
};

// Writes polylines compactly: a full vector for the first segment (written
// backwards so that its far end becomes the last point), then
// common-endpoint vectors while the steps fit in a signed byte.
class Pen {
public:
    explicit Pen(slidewriter::SlideWriter &w) : w_(w) {}
    void Colour(int c) { w_.Colour(c); }
    void Polyline(const std::vector<P> &points) {
        if (points.size() < 2)
            return;
        int lx = R(points[0].x), ly = R(points[0].y);
        bool started = false;
        for (size_t i = 1; i < points.size(); ++i) {
            int x = R(points[i].x), y = R(points[i].y);
            if (x == lx && y == ly)
                continue;
            int dx = x - lx, dy = y - ly;
            if (started && std::abs(dx) <= 127 && std::abs(dy) <= 127) {
                w_.CommonEndpoint(dx, dy);
            } else {
                w_.Vector(x, y, lx, ly);
                started = true;
            }
            lx = x;
            ly = y;
        }
    }
    void Line(P a, P b) { Polyline({a, b}); }
    void Fill(const std::vector<P> &vertices) {
        std::vector<std::pair<int, int>> v;
        for (const P &p : vertices)
            v.push_back({R(p.x), R(p.y)});
        w_.Polygon(v);
    }
    static int R(double v) {
        int i = static_cast<int>(std::lround(v));
        return i < 0 ? 0 : i;
    }

private:
    slidewriter::SlideWriter &w_;
};

// An arc of the cloud's included angle over the chord a-b, bulging to the
// right of the direction a->b (outwards on a counter-clockwise path).
struct Arc {
    P centre;
    double radius, start, sweep;
    P At(double t) const {
        double a = start + sweep * t;
        return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    }
    P Dir(double t) const {
        double a = start + sweep * t;
        return {std::cos(a), std::sin(a)};
    }
};

inline Arc ArcOver(P a, P b) {
    double cx = b.x - a.x, cy = b.y - a.y;
    double chord = std::hypot(cx, cy);
    double radius = chord / (2 * std::sin(kIncluded / 2));
    double d = radius * std::cos(kIncluded / 2);
    P right{cy / chord, -cx / chord};  // right-hand normal
    P mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    Arc arc;
    arc.centre = {mid.x - right.x * d, mid.y - right.y * d};
    arc.radius = radius;
    arc.start = std::atan2(a.y - arc.centre.y, a.x - arc.centre.x);
    // with the centre on the left of a->b, turning anticlockwise from a
    // passes the right-hand side
    arc.sweep = kIncluded;
    return arc;
}

// Chord end points at equal steps of length along an ellipse, counter-
// clockwise, starting at its lowest point a little to the left.
inline std::vector<P> CloudPath(P c, double rx, double ry, int arcs) {
    const int samples = 4000;
    std::vector<P> e;
    std::vector<double> length{0};
    for (int i = 0; i <= samples; ++i) {
        double t = -kPi / 2 - 0.3 + 2 * kPi * i / samples;
        e.push_back({c.x + rx * std::cos(t), c.y + ry * std::sin(t)});
        if (i)
            length.push_back(length.back() + std::hypot(e[i].x - e[i - 1].x, e[i].y - e[i - 1].y));
    }
    std::vector<P> out;
    size_t j = 0;
    for (int k = 0; k < arcs; ++k) {
        double want = length.back() * k / arcs;
        while (j + 1 < length.size() && length[j + 1] < want)
            ++j;
        out.push_back(e[j]);
    }
    out.push_back(out.front());
    return out;
}

inline std::vector<P> Sample(const Arc &arc, int pieces, double offset = 0) {
    std::vector<P> pts;
    for (int i = 0; i <= pieces; ++i) {
        P d = arc.Dir(static_cast<double>(i) / pieces);
        P p = arc.At(static_cast<double>(i) / pieces);
        pts.push_back({p.x + d.x * offset, p.y + d.y * offset});
    }
    return pts;
}

inline std::string NormalCloud() {
    slidewriter::SlideWriter w(kXmax, kYmax);
    Pen pen(w);
    pen.Colour(7);
    std::vector<P> path = CloudPath({220, 200}, 150, 115, 12);
    for (size_t i = 0; i + 1 < path.size(); ++i)
        pen.Polyline(Sample(ArcOver(path[i], path[i + 1]), 12));
    w.End();
    return w.Bytes();
}

inline std::string CalligraphyCloud() {
    slidewriter::SlideWriter w(kXmax, kYmax);
    Pen pen(w);
    pen.Colour(7);
    std::vector<P> path = CloudPath({220, 200}, 150, 115, 10);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        Arc arc = ArcOver(path[i], path[i + 1]);
        double chord = std::hypot(path[i + 1].x - path[i].x, path[i + 1].y - path[i].y);
        double endWidth = 0.1 * chord;  // start width 0, end width a tenth of the arc length
        const int pieces = 12;
        std::vector<P> inner, outer;
        for (int k = 0; k <= pieces; ++k) {
            double t = static_cast<double>(k) / pieces;
            double h = endWidth * t / 2;
            P p = arc.At(t), d = arc.Dir(t);
            inner.push_back({p.x - d.x * h, p.y - d.y * h});
            outer.push_back({p.x + d.x * h, p.y + d.y * h});
        }
        for (int k = 0; k < pieces; ++k)
            pen.Fill({inner[k], outer[k], outer[k + 1], inner[k + 1]});
        pen.Polyline(outer);
        pen.Polyline(inner);
    }
    w.End();
    return w.Bytes();
}

inline std::string ArcLength() {
    slidewriter::SlideWriter w(kXmax, kYmax);
    Pen pen(w);
    P a{70, 150}, b{370, 150};
    // the arc, bulging upwards (to the right of b->a)
    pen.Colour(7);
    pen.Polyline(Sample(ArcOver(b, a), 24));
    // its chord, dashed
    pen.Colour(8);
    for (double x = a.x; x < b.x; x += 20)
        pen.Line({x, a.y}, {std::min(x + 12, b.x), a.y});
    // the chord length, dimensioned below
    pen.Colour(2);
    const double y = 80;
    pen.Line({a.x, a.y - 10}, {a.x, y - 12});
    pen.Line({b.x, b.y - 10}, {b.x, y - 12});
    pen.Line({a.x, y}, {b.x, y});
    pen.Fill({{a.x, y}, {a.x + 24, y + 8}, {a.x + 24, y - 8}});
    pen.Fill({{b.x, y}, {b.x - 24, y - 8}, {b.x - 24, y + 8}});
    // a tick in the middle of the dimension, like a length mark
    pen.Line({220, y - 14}, {220, y + 14});
    w.End();
    return w.Bytes();
}

struct Slide {
    const char *name;
    std::string (*make)();
};

inline const std::vector<Slide> &All() {
    static const std::vector<Slide> slides = {
        {"rev_norm", NormalCloud}, {"rev_clfy", CalligraphyCloud}, {"rev_lgth", ArcLength}};
    return slides;
}

}  // namespace previewslides

#endif
