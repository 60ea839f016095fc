/*
 * Measures curves by adding up pieces. A SPLINE is flattened into a 256-step polyline and its
 * chords are summed. The other listed types are broken into primitives by OwnPrims, and each
 * primitive adds its own length. Unsupported types, empty geometry and non-finite totals give
 * false and leave the output untouched.
 */
#include "geometry/length.h"

#include <cmath>

#include "geometry/shapes.h"
#include "geometry/spline.h"

namespace torvel {

namespace {

double PrimLength(const Prim &p) {
    switch (p.kind) {
    case Prim::Segment: return Length(p.b - p.a);
    case Prim::Arc: {
        double lu = Length(p.u), lv = Length(p.v);
        double big = std::max(lu, lv);
        // A circular arc has u and v of equal length and perpendicular, within a relative 1e-12.
        // Its length is then radius times the parameter sweep: radius 2 over a sweep of pi gives
        // 2*pi. Any other arc goes to the numerical ellipse routine.
        if (std::fabs(lu - lv) <= 1e-12 * big && std::fabs(Dot(p.u, p.v)) <= 1e-12 * big * big)
            return lu * (p.t1 - p.t0);
        double u[3] = {p.u.x, p.u.y, p.u.z}, v[3] = {p.v.x, p.v.y, p.v.z};
        return EllipseArcLength(u, v, 3, p.t0, p.t1);
    }
    // Points and any other primitive kinds add nothing to the sum.
    default: return 0;
    }
}

}  // namespace

bool CurveLength(const Database &db, ObjectId id, double *length) {
    const DbObject *o = db.Get(id);
    if (!o || o->section != Section::Entity || !length) return false;
    const std::string &t = o->type;
    double sum = 0;
    if (t == "SPLINE") {
        std::vector<Vec3> pts = SplinePolyline(SplineFromGroups(o->groups), 256);
        if (pts.empty()) return false;
        for (size_t i = 0; i + 1 < pts.size(); ++i) sum += Length(pts[i + 1] - pts[i]);
    } else if (t == "LINE" || t == "ARC" || t == "CIRCLE" || t == "ELLIPSE" || t == "LWPOLYLINE" ||
               (t == "POLYLINE" && !(GroupInt(o->groups, 70, 0) & (16 | 64)))) {
        std::vector<Prim> prims;
        OwnPrims(db, *o, &prims);
        if (prims.empty()) return false;
        for (const Prim &p : prims) sum += PrimLength(p);
    } else {
        return false;
    }
    if (!std::isfinite(sum)) return false;
    *length = sum;
    return true;
}

}  // namespace torvel
