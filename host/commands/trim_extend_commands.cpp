// TRIM and EXTEND: lines, arcs, circles and light-weight polylines cut at, or
// lengthened to, edges (lines, arcs, circles, ellipses, polylines and what
// else has a plan outline). Work is done in plan on the world XY plane; the
// objects must lie parallel to it.
//
// Each trimmable object is seen as a path of plan curves: a line is one
// segment, an arc one arc, a circle one closed arc, a polyline one curve per
// segment. A place on the path is a parameter: segment index plus the
// fraction along the segment (along the angle for arcs).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/engine.h"
#include "commands/explode_command.h"
#include "dxf/entity_schema.h"
#include "geometry/box_grid.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

// kEps is the parameter tolerance used throughout: crossings this close to an open path's end are
// ignored, cuts this close together are merged, and SubPolyline uses it to step past vertices.
constexpr double kTwoPi = 2 * kPi;
constexpr double kEps = 1e-9;

// Groups 50 and 51 hold angles in degrees (MakePath reads them through Radians), so new arc angles
// go back through this before being written.
double Degrees(double r) { return r * 180.0 / kPi; }

// Gives the fallback when the group is absent, not a real, or not finite; a missing radius thus
// reads as 0 and MakePath rejects the arc.
double RealOf(const GroupList &g, int code, double fallback) {
    const Group *p = FindGroup(g, code);
    if (!p || p->kind != ValueKind::Real || !std::isfinite(p->real)) return fallback;
    return p->real;
}

// sw and ew are the start and end widths of the segment that leaves this vertex; bulge belongs to
// that same segment.
struct PolyVertex {
    Vec2 p;             // plan
    double bulge = 0;   // plan sense (positive counter-clockwise seen from above)
    double sw = 0, ew = 0;
};

// At, Local and Fraction share one parameter scheme: the integer part picks the segment and the
// rest is the fraction along it. Fraction turns a curve parameter into a fraction, Local turns a
// fraction back into a point, and At adds wrapping for closed paths.
struct Path {
    ObjectId id = 0;
    std::string type;
    std::vector<Curve2d> segs;
    // Local and Fraction flip the fraction for these arcs, so fraction 0 is always at the
    // segment's first vertex even though the arc's own start angle is at the other end.
    std::vector<bool> reversed;   // arc segments that run clockwise from vertex to vertex
    bool closed = false;
    double zsign = 1;             // +1: normal +Z; -1: normal -Z
    Vec3 normal{0, 0, 1};
    // LINE
    Vec3 a3, b3;
    // LWPOLYLINE
    std::vector<PolyVertex> verts;
    // Set once any vertex carries its own 40 or 41 group; PolylineGroups then writes both widths
    // for every vertex.
    bool widths = false;

    // Parameters run from 0 to Span. For example, an open polyline of 4 vertices has 3 segments,
    // and 1.5 is the midpoint of its second segment.
    double Span() const { return double(segs.size()); }
    // Plan point at a path parameter.
    Vec2 At(double g) const {
        // On an open path the index is clamped, so g equal to Span gives the end of the last
        // segment: with Span 3, g = 3 gives i = 2 and f = 1. A closed path instead wraps, so 3.5
        // becomes 0.5.
        size_t n = segs.size();
        if (closed) {
            g = std::fmod(g, Span());
            if (g < 0) g += Span();
        }
        size_t i = size_t(std::clamp(std::floor(g), 0.0, double(n - 1)));
        return Local(i, g - double(i));
    }
    Vec2 Local(size_t i, double f) const {
        const Curve2d &c = segs[i];
        if (c.kind == Curve2d::Segment) return c.PointAt(f);
        double t = reversed[i] ? c.start + c.sweep * (1 - f) : c.start + c.sweep * f;
        return c.PointAt(t);
    }
    // Fraction along segment i of the curve parameter t.
    double Fraction(size_t i, double t) const {
        // WrapParam brings t into the arc's own range before dividing. An arc with no positive
        // sweep yields fraction 0.
        const Curve2d &c = segs[i];
        if (c.kind == Curve2d::Segment) return t;
        double f = c.sweep > 0 ? (c.WrapParam(t) - c.start) / c.sweep : 0;
        return reversed[i] ? 1 - f : f;
    }
};

// Rejects objects whose extrusion has any X or Y part beyond 1e-9, since all work is in plan. The
// sign tells whether the OCS is mirrored.
bool PlanNormal(const GroupList &g, Vec3 *n, double *sign) {
    *n = ExtrusionOf(g);
    if (std::fabs(n->x) > 1e-9 || std::fabs(n->y) > 1e-9) return false;
    *sign = n->z > 0 ? 1 : -1;
    return true;
}

// A plan point of an OCS point of a normal along +Z or -Z.
Vec2 OcsPlan(const Vec3 &p, const Vec3 &n) {
    Vec3 w = OcsToWcs(p, n);
    return Vec2(w.x, w.y);
}

// Inverse of OcsPlan for a plan point at Z 0. It is used to write polyline vertices back into the
// object's OCS.
Vec2 PlanOcs(const Vec2 &p, const Vec3 &n) {
    Vec3 o = WcsToOcs(Vec3(p.x, p.y, 0), n);
    return Vec2(o.x, o.y);
}

// Returns false for anything it cannot treat as a plan path: other types, lines that are points in
// plan, tilted normals, radius not above 0, and polylines with fewer than 2 vertices.
bool MakePath(const DbObject &o, Path *path) {
    const GroupList &g = o.groups;
    path->id = o.id;
    path->type = o.type;
    if (o.type == "LINE") {
        // The 3D end points are kept so that LinePoint can interpolate Z along with X and Y. Lines
        // get no normal check; a vertical line fails the plan-length test instead.
        path->a3 = PointOf(g, 10);
        path->b3 = PointOf(g, 11);
        Vec2 a(path->a3.x, path->a3.y), b(path->b3.x, path->b3.y);
        if (Distance(a, b) <= 0) return false;
        path->segs.push_back(Curve2d::Line(a, b));
        path->reversed.push_back(false);
        return true;
    }
    if (o.type == "ARC" || o.type == "CIRCLE") {
        if (!PlanNormal(g, &path->normal, &path->zsign)) return false;
        Vec3 c = PointOf(g, 10);
        Vec2 pc = OcsPlan(c, path->normal);
        double r = std::fabs(RealOf(g, 40, 0));
        if (!(r > 0)) return false;
        if (o.type == "CIRCLE") {
            path->segs.push_back(Curve2d::Circle(pc, r));
            path->closed = true;
        } else {
            double a0 = Radians(RealOf(g, 50, 0)), a1 = Radians(RealOf(g, 51, 0));
            // With normal -Z the OCS X axis points along world -X, so an OCS angle a lies at plan
            // angle pi - a and the turning sense flips. Swapping the ends keeps the plan arc
            // counter-clockwise. For example, OCS 0°..90° becomes plan 90°..180°.
            if (path->zsign < 0) {
                double s = kPi - a1, e = kPi - a0;
                a0 = s;
                a1 = e;
            }
            path->segs.push_back(Curve2d::ArcOf(pc, r, a0, a1));
        }
        path->reversed.push_back(false);
        return true;
    }
    if (o.type == "LWPOLYLINE") {
        if (!PlanNormal(g, &path->normal, &path->zsign)) return false;
        // Group 43, the constant width, is the default for both widths of each vertex until a 40
        // or 41 group after that vertex overrides it.
        double cw = RealOf(g, 43, 0);
        for (const Group &x : g) {
            if (x.code == 10 && x.kind == ValueKind::Point) {
                PolyVertex v;
                v.p = OcsPlan(Vec3(x.point[0], x.point[1], 0), path->normal);
                v.sw = v.ew = cw;
                path->verts.push_back(v);
            } else if (!path->verts.empty() && x.kind == ValueKind::Real && std::isfinite(x.real)) {
                // Groups 40, 41 and 42 apply to the most recent 10 group, so any that come before
                // the first vertex are ignored. The bulge is multiplied by zsign so that positive
                // always means counter-clockwise seen from above.
                if (x.code == 42) path->verts.back().bulge = x.real * path->zsign;
                else if (x.code == 40) path->verts.back().sw = x.real, path->widths = true;
                else if (x.code == 41) path->verts.back().ew = x.real, path->widths = true;
            }
        }
        size_t n = path->verts.size();
        if (n < 2) return false;
        // Bit 1 of group 70 marks the polyline closed, which adds a last segment from the final
        // vertex back to the first.
        path->closed = (GroupInt(g, 70, 0) & 1) != 0;
        size_t segs = path->closed ? n : n - 1;
        for (size_t i = 0; i < segs; ++i) {
            bool rev = false;
            const PolyVertex &a = path->verts[i], &b = path->verts[(i + 1) % n];
            // Bulge reports through rev whether the arc it built runs clockwise from a to b.
            path->segs.push_back(Curve2d::Bulge(a.p, b.p, a.bulge, &rev));
            path->reversed.push_back(rev);
        }
        return true;
    }
    return false;
}

// Plan curves of the edges, with the object each came from.
struct Edge {
    ObjectId id;
    Curve2d curve;
};

// One object can give many edges. Areas, points and segments of zero plan length are skipped, and
// so are erased objects.
std::vector<Edge> CollectEdges(const Database &db, const std::vector<ObjectId> &ids) {
    std::vector<Edge> edges;
    for (ObjectId id : ids) {
        const DbObject *o = db.Get(id);
        if (!o || o->erased) continue;
        std::vector<Prim> prims;
        OwnPrims(db, *o, &prims);
        for (const Prim &p : prims) {
            if (p.kind == Prim::Area || p.kind == Prim::Point) continue;
            Curve2d c = p.Plan();
            if (c.kind == Curve2d::Segment && Distance(c.p0, c.p1) <= 0) continue;
            edges.push_back({id, c});
        }
    }
    return edges;
}

// Path parameters where the path meets the edges (the object itself is not
// an edge of itself).
// The edges sit in a grid by their boxes, so that each segment of a long
// polyline meets only the edges near it.
std::vector<double> Crossings(const Path &path, const std::vector<Edge> &edges) {
    // Bounded edges go into the grid in the same order as others, so an index the grid returns is
    // an index into others. Edges without a box are tested against every segment.
    std::vector<const Edge *> others, unbounded;
    std::vector<BoxGrid::Box> boxes;
    for (const Edge &e : edges) {
        if (e.id == path.id) continue;
        BoxGrid::Box b;
        if (CurveBox(e.curve, &b)) {
            others.push_back(&e);
            boxes.push_back(b);
        } else {
            unbounded.push_back(&e);
        }
    }
    BoxGrid grid(std::move(boxes));
    std::vector<double> out;
    std::vector<size_t> near;
    // h.ta is the curve parameter on the path segment. For example, a hit halfway along segment 2
    // is stored as 2.5.
    auto cross = [&](size_t i, const Edge &e) {
        for (const CurveHit &h : Intersect(path.segs[i], e.curve)) {
            double f = std::clamp(path.Fraction(i, h.ta), 0.0, 1.0);
            out.push_back(double(i) + f);
        }
    };
    for (size_t i = 0; i < path.segs.size(); ++i) {
        BoxGrid::Box b;
        if (CurveBox(path.segs[i], &b)) {
            grid.Query(b, &near);
        } else {
            // A segment without a box is tested against every bounded edge.
            near.resize(others.size());
            for (size_t k = 0; k < near.size(); ++k) near[k] = k;
        }
        for (size_t k : near) cross(i, *others[k]);
        for (const Edge *e : unbounded) cross(i, *e);
    }
    // Sorted but not deduplicated; TrimAt merges crossings that lie within kEps of each other.
    std::sort(out.begin(), out.end());
    return out;
}

// Because the comparison is strict, a tie goes to the earlier segment. The result is the path
// parameter of the point nearest the pick.
double NearestParam(const Path &path, const Vec2 &p) {
    double best = 1e300, g = 0;
    for (size_t i = 0; i < path.segs.size(); ++i) {
        double t = 0;
        double d = DistanceTo(path.segs[i], p, &t);
        if (d < best) {
            best = d;
            g = double(i) + std::clamp(path.Fraction(i, t), 0.0, 1.0);
        }
    }
    return g;
}

// ---------------------------------------------------------------- rebuilding

GroupList WithPoint(GroupList g, int code, const Vec3 &p) {
    // Changes only a group that is already present; a missing group leaves the list as it was.
    if (Group *x = FindGroup(g, code)) x->point = {p.x, p.y, p.z};
    return g;
}

// Unlike WithPoint, this appends the group when it is missing.
GroupList WithReal(GroupList g, int code, double v) {
    if (Group *x = FindGroup(g, code)) x->real = v;
    else g.push_back(Group::Real(code, v));
    return g;
}

// A line's path parameter equals its fraction, so 0.25 gives the point a quarter of the way from
// a3 to b3, Z included.
Vec3 LinePoint(const Path &path, double g) { return path.a3 + (path.b3 - path.a3) * g; }

// Plan angles of an arc piece back to the object's own start and end angles.
void ArcAngles(const Path &path, double planStart, double planEnd, double *a0, double *a1) {
    // Undoes the mirroring that MakePath applied for -Z: the plan range [s, e] maps back to [pi -
    // e, pi - s]. Both angles are normalised, which also folds piece angles that ran past a full
    // turn.
    if (path.zsign < 0) {
        *a0 = kPi - planEnd;
        *a1 = kPi - planStart;
    } else {
        *a0 = planStart;
        *a1 = planEnd;
    }
    *a0 = NormalizeAngle(*a0);
    *a1 = NormalizeAngle(*a1);
}

// The vertices of the polyline between path parameters g0 < g1 (g1 may pass
// the end of a closed path).
std::vector<PolyVertex> SubPolyline(const Path &path, double g0, double g1) {
    // Emits one vertex per segment piece crossed between g0 and g1, then a final vertex at g1.
    std::vector<PolyVertex> out;
    size_t segs = path.segs.size();
    double g = g0;
    // Maps any parameter, including negative ones and ones past the end of a closed path, to a
    // segment index. With 4 segments, 5.3 gives 1 and -0.5 gives 3.
    auto seg = [&](double x) {
        double k = std::floor(x);
        return size_t(((long long)k % (long long)segs + (long long)segs) % (long long)segs);
    };
    // one segment a step; the guard only stops a walk that no longer advances
    size_t guard = 0, steps = 2 * segs + 4;
    // The kEps nudge makes a g lying on or just under a vertex start the next segment instead of
    // producing a piece of zero length.
    while (g < g1 - kEps && ++guard < steps) {
        double next = std::min(std::floor(g + kEps) + 1, g1);
        size_t i = seg(g + kEps);
        double f0 = g - std::floor(g + kEps), f1 = next - std::floor(g + kEps);
        f0 = std::clamp(f0, 0.0, 1.0);
        f1 = std::clamp(f1, 0.0, 1.0);
        const PolyVertex &a = path.verts[i];
        PolyVertex v;
        v.p = path.Local(i, f0);
        // The bulge is tan of a quarter of the included angle, so a partial piece scales that
        // angle. For example, keeping half of a bulge-1 semicircle gives tan(pi/8) ≈ 0.414. Widths
        // are interpolated linearly over the same fractions.
        double theta = 4 * std::atan(a.bulge);
        v.bulge = std::tan(theta * (f1 - f0) / 4);
        v.sw = a.sw + (a.ew - a.sw) * f0;
        v.ew = a.sw + (a.ew - a.sw) * f1;
        out.push_back(v);
        g = next;
    }
    PolyVertex last;
    last.p = path.At(g1);
    // The closing vertex carries on the previous piece's end width and has no bulge.
    if (!out.empty()) last.sw = last.ew = out.back().ew;
    out.push_back(last);
    return out;
}

// Replaces the run of vertex groups (10, 40, 41, 42 and 91) from the first to the last of them,
// keeping every group before and after that run. It also updates the vertex count in 90 and the
// closed bit in 70.
GroupList PolylineGroups(const GroupList &original, const Path &path, const std::vector<PolyVertex> &verts,
                         bool closed) {
    GroupList prefix, suffix;
    size_t first = original.size(), last = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        int c = original[i].code;
        if (c == 10 || c == 40 || c == 41 || c == 42 || c == 91) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first == original.size()) first = last = original.size();
    for (size_t i = 0; i < first; ++i) prefix.push_back(original[i]);
    for (size_t i = last + 1; i < original.size(); ++i) suffix.push_back(original[i]);
    if (first == original.size()) suffix.clear();
    GroupList g = prefix;
    if (Group *cnt = FindGroup(g, 90)) cnt->integer = int64_t(verts.size());
    if (Group *fl = FindGroup(g, 70)) fl->integer = closed ? (fl->integer | 1) : (fl->integer & ~int64_t(1));
    // If the original list had any bulge group, every vertex gets a 42, zeros included; otherwise
    // only vertices with a nonzero bulge get one.
    const bool hadBulges = FindGroup(original, 42) != nullptr;   // once, not per vertex
    g.reserve(g.size() + verts.size() * 4 + suffix.size());
    for (const PolyVertex &v : verts) {
        Vec2 o = PlanOcs(v.p, path.normal);
        g.push_back(Group::Pt(10, o.x, o.y, 0));
        if (path.widths) {
            g.push_back(Group::Real(40, v.sw));
            g.push_back(Group::Real(41, v.ew));
        }
        // Converts the plan bulge back to the object's OCS sense, the inverse of what MakePath
        // applied.
        double b = v.bulge * path.zsign;
        if (std::fabs(b) > 0 || hadBulges) g.push_back(Group::Real(42, b));
    }
    for (const Group &x : suffix) g.push_back(x);
    return g;
}

// ---------------------------------------------------------------- the edit

// What one trim or extend changed, so that Undo can put it back.
struct Change {
    // Holds each modified object's groups from before that modification, in the order the
    // modifications were made.
    std::vector<std::pair<ObjectId, GroupList>> modified;
    std::vector<ObjectId> created, erased;
};

// Applies edits to the database while recording them in change_. An edit left uncommitted is not
// recorded; TrimAt and ExtendAt make no edit before deciding that they will succeed.
class Editor {
public:
    explicit Editor(Database &db) : db_(db) {}

    void Modify(ObjectId id, GroupList g) {
        // The old groups must be saved before SetGroups replaces them.
        change_.modified.push_back({id, db_.Get(id)->groups});
        db_.SetGroups(id, std::move(g));
    }
    ObjectId Create(const DbObject &like, const std::string &type, GroupList g) {
        // A new piece goes into the same block as the object it came from.
        ObjectId id = db_.AddEntity(type, std::move(g), like.block);
        change_.created.push_back(id);
        return id;
    }
    void Erase(ObjectId id) {
        db_.SetErased(id, true);
        change_.erased.push_back(id);
    }
    void Commit(std::vector<Change> *history) {
        history->push_back(std::move(change_));
        change_ = Change();
    }

private:
    Database &db_;
    Change change_;
};

// Modifications are restored newest first, so an object changed twice ends up with its oldest
// groups.
void UndoChange(Database &db, const Change &c) {
    for (ObjectId id : c.created) db.SetErased(id, true);
    for (ObjectId id : c.erased) db.SetErased(id, false);
    for (auto it = c.modified.rbegin(); it != c.modified.rend(); ++it) db.SetGroups(it->first, it->second);
}

// Keeps the pieces [from, to] of the path's object: the first piece takes
// the object's place, a second one is a new object.
void KeepPieces(Editor &ed, const DbObject &o, const Path &path, const std::vector<std::pair<double, double>> &pieces) {
    // When the type changes, as with a circle becoming an arc, the original is erased and every
    // piece is created new. A second piece is always a new object.
    for (size_t k = 0; k < pieces.size(); ++k) {
        double g0 = pieces[k].first, g1 = pieces[k].second;
        GroupList g;
        std::string type = o.type;
        if (o.type == "LINE") {
            g = WithPoint(WithPoint(o.groups, 10, LinePoint(path, g0)), 11, LinePoint(path, g1));
        } else if (o.type == "ARC" || o.type == "CIRCLE") {
            const Curve2d &c = path.segs[0];
            double a0, a1;
            // The g values are fractions of the single segment. For a circle the kept piece may
            // run past 1, for example from 0.75 to 1.25; ArcAngles wraps the resulting angles.
            ArcAngles(path, c.start + c.sweep * g0, c.start + c.sweep * g1, &a0, &a1);
            if (o.type == "CIRCLE") {
                // The ARC is built from the circle's common properties, thickness, centre, radius
                // and extrusion, plus the two new angles.
                type = "ARC";
                GroupList props = EntityProperties(o.groups);
                g = props;
                if (const Group *t = FindGroup(o.groups, 39)) g.push_back(*t);
                g.push_back(*FindGroup(o.groups, 10));
                g.push_back(*FindGroup(o.groups, 40));
                if (const Group *n = FindGroup(o.groups, 210)) g.push_back(*n);
                g.push_back(Group::Real(50, Degrees(a0)));
                g.push_back(Group::Real(51, Degrees(a1)));
                NormalizeEntity("ARC", g);
            } else {
                g = WithReal(WithReal(o.groups, 50, Degrees(a0)), 51, Degrees(a1));
            }
        } else {
            // Every kept polyline piece is written as open.
            g = PolylineGroups(o.groups, path, SubPolyline(path, g0, g1), false);
        }
        if (k == 0 && type == o.type) {
            ed.Modify(o.id, std::move(g));
        } else {
            if (k == 0) ed.Erase(o.id);
            // The second piece starts from a copy of the original object with the piece's groups.
            DbObject temp = o;
            temp.groups = g;
            ed.Create(o, type, CopyableGroups(temp));
        }
    }
}

enum class Outcome { Done, NoEdge, Unsupported };

// Cuts are the crossings other than those at an open path's ends. On a closed path they are
// wrapped into [0, span), and a value within kEps of span snaps to 0.
Outcome TrimAt(Editor &ed, const DbObject &o, const Vec2 &pick, const std::vector<Edge> &edges) {
    Path path;
    if (!MakePath(o, &path)) return Outcome::Unsupported;
    double span = path.Span();
    double q = NearestParam(path, pick);
    std::vector<double> cuts;
    for (double c : Crossings(path, edges)) {
        if (path.closed) {
            c = std::fmod(c, span);
            if (c < 0) c += span;
            if (span - c < kEps) c = 0;
        } else if (c <= kEps || c >= span - kEps) {
            continue;   // at an end: nothing to cut off there
        }
        if (cuts.empty() || c - cuts.back() > kEps) cuts.push_back(c);
    }
    // A first and last cut within kEps of each other across the wrap are one crossing.
    if (path.closed && cuts.size() >= 2 && cuts.front() + span - cuts.back() <= kEps) cuts.pop_back();
    std::vector<std::pair<double, double>> keep;
    if (path.closed) {
        if (cuts.size() < 2) return Outcome::NoEdge;
        // A cut equal to q counts as neither lower nor upper.
        double lower = -1, upper = -1;
        for (double c : cuts) {
            if (c < q) lower = c;
            if (c > q && upper < 0) upper = c;
        }
        // For example, a circle with cuts at 0.2 and 0.6 picked at 0.1: lower becomes 0.6 - 1 =
        // -0.4, so the piece from 0.2 to 0.6 is kept.
        if (lower < 0) lower = cuts.back() - span;
        if (upper < 0) upper = cuts.front() + span;
        keep.push_back({upper, lower + span});
    } else {
        double lower = -1, upper = -1;
        for (double c : cuts) {
            if (c < q) lower = c;
            if (c > q && upper < 0) upper = c;
        }
        // For example, a line with cuts at 0.3 and 0.7 picked at 0.5 keeps 0..0.3 and 0.7..1.
        // Picked at 0.1, lower stays -1 and only 0.3..1 is kept.
        if (lower < 0 && upper < 0) return Outcome::NoEdge;
        if (lower >= 0) keep.push_back({0, lower});
        if (upper >= 0) keep.push_back({upper, span});
    }
    KeepPieces(ed, o, path, keep);
    return Outcome::Done;
}

// The nearest boundary beyond an end of curve `c`: for `atEnd` past its end
// parameter, else before its start. Lines count in their parameter, arcs
// in their angle (within the gap of the full circle). False when none.
bool NextBoundary(const Curve2d &c, bool atEnd, const std::vector<Edge> &edges, ObjectId self, double *param) {
    // Only hits outside the curve itself count. Segment hits need t beyond 1, or below 0, and an
    // arc hit must fall in the gap between the arc's end and a full turn from its start.
    bool found = false;
    double best = 0;
    Curve2d ext = c;
    for (const Edge &e : edges) {
        if (e.id == self) continue;
        for (const CurveHit &h : Intersect(ext, e.curve, true, false)) {
            double t = h.ta;
            double gain;
            if (c.kind == Curve2d::Segment) {
                if (atEnd && t > 1 + kEps) gain = t - 1;
                else if (!atEnd && t < -kEps) gain = -t;
                else continue;
            } else {
                double w = c.start + NormalizeAngle(t - c.start);
                double endA = c.start + c.sweep;
                if (w <= endA + kEps || w >= c.start + kTwoPi - kEps) continue;
                // For example, an arc starting at 0 with sweep pi/2: a hit at pi gives a gain of
                // pi/2 at the end, and a hit at 3pi/2 gives a gain of pi/2 at the start. The
                // smallest gain wins.
                gain = atEnd ? w - endA : c.start + kTwoPi - w;
                t = w;
            }
            if (!found || gain < best) {
                found = true;
                best = gain;
                *param = t;
            }
        }
    }
    return found;
}

// Closed paths, circles and closed polylines included, are rejected.
Outcome ExtendAt(Editor &ed, const DbObject &o, const Vec2 &pick, const std::vector<Edge> &edges) {
    Path path;
    if (!MakePath(o, &path) || path.closed) return Outcome::Unsupported;
    double span = path.Span();
    double q = NearestParam(path, pick);
    // The pick decides the end. For example, on a 3-segment polyline q = 1.6 is at least 1.5, so
    // the end is extended.
    bool atEnd = q >= span / 2;
    if (o.type == "LINE") {
        double t;
        if (!NextBoundary(path.segs[0], atEnd, edges, o.id, &t)) return Outcome::NoEdge;
        ed.Modify(o.id, WithPoint(o.groups, atEnd ? 11 : 10, LinePoint(path, t)));
        return Outcome::Done;
    }
    if (o.type == "ARC") {
        const Curve2d &c = path.segs[0];
        double t;
        if (!NextBoundary(c, atEnd, edges, o.id, &t)) return Outcome::NoEdge;
        // For a start extension t lies past the arc's end angle. After ArcAngles normalises, the
        // new start may be numerically greater than the end, so the arc runs through 0.
        double s = atEnd ? c.start : t, e = atEnd ? t : c.start + c.sweep;
        double a0, a1;
        ArcAngles(path, s, e, &a0, &a1);
        ed.Modify(o.id, WithReal(WithReal(o.groups, 50, Degrees(a0)), 51, Degrees(a1)));
        return Outcome::Done;
    }
    // polyline: the end segment at the picked end
    size_t i = atEnd ? path.segs.size() - 1 : 0;
    const Curve2d &c = path.segs[i];
    std::vector<PolyVertex> v = path.verts;
    if (c.kind == Curve2d::Segment) {
        double t;
        if (!NextBoundary(c, atEnd, edges, o.id, &t)) return Outcome::NoEdge;
        if (atEnd) v.back().p = c.PointAt(t);
        else v.front().p = c.PointAt(t);
    } else {
        // the arc's own direction may run against the polyline's
        bool arcEnd = atEnd != bool(path.reversed[i]);
        double t;
        if (!NextBoundary(c, arcEnd, edges, o.id, &t)) return Outcome::NoEdge;
        // For example, an arc starting at 0 with sweep pi/2, extended before its start to 3pi/2,
        // gets a sweep of pi/2 + 2pi - 3pi/2 = pi.
        double sweep = arcEnd ? t - c.start : c.start + c.sweep + kTwoPi - t;
        Vec2 p = c.PointAt(t);
        double sign = path.verts[i].bulge < 0 ? -1 : 1;
        if (atEnd) v.back().p = p;
        else v.front().p = p;
        // The bulge keeps its sign; only its size follows the new sweep.
        v[i].bulge = sign * std::tan(sweep / 4);
    }
    ed.Modify(o.id, PolylineGroups(o.groups, path, v, false));
    return Outcome::Done;
}

void TrimOrExtend(CommandRun &run, bool trim) {
    Host &h = Host::Get();
    Database &db = h.Db();
    run.Prompt("\nCurrent settings: Projection=UCS, Edge=None");
    run.Prompt(trim ? "\nSelect cutting edges ..." : "\nSelect boundary edges ...");
    std::vector<ObjectId> edgeIds;
    if (!run.Objects(&edgeIds, "\nSelect objects or <select all>: ")) return;
    // An empty selection takes every entity that ForEachSpaceEntity visits.
    if (edgeIds.empty()) db.ForEachSpaceEntity([&](const DbObject &o) { edgeIds.push_back(o.id); });
    // Edges as they were chosen: an edge that is erased while the command
    // goes on (a program's temporary edges, deleted once it has handed the
    // picking to the user) still cuts where it was.
    const std::vector<Edge> chosen = CollectEdges(db, edgeIds);
    std::vector<Change> history;
    const std::string prompt = trim ? "\nSelect object to trim or [Undo]: " : "\nSelect object to extend or [Undo]: ";
    for (;;) {
        Answer a;
        if (!run.Next(prompt, &a)) return;
        double p[3];
        // Typed text that parses as a point is treated as a pick.
        bool isPoint = a.kind == Answer::Point || (a.kind == Answer::Text && ParsePoint(a.text, p));
        if (a.kind == Answer::Point)
            for (int k = 0; k < 3; ++k) p[k] = a.point[k];
        if (!isPoint) {
            std::string u = UpperAscii(a.text);
            // Empty text ends the command; each Undo removes one committed edit.
            if (a.kind == Answer::Text && u.empty()) return;
            if (a.kind == Answer::Text && (u == "U" || u == "UNDO")) {
                if (history.empty()) {
                    run.Print("\nAll operations already undone.");
                } else {
                    UndoChange(db, history.back());
                    history.pop_back();
                }
                continue;
            }
            run.Print("\nInvalid point or option keyword.");
            continue;
        }
        // Input is in UCS. Only the world X and Y of the pick reach TrimAt and ExtendAt.
        Vec3 w = UcsToWcs(Vec3(p[0], p[1], p[2]));
        double wp[3] = {w.x, w.y, w.z};
        ObjectId id = PickEntity(db, CurrentSpace(), wp, PickAperture(), SelectableFilter());
        if (!id) continue;
        const DbObject *o = db.Get(id);
        if (IsLayerLockedId(id)) {
            run.Print("\nThe object is on a locked layer.");
            continue;
        }
        // the edges as they are now (earlier trims may have changed them)
        std::vector<Edge> edges = CollectEdges(db, edgeIds);
        for (const Edge &e : chosen) {
            const DbObject *eo = db.Get(e.id);
            if (!eo || eo->erased) edges.push_back(e);
        }
        Editor ed(db);
        // KeepPieces reads the object's groups again after Modify has replaced them in the
        // database, so it works on a copy of the object as it was picked.
        DbObject copy = *o;
        Outcome r = trim ? TrimAt(ed, copy, Vec2(w.x, w.y), edges) : ExtendAt(ed, copy, Vec2(w.x, w.y), edges);
        if (r == Outcome::Unsupported) {
            run.Print(trim ? "\nCannot TRIM this object." : "\nCannot EXTEND this object.");
            continue;
        }
        if (r == Outcome::NoEdge) {
            run.Print("\nObject does not intersect an edge.");
            continue;
        }
        // Only a successful edit is committed, so each Undo reverts exactly one trim or extend.
        ed.Commit(&history);
    }
}

void RegisterTrimExtendCommands() {
    HostCommands &c = HostCommands::Get();
    // Both commands share TrimOrExtend; the flag chooses the prompts and whether TrimAt or
    // ExtendAt is called.
    c.Register({"TRIM"}, [](CommandRun &run) { TrimOrExtend(run, true); });
    c.Register({"EXTEND"}, [](CommandRun &run) { TrimOrExtend(run, false); });
}

CommandRegistrar registrar(RegisterTrimExtendCommands);

}  // namespace

}  // namespace torvel
