// EXPLODE, and the transformation of entity copies it shares with INSERT.
//
// An insert explodes into copies of its block's objects carried through the
// insert's transformation: a uniform scale keeps circles and arcs, a
// non-uniform one turns them into ellipses, a mirror reverses arcs and marks
// texts backward. The objects keep their own properties (a layer "0" object
// stays on "0", BYBLOCK stays BYBLOCK); the insert's attributes go with it and
// the block's attribute definitions come back as definitions. Nested inserts
// become inserts of the parent space with the composed placement.
// Polylines explode into lines and arcs, dimensions into their block's
// objects. The new objects become the previous selection.
#include "commands/explode_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <unordered_set>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/engine.h"
#include "dxf/entity_schema.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

constexpr double kTwoPi = 2 * kPi;
// Limit on how deeply inserts and dimension blocks may be carried inside one another during one
// explode.
constexpr int kMaxDepth = 32;
// The counter is file-level state shared by every call: TransformOne raises it, and
// TransformedCopies at depth 0 and BlockCopies reset it.
constexpr long kMaxWork = 200000;   // objects carried through one explode
long work = 0;                        // objects carried so far

double Degrees(double radians) { return radians * 180.0 / kPi; }

// Maps any angle into [0, 360): -90 gives 270, 720 gives 0, and non-finite input gives 0. The last
// check catches a tiny negative remainder that rounds to 360.0 when 360 is added.
double NormalizeDegrees(double d) {
    if (!std::isfinite(d)) return 0;
    double r = std::fmod(d, 360.0);
    if (r < 0) r += 360.0;
    if (r >= 360.0) r = 0;
    return r;
}

// Falls back when the group is missing, is not a real, or holds NaN or infinity.
double RealOf(const GroupList &g, int code, double fallback) {
    const Group *p = FindGroup(g, code);
    if (!p || p->kind != ValueKind::Real || !std::isfinite(p->real)) return fallback;
    return p->real;
}

// Replaces the first group with `value`'s code, or inserts it after the last
// group whose code is in `after` (tried in order), or at the end.
void Put(GroupList &g, const Group &value, std::initializer_list<int> after = {}) {
    // An existing group is overwritten in place. Otherwise, for after {41, 1, 40}, the value goes
    // after the last 41 if there is one, else after the last 1, else after the last 40.
    if (Group *p = FindGroup(g, value.code)) {
        *p = value;
        return;
    }
    for (int code : after) {
        for (size_t i = g.size(); i-- > 0;)
            if (g[i].code == code) {
                g.insert(g.begin() + long(i) + 1, value);
                return;
            }
    }
    // With no anchor, the value goes before any trailing run of codes 1000 and above, which keeps
    // that run at the end.
    size_t at = g.size();
    while (at > 0 && g[at - 1].code >= 1000) --at;
    g.insert(g.begin() + long(at), value);
}

// Replaces or adds a group of the AcDbEntity section (right after its marker).
void PutEntityGroup(GroupList &g, const Group &value) {
    // With no AcDbEntity marker the group goes to the front.
    if (Group *p = FindGroup(g, value.code)) {
        *p = value;
        return;
    }
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].code == 100 && g[i].Text() == "AcDbEntity") {
            g.insert(g.begin() + long(i) + 1, value);
            return;
        }
    g.insert(g.begin(), value);
}

void Remove(GroupList &g, int code) {
    g.erase(std::remove_if(g.begin(), g.end(), [code](const Group &x) { return x.code == code; }), g.end());
}

template <class F>
void MapPoints(GroupList &g, int code, F f) {
    for (Group &x : g)
        if (x.code == code && x.kind == ValueKind::Point) x.point = f(Vec3(x.point)).Array();
}

void MapReals(GroupList &g, int code, double factor) {
    for (Group &x : g)
        if (x.code == code && x.kind == ValueKind::Real) x.real *= factor;
}

// Only the x and y components are tested (tolerance 1e-15) plus a positive z; the length is not
// checked.
bool IsWorldZ(const Vec3 &n) { return std::fabs(n.x) < 1e-15 && std::fabs(n.y) < 1e-15 && n.z > 0; }

void PutNormal(GroupList &g, const Vec3 &n, std::initializer_list<int> after) {
    // A world-Z normal is written only when the object already has a 210 group, which keeps
    // default groups out of copies.
    if (IsWorldZ(n) && !FindGroup(g, 210)) return;
    Put(g, Group::Pt(210, n.x, n.y, n.z), after);
}

// Keeps only the 3x3 part transposed and drops the translation; it is used as the world-to-object
// map for a normal's frame.
Mat4 Transposed3(const Mat4 &a) {
    Mat4 r = Mat4::Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
    return r;
}

// Checks the whole upper 3x4, translation included, against 1e-12, so a pure move is not near
// identity.
bool NearIdentity(const Mat4 &m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(m.m[i][j] - (i == j ? 1.0 : 0.0)) > 1e-12) return false;
    return true;
}

// How a plane figure (given in the object coordinate system of `oldNormal`)
// lands after `m`: the new extrusion, the map from old to new object
// coordinates, and whether it is a similarity and whether it mirrors.
struct Planar {
    Vec3 normal;
    Mat4 e;          // old OCS -> world
    Mat4 f;          // old OCS -> new OCS
    bool mirror = false, similar = false;
    // scale is the square root of the absolute 2D determinant (the length factor of a similarity);
    // zscale is how the axis along the normal is stretched, used for thickness.
    double scale = 1, zscale = 1;

    Vec2 Dir(const Vec2 &v) const {
        // Applies only the 2x2 in-plane part of f, without translation, so it maps directions.
        return Vec2(f.m[0][0] * v.x + f.m[0][1] * v.y, f.m[1][0] * v.x + f.m[1][1] * v.y);
    }
    // The new angle of a direction at `angle` (radians).
    double Angle(double angle) const {
        Vec2 d = Dir(Vec2(std::cos(angle), std::sin(angle)));
        return std::atan2(d.y, d.x);
    }
};

// The normal a transformed plane takes: perpendicular to the images of the
// plane's axes, on the side the old normal goes to.
Vec3 PlaneNormal(const Vec3 &ex, const Vec3 &ey, const Vec3 &hint) {
    Vec3 h = Normalized(hint);
    Vec3 n = Normalized(Cross(ex, ey), h);
    // The normal is flipped to the side the old normal is carried to, so a mirror within the plane
    // does not turn the plane over.
    if (Dot(n, h) < 0) n = -n;
    return n;
}

Planar MakePlanar(const Mat4 &m, const Vec3 &oldNormal) {
    Planar p;
    // e carries old object coordinates to world; f then reads those world results in the new
    // normal's frame.
    p.e = m * OcsToWcsMatrix(oldNormal);
    Vec3 ex = p.e.Vector(Vec3(1, 0, 0)), ey = p.e.Vector(Vec3(0, 1, 0));
    p.normal = PlaneNormal(ex, ey, m.Vector(oldNormal));
    p.f = Transposed3(OcsToWcsMatrix(p.normal)) * p.e;
    double a = p.f.m[0][0], b = p.f.m[0][1], c = p.f.m[1][0], d = p.f.m[1][1];
    double det = a * d - b * c;
    // A mirror about the y axis, m = diag(-1,1,1) with normal Z: ex=(-1,0,0), ey=(0,1,0), the
    // normal stays Z, and a=-1, d=1 give det -1, so mirror is true and similar is true with scale
    // 1.
    p.mirror = det < 0;
    p.scale = std::sqrt(std::fabs(det));
    double big = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    double tol = 1e-10 * big;
    // Without a mirror the 2x2 is a rotation times a scale when a=d and b=-c. With a mirror it
    // needs a=-d and b=c. The tolerance is relative to the largest entry: scale (2,1) gives a=2,
    // d=1, which is not similar.
    p.similar = p.mirror ? (std::fabs(a + d) <= tol && std::fabs(b - c) <= tol)
                         : (std::fabs(a - d) <= tol && std::fabs(b + c) <= tol);
    p.zscale = p.f.m[2][2];
    return p;
}

// An ELLIPSE through the conjugate half-diameters u and v of a curve
// c + u*cos(t) + v*sin(t), t from t0 to t1, on the side of `hint`.
GroupList EllipseGroups(const GroupList &props, const Vec3 &c, const Vec3 &u, const Vec3 &v, double t0, double t1,
                        bool full, const Vec3 &hint) {
    double uu = Dot(u, u), vv = Dot(v, v), uv = Dot(u, v);
    // The principal axes lie at the parameter ts where tan 2ts = 2u·v/(u·u−v·v), which is where
    // the radius is longest. For u=(1,0,0) and v=(0,2,0), ts=π/2, major=(0,2,0), minor=(-1,0,0),
    // and the parameters shift down by π/2.
    double ts = 0.5 * std::atan2(2 * uv, uu - vv);
    Vec3 major = u * std::cos(ts) + v * std::sin(ts);
    Vec3 minor = u * (-std::sin(ts)) + v * std::cos(ts);
    double s0 = t0 - ts, s1 = t1 - ts;
    Vec3 n = Normalized(Cross(major, minor), Normalized(hint));
    // When the natural normal points away from the hint, the parameter direction reverses: (s0,
    // s1) becomes (-s1, -s0).
    if (Dot(n, Normalized(hint)) < 0) {
        n = -n;
        double a = -s1, b = -s0;
        s0 = a;
        s1 = b;
    }
    double lm = Length(major);
    double ratio = lm > 0 ? Length(minor) / lm : 1;
    // A zero or NaN ratio becomes 1e-6, and rounding above 1 is capped at 1.
    if (!(ratio > 0)) ratio = 1e-6;
    if (ratio > 1) ratio = 1;
    GroupList g = props;
    g.push_back(Group::Pt(10, c.x, c.y, c.z));
    g.push_back(Group::Pt(11, major.x, major.y, major.z));
    g.push_back(Group::Pt(210, n.x, n.y, n.z));
    g.push_back(Group::Real(40, ratio));
    if (full) {
        g.push_back(Group::Real(41, 0));
        g.push_back(Group::Real(42, kTwoPi));
    } else {
        double sweep = s1 - s0;
        // Only the start is normalized; the end is the start plus the sweep, so the span is kept.
        double a = NormalizeAngle(s0);
        g.push_back(Group::Real(41, a));
        g.push_back(Group::Real(42, a + sweep));
    }
    NormalizeEntity("ELLIPSE", g);
    return g;
}

EntityCopy Make(const std::string &type, GroupList g) {
    EntityCopy e;
    e.type = type;
    e.groups = std::move(g);
    return e;
}

// ---------------------------------------------------------------- per type

// CIRCLE and ARC: circles and arcs again under a similarity, else ellipses.
void TransformArc(EntityCopy &e, const Mat4 &m, std::vector<EntityCopy> *out) {
    // Under a similarity the entity stays a circle or arc. Its center moves into the new object
    // coordinates, its radius scales by p.scale and its thickness by p.zscale.
    GroupList &g = e.groups;
    Vec3 n = ExtrusionOf(g);
    Planar p = MakePlanar(m, n);
    Vec3 c = PointOf(g, 10);
    double r = std::fabs(RealOf(g, 40, 0));
    bool arc = e.type == "ARC";
    double a0 = Radians(RealOf(g, 50, 0)), a1 = Radians(RealOf(g, 51, 360));
    if (p.similar) {
        Vec3 nc = p.f.Point(c);
        Put(g, Group::Pt(10, nc.x, nc.y, nc.z));
        Put(g, Group::Real(40, r * p.scale));
        MapReals(g, 39, p.zscale);
        PutNormal(g, p.normal, {40});
        if (arc) {
            double s = p.Angle(a0), t = p.Angle(a1);
            // A mirror reverses the direction of travel, so start and end swap. For an arc from 0°
            // to 90° under the y-axis mirror, the angles map to 180° and 90°, and the swap gives
            // 90° to 180°.
            if (p.mirror) std::swap(s, t);
            Put(g, Group::Real(50, NormalizeDegrees(Degrees(s))));
            Put(g, Group::Real(51, NormalizeDegrees(Degrees(t))));
        }
        out->push_back(std::move(e));
        return;
    }
    // The sweep runs counterclockwise from start to end and wraps: 350° to 10° gives -340°, and
    // adding 2π gives 20°.
    double sweep = arc ? std::fmod(a1 - a0, kTwoPi) : kTwoPi;
    if (arc && sweep <= 0) sweep += kTwoPi;
    // The images of the two radius vectors are conjugate half-diameters, which EllipseGroups turns
    // into principal axes.
    Vec3 u = p.e.Vector(Vec3(r, 0, 0)), v = p.e.Vector(Vec3(0, r, 0));
    GroupList el = EllipseGroups(EntityProperties(g), p.e.Point(c), u, v, arc ? a0 : 0, arc ? a0 + sweep : kTwoPi,
                                 !arc, m.Vector(n));
    EntityCopy x = Make("ELLIPSE", std::move(el));
    // The ellipse takes only the entity properties and the xdata; other groups of the circle or
    // arc are not carried over.
    x.xdata = e.xdata;
    out->push_back(std::move(x));
}

void TransformEllipse(EntityCopy &e, const Mat4 &m) {
    GroupList &g = e.groups;
    Vec3 n = ExtrusionOf(g);
    Vec3 c = PointOf(g, 10), major = PointOf(g, 11, Vec3(1, 0, 0));
    double ratio = RealOf(g, 40, 1);
    // The minor half-axis is rebuilt as normal × major scaled by the ratio, so u and v are again
    // conjugate half-diameters.
    Vec3 minor = Cross(n, major) * ratio;
    double t0 = RealOf(g, 41, 0), t1 = RealOf(g, 42, kTwoPi);
    double sweep = t1 - t0;
    // A sweep of 0 or of about 2π counts as a full ellipse; any other sweep is wrapped into (0,
    // 2π].
    bool full = std::fabs(sweep) >= kTwoPi - 1e-12 || sweep == 0;
    if (!full) {
        sweep = std::fmod(sweep, kTwoPi);
        if (sweep <= 0) sweep += kTwoPi;
    }
    GroupList el = EllipseGroups(GroupList(), m.Point(c), m.Vector(major), m.Vector(minor), t0,
                                 full ? t0 + kTwoPi : t0 + sweep, full, m.Vector(n));
    // Only the six geometry groups are replaced; every other group of the original stays.
    for (int code : {10, 11, 210, 40, 41, 42}) Put(g, *FindGroup(el, code));
}

// TEXT, ATTDEF, ATTRIB, SHAPE: the insertion and alignment points move; the
// height follows the text's vertical, the width factor its horizontal; a
// mirror makes the text backward.
void TransformText(GroupList &g, const Mat4 &m, bool shape = false) {
    Vec3 n = ExtrusionOf(g);
    Planar p = MakePlanar(m, n);
    MapPoints(g, 10, [&](const Vec3 &v) { return p.f.Point(v); });
    MapPoints(g, 11, [&](const Vec3 &v) { return p.f.Point(v); });
    double rot = Radians(RealOf(g, 50, 0));
    // x and y are the images of the text's own axes at its rotation.
    Vec2 x = p.Dir(Vec2(std::cos(rot), std::sin(rot)));
    Vec2 y = p.Dir(Vec2(-std::sin(rot), std::cos(rot)));
    double lx = Length(x), ly = Length(y);
    double h = RealOf(g, 40, shape ? 1 : 2.5);
    double wf = RealOf(g, 41, 1);
    // Under a mirror the rotation comes from the image of the up direction, turned back by 90°.
    // For the y-axis mirror with rotation 0, y=(0,1) gives 90°−90°=0°, and the text is flagged
    // backward instead of being flipped.
    double newRot = p.mirror ? std::atan2(y.y, y.x) - kPi / 2 : std::atan2(x.y, x.x);
    // Height follows the image of the up direction. Scale (2,1) at rotation 0 keeps the height and
    // doubles the width factor through lx/ly = 2.
    if (ly > 0) Put(g, Group::Real(40, h * ly), {10});
    if (ly > 0 && std::fabs(lx / ly - 1) > 1e-12) Put(g, Group::Real(41, wf * lx / ly), {1, 40});
    // Rotation is written when it is non-zero or the group already exists, so an unrotated text
    // gains no 50 group.
    if (std::fabs(NormalizeDegrees(Degrees(newRot))) > 0 || FindGroup(g, 50))
        Put(g, Group::Real(50, NormalizeDegrees(Degrees(newRot))), {41, 1, 40});
    if (p.mirror && !shape) {
        // Toggling bit 2 makes a mirror of an already backward text read forward again.
        int64_t gen = GroupInt(g, 71, 0) ^ 2;
        Put(g, Group::Int(71, gen), {7, 51, 41, 50, 1});
    }
    MapReals(g, 39, p.zscale);
    PutNormal(g, p.normal, {11, 73, 72, 71, 10});
}

void TransformMText(GroupList &g, const Mat4 &m) {
    Vec3 n = ExtrusionOf(g);
    Vec3 xdir;
    const Group *d = FindGroup(g, 11);
    // The x direction comes from group 11 when it is a finite non-zero point. Otherwise it comes
    // from the rotation in group 50, taken in the arbitrary-axis frame of the normal.
    if (d && d->kind == ValueKind::Point && IsFinite(Vec3(d->point)) && Length(Vec3(d->point)) > 0) {
        xdir = Normalized(Vec3(d->point));
    } else {
        Vec3 ax, ay, az;
        ArbitraryAxis(n, &ax, &ay, &az);
        double rot = RealOf(g, 50, 0);
        xdir = ax * std::cos(rot) + ay * std::sin(rot);
    }
    Vec3 ydir = Cross(n, xdir);
    Vec3 X = m.Vector(xdir), Y = m.Vector(ydir);
    Vec3 nn = PlaneNormal(X, Y, m.Vector(n));
    MapPoints(g, 10, [&](const Vec3 &v) { return m.Point(v); });
    double lx = Length(X), ly = Length(Y);
    Vec3 nx = Normalized(X, Vec3(1, 0, 0));
    // Groups 40, 43 and 46 scale with the length of the y axis image, 41 and 42 with the x axis
    // image.
    MapReals(g, 40, ly);
    MapReals(g, 41, lx);
    MapReals(g, 42, lx);
    MapReals(g, 43, ly);
    MapReals(g, 46, ly);
    // The rotation is replaced by the explicit direction in group 11, which holds the mapped x
    // axis.
    Remove(g, 50);
    Put(g, Group::Pt(11, nx.x, nx.y, nx.z), {10});
    PutNormal(g, nn, {10});
}

struct Vertex2 {
    Vec3 p;   // OCS (z = elevation)
    double bulge = 0, sw = 0, ew = 0;
};

// Lines and arcs (in the object coordinate system of `normal`) of a 2D
// polyline's segments, placed through `m`; widths are dropped.
void PolylinePieces(const GroupList &props, const std::vector<Vertex2> &v, bool closed, const Vec3 &normal,
                    double thickness, const Mat4 &m, std::vector<EntityCopy> *out) {
    // Fewer than two vertices give nothing. A closed polyline adds the segment from the last
    // vertex back to the first.
    size_t n = v.size();
    if (n < 2) return;
    size_t segs = closed ? n : n - 1;
    Mat4 ocs = OcsToWcsMatrix(normal);
    for (size_t i = 0; i < segs; ++i) {
        const Vertex2 &a = v[i], &b = v[(i + 1) % n];
        Curve2d c = Curve2d::Bulge(Vec2(a.p.x, a.p.y), Vec2(b.p.x, b.p.y), a.bulge);
        // Straight segments go straight to world LINEs. Their thickness scales by the length of
        // the mapped normal, since they never pass through TransformArc.
        if (c.kind != Curve2d::Arc) {
            // Zero-length segments are skipped, compared exactly in x and y only.
            if (a.p.x == b.p.x && a.p.y == b.p.y) continue;
            Vec3 p0 = m.Point(ocs.Point(a.p)), p1 = m.Point(ocs.Point(b.p));
            Vec3 mn = m.Vector(normal);
            Vec3 nn = Normalized(mn, normal);
            GroupList g = props;
            if (thickness != 0) g.push_back(Group::Real(39, thickness * Length(mn)));
            g.push_back(Group::Pt(10, p0.x, p0.y, p0.z));
            g.push_back(Group::Pt(11, p1.x, p1.y, p1.z));
            if (!IsWorldZ(nn)) g.push_back(Group::Pt(210, nn.x, nn.y, nn.z));
            NormalizeEntity("LINE", g);
            out->push_back(Make("LINE", std::move(g)));
            continue;
        }
        GroupList g = props;
        // Arcs are built in the old object coordinates with the vertex elevation and then carried
        // through TransformArc, which scales thickness itself. With a near-identity map they are
        // kept as built.
        if (thickness != 0) g.push_back(Group::Real(39, thickness));
        g.push_back(Group::Pt(10, c.center.x, c.center.y, a.p.z));
        g.push_back(Group::Real(40, c.radius));
        if (!IsWorldZ(normal)) g.push_back(Group::Pt(210, normal.x, normal.y, normal.z));
        g.push_back(Group::Real(50, NormalizeDegrees(Degrees(c.start))));
        g.push_back(Group::Real(51, NormalizeDegrees(Degrees(c.start + c.sweep))));
        NormalizeEntity("ARC", g);
        EntityCopy e = Make("ARC", std::move(g));
        if (NearIdentity(m)) out->push_back(std::move(e));
        else TransformArc(e, m, out);
    }
}

std::vector<Vertex2> LwVertices(const GroupList &g, double elevation) {
    std::vector<Vertex2> v;
    // Constant width (43) is the default for both widths of every vertex, and a vertex's own 40/41
    // override it.
    double cw = RealOf(g, 43, 0);
    for (const Group &x : g) {
        if (x.code == 10 && x.kind == ValueKind::Point) {
            Vertex2 lv;
            lv.p = Vec3(x.point[0], x.point[1], elevation);
            lv.sw = lv.ew = cw;
            v.push_back(lv);
        } else if (!v.empty() && x.kind == ValueKind::Real && std::isfinite(x.real)) {
            if (x.code == 42) v.back().bulge = x.real;
            else if (x.code == 40) v.back().sw = x.real;
            else if (x.code == 41) v.back().ew = x.real;
        }
    }
    return v;
}

bool HasBulges(const std::vector<Vertex2> &v) {
    // Bulges smaller than 1e-12 count as straight.
    for (const Vertex2 &x : v)
        if (std::fabs(x.bulge) >= 1e-12) return true;
    return false;
}

void TransformLwPolyline(EntityCopy &e, const Mat4 &m, std::vector<EntityCopy> *out) {
    GroupList &g = e.groups;
    Vec3 n = ExtrusionOf(g);
    double elev = RealOf(g, 38, 0);
    Planar p = MakePlanar(m, n);
    std::vector<Vertex2> v = LwVertices(g, elev);
    // A non-similar map would turn arc segments into ellipses, which a polyline cannot hold, so
    // such a polyline is split into lines and arcs.
    if (!p.similar && HasBulges(v)) {
        PolylinePieces(EntityProperties(g), v, (GroupInt(g, 70, 0) & 1) != 0, n, RealOf(g, 39, 0), m, out);
        return;
    }
    // Vertices keep two coordinates; the elevation they share is recomputed from the mapped point
    // (0, 0, elev).
    MapPoints(g, 10, [&](const Vec3 &x) {
        Vec3 q = p.f.Point(Vec3(x.x, x.y, elev));
        return Vec3(q.x, q.y, 0);
    });
    double newElev = p.f.Point(Vec3(0, 0, elev)).z;
    if (newElev != 0 || FindGroup(g, 38)) Put(g, Group::Real(38, newElev), {43, 70, 90});
    // A mirror reverses the turning direction of every arc segment, so bulges change sign. Widths
    // scale by the similarity factor.
    if (p.mirror) MapReals(g, 42, -1);
    MapReals(g, 40, p.scale);
    MapReals(g, 41, p.scale);
    MapReals(g, 43, p.scale);
    MapReals(g, 39, p.zscale);
    PutNormal(g, p.normal, {});
    out->push_back(std::move(e));
}

// None of bits 8, 16 or 64, which PolylineCopies handles as 3D polyline, mesh and polyface.
bool IsPlanePolyline(int64_t flags) { return !(flags & (8 | 16 | 64)); }

void TransformHeavyPolyline(EntityCopy &e, const Mat4 &m, std::vector<EntityCopy> *out) {
    GroupList &g = e.groups;
    int64_t flags = GroupInt(g, 70, 0);
    // For 3D polylines and meshes every sub's group 10 is mapped as a world point, and the rest
    // stays.
    if (!IsPlanePolyline(flags)) {
        for (EntityCopy &s : e.subs) MapPoints(s.groups, 10, [&](const Vec3 &x) { return m.Point(x); });
        out->push_back(std::move(e));
        return;
    }
    Vec3 n = ExtrusionOf(g);
    // The elevation is the z of the header's group 10; NaN gives 0.
    double elev = PointOf(g, 10).z;
    if (!std::isfinite(elev)) elev = 0;
    Planar p = MakePlanar(m, n);
    std::vector<Vertex2> v;
    for (const EntityCopy &s : e.subs) {
        // Spline frame vertices (flag 16) take no part in the bulge test or in the pieces.
        if (s.type != "VERTEX" || (GroupInt(s.groups, 70, 0) & 16)) continue;
        Vertex2 x;
        Vec3 q = PointOf(s.groups, 10);
        x.p = Vec3(q.x, q.y, elev);
        x.bulge = RealOf(s.groups, 42, 0);
        v.push_back(x);
    }
    if (!p.similar && HasBulges(v)) {
        PolylinePieces(EntityProperties(g), v, (flags & 1) != 0, n, RealOf(g, 39, 0), m, out);
        return;
    }
    double newElev = p.f.Point(Vec3(0, 0, elev)).z;
    // The header point becomes (0, 0, new elevation).
    Put(g, Group::Pt(10, 0, 0, newElev));
    MapReals(g, 40, p.scale);
    MapReals(g, 41, p.scale);
    MapReals(g, 39, p.zscale);
    PutNormal(g, p.normal, {});
    for (EntityCopy &s : e.subs) {
        if (s.type != "VERTEX") continue;
        // Every VERTEX, frame points included, moves into the new object coordinates; its z is
        // taken from the header elevation, not from the vertex.
        MapPoints(s.groups, 10, [&](const Vec3 &x) {
            Vec3 q = p.f.Point(Vec3(x.x, x.y, elev));
            return Vec3(q.x, q.y, q.z);
        });
        if (p.mirror) MapReals(s.groups, 42, -1);
        MapReals(s.groups, 40, p.scale);
        MapReals(s.groups, 41, p.scale);
        // A mirror also reverses each vertex's tangent direction.
        if (p.mirror) MapReals(s.groups, 50, -1);
    }
    out->push_back(std::move(e));
}

// Hatches: boundary paths, pattern and seed points in the new object
// coordinate system. Under a non-similar map arc edges become elliptical.
void TransformHatch(EntityCopy &e, const Mat4 &m) {
    GroupList &g = e.groups;
    Vec3 n = ExtrusionOf(g);
    Planar p = MakePlanar(m, n);
    const Group *elevGroup = FindGroup(g, 10);
    // The elevation is the z of the first group 10 point, which in a hatch precedes the boundary
    // data.
    double elev = elevGroup && elevGroup->kind == ValueKind::Point ? elevGroup->point[2] : 0;
    // Points go into the new object coordinates with z dropped; directions use only the in-plane
    // part.
    auto pt2 = [&](const std::array<double, 3> &a) {
        Vec3 q = p.f.Point(Vec3(a[0], a[1], elev));
        return std::array<double, 3>{q.x, q.y, 0};
    };
    auto dir2 = [&](const std::array<double, 3> &a) {
        Vec2 q = p.Dir(Vec2(a[0], a[1]));
        return std::array<double, 3>{q.x, q.y, 0};
    };
    // The list is rebuilt in one pass because hatch groups are positional: the same codes mean
    // different things in the header, the edges and the pattern.
    GroupList out;
    size_t i = 0;
    bool elevDone = false;
    // header up to the path count
    for (; i < g.size() && g[i].code != 91; ++i) {
        Group x = g[i];
        if (x.code == 10 && !elevDone && x.kind == ValueKind::Point) {
            double z = p.f.Point(Vec3(0, 0, elev)).z;
            x.point = {0, 0, z};
            elevDone = true;
        } else if (x.code == 71) {
            x.integer = 0;   // the copy is not associative
        }
        out.push_back(x);
    }
    if (i < g.size()) out.push_back(g[i++]);   // 91
    // Takes the next group only when it has the expected code, otherwise returns null and leaves i
    // in place, so missing groups in an edge are tolerated.
    auto take = [&](int code) -> const Group * {
        if (i < g.size() && g[i].code == code) return &g[i++];
        return nullptr;
    };
    // boundary paths, until the pattern groups
    while (i < g.size() && g[i].code == 92) {
        int64_t flags = g[i].integer;
        out.push_back(g[i++]);
        // A polyline path (bit 2) copies its groups while they are path codes. Vertices are
        // mapped, and bulges change sign under a mirror.
        if (flags & 2) {
            while (i < g.size() && (g[i].code == 72 || g[i].code == 73 || g[i].code == 93 || g[i].code == 10 ||
                                    g[i].code == 42)) {
                Group x = g[i++];
                if (x.code == 10) x.point = pt2(x.point);
                else if (x.code == 42 && p.mirror) x.real = -x.real;
                out.push_back(x);
            }
        } else {
            const Group *count = take(93);
            if (count) out.push_back(*count);
            int64_t edges = count ? count->integer : 0;
            // The edge loop ends at the stated count or at the first group that is not an edge
            // type.
            for (int64_t k = 0; k < edges && i < g.size() && g[i].code == 72; ++k) {
                int64_t type = g[i].integer;
                // Under a non-similar map an arc edge is rewritten as an elliptic edge (type 3),
                // always counterclockwise, with its parameters written in degrees.
                if (type == 2 && !p.similar) {
                    // an arc edge under a non-uniform scale: an elliptic edge
                    ++i;
                    const Group *c = take(10), *r = take(40), *s = take(50), *t = take(51), *ccw = take(73);
                    Vec3 cc = c ? Vec3(c->point) : Vec3();
                    double rr = r ? r->real : 0, a0 = s ? Radians(s->real) : 0, a1 = t ? Radians(t->real) : kTwoPi;
                    // A missing direction group counts as counterclockwise.
                    bool isCcw = !ccw || ccw->integer != 0;
                    // A clockwise arc is turned into the same curve traced counterclockwise by
                    // negating and swapping its angles.
                    if (!isCcw) {
                        a0 = -a0;
                        a1 = -a1;
                        std::swap(a0, a1);
                    }
                    double sweep = std::fmod(a1 - a0, kTwoPi);
                    if (sweep <= 0) sweep += kTwoPi;
                    Vec2 u = p.Dir(Vec2(rr, 0)), v = p.Dir(Vec2(0, rr));
                    Vec3 c3 = p.f.Point(Vec3(cc.x, cc.y, elev));
                    GroupList el = EllipseGroups(GroupList(), Vec3(c3.x, c3.y, 0), Vec3(u.x, u.y, 0), Vec3(v.x, v.y, 0),
                                                 a0, a0 + sweep, false, Vec3(0, 0, 1));
                    const Group *maj = FindGroup(el, 11);
                    double ratio = GroupReal(el, 40, 1), s0 = GroupReal(el, 41, 0), s1 = GroupReal(el, 42, kTwoPi);
                    out.push_back(Group::Int(72, 3));
                    out.push_back(Group::Pt(10, c3.x, c3.y, 0));
                    out.push_back(Group::Pt(11, maj->point[0], maj->point[1], 0));
                    out.push_back(Group::Real(40, ratio));
                    out.push_back(Group::Real(50, Degrees(s0)));
                    out.push_back(Group::Real(51, Degrees(s1)));
                    out.push_back(Group::Int(73, 1));
                    continue;
                }
                out.push_back(g[i++]);
                if (type == 1) {
                    for (int code : {10, 11})
                        if (const Group *x = take(code)) {
                            Group y = *x;
                            y.point = pt2(y.point);
                            out.push_back(y);
                        }
                } else if (type == 2) {
                    const Group *c = take(10), *r = take(40), *s = take(50), *t = take(51), *ccw = take(73);
                    bool isCcw = !ccw || ccw->integer != 0;
                    double a0 = s ? Radians(s->real) : 0, a1 = t ? Radians(t->real) : kTwoPi;
                    if (!isCcw) {
                        a0 = -a0;
                        a1 = -a1;
                    }
                    double b0 = p.Angle(a0), b1 = p.Angle(a1);
                    bool newCcw = isCcw != p.mirror;
                    if (!newCcw) {
                        b0 = -b0;
                        b1 = -b1;
                    }
                    if (c) {
                        Group y = *c;
                        y.point = pt2(y.point);
                        out.push_back(y);
                    }
                    if (r) out.push_back(Group::Real(40, r->real * p.scale));
                    out.push_back(Group::Real(50, NormalizeDegrees(Degrees(b0))));
                    double e1 = NormalizeDegrees(Degrees(b1));
                    // A full circle edge from 0° to 360° would normalize its end to 0; it is put
                    // back to 360 so the edge is not lost.
                    if (e1 == 0 && t && std::fabs(t->real - (s ? s->real : 0)) >= 360 - 1e-9) e1 = 360;
                    out.push_back(Group::Real(51, e1));
                    out.push_back(Group::Int(73, newCcw ? 1 : 0));
                } else if (type == 3) {
                    const Group *c = take(10), *maj = take(11), *r = take(40), *s = take(50), *t = take(51),
                                *ccw = take(73);
                    if (c) {
                        Group y = *c;
                        y.point = pt2(y.point);
                        out.push_back(y);
                    }
                    if (maj) {
                        Group y = *maj;
                        y.point = dir2(y.point);
                        out.push_back(y);
                    }
                    if (r) out.push_back(*r);
                    if (s) out.push_back(*s);
                    if (t) out.push_back(*t);
                    bool isCcw = !ccw || ccw->integer != 0;
                    out.push_back(Group::Int(73, (isCcw != p.mirror) ? 1 : 0));
                } else if (type == 4) {
                    while (i < g.size() && g[i].code != 72 && g[i].code != 92 && g[i].code != 97 &&
                           g[i].code != 75) {
                        Group y = g[i++];
                        if ((y.code == 10 || y.code == 11) && y.kind == ValueKind::Point) y.point = pt2(y.point);
                        else if ((y.code == 12 || y.code == 13) && y.kind == ValueKind::Point) y.point = dir2(y.point);
                        out.push_back(y);
                    }
                }
            }
        }
        // source objects: the copy is not linked to any
        if (i < g.size() && g[i].code == 97) {
            ++i;
            out.push_back(Group::Int(97, 0));
            while (i < g.size() && g[i].code == 330) ++i;
        }
    }
    // pattern, seed points and the rest
    bool seeds = false;
    for (; i < g.size(); ++i) {
        Group x = g[i];
        switch (x.code) {
        case 52:
        case 53:
            // Pattern angles turn with the plane, and pattern scale and dash lengths scale with
            // p.scale.
            if (x.kind == ValueKind::Real) x.real = NormalizeDegrees(Degrees(p.Angle(Radians(x.real))));
            break;
        case 41:
        case 49:
            if (x.kind == ValueKind::Real) x.real *= p.scale;
            break;
        case 43:
            // 43/44 pairs are mapped as one point, and 45/46 pairs below as one direction; a 43 or
            // 45 without its partner passes unchanged.
            if (i + 1 < g.size() && g[i + 1].code == 44) {
                Vec3 q = p.f.Point(Vec3(x.real, g[i + 1].real, elev));
                out.push_back(Group::Real(43, q.x));
                out.push_back(Group::Real(44, q.y));
                ++i;
                continue;
            }
            break;
        case 45:
            if (i + 1 < g.size() && g[i + 1].code == 46) {
                Vec2 q = p.Dir(Vec2(x.real, g[i + 1].real));
                out.push_back(Group::Real(45, q.x));
                out.push_back(Group::Real(46, q.y));
                ++i;
                continue;
            }
            break;
        // Every group 10 after 98 is a seed point.
        case 98: seeds = true; break;
        case 10:
            if (seeds && x.kind == ValueKind::Point) x.point = pt2(x.point);
            break;
        // The old normal is dropped here and written afresh by PutNormal.
        case 210: continue;
        default: break;
        }
        out.push_back(x);
    }
    g = std::move(out);
    PutNormal(g, p.normal, {10});
}

void TransformDimension(Database &db, EntityCopy &e, const Mat4 &m, int depth);
bool TransformOne(Database &db, EntityCopy e, const Mat4 &m, std::vector<EntityCopy> *out, std::string *why,
                  int depth);

// A database-shaped view of a copy, without an id, so helpers that read a DbObject can be used on
// it.
DbObject TempObject(const EntityCopy &e) {
    DbObject o;
    o.type = e.type;
    o.groups = e.groups;
    return o;
}

// A nested insert: an insert of the parent space whose placement is the
// composed one, or, when no insert can show that placement (a shear), its
// block's objects carried through it.
bool TransformInsert(Database &db, EntityCopy &e, const Mat4 &m, std::vector<EntityCopy> *out, std::string *why,
                     int depth) {
    DbObject temp = TempObject(e);
    ObjectId rec = ReferencedBlock(db, temp);
    if (!rec) {
        *why = "an insert of the missing block " + GroupString(e.groups, 2);
        return false;
    }
    int columns, rows;
    InsertGrid(temp, &columns, &rows);
    Mat4 child;
    InsertTransform(db, temp, &child);
    Vec3 base = BlockBasePoint(db, rec);
    // a carries block coordinates straight to world: the outer map, then the insert's own
    // placement, then the base-point translation.
    Mat4 a = m * child * Translation(base);
    Vec3 lx = a.Vector(Vec3(1, 0, 0)), ly = a.Vector(Vec3(0, 1, 0)), lz = a.Vector(Vec3(0, 0, 1));
    Vec3 oldN = ExtrusionOf(e.groups);
    Vec3 n = PlaneNormal(lx, ly, m.Vector(oldN));
    Mat4 toOcs = Transposed3(OcsToWcsMatrix(n));
    Vec3 ox = toOcs.Vector(lx), oy = toOcs.Vector(ly), oz = toOcs.Vector(lz);
    double sx = Length(lx), sy = Length(ly), sz = oz.z;
    // An insert can show a only when the images of x and y are non-zero and perpendicular, and the
    // z image is perpendicular to the new plane. Any shear fails this.
    bool representable = sx > 0 && sy > 0 && std::fabs(Dot(lx, ly)) <= 1e-9 * sx * sy &&
                         std::hypot(oz.x, oz.y) <= 1e-9 * std::max(Length(lz), 1e-300) && Length(lz) > 0;
    // Otherwise each grid cell's members are carried through m and that cell's placement into the
    // parent as loose objects, one level deeper. The first failure aborts the whole explode.
    if (!representable) {
        if (depth >= kMaxDepth) {
            *why = "blocks nested too deeply";
            return false;
        }
        const BlockDef *def = db.Block(rec);
        std::vector<ObjectId> members = def ? def->entities : std::vector<ObjectId>();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                Mat4 cell;
                InsertTransform(db, temp, &cell, c, r);
                for (ObjectId id : members) {
                    const DbObject *o = db.Get(id);
                    if (!o || o->erased || o->owner != o->block) continue;
                    if (!TransformedCopies(db, *o, m * cell, out, why, depth + 1)) return false;
                }
            }
        return true;
    }
    // A negative in-plane cross product is a mirror, shown by a negative x scale. For the y-axis
    // mirror, ox=(-1,0,0) gives sx=-1 and rotation atan2(0,1)=0°.
    double cross = ox.x * oy.y - ox.y * oy.x;
    double rot;
    if (cross >= 0) {
        rot = std::atan2(ox.y, ox.x);
    } else {
        sx = -sx;
        rot = std::atan2(-ox.y, -ox.x);
    }
    Vec3 ins = toOcs.Point(a.Point(Vec3()));
    GroupList &g = e.groups;
    // spacing of a multiple insert: the world offsets of one column and row
    Vec3 colW, rowW;
    // Column and row spacing are the world offsets between neighbouring cells of the base point.
    // They are measured along the new rotated object axes further below.
    if (columns > 1 || rows > 1) {
        Mat4 c0, c1, r1;
        InsertTransform(db, temp, &c0, 0, 0);
        InsertTransform(db, temp, &c1, 1, 0);
        InsertTransform(db, temp, &r1, 0, 1);
        colW = m.Vector(c1.Point(base) - c0.Point(base));
        rowW = m.Vector(r1.Point(base) - c0.Point(base));
    }
    Put(g, Group::Pt(10, ins.x, ins.y, ins.z), {2});
    Put(g, Group::Real(41, sx), {10});
    Put(g, Group::Real(42, sy), {41});
    Put(g, Group::Real(43, sz), {42});
    Put(g, Group::Real(50, NormalizeDegrees(Degrees(rot))), {43});
    if (columns > 1 || rows > 1) {
        Mat4 rz = OcsToWcsMatrix(n) * RotationZ(rot);
        Vec3 xw = rz.Vector(Vec3(1, 0, 0)), yw = rz.Vector(Vec3(0, 1, 0));
        Put(g, Group::Real(44, Dot(colW, xw)), {71, 70, 50});
        Put(g, Group::Real(45, Dot(rowW, yw)), {44});
    }
    PutNormal(g, n, {45, 44, 71, 70, 50});
    // Attributes are already in world terms, so they take only the outer map.
    for (EntityCopy &s : e.subs)
        if (s.type == "ATTRIB") TransformText(s.groups, m);
    out->push_back(std::move(e));
    return true;
}

// Definition points 10, 13, 14 and 15 are mapped in world, while 11, 12 and 16 go into the new
// object coordinates, and angles turn with the plane.
void TransformDimension(Database &db, EntityCopy &e, const Mat4 &m, int depth) {
    GroupList &g = e.groups;
    DbObject before = TempObject(e);
    ObjectId oldBlock = ReferencedBlock(db, before);
    Mat4 oldT = DimensionTransform(before);
    Vec3 n = ExtrusionOf(g);
    Planar p = MakePlanar(m, n);
    for (int code : {10, 13, 14, 15}) MapPoints(g, code, [&](const Vec3 &v) { return m.Point(v); });
    for (int code : {11, 12, 16}) MapPoints(g, code, [&](const Vec3 &v) { return p.f.Point(v); });
    for (int code : {50, 52, 53})
        for (Group &x : g)
            if (x.code == code && x.kind == ValueKind::Real)
                x.real = NormalizeDegrees(Degrees(p.Angle(Radians(x.real))));
    PutNormal(g, p.normal, {});
    // With no block, at the depth limit, or when the new placement cannot be inverted, the
    // dimension keeps its old block name.
    if (!oldBlock || depth >= kMaxDepth) return;
    DbObject after = TempObject(e);
    Mat4 newT = DimensionTransform(after), inv;
    if (!Invert(newT, &inv)) return;
    // k is chosen so that the new placement times k equals m times the old placement, so the new
    // anonymous block draws what the old one did carried through m. Failures of its members are
    // not reported.
    Mat4 k = inv * m * oldT;
    std::string name = db.NewAnonymousBlockName("*D");
    ObjectId rec = db.CreateBlock(name, 1, {0, 0, 0});
    const BlockDef *def = db.Block(oldBlock);
    std::vector<ObjectId> members = def ? def->entities : std::vector<ObjectId>();
    std::vector<EntityCopy> copies;
    std::string why;
    for (ObjectId id : members) {
        const DbObject *o = db.Get(id);
        if (!o || o->erased || o->owner != o->block) continue;
        TransformedCopies(db, *o, k, &copies, &why, depth + 1);
    }
    AddCopies(db, copies, rec);
    Put(g, Group::Str(2, name));
}

bool TransformOne(Database &db, EntityCopy e, const Mat4 &m, std::vector<EntityCopy> *out, std::string *why,
                  int depth) {
    // Each object carried counts once, nested ones included, against the limit for one explode.
    if (++work > kMaxWork) {
        *why = "more objects than one explode can make";
        return false;
    }
    const std::string &t = e.type;
    GroupList &g = e.groups;
    auto point = [&](const Vec3 &v) { return m.Point(v); };
    // point maps positions, vec maps vectors linearly, and unit maps a direction and renormalizes
    // it, using the input as the fallback.
    auto unit = [&](const Vec3 &v) { return Normalized(m.Vector(v), v); };
    auto vec = [&](const Vec3 &v) { return m.Vector(v); };
    if (t == "LINE" || t == "POINT") {
        MapPoints(g, 10, point);
        MapPoints(g, 11, point);
        Vec3 n = ExtrusionOf(g);
        Vec3 mn = m.Vector(n);
        // Thickness scales by the length of the mapped normal.
        MapReals(g, 39, Length(mn));
        // The normal is written when the object already had one or the mapped one is no longer
        // world Z.
        if (FindGroup(g, 210) || !IsWorldZ(Normalized(mn))) PutNormal(g, Normalized(mn), {39, 11, 10});
    } else if (t == "CIRCLE" || t == "ARC") {
        TransformArc(e, m, out);
        return true;
    } else if (t == "ELLIPSE") {
        TransformEllipse(e, m);
    } else if (t == "TEXT" || t == "ATTDEF" || t == "ATTRIB") {
        TransformText(g, m);
    } else if (t == "SHAPE") {
        TransformText(g, m, true);
    } else if (t == "MTEXT") {
        TransformMText(g, m);
    } else if (t == "LWPOLYLINE") {
        TransformLwPolyline(e, m, out);
        return true;
    } else if (t == "POLYLINE") {
        TransformHeavyPolyline(e, m, out);
        return true;
    } else if (t == "SOLID" || t == "TRACE") {
        Planar p = MakePlanar(m, ExtrusionOf(g));
        // Solid and trace corners lie in object coordinates, so they go through f; 3D faces below
        // are in world.
        for (int code : {10, 11, 12, 13}) MapPoints(g, code, [&](const Vec3 &v) { return p.f.Point(v); });
        MapReals(g, 39, p.zscale);
        PutNormal(g, p.normal, {13});
    } else if (t == "3DFACE") {
        for (int code : {10, 11, 12, 13}) MapPoints(g, code, point);
    } else if (t == "RAY" || t == "XLINE") {
        MapPoints(g, 10, point);
        MapPoints(g, 11, unit);
    } else if (t == "SPLINE") {
        MapPoints(g, 10, point);
        MapPoints(g, 11, point);
        MapPoints(g, 12, unit);
        MapPoints(g, 13, unit);
        MapPoints(g, 210, unit);
    } else if (t == "LEADER") {
        MapPoints(g, 10, point);
        MapPoints(g, 210, unit);
        MapPoints(g, 211, unit);
        MapPoints(g, 212, vec);
        MapPoints(g, 213, vec);
    } else if (t == "IMAGE" || t == "WIPEOUT") {
        MapPoints(g, 10, point);
        MapPoints(g, 11, vec);
        MapPoints(g, 12, vec);
    } else if (t == "TOLERANCE") {
        MapPoints(g, 10, point);
        MapPoints(g, 11, vec);
        MapPoints(g, 210, unit);
    } else if (t == "MLINE") {
        Planar p = MakePlanar(m, ExtrusionOf(g));
        MapPoints(g, 10, point);
        MapPoints(g, 11, point);
        MapPoints(g, 12, unit);
        MapPoints(g, 13, unit);
        MapReals(g, 40, p.scale);
        MapReals(g, 41, p.scale);
        MapReals(g, 42, p.scale);
        MapPoints(g, 210, unit);
    } else if (t == "HATCH") {
        TransformHatch(e, m);
    } else if (t == "INSERT") {
        return TransformInsert(db, e, m, out, why, depth);
    } else if (t == "DIMENSION") {
        TransformDimension(db, e, m, depth);
    } else if (!NearIdentity(m)) {
        *why = "an object of type " + t + " that cannot be transformed";
        return false;
    }
    out->push_back(std::move(e));
    return true;
}

}  // namespace

// ---------------------------------------------------------------- shared

GroupList CopyableGroups(const DbObject &obj) {
    GroupList out;
    bool in102 = false, ownerSkipped = false;
    for (const Group &g : obj.groups) {
        if (g.code == 102) {
            // Groups between a 102 group starting with "{" and the next 102 are dropped together
            // with both markers.
            in102 = !g.Text().empty() && g.Text()[0] == '{';
            continue;
        }
        if (in102) continue;
        if (g.code == 5 || g.code == 105 || g.code == 360) continue;
        // Only the first 330 (the owner) is dropped, except for hatches, which drop every 330.
        if (g.code == 330 && (!ownerSkipped || obj.type == "HATCH")) {
            ownerSkipped = true;
            continue;
        }
        out.push_back(g);
    }
    return out;
}

GroupList EntityProperties(const GroupList &groups) {
    GroupList out;
    bool inEntity = false;
    for (const Group &g : groups) {
        // Collects the groups after the AcDbEntity marker up to the next 100 marker.
        if (g.code == 100) {
            if (inEntity) break;
            inEntity = g.Text() == "AcDbEntity";
            continue;
        }
        if (!inEntity) continue;
        if (g.code == 92 || g.code == 310 || g.code == 160) continue;   // proxy graphics
        out.push_back(g);
    }
    // With no AcDbEntity marker, the common property codes are picked from the whole list instead.
    if (out.empty())
        for (const Group &g : groups)
            if (g.code == 8 || g.code == 6 || g.code == 62 || g.code == 370 || g.code == 48 || g.code == 60 ||
                g.code == 67 || g.code == 420 || g.code == 440)
                out.push_back(g);
    return out;
}

bool TransformedCopies(Database &db, const DbObject &obj, const Mat4 &m, std::vector<EntityCopy> *out,
                       std::string *why, int depth) {
    if (depth == 0) work = 0;
    EntityCopy e;
    e.type = obj.type;
    e.groups = CopyableGroups(obj);
    e.xdata = obj.xdata;
    const BlockDef *def = db.Block(obj.block);
    // Inserts and polylines take the objects that follow them in the block's list while each one
    // is owned by them. The first object not owned ends the run, and erased ones are skipped.
    if (def && (obj.type == "INSERT" || obj.type == "POLYLINE")) {
        for (size_t i = obj.order + 1; i < def->entities.size(); ++i) {
            const DbObject *s = db.Get(def->entities[i]);
            if (!s || s->owner != obj.id) break;
            if (s->erased) continue;
            EntityCopy sub;
            sub.type = s->type;
            sub.groups = CopyableGroups(*s);
            sub.xdata = s->xdata;
            e.subs.push_back(std::move(sub));
        }
    }
    std::string dummy;
    // A null why is replaced by a local string so callees can always write a reason.
    return TransformOne(db, std::move(e), m, out, why ? why : &dummy, depth);
}

void TransformTextGroups(GroupList &g, const Mat4 &m) { TransformText(g, m); }

std::vector<ObjectId> AddCopies(Database &db, const std::vector<EntityCopy> &copies, ObjectId block) {
    std::vector<ObjectId> ids;
    bool paper = block == db.PaperSpace();
    for (const EntityCopy &c : copies) {
        GroupList g = c.groups;
        // the paper-space flag follows the space the copy goes to
        if (paper) PutEntityGroup(g, Group::Int(67, 1));
        else Remove(g, 67);
        // The copy's layer is created if needed before the entity is added.
        if (const Group *lay = FindGroup(g, 8)) EnsureLayer(lay->TextString());
        NormalizeEntity(c.type, g);
        bool hasSubs = !c.subs.empty();
        if (c.type == "INSERT") {
            bool attribs = false;
            for (const EntityCopy &s : c.subs) attribs |= s.type == "ATTRIB";
            // An insert is marked as followed by attributes only when it has ATTRIB subs.
            // Otherwise the flag is removed and no subs are added for it.
            if (attribs) Put(g, Group::Int(66, 1), {100});   // AcDbBlockReference, the last section
            else Remove(g, 66);
            hasSubs = attribs;
        }
        ObjectId id = db.AddEntity(c.type, std::move(g), block);
        if (!c.xdata.empty()) db.SetXData(id, c.xdata);
        ids.push_back(id);
        if (!hasSubs) continue;
        for (const EntityCopy &s : c.subs) {
            GroupList sg = s.groups;
            if (paper) PutEntityGroup(sg, Group::Int(67, 1));
            else Remove(sg, 67);
            NormalizeEntity(s.type, sg);
            // Subs are added with the new parent id as their owner.
            ObjectId sid = db.AddEntity(s.type, std::move(sg), block, id);
            if (!s.xdata.empty()) db.SetXData(sid, s.xdata);
        }
    }
    return ids;
}

Vec3 UcsVectorToWcs(const Vec3 &v) {
    Host &h = Host::Get();
    Group xd, yd;
    Vec3 ax(1, 0, 0), ay(0, 1, 0);
    // UCS axes come from UCSXDIR and UCSYDIR, defaulting to world x and y; z is their cross
    // product.
    if (h.GetVar("UCSXDIR", &xd) && xd.kind == ValueKind::Point) ax = Normalized(Vec3(xd.point), Vec3(1, 0, 0));
    if (h.GetVar("UCSYDIR", &yd) && yd.kind == ValueKind::Point) ay = Normalized(Vec3(yd.point), Vec3(0, 1, 0));
    Vec3 az = Normalized(Cross(ax, ay));
    return ax * v.x + ay * v.y + az * v.z;
}

Vec3 UcsToWcs(const Vec3 &p) {
    Group org;
    Vec3 o;
    // The origin comes from UCSORG, defaulting to the world origin.
    if (Host::Get().GetVar("UCSORG", &org) && org.kind == ValueKind::Point) o = Vec3(org.point);
    return o + UcsVectorToWcs(p);
}

Vec3 UcsNormal() { return Normalized(UcsVectorToWcs(Vec3(0, 0, 1))); }

// ---------------------------------------------------------------- EXPLODE

namespace {

struct ExplodeResult {
    std::vector<ObjectId> made;
    int refused = 0;
};

bool BlockIsXref(const Database &db, ObjectId rec) {
    const BlockDef *def = db.Block(rec);
    const DbObject *begin = def ? db.Get(def->begin) : nullptr;
    const DbObject *record = db.Get(rec);
    int64_t flags = begin ? GroupInt(begin->groups, 70, 0) : 0;
    if (record) flags |= GroupInt(record->groups, 70, 0);
    // Bits 4 or 8 on either the block's begin entity or its record mark it as an external
    // reference.
    return (flags & (4 | 8)) != 0;
}

bool BlockIsExplodable(const Database &db, ObjectId rec) {
    const DbObject *record = db.Get(rec);
    const Group *g = record ? FindGroup(record->groups, 280) : nullptr;
    // A missing 280 group counts as explodable; only an explicit 0 forbids it.
    return !g || g->integer != 0;
}

// Whether block `from` is `target` or places it, at any depth: exploding
// such an insert into `target` would copy the space into itself. Each block
// is looked at once, however many paths lead to it.
bool BlockReaches(const Database &db, ObjectId from, ObjectId target) {
    std::vector<ObjectId> todo{from};
    std::unordered_set<ObjectId> seen{from};
    while (!todo.empty()) {
        ObjectId rec = todo.back();
        todo.pop_back();
        if (rec == target) return true;
        const BlockDef *def = db.Block(rec);
        if (!def) continue;
        for (ObjectId id : def->entities) {
            const DbObject *o = db.Get(id);
            if (!o || o->erased || o->owner != rec) continue;
            if (!IsBlockReference(o->type) && !IsDimension(o->type)) continue;
            ObjectId inner = ReferencedBlock(db, *o);
            // The seen set keeps a block reached by several paths from being walked twice, and it
            // stops loops between blocks.
            if (inner && seen.insert(inner).second) todo.push_back(inner);
        }
    }
    return false;
}

// Copies of `rec`'s members through `m`; false (with `why`) when one of
// them cannot be carried.
bool BlockCopies(Database &db, ObjectId rec, const Mat4 &m, std::vector<EntityCopy> *out, std::string *why) {
    const BlockDef *def = db.Block(rec);
    if (!def) return false;
    std::vector<ObjectId> members = def->entities;
    // The counter is reset here and members are carried at depth 1, so TransformedCopies does not
    // reset it again between members.
    work = 0;
    for (ObjectId id : members) {
        const DbObject *o = db.Get(id);
        if (!o || o->erased || o->owner != o->block) continue;
        if (!TransformedCopies(db, *o, m, out, why, 1)) return false;
    }
    return true;
}

// The lines and arcs (3D polylines: lines; meshes: faces) of a polyline.
bool PolylineCopies(Database &db, const DbObject &o, std::vector<EntityCopy> *out) {
    GroupList props = EntityProperties(o.groups);
    if (o.type == "LWPOLYLINE") {
        double elev = RealOf(o.groups, 38, 0);
        std::vector<Vertex2> v = LwVertices(o.groups, elev);
        PolylinePieces(props, v, (GroupInt(o.groups, 70, 0) & 1) != 0, ExtrusionOf(o.groups),
                       RealOf(o.groups, 39, 0), Mat4::Identity(), out);
        return true;
    }
    int64_t flags = GroupInt(o.groups, 70, 0);
    std::vector<const DbObject *> verts;
    for (ObjectId sid : SubEntities(db, o)) {
        const DbObject *s = db.Get(sid);
        if (s && s->type == "VERTEX") verts.push_back(s);
    }
    if (IsPlanePolyline(flags)) {
        double elev = PointOf(o.groups, 10).z;
        if (!std::isfinite(elev)) elev = 0;
        std::vector<Vertex2> v;
        for (const DbObject *s : verts) {
            // Frame vertices of a splined polyline are left out, so the pieces follow the vertices
            // that remain.
            if (GroupInt(s->groups, 70, 0) & 16) continue;   // spline frame
            Vertex2 x;
            Vec3 q = PointOf(s->groups, 10);
            x.p = Vec3(q.x, q.y, elev);
            x.bulge = RealOf(s->groups, 42, 0);
            v.push_back(x);
        }
        PolylinePieces(props, v, (flags & 1) != 0, ExtrusionOf(o.groups), RealOf(o.groups, 39, 0), Mat4::Identity(),
                       out);
        return true;
    }
    auto line = [&](const Vec3 &a, const Vec3 &b) {
        GroupList g = props;
        g.push_back(Group::Pt(10, a.x, a.y, a.z));
        g.push_back(Group::Pt(11, b.x, b.y, b.z));
        NormalizeEntity("LINE", g);
        out->push_back(Make("LINE", std::move(g)));
    };
    auto face = [&](const Vec3 *p, int invisible) {
        GroupList g = props;
        for (int k = 0; k < 4; ++k) g.push_back(Group::Pt(10 + k, p[k].x, p[k].y, p[k].z));
        if (invisible) g.push_back(Group::Int(70, invisible));
        NormalizeEntity("3DFACE", g);
        out->push_back(Make("3DFACE", std::move(g)));
    };
    if (flags & 8) {
        std::vector<Vec3> pts;
        for (const DbObject *s : verts)
            if (!(GroupInt(s->groups, 70, 0) & 16)) pts.push_back(PointOf(s->groups, 10));
        size_t n = pts.size();
        // A 3D polyline gives one line per segment, plus the closing one when bit 1 is set.
        for (size_t i = 0; n >= 2 && i < ((flags & 1) ? n : n - 1); ++i) line(pts[i], pts[(i + 1) % n]);
        return true;
    }
    if (flags & 64) {
        std::vector<Vec3> pos;
        // Position vertices (flag 64) are collected first; face records (128 without 64) then
        // index them from 1.
        for (const DbObject *s : verts)
            if ((GroupInt(s->groups, 70, 0) & 64)) pos.push_back(PointOf(s->groups, 10));
        for (const DbObject *s : verts) {
            int64_t vf = GroupInt(s->groups, 70, 0);
            if (!(vf & 128) || (vf & 64)) continue;
            Vec3 p[4];
            int invisible = 0, count = 0;
            for (int k = 0; k < 4; ++k) {
                int64_t idx = GroupInt(s->groups, 71 + k, 0);
                // A zero or out-of-range index repeats the previous corner, and a negative index
                // hides that edge. 71=1, 72=2, 73=-3, 74=0 gives corners p1, p2, p3, p3 with
                // invisible bit 4.
                if (idx == 0 || std::llabs(idx) > (int64_t)pos.size()) {
                    p[k] = count ? p[count - 1] : Vec3();
                    continue;
                }
                p[k] = pos[size_t(std::llabs(idx) - 1)];
                if (idx < 0) invisible |= 1 << k;
                count = k + 1;
            }
            if (count) face(p, invisible);
        }
        return true;
    }
    if (flags & 16) {
        int64_t mcount = GroupInt(o.groups, 71, 0), ncount = GroupInt(o.groups, 72, 0);
        // A mesh needs positive counts whose product fits the vertex count; vertices are read row
        // by row.
        if (mcount < 1 || ncount < 1 || mcount * ncount > (int64_t)verts.size()) return false;
        auto at = [&](int64_t i, int64_t j) { return PointOf(verts[size_t(i * ncount + j)]->groups, 10); };
        bool closedM = (flags & 1) != 0, closedN = (flags & 32) != 0;
        // Bit 1 closes the m direction and bit 32 the n direction, each adding one more row or
        // column of faces.
        int64_t im = closedM ? mcount : mcount - 1, jn = closedN ? ncount : ncount - 1;
        for (int64_t i = 0; i < im; ++i)
            for (int64_t j = 0; j < jn; ++j) {
                Vec3 p[4] = {at(i, j), at(i, (j + 1) % ncount), at((i + 1) % mcount, (j + 1) % ncount),
                             at((i + 1) % mcount, j)};
                face(p, 0);
            }
        return true;
    }
    // A polyline matching none of the cases is refused.
    return false;
}

void ExplodeObjects(CommandRun &run, const std::vector<ObjectId> &ids, ExplodeResult *result) {
    Host &h = Host::Get();
    Database &db = h.Db();
    int locked = 0, refused = 0;
    for (ObjectId id : ids) {
        const DbObject *o = db.Get(id);
        // Objects that are missing, erased, not entities or owned by another entity are skipped
        // without being counted.
        if (!o || o->erased || o->section != Section::Entity || o->owner != o->block) continue;
        if (IsLayerLockedId(id)) {
            ++locked;
            continue;
        }
        std::vector<EntityCopy> copies;
        std::string why;
        ObjectId target = o->block;
        if (o->type == "INSERT") {
            ObjectId rec = ReferencedBlock(db, *o);
            int columns, rows;
            InsertGrid(*o, &columns, &rows);
            Mat4 m;
            if (!rec) {
                run.Inform("\nBlock " + GroupString(o->groups, 2) + " is not defined.");
                ++refused;
                continue;
            }
            if (BlockIsXref(db, rec)) {
                run.Inform("\nCannot explode an external reference.");
                ++refused;
                continue;
            }
            if (!BlockIsExplodable(db, rec)) {
                run.Inform("\nBlock " + db.RecordName(rec) + " cannot be exploded.");
                ++refused;
                continue;
            }
            if (BlockReaches(db, rec, target)) {
                run.Inform("\nCannot explode an insert of " + db.RecordName(rec) + ": it refers to itself.");
                ++refused;
                continue;
            }
            if (columns > 1 || rows > 1) {
                run.Inform("\nCannot explode a multiple insert (MINSERT).");
                ++refused;
                continue;
            }
            InsertTransform(db, *o, &m);
            if (!BlockCopies(db, rec, m, &copies, &why)) {
                run.Inform("\nCannot explode an insert of " + db.RecordName(rec) + ": it holds " + why + ".");
                ++refused;
                continue;
            }
        } else if (IsDimension(o->type)) {
            ObjectId rec = ReferencedBlock(db, *o);
            // Dimensions do not get the external-reference or explodable checks that inserts do,
            // and refusals here print no reason.
            if (!rec || BlockReaches(db, rec, target) ||
                !BlockCopies(db, rec, DimensionTransform(*o), &copies, &why)) {
                ++refused;
                continue;
            }
        } else if (o->type == "LWPOLYLINE" || o->type == "POLYLINE") {
            if (!PolylineCopies(db, *o, &copies)) {
                ++refused;
                continue;
            }
        } else {
            // Any other type is refused without a message and only counted.
            ++refused;
            continue;
        }
        // The original is erased before its copies are added to the same block.
        db.SetErased(id, true);
        std::vector<ObjectId> made = AddCopies(db, copies, target);
        result->made.insert(result->made.end(), made.begin(), made.end());
    }
    char buf[96];
    if (locked) {
        std::snprintf(buf, sizeof buf, "\n%d %s on a locked layer.", locked, locked == 1 ? "was" : "were");
        run.Inform(buf);
    }
    if (refused) {
        std::snprintf(buf, sizeof buf, "\n%d %s not able to be exploded.", refused,
                      refused == 1 ? "was" : "were");
        run.Inform(buf);
    }
    // The refused count reported back includes objects on locked layers.
    result->refused = refused + locked;
}

// What the plug-in hands over in one item: a set or an entity, a point (the
// object under it), or a selection keyword.
bool SingleSelection(CommandRun &run, std::vector<ObjectId> *ids) {
    Host &h = Host::Get();
    Database &db = h.Db();
    Answer a;
    if (!run.Next("\nSelect objects: ", &a)) return false;
    double p[3];
    if (a.kind == Answer::Objects) {
        *ids = a.ids;
    } else if (a.kind == Answer::Point || ParsePoint(a.text, p)) {
        if (a.kind == Answer::Point)
            for (int i = 0; i < 3; ++i) p[i] = a.point[i];
        // A point is taken in the UCS, converted to world and used to pick one entity in the
        // current space.
        Vec3 w = UcsToWcs(Vec3(p[0], p[1], p[2]));
        double wp[3] = {w.x, w.y, w.z};
        if (ObjectId id = PickEntity(db, CurrentSpace(), wp, PickAperture(), SelectableFilter())) ids->push_back(id);
    } else {
        std::string u = UpperAscii(a.text);
        if (u == "P") *ids = h.previousSelection;
        else if (u == "L") {
            if (ObjectId id = db.LastEntity()) ids->push_back(id);
        } else if (u == "ALL") {
            db.ForEachSpaceEntity([&](const DbObject &o) { ids->push_back(o.id); });
        } else if (!u.empty()) {
            run.Print("\n*Invalid selection*");
        }
    }
    return true;
}

void ExplodeCommand(CommandRun &run) {
    std::vector<ObjectId> ids;
    // From a program the command takes one selection item and explodes at
    // once, without waiting for the end of the selection.
    bool single = HostCommands::Get().feedingFromPlugin;
    // At the console the full selection loop runs, pick-first included.
    if (single ? !SingleSelection(run, &ids) : !run.Objects(&ids)) return;
    ExplodeResult result;
    ExplodeObjects(run, ids, &result);
    // The new objects become the previous selection, even when nothing was made.
    RememberPrevious(result.made);
}

void RegisterExplodeCommand() { HostCommands::Get().Register({"EXPLODE"}, ExplodeCommand); }

// Hands the registration function to CommandRegistrar at file scope.
CommandRegistrar registrar(RegisterExplodeCommand);

}  // namespace

}  // namespace torvel
