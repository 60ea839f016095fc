// Plane curves and their intersections: segments, rays and construction
// lines, circular arcs (also the bulge arcs of polylines) and elliptical arcs.
// The selection tests use them, and so do commands that cut or extend curves
// against boundary edges.
#pragma once

#include <cmath>
#include <vector>

namespace torvel {

struct Vec2 {
    double x = 0, y = 0;
    Vec2() = default;
    Vec2(double x_, double y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2 &o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2 &o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(double s) const { return {x * s, y * s}; }
    bool operator==(const Vec2 &o) const { return x == o.x && y == o.y; }
};
inline double Dot(const Vec2 &a, const Vec2 &b) { return a.x * b.x + a.y * b.y; }
inline double Cross(const Vec2 &a, const Vec2 &b) { return a.x * b.y - a.y * b.x; }
inline double Length(const Vec2 &a) { return std::hypot(a.x, a.y); }
inline double Distance(const Vec2 &a, const Vec2 &b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Angle brought into [0, 2*pi).
double NormalizeAngle(double a);

struct Curve2d {
    enum Kind { Segment, Ray, XLine, Arc, Ellipse };
    Kind kind = Segment;
    // Segment: p0 to p1. Ray: from p0 in direction p1. XLine: through p0 along p1.
    Vec2 p0, p1;
    // Arc: counter-clockwise from `start` through `sweep` radians (0 < sweep
    // <= 2*pi; a circle has sweep 2*pi).
    Vec2 center;
    double radius = 0, start = 0, sweep = 0;
    // Ellipse: center + u*cos(t) + v*sin(t) for t from t0 to t1 (t0 < t1 <=
    // t0 + 2*pi); u and v need not be perpendicular.
    Vec2 u, v;
    double t0 = 0, t1 = 0;

    static Curve2d Line(Vec2 a, Vec2 b);
    static Curve2d RayFrom(Vec2 base, Vec2 dir);
    static Curve2d XLineThrough(Vec2 base, Vec2 dir);
    // Counter-clockwise arc from angle a0 to a1 (radians); a1 <= a0 wraps.
    static Curve2d ArcOf(Vec2 center, double radius, double a0, double a1);
    static Curve2d Circle(Vec2 center, double radius);
    // The segment of a polyline from p0 to p1 with `bulge` (tan of a quarter
    // of the included angle, positive counter-clockwise): an arc, or a line
    // when the bulge is zero. An arc keeps counter-clockwise orientation, so
    // a clockwise bulge arc runs from p1 to p0; `reversed` tells.
    static Curve2d Bulge(Vec2 p0, Vec2 p1, double bulge, bool *reversed = nullptr);
    static Curve2d EllipseOf(Vec2 center, Vec2 u, Vec2 v, double t0, double t1);

    bool Closed() const;      // full circle or full ellipse
    bool Bounded() const { return kind != Ray && kind != XLine; }
    double ParamStart() const;
    double ParamEnd() const;
    // Segment and rays: t along p0 + t*(p1 - p0) (rays: p0 + t*p1); arc:
    // the angle; ellipse: t.
    Vec2 PointAt(double param) const;
    Vec2 Start() const { return PointAt(ParamStart()); }
    Vec2 End() const { return PointAt(ParamEnd()); }
    double Length() const;    // infinite for rays and construction lines
    // Whether a parameter lies in the curve's range (angles are wrapped into
    // the arc's range first, see WrapParam).
    bool ContainsParam(double param, double tol = 1e-12) const;
    // Arc and ellipse: the parameter moved by whole turns to the first value
    // at or after the start (within a tolerance below it).
    double WrapParam(double param) const;
    // Bounding box of the curve (infinite curves: false).
    bool Box(Vec2 *lo, Vec2 *hi) const;
    // The same curve made unbounded: a line, a full circle or ellipse.
    Curve2d Extended() const;
};

struct CurveHit {
    Vec2 point;
    double ta = 0, tb = 0;   // parameters on the first and second curve
};

// Intersection points of two curves. With `extendA` (`extendB`) the first
// (second) curve counts as unbounded: a segment as its whole line, an arc or
// elliptical arc as its full circle or ellipse; parameters are then given on
// the extended curve (arc angles in [start, start + 2*pi)). Overlapping
// collinear segments or coincident arcs give the ends of the overlap.
// Results are sorted by the first curve's parameter.
std::vector<CurveHit> Intersect(const Curve2d &a, const Curve2d &b, bool extendA = false, bool extendB = false);

// Nearest distance from p to the curve; `param` gets the parameter of the
// nearest point.
double DistanceTo(const Curve2d &c, Vec2 p, double *param = nullptr);

// Length of an elliptical arc c + u*cos(t) + v*sin(t), t from t0 to t1, in
// any dimension (u and v are given as arrays of `dim` values).
double EllipseArcLength(const double *u, const double *v, int dim, double t0, double t1);

// Point-in-polygon by the even-odd rule; points within `tol` of an edge count
// as inside.
bool PointInPolygon(const std::vector<Vec2> &poly, Vec2 p, double tol = 0);

}  // namespace torvel
