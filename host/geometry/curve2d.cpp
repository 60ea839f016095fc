/*
 * Holds the geometry of plane curves. Constructors bring arcs and ellipses into a
 * counter-clockwise range that starts in [0, 2*pi), and the curve methods build parameter queries,
 * boxes, lengths and distances on that range. Intersect is the entry for two curves: it turns
 * shrunken arcs and ellipses into point segments, sets a tolerance from the coordinate scale, and
 * sends each pair of kinds to LineLine, LineArc, LineEllipse, ArcArc or ConicConic. Each of these
 * reports candidate points through AddHit, which checks both ranges, wraps angles and drops points
 * already found. Ellipses whose u and v are nearly parallel are handled as 64 chords. Line and
 * circle cases are solved in closed form, while ConicConic samples along a walked ellipse and
 * refines the roots.
 */
#include "geometry/curve2d.h"

#include <algorithm>
#include <limits>

namespace torvel {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kHalfPi = 1.57079632679489661923;
// Stands for the open ends of rays and construction lines in parameter ranges.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Segments, rays and construction lines share the form p0 + t*dir, so all line cases are chosen by
// this test.
bool LineLike(const Curve2d &c) {
    return c.kind == Curve2d::Segment || c.kind == Curve2d::Ray || c.kind == Curve2d::XLine;
}

// Direction and parameter range of a line-like curve.
Vec2 LineDir(const Curve2d &c) { return c.kind == Curve2d::Segment ? c.p1 - c.p0 : c.p1; }

// With `extend` any line-like curve becomes its whole line; otherwise a ray covers [0, inf) and a
// segment covers [0, 1]. The same ranges serve both range checks and the overlap of collinear
// pieces.
void LineRange(const Curve2d &c, bool extend, double *lo, double *hi) {
    if (extend || c.kind == Curve2d::XLine) {
        *lo = -kInf;
        *hi = kInf;
    } else if (c.kind == Curve2d::Ray) {
        *lo = 0;
        *hi = kInf;
    } else {
        *lo = 0;
        *hi = 1;
    }
}

// A length scale for tolerances.
double Scale(const Curve2d &c) {
    // Intersect multiplies this by 1e-9 to get its tolerance: a segment from (0,0) to (1000,5)
    // gives scale 1000 and tol 1e-6.
    double s = std::max(std::fabs(c.p0.x), std::fabs(c.p0.y));
    switch (c.kind) {
    case Curve2d::Segment: s = std::max({s, std::fabs(c.p1.x), std::fabs(c.p1.y)}); break;
    case Curve2d::Ray:
    // p1 of a ray or construction line is a direction, not a point, so only p0 counts.
    case Curve2d::XLine: break;
    // Arcs and ellipses replace s instead of extending it, because p0 is not part of those curves.
    case Curve2d::Arc: s = std::max({std::fabs(c.center.x), std::fabs(c.center.y), c.radius}); break;
    case Curve2d::Ellipse:
        s = std::max({std::fabs(c.center.x), std::fabs(c.center.y), Length(c.u), Length(c.v)});
        break;
    }
    // The floor keeps the tolerance above zero for a zero-size curve at the origin.
    return std::max(s, 1e-300);
}

// Parameter of the point of `c` nearest to `p` that lies on c's carrier
// (line, full circle, full ellipse), wrapped into c's range when it is there.
double CarrierParam(const Curve2d &c, Vec2 p) {
    switch (c.kind) {
    case Curve2d::Segment:
    case Curve2d::Ray:
    case Curve2d::XLine: {
        Vec2 d = LineDir(c);
        double dd = Dot(d, d);
        // This is the projection of p onto the line in units of the direction's length; a zero
        // direction gives 0.
        return dd > 0 ? Dot(p - c.p0, d) / dd : 0;
    }
    case Curve2d::Arc: return c.WrapParam(std::atan2(p.y - c.center.y, p.x - c.center.x));
    case Curve2d::Ellipse: {
        // Solves q = u*a + v*b by Cramer's rule. On the ellipse (a, b) is (cos t, sin t), so
        // atan2(b, a) recovers t even when u and v are not perpendicular. A singular frame falls
        // back to t0.
        double det = Cross(c.u, c.v);
        Vec2 q = p - c.center;
        if (det == 0) return c.t0;
        // solve q = u*a + v*b
        double a = Cross(q, c.v) / det, b = Cross(c.u, q) / det;
        return c.WrapParam(std::atan2(b, a));
    }
    }
    return 0;
}

// For line-like curves `tol` is a distance and is turned into parameter units by dividing by the
// direction length: a segment of length 10 with tol 1e-6 accepts t in [-1e-7, 1 + 1e-7]. For
// curved kinds `tol` is already an angle.
bool InRange(const Curve2d &c, bool extend, double t, double tol) {
    if (LineLike(c)) {
        double lo, hi;
        LineRange(c, extend, &lo, &hi);
        double len = Length(LineDir(c));
        double pt = len > 0 ? tol / len : tol;
        return t >= lo - pt && t <= hi + pt;
    }
    if (extend) return true;
    return c.ContainsParam(t, tol);
}

// Tolerance in parameter units for a distance tolerance.
double ParamTol(const Curve2d &c, double distTol) {
    // Divides a distance by the radius to get an angle: radius 100 and tol 1e-6 give 1e-8 rad. An
    // ellipse uses its longer vector, which gives the smaller angle.
    switch (c.kind) {
    case Curve2d::Arc: return c.radius > 0 ? distTol / c.radius : 1e-12;
    case Curve2d::Ellipse: {
        double m = std::max(Length(c.u), Length(c.v));
        return m > 0 ? distTol / m : 1e-12;
    }
    default: return distTol;
    }
}

// Every intersection routine reports through here. Parameters are checked against both ranges
// before curved ones are wrapped into [start, start + 2*pi). A point within tol of an earlier hit
// is dropped, so a tangency or an overlap end found twice appears once.
void AddHit(std::vector<CurveHit> *out, const Curve2d &a, const Curve2d &b, bool extA, bool extB, Vec2 p,
            double ta, double tb, double tol) {
    if (!InRange(a, extA, ta, LineLike(a) ? tol : ParamTol(a, tol))) return;
    if (!InRange(b, extB, tb, LineLike(b) ? tol : ParamTol(b, tol))) return;
    if (!LineLike(a)) ta = a.WrapParam(ta);
    if (!LineLike(b)) tb = b.WrapParam(tb);
    for (const CurveHit &h : *out)
        if (Distance(h.point, p) <= tol) return;
    out->push_back({p, ta, tb});
}

void LineLine(const Curve2d &a, const Curve2d &b, bool extA, bool extB, double tol, std::vector<CurveHit> *out) {
    Vec2 da = LineDir(a), db = LineDir(b);
    double la = Length(da), lb = Length(db);
    // A zero-length segment is a point, and its parameter is reported as 0.
    if (la == 0 || lb == 0) {
        // a point against a line
        if (la == 0 && lb == 0) {
            if (Distance(a.p0, b.p0) <= tol) AddHit(out, a, b, extA, extB, a.p0, 0, 0, tol);
            return;
        }
        const Curve2d &pt = la == 0 ? a : b;
        const Curve2d &ln = la == 0 ? b : a;
        // The point is projected onto the other line and accepted when the foot lies within tol of
        // it.
        double t = CarrierParam(ln, pt.p0);
        Vec2 q = ln.p0 + LineDir(ln) * t;
        if (Distance(q, pt.p0) > tol) return;
        if (la == 0) AddHit(out, a, b, extA, extB, pt.p0, 0, t, tol);
        else AddHit(out, a, b, extA, extB, pt.p0, t, 0, tol);
        return;
    }
    double den = Cross(da, db);
    Vec2 w = b.p0 - a.p0;
    // This is a relative test: the directions count as parallel when the sine of the angle between
    // them is at most 1e-12.
    if (std::fabs(den) <= 1e-12 * la * lb) {
        // parallel: collinear when b's base lies on a's line
        if (std::fabs(Cross(da, w)) / la > tol) return;
        double alo, ahi, blo, bhi;
        LineRange(a, extA, &alo, &ahi);
        LineRange(b, extB, &blo, &bhi);
        // b's range in a's parameter
        double s0 = CarrierParam(a, b.p0), s1 = s0 + Dot(db, da) / (la * la);
        // An open end of b maps to plus or minus infinity, depending on whether b runs the same
        // way as a.
        double m0 = std::isinf(blo) ? (s1 > s0 ? -kInf : kInf) : s0 + (s1 - s0) * blo;
        double m1 = std::isinf(bhi) ? (s1 > s0 ? kInf : -kInf) : s0 + (s1 - s0) * bhi;
        double lo = std::max(alo, std::min(m0, m1)), hi = std::min(ahi, std::max(m0, m1));
        if (lo > hi + tol / la) return;
        for (double s : {lo, hi}) {
            // Infinite overlap ends give no point, so two coincident whole lines report nothing.
            if (std::isinf(s)) continue;
            Vec2 p = a.p0 + da * s;
            AddHit(out, a, b, extA, extB, p, s, CarrierParam(b, p), tol);
        }
        return;
    }
    // Cramer's rule solves a.p0 + s*da = b.p0 + t*db.
    double s = Cross(w, db) / den, t = Cross(w, da) / den;
    AddHit(out, a, b, extA, extB, a.p0 + da * s, s, t, tol);
}

// Line against a circle: solutions of |p0 + s*d - c| = r.
void LineCircle(const Curve2d &ln, Vec2 c, double r, std::vector<std::pair<double, Vec2>> *sols, double tol) {
    Vec2 d = LineDir(ln);
    double dd = Dot(d, d);
    if (dd == 0) return;
    // nearest point of the line to the centre, then along the line
    double s0 = Dot(c - ln.p0, d) / dd;
    Vec2 foot = ln.p0 + d * s0;
    double h = Distance(foot, c);
    if (h > r + tol) return;
    // A distance between r and r + tol is clamped to a tangency.
    double half = h >= r ? 0 : std::sqrt(std::max(0.0, r * r - h * h));
    double ds = half / std::sqrt(dd);
    // Near tangency gives one solution: the foot point, pushed radially onto the circle so that it
    // lies exactly on it.
    if (half <= tol * 1e-3) {
        // tangent: the foot point, pulled onto the circle
        Vec2 q = foot;
        if (h > 0) q = c + (foot - c) * (r / h);
        sols->push_back({s0, q});
        return;
    }
    // The two solutions are pushed in increasing line parameter.
    sols->push_back({s0 - ds, ln.p0 + d * (s0 - ds)});
    sols->push_back({s0 + ds, ln.p0 + d * (s0 + ds)});
}

// The line is solved against the full circle, and AddHit then applies the arc's range. `lineFirst`
// keeps the caller's order of the two curves in the reported parameters.
void LineArc(const Curve2d &ln, const Curve2d &arc, bool lineFirst, bool extL, bool extA, double tol,
             std::vector<CurveHit> *out) {
    std::vector<std::pair<double, Vec2>> sols;
    LineCircle(ln, arc.center, arc.radius, &sols, tol);
    for (auto &s : sols) {
        double ang = std::atan2(s.second.y - arc.center.y, s.second.x - arc.center.x);
        if (lineFirst) AddHit(out, ln, arc, extL, extA, s.second, s.first, ang, tol);
        else AddHit(out, arc, ln, extA, extL, s.second, ang, s.first, tol);
    }
}

// Inverts the matrix whose columns are u and v. It fails when |det| <= 1e-12*m*m, which means u
// and v are nearly parallel or zero; the negated form also fails on NaN.
bool EllipseFrame(const Curve2d &e, double *inv) {
    double det = Cross(e.u, e.v);
    double m = std::max(Length(e.u), Length(e.v));
    if (!(std::fabs(det) > 1e-12 * m * m)) return false;
    // inverse of [u v] (columns)
    inv[0] = e.v.y / det;
    inv[1] = -e.v.x / det;
    inv[2] = -e.u.y / det;
    inv[3] = e.u.x / det;
    return true;
}

// Maps a vector into the ellipse's frame, where the points of the ellipse lie on the unit circle.
Vec2 ToUnit(const double *inv, Vec2 q) { return {inv[0] * q.x + inv[1] * q.y, inv[2] * q.x + inv[3] * q.y}; }

// Ellipses flattened to a line (seen edge-on) are handled as chains of chords.
std::vector<Curve2d> Chords(const Curve2d &e, bool extend) {
    std::vector<Curve2d> out;
    // Extended ellipses get a full turn from t0; otherwise the arc's own range is used.
    double lo = extend ? e.t0 : e.ParamStart(), hi = extend ? e.t0 + kTwoPi : e.ParamEnd();
    const int n = 64;
    Vec2 prev = e.PointAt(lo);
    for (int i = 1; i <= n; ++i) {
        Vec2 p = e.PointAt(lo + (hi - lo) * i / n);
        out.push_back(Curve2d::Line(prev, p));
        prev = p;
    }
    return out;
}

void LineEllipse(const Curve2d &ln, const Curve2d &el, bool lineFirst, bool extL, bool extE, double tol,
                 std::vector<CurveHit> *out) {
    double inv[4];
    // For a flat ellipse the line meets each chord. The chords already bound the range, so the
    // ellipse side is passed as extended and its parameter is recovered from the hit point.
    if (!EllipseFrame(el, inv)) {
        for (const Curve2d &ch : Chords(el, extE)) {
            std::vector<CurveHit> part;
            LineLine(ln, ch, extL, false, tol, &part);
            for (CurveHit &h : part) {
                double te = CarrierParam(el, h.point);
                if (lineFirst) AddHit(out, ln, el, extL, true, h.point, h.ta, te, tol);
                else AddHit(out, el, ln, true, extL, h.point, te, h.ta, tol);
            }
        }
        return;
    }
    // in the ellipse's frame the ellipse is the unit circle
    Curve2d unit = ln;
    // A segment's p1 is a point and is shifted by the centre, while a ray's or construction line's
    // p1 is a direction and is only mapped. Because the map is affine, the line parameter found in
    // unit space is valid on the original line.
    unit.p0 = ToUnit(inv, ln.p0 - el.center);
    unit.p1 = ln.kind == Curve2d::Segment ? ToUnit(inv, ln.p1 - el.center) : ToUnit(inv, ln.p1);
    double m = std::max(Length(el.u), Length(el.v));
    std::vector<std::pair<double, Vec2>> sols;
    // The distance tolerance is scaled into unit space by the ellipse's longer vector.
    LineCircle(unit, Vec2(0, 0), 1, &sols, tol / m);
    for (auto &s : sols) {
        // The angle on the unit circle is the ellipse parameter; the point is then recomputed on
        // the real ellipse.
        double t = std::atan2(s.second.y, s.second.x);
        Vec2 p = el.PointAt(t);
        if (lineFirst) AddHit(out, ln, el, extL, extE, p, s.first, t, tol);
        else AddHit(out, el, ln, extE, extL, p, t, s.first, tol);
    }
}

void ArcArc(const Curve2d &a, const Curve2d &b, bool extA, bool extB, double tol, std::vector<CurveHit> *out) {
    Vec2 d = b.center - a.center;
    double dist = Length(d);
    double r1 = a.radius, r2 = b.radius;
    // On the same circle the hits are the ends of each non-extended arc that lie on the other arc.
    // When both arcs are extended there are no hits.
    if (dist <= tol && std::fabs(r1 - r2) <= tol) {
        // the same circle: the ends of each arc that lie on the other
        for (const Curve2d *c : {&a, &b}) {
            bool ext = c == &a ? extA : extB;
            if (ext) continue;
            for (double t : {c->ParamStart(), c->ParamEnd()}) {
                Vec2 p = c->PointAt(t);
                AddHit(out, a, b, extA, extB, p, CarrierParam(a, p), CarrierParam(b, p), tol);
            }
        }
        return;
    }
    // Concentric circles with different radii never meet.
    if (dist <= tol) return;
    // There are no hits when the circles are too far apart or when one lies inside the other.
    if (dist > r1 + r2 + tol || dist < std::fabs(r1 - r2) - tol) return;
    // `along` is the distance from a's centre to the common chord, measured on the line of
    // centres. Example: r1 = r2 = 5 and dist = 8 give along = 4 and h = 3.
    double along = (r1 * r1 - r2 * r2 + dist * dist) / (2 * dist);
    double h2 = r1 * r1 - along * along;
    double h = h2 > 0 ? std::sqrt(h2) : 0;
    Vec2 dir = d * (1 / dist);
    Vec2 foot = a.center + dir * along;
    Vec2 perp(-dir.y, dir.x);
    std::vector<Vec2> pts;
    if (h <= tol * 1e-3) pts.push_back(a.center + dir * r1);
    else {
        pts.push_back(foot + perp * h);
        pts.push_back(foot - perp * h);
    }
    for (Vec2 p : pts)
        AddHit(out, a, b, extA, extB, p, std::atan2(p.y - a.center.y, p.x - a.center.x),
               std::atan2(p.y - b.center.y, p.x - b.center.x), tol);
}

// Implicit value of a closed conic at p: zero on it, negative inside.
double Implicit(const Curve2d &c, const double *inv, Vec2 p) {
    // The circle value is divided by r*r to make it relative: a point at distance 3 from a circle
    // of radius 2 gives (9 - 4) / 4 = 1.25.
    if (c.kind == Curve2d::Arc) {
        Vec2 q = p - c.center;
        return (Dot(q, q) - c.radius * c.radius) / (c.radius * c.radius);
    }
    Vec2 q = ToUnit(inv, p - c.center);
    return Dot(q, q) - 1;
}

// Curved against curved where one is an ellipse: the first curve is walked
// along its parameter and the other's implicit equation is solved.
void ConicConic(const Curve2d &a, const Curve2d &b, bool extA, bool extB, double tol, std::vector<CurveHit> *out) {
    // walk the ellipse when there is one, so that the implicit side is the simplest
    bool swap = a.kind == Curve2d::Arc;
    // With the dispatch in Intersect, an arc is always the `other` side, so the walked curve is an
    // ellipse.
    const Curve2d &walk = swap ? b : a;
    const Curve2d &other = swap ? a : b;
    bool extW = swap ? extB : extA, extO = swap ? extA : extB;
    double inv[4] = {0, 0, 0, 0};
    // A flat `other` ellipse is split into chords, and each chord is solved against the walked
    // curve. The chord is passed first, so h.tb is the walked parameter.
    if (other.kind == Curve2d::Ellipse && !EllipseFrame(other, inv)) {
        for (const Curve2d &ch : Chords(other, extO)) {
            std::vector<CurveHit> part;
            if (walk.kind == Curve2d::Ellipse) LineEllipse(ch, walk, true, false, extW, tol, &part);
            else LineArc(ch, walk, true, false, extW, tol, &part);
            for (CurveHit &h : part) {
                double to = CarrierParam(other, h.point);
                // When swapped, `a` is the chorded curve, so its parameter is `to`.
                if (swap) AddHit(out, a, b, extA, extB, h.point, to, h.tb, tol);
                else AddHit(out, a, b, extA, extB, h.point, h.tb, to, tol);
            }
        }
        return;
    }
    // the walked curve's parameter is its own (an arc's angle is the
    // parameter of a circle written as an ellipse)
    Curve2d w = walk;
    if (w.kind == Curve2d::Arc) w = Curve2d::EllipseOf(walk.center, Vec2(walk.radius, 0), Vec2(0, walk.radius), 0, 0);
    double lo = walk.ParamStart();
    // Extended walks cover a full turn from the start.
    double hi = extW ? lo + kTwoPi : walk.ParamEnd();
    auto f = [&](double t) { return Implicit(other, inv, w.PointAt(t)); };
    // 720 samples across a full turn is one every half degree.
    const int n = 720;
    std::vector<double> roots;
    double step = (hi - lo) / n;
    double prevT = lo, prevF = f(lo);
    double prevPrevF = prevF;
    for (int i = 1; i <= n; ++i) {
        double t = lo + step * i, ft = f(t);
        // An exact zero at the previous sample is a root. The `ft != 0` test keeps a zero at the
        // new sample from also being counted by bisection, since the next step or the check after
        // the loop records it.
        if (prevF == 0) roots.push_back(prevT);
        else if ((prevF < 0) != (ft < 0) && ft != 0) {
            // Bisection halves the bracket 80 times, keeping the end whose sign matches f0.
            double x0 = prevT, x1 = t, f0 = prevF;
            for (int k = 0; k < 80; ++k) {
                double xm = 0.5 * (x0 + x1), fm = f(xm);
                if ((fm < 0) == (f0 < 0)) { x0 = xm; f0 = fm; }
                else x1 = xm;
            }
            roots.push_back(0.5 * (x0 + x1));
        } else if (i >= 2 && std::fabs(prevF) < std::fabs(prevPrevF) && std::fabs(prevF) <= std::fabs(ft) &&
                   std::fabs(prevF) < 1e-3) {
            // a touching point: minimise |f| around the previous sample
            double x0 = prevT - step, x1 = t;
            // Golden-section search over the two steps around a dip in |f| that has no sign
            // change, below 1e-3. It finds a touching point that sign tests miss.
            const double g = 0.6180339887498949;
            for (int k = 0; k < 100; ++k) {
                double c1 = x1 - g * (x1 - x0), c2 = x0 + g * (x1 - x0);
                if (std::fabs(f(c1)) < std::fabs(f(c2))) x1 = c2;
                else x0 = c1;
            }
            double xm = 0.5 * (x0 + x1);
            double m = std::max(Scale(other), 1e-300);
            // The relative implicit value times the other curve's scale is compared with ten times
            // the distance tolerance.
            if (std::fabs(f(xm)) * m <= tol * 10) roots.push_back(xm);
        }
        prevPrevF = prevF;
        prevT = t;
        prevF = ft;
    }
    // The loop tests each sample only as the previous one, so the last sample is checked here.
    if (prevF == 0) roots.push_back(prevT);
    for (double t : roots) {
        Vec2 p = w.PointAt(t);
        // The ellipse parameter is its own, while an arc's parameter is its angle about the
        // centre.
        double tw = walk.kind == Curve2d::Arc ? std::atan2(p.y - walk.center.y, p.x - walk.center.x) : t;
        double to = CarrierParam(other, p);
        if (swap) AddHit(out, a, b, extA, extB, p, to, tw, tol);
        else AddHit(out, a, b, extA, extB, p, tw, to, tol);
    }
}

}  // namespace

// fmod keeps the sign, so negatives are lifted by one turn: -pi/2 gives 3*pi/2. A tiny negative
// can round up to exactly 2*pi, which is set to 0. Non-finite input gives 0.
double NormalizeAngle(double a) {
    if (!std::isfinite(a)) return 0;
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    if (r >= kTwoPi) r = 0;
    return r;
}

Curve2d Curve2d::Line(Vec2 a, Vec2 b) {
    Curve2d c;
    c.kind = Segment;
    c.p0 = a;
    c.p1 = b;
    return c;
}

Curve2d Curve2d::RayFrom(Vec2 base, Vec2 dir) {
    Curve2d c;
    c.kind = Ray;
    c.p0 = base;
    c.p1 = dir;
    return c;
}

Curve2d Curve2d::XLineThrough(Vec2 base, Vec2 dir) {
    Curve2d c;
    c.kind = XLine;
    c.p0 = base;
    c.p1 = dir;
    return c;
}

Curve2d Curve2d::ArcOf(Vec2 center, double radius, double a0, double a1) {
    Curve2d c;
    c.kind = Arc;
    c.center = center;
    // A negative radius is stored as its magnitude.
    c.radius = std::fabs(radius);
    c.start = NormalizeAngle(a0);
    double sw = NormalizeAngle(a1) - c.start;
    // Equal angles make a full circle. a0 = 3*pi/2 and a1 = pi/2 give a sweep of pi.
    if (sw <= 0) sw += kTwoPi;
    c.sweep = sw;
    return c;
}

Curve2d Curve2d::Circle(Vec2 center, double radius) {
    Curve2d c;
    c.kind = Arc;
    c.center = center;
    c.radius = std::fabs(radius);
    c.start = 0;
    c.sweep = kTwoPi;
    return c;
}

Curve2d Curve2d::Bulge(Vec2 p0, Vec2 p1, double bulge, bool *reversed) {
    if (reversed) *reversed = false;
    Vec2 chord = p1 - p0;
    double d = torvel::Length(chord);
    // A zero or non-finite bulge, or coincident ends, gives a straight segment.
    if (!std::isfinite(bulge) || std::fabs(bulge) < 1e-12 || !(d > 0)) return Line(p0, p1);
    Vec2 perp(-chord.y, chord.x);
    // Example: p0 = (0,0), p1 = (2,0) and bulge 1 give an offset factor of 0, so the centre is
    // (1,0), the radius is 1 and the sweep is pi. The arc starts at angle pi from p0 and runs
    // counter-clockwise through (1,-1) to p1.
    Vec2 center = p0 + chord * 0.5 + perp * ((1 - bulge * bulge) / (4 * bulge));
    double radius = d * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    double theta = 4 * std::atan(std::fabs(bulge));
    Curve2d c;
    c.kind = Arc;
    c.center = center;
    c.radius = radius;
    // For a negative bulge the arc starts at p1, so that it stays counter-clockwise.
    Vec2 from = bulge > 0 ? p0 : p1;
    c.start = NormalizeAngle(std::atan2(from.y - center.y, from.x - center.x));
    c.sweep = theta;
    if (reversed) *reversed = bulge < 0;
    return c;
}

Curve2d Curve2d::EllipseOf(Vec2 center, Vec2 u, Vec2 v, double t0, double t1) {
    Curve2d c;
    c.kind = Ellipse;
    c.center = center;
    c.u = u;
    c.v = v;
    // A non-finite t1 equals t0, which becomes a full turn below.
    if (!std::isfinite(t0)) t0 = 0;
    if (!std::isfinite(t1)) t1 = t0;
    double a = NormalizeAngle(t0);
    double sw = NormalizeAngle(t1) - a;
    if (sw <= 0) sw += kTwoPi;
    // A span of a full turn or more stays full instead of wrapping to a shorter sweep. Example: t0
    // = -pi/2 and t1 = pi/2 give t0 = 3*pi/2 and t1 = 5*pi/2.
    if (t1 - t0 >= kTwoPi) sw = kTwoPi;
    c.t0 = a;
    c.t1 = a + sw;
    return c;
}

bool Curve2d::Closed() const {
    if (kind == Arc) return sweep >= kTwoPi - 1e-12;
    if (kind == Ellipse) return t1 - t0 >= kTwoPi - 1e-12;
    return false;
}

double Curve2d::ParamStart() const {
    switch (kind) {
    case Arc: return start;
    case Ellipse: return t0;
    // A construction line has no start, while a ray starts at 0.
    case XLine: return -kInf;
    default: return 0;
    }
}

double Curve2d::ParamEnd() const {
    switch (kind) {
    case Arc: return start + sweep;
    case Ellipse: return t1;
    case Segment: return 1;
    default: return kInf;
    }
}

Vec2 Curve2d::PointAt(double t) const {
    switch (kind) {
    case Segment: return p0 + (p1 - p0) * t;
    case Ray:
    case XLine: return p0 + p1 * t;
    case Arc: return {center.x + radius * std::cos(t), center.y + radius * std::sin(t)};
    case Ellipse: {
        double c = std::cos(t), s = std::sin(t);
        return {center.x + u.x * c + v.x * s, center.y + u.y * c + v.y * s};
    }
    }
    return p0;
}

double Curve2d::Length() const {
    switch (kind) {
    case Segment: return torvel::Length(p1 - p0);
    case Ray:
    case XLine: return kInf;
    case Arc: return radius * sweep;
    case Ellipse: {
        double uu[2] = {u.x, u.y}, vv[2] = {v.x, v.y};
        // Uses the numeric arc length over the stored range.
        return EllipseArcLength(uu, vv, 2, t0, t1);
    }
    }
    return 0;
}

double Curve2d::WrapParam(double t) const {
    if (kind != Arc && kind != Ellipse) return t;
    double s = ParamStart();
    // A non-finite parameter gives the start.
    if (!std::isfinite(t)) return s;
    // Whole turns are removed to land in [s, s + 2*pi). For an arc starting at 3*pi/2, t = 0.1
    // becomes 2*pi + 0.1.
    double w = s + NormalizeAngle(t - s);
    // a hair below the start counts as the start, not a full turn later
    if (w - s > kTwoPi - 1e-12) w -= kTwoPi;
    return w;
}

bool Curve2d::ContainsParam(double t, double tol) const {
    switch (kind) {
    case Segment: return t >= -tol && t <= 1 + tol;
    case Ray: return t >= -tol;
    case XLine: return true;
    case Arc:
    case Ellipse: {
        // A closed curve accepts any angle.
        if (Closed()) return true;
        double w = WrapParam(t);
        double e = ParamEnd();
        if (w <= e + tol) return true;
        // just below the start
        return w - kTwoPi >= ParamStart() - tol;
    }
    }
    return false;
}

bool Curve2d::Box(Vec2 *lo, Vec2 *hi) const {
    if (!Bounded()) return false;
    Vec2 a = Start(), b = End();
    *lo = Vec2(std::min(a.x, b.x), std::min(a.y, b.y));
    *hi = Vec2(std::max(a.x, b.x), std::max(a.y, b.y));
    // An extreme point only widens the box when it lies within the curve's range.
    auto take = [&](double t) {
        if (!ContainsParam(t, 0)) return;
        Vec2 p = PointAt(t);
        lo->x = std::min(lo->x, p.x);
        lo->y = std::min(lo->y, p.y);
        hi->x = std::max(hi->x, p.x);
        hi->y = std::max(hi->y, p.y);
    };
    if (kind == Arc) {
        // A circle's extremes in x and y lie at multiples of pi/2.
        for (int k = 0; k < 4; ++k) take(k * kHalfPi);
    } else if (kind == Ellipse) {
        // x(t) = cx + u.x*cos t + v.x*sin t is extreme where tan t = v.x/u.x, at that angle and
        // half a turn on; y is handled the same way.
        double tx = std::atan2(v.x, u.x), ty = std::atan2(v.y, u.y);
        for (double t : {tx, tx + 2 * kHalfPi, ty, ty + 2 * kHalfPi}) take(t);
    }
    return true;
}

Curve2d Curve2d::Extended() const {
    Curve2d c = *this;
    switch (kind) {
    // The direction becomes p1 - p0 so that each parameter maps to the same point as before.
    case Segment: c.kind = XLine; c.p1 = p1 - p0; break;
    case Ray: c.kind = XLine; break;
    case XLine: break;
    case Arc: c.sweep = kTwoPi; break;
    case Ellipse: c.t1 = c.t0 + kTwoPi; break;
    }
    return c;
}

std::vector<CurveHit> Intersect(const Curve2d &a0, const Curve2d &b0, bool extA, bool extB) {
    std::vector<CurveHit> out;
    // an arc or ellipse shrunk to nothing is its centre
    auto shrink = [](const Curve2d &c) {
        // A radius that is zero or NaN, or an ellipse whose two vectors are both zero, makes the
        // curve a point segment at its centre, which LineLine handles.
        bool none = (c.kind == Curve2d::Arc && !(c.radius > 0)) ||
                    (c.kind == Curve2d::Ellipse && !(Length(c.u) > 0) && !(Length(c.v) > 0));
        return none ? Curve2d::Line(c.center, c.center) : c;
    };
    Curve2d a = shrink(a0), b = shrink(b0);
    double tol = 1e-9 * std::max(Scale(a), Scale(b));
    bool la = LineLike(a), lb = LineLike(b);
    if (la && lb) LineLine(a, b, extA, extB, tol, &out);
    else if (la && b.kind == Curve2d::Arc) LineArc(a, b, true, extA, extB, tol, &out);
    else if (lb && a.kind == Curve2d::Arc) LineArc(b, a, false, extB, extA, tol, &out);
    else if (la) LineEllipse(a, b, true, extA, extB, tol, &out);
    else if (lb) LineEllipse(b, a, false, extB, extA, tol, &out);
    else if (a.kind == Curve2d::Arc && b.kind == Curve2d::Arc) ArcArc(a, b, extA, extB, tol, &out);
    else ConicConic(a, b, extA, extB, tol, &out);
    // Ties and order within a routine are not kept, because results are sorted only by the first
    // curve's parameter.
    std::sort(out.begin(), out.end(), [](const CurveHit &x, const CurveHit &y) { return x.ta < y.ta; });
    return out;
}

double DistanceTo(const Curve2d &c, Vec2 p, double *param) {
    double t = 0, d = 0;
    switch (c.kind) {
    case Curve2d::Segment:
    case Curve2d::Ray:
    case Curve2d::XLine: {
        t = CarrierParam(c, p);
        // The projection is clamped to the ray's start and to the segment's ends.
        if (c.kind != Curve2d::XLine) t = std::max(t, 0.0);
        if (c.kind == Curve2d::Segment) t = std::min(t, 1.0);
        d = Distance(c.PointAt(t), p);
        break;
    }
    case Curve2d::Arc: {
        Vec2 q = p - c.center;
        double r = Length(q);
        // A point at the centre takes the start angle; its distance is then the radius.
        t = r > 0 ? c.WrapParam(std::atan2(q.y, q.x)) : c.start;
        if (c.ContainsParam(t, 0)) {
            d = std::fabs(r - c.radius);
        } else {
            // When the nearest angle lies outside the arc, the nearer end is the nearest point.
            double ds = Distance(p, c.Start()), de = Distance(p, c.End());
            t = ds <= de ? c.ParamStart() : c.ParamEnd();
            d = std::min(ds, de);
        }
        break;
    }
    case Curve2d::Ellipse: {
        double lo = c.t0, hi = c.t1;
        const int n = 96;
        double step = (hi - lo) / n;
        double best = kInf, bt = lo;
        for (int i = 0; i <= n; ++i) {
            double ti = lo + step * i;
            double di = Distance(c.PointAt(ti), p);
            if (di < best) { best = di; bt = ti; }
        }
        // A golden-section search narrows in on the best of 97 samples, within one step each side
        // and clamped to the range.
        double x0 = std::max(lo, bt - step), x1 = std::min(hi, bt + step);
        const double g = 0.6180339887498949;
        for (int k = 0; k < 80; ++k) {
            double c1 = x1 - g * (x1 - x0), c2 = x0 + g * (x1 - x0);
            if (Distance(c.PointAt(c1), p) < Distance(c.PointAt(c2), p)) x1 = c2;
            else x0 = c1;
        }
        double tm = 0.5 * (x0 + x1), dm = Distance(c.PointAt(tm), p);
        if (dm < best) { best = dm; bt = tm; }
        t = bt;
        d = best;
        break;
    }
    }
    if (param) *param = t;
    return d;
}

double EllipseArcLength(const double *u, const double *v, int dim, double t0, double t1) {
    // A reversed, empty or non-finite range has length 0.
    if (!(t1 > t0) || !std::isfinite(t0) || !std::isfinite(t1)) return 0;
    // composite 8-point Gauss-Legendre of |-u sin t + v cos t|
    static const double xs[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static const double ws[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    // The range is split into 256 panels, and each panel sums 4 symmetric node pairs of the speed
    // |dP/dt|.
    const int n = 256;
    double h = (t1 - t0) / n, sum = 0;
    for (int i = 0; i < n; ++i) {
        double mid = t0 + h * (i + 0.5);
        for (int k = 0; k < 4; ++k)
            for (int sgn = -1; sgn <= 1; sgn += 2) {
                double t = mid + sgn * xs[k] * h / 2;
                double s = std::sin(t), c = std::cos(t), sq = 0;
                for (int j = 0; j < dim; ++j) {
                    double dj = -u[j] * s + v[j] * c;
                    sq += dj * dj;
                }
                sum += ws[k] * std::sqrt(sq) * h / 2;
            }
    }
    return sum;
}

bool PointInPolygon(const std::vector<Vec2> &poly, Vec2 p, double tol) {
    size_t n = poly.size();
    if (n == 0) return false;
    // With a tolerance, nearness to any edge, including the closing one, counts as inside before
    // any crossing test. Fewer than 3 points can only be inside this way.
    if (tol > 0)
        for (size_t i = 0; i < n; ++i)
            if (DistanceTo(Curve2d::Line(poly[i], poly[(i + 1) % n]), p) <= tol) return true;
    if (n < 3) return false;
    bool in = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 &a = poly[i], &b = poly[j];
        // The half-open test counts a vertex on the ray's line for only one of its two edges. A
        // straddling edge also has a.y != b.y, so the division below has a nonzero divisor.
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            // Only crossings to the right of p toggle the even-odd state.
            if (p.x < x) in = !in;
        }
    }
    return in;
}

}  // namespace torvel
