/*
 * Answers picks and region selections in plan. Each query asks the drawing's GeometryIndex for
 * candidates near the cursor box or region box, puts them in drawing order and drops ineligible
 * objects. It then Decomposes each candidate into primitives and feeds them to a visitor:
 * PickVisitor keeps the smallest plan distance, and RegionVisitor decides window, crossing or
 * fence against a Region. MakeRegion must fill a Region, with its edges, edge grid and polygon
 * test, before any test runs on it. A cheap test of an entity's plan box against the region comes
 * before any walk through its primitives.
 */
#include "geometry/select.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "geometry/box_grid.h"
#include "geometry/index.h"

namespace torvel {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A space of 0 stands for model space, as the header promises.
ObjectId SpaceOf(const Database &db, ObjectId space) { return space ? space : db.ModelSpace(); }

bool Eligible(const DbObject *o, const EntityFilter *filter) {
    if (!o || o->erased || o->section != Section::Entity) return false;
    // A VIEWPORT whose group 69 is 1 is excluded here at top level, whatever the filter says.
    if (o->type == "VIEWPORT" && GroupInt(o->groups, 69, 0) == 1) return false;
    if (filter && *filter && !(*filter)(*o)) return false;
    return true;
}

std::vector<Vec2> PlanRing(const std::vector<Vec3> &ring) {
    std::vector<Vec2> out;
    out.reserve(ring.size());
    for (const Vec3 &p : ring) out.emplace_back(p.x, p.y);
    return out;
}

// Even-odd over all rings of an area.
bool InArea(const Prim &area, Vec2 p) {
    // Each ring that contains the point flips the state. A point inside an outer ring and inside a
    // hole ring is outside: two flips.
    bool in = false;
    for (const auto &ring : area.rings)
        if (PointInPolygon(PlanRing(ring), p, 0)) in = !in;
    return in;
}

double Distance2d(const Prim &p, Vec2 pt) {
    // An area counts as distance 0 when the point is inside it and is never hit otherwise. Every
    // other primitive is measured along its plan curve.
    if (p.kind == Prim::Area) return InArea(p, pt) ? 0 : kInf;
    return DistanceTo(p.Plan(), pt);
}

// Tracks the smallest plan distance over one entity's primitives; in nested mode it also records
// which leaf object, container chain and matrix produced it. Returning false from Visit stops the
// Decompose walk.
class PickVisitor : public PrimVisitor {
public:
    PickVisitor(Vec2 p, bool nested) : p_(p), nested_(nested) {}
    bool Visit(const Prim &prim, const PrimContext &ctx) override {
        double d = Distance2d(prim, p_);
        // The negated test also rejects NaN distances. An equal distance still replaces the best,
        // so a later primitive takes over a tie.
        if (!(d <= best)) return true;
        best = d;
        if (nested_) {
            leaf = ctx.leaf;
            chain = *ctx.containers;
            matrix = *ctx.matrix;
            return true;   // later primitives drawn on top win ties
        }
        // Without nested output, a distance of 0 cannot be beaten, so the walk stops there;
        // otherwise it goes on.
        return d > 0;
    }
    double best = kInf;
    ObjectId leaf = 0;
    std::vector<ObjectId> chain;
    Mat4 matrix = Mat4::Identity();

private:
    Vec2 p_;
    bool nested_;
};

// The nearest hit; `nested` also fills the innermost object.
ObjectId Pick(const Database &db, ObjectId space, const double pt[3], double aperture, const EntityFilter *filter,
              NestedPick *nested) {
    // Only X and Y of the point are used; a null or non-finite point picks nothing.
    if (!pt || !std::isfinite(pt[0]) || !std::isfinite(pt[1])) return 0;
    // A negative or NaN aperture becomes 0, so only exact hits count.
    if (!(aperture >= 0)) aperture = 0;
    space = SpaceOf(db, space);
    std::vector<ObjectId> cand;
    IndexFor(db).Query(space, pt[0] - aperture, pt[1] - aperture, pt[0] + aperture, pt[1] + aperture, &cand);
    // Sorting puts later-drawn entities last, so the "<=" comparison below lets the one drawn on
    // top win an equal distance.
    SortByDrawingOrder(db, &cand);
    Vec2 p(pt[0], pt[1]);
    ObjectId best = 0;
    double bestDist = kInf;
    for (ObjectId id : cand) {
        if (!Eligible(db.Get(id), filter)) continue;
        PickVisitor v(p, nested != nullptr);
        Decompose(db, id, v, filter);
        // The candidate must be within the aperture, not just in its box.
        if (v.best <= aperture && v.best <= bestDist) {
            best = id;
            bestDist = v.best;
            if (nested) {
                nested->entity = v.leaf;
                nested->containers = v.chain;
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j) nested->matrix[i][j] = v.matrix.m[i][j];
            }
        }
    }
    return best;
}

// ---------------------------------------------------------------- regions

struct Region {
    // Corners with consecutive repeats removed and, for a closed region, without a repeat of the
    // first point at the end. edges[i] runs from points[i] to the next point, which CornerInArea
    // relies on.
    std::vector<Vec2> points;
    std::vector<Curve2d> edges;
    bool closed = true;
    bool rectangle = false;
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    double tol = 0;
    // the edges in a grid, and the inside test over it: a test near one
    // place looks at the edges near it, so many points cost no more per
    // object than a few
    std::unique_ptr<BoxGrid> grid;
    std::unique_ptr<PolygonTest> polygon;
    // A shared result buffer: each EdgesNear call overwrites it, so the returned reference holds
    // only until the next call.
    mutable std::vector<size_t> near;

    // Indexes of the edges whose box meets `box` (x0, y0, x1, y1).
    const std::vector<size_t> &EdgesNear(const double box[4]) const {
        grid->Query({box[0], box[1], box[2], box[3]}, &near);
        return near;
    }
    // Indexes of the edges that may meet curve `c`.
    const std::vector<size_t> &EdgesNear(const Curve2d &c) const {
        BoxGrid::Box b;
        // When the curve has no box, an unbounded ray or construction line, every edge is a
        // candidate.
        if (CurveBox(c, &b)) {
            grid->Query(b, &near);
        } else {
            near.resize(edges.size());
            for (size_t i = 0; i < near.size(); ++i) near[i] = i;
        }
        return near;
    }
};

bool MakeRegion(const PointList &pts, bool closed, Region *r) {
    r->closed = closed;
    for (const auto &p : pts) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
        Vec2 v(p[0], p[1]);
        // Consecutive equal points are dropped so that no zero-length edge is made from them. Any
        // non-finite coordinate fails the whole region.
        if (r->points.empty() || !(r->points.back() == v)) r->points.push_back(v);
    }
    if (closed && r->points.size() > 1 && r->points.front() == r->points.back()) r->points.pop_back();
    if (r->points.empty()) return false;
    double scale = 1;
    r->lo[0] = r->hi[0] = r->points[0].x;
    r->lo[1] = r->hi[1] = r->points[0].y;
    for (const Vec2 &v : r->points) {
        r->lo[0] = std::min(r->lo[0], v.x);
        r->lo[1] = std::min(r->lo[1], v.y);
        r->hi[0] = std::max(r->hi[0], v.x);
        r->hi[1] = std::max(r->hi[1], v.y);
        scale = std::max({scale, std::fabs(v.x), std::fabs(v.y)});
    }
    // The tolerance scales with the largest coordinate, at least 1. Corners near 1e6 give a
    // tolerance of 1e-4.
    r->tol = 1e-10 * scale;
    size_t n = r->points.size();
    // Closed with n > 2 gives n edges, including the closing one. Closed with n = 2 gives one
    // edge, since a wrap would repeat it. Open gives n - 1 edges.
    size_t edges = closed ? (n > 2 ? n : n - 1) : n - 1;
    for (size_t i = 0; i < edges; ++i) r->edges.push_back(Curve2d::Line(r->points[i], r->points[(i + 1) % n]));
    // A single point still needs one edge, a zero-length one, so that the grid and fence tests
    // have something to work with.
    if (n == 1) r->edges.push_back(Curve2d::Line(r->points[0], r->points[0]));
    std::vector<BoxGrid::Box> boxes;
    boxes.reserve(r->edges.size());
    for (const Curve2d &e : r->edges)
        boxes.push_back({std::min(e.p0.x, e.p1.x), std::min(e.p0.y, e.p1.y), std::max(e.p0.x, e.p1.x),
                         std::max(e.p0.y, e.p1.y)});
    r->grid = std::make_unique<BoxGrid>(std::move(boxes));
    // Only closed regions get an inside test. Fence regions are open and never reach Inside or the
    // polygon path of BoxInside.
    if (closed) r->polygon = std::make_unique<PolygonTest>(r->points);
    return true;
}

bool Inside(const Region &r, Vec2 p) {
    if (r.rectangle)
        return p.x >= r.lo[0] - r.tol && p.x <= r.hi[0] + r.tol && p.y >= r.lo[1] - r.tol && p.y <= r.hi[1] + r.tol;
    return r.polygon->Inside(p, r.tol);
}

// Liang-Barsky: does the segment meet the box?
bool SegmentMeetsBox(Vec2 a, Vec2 b, const double box[4]) {
    double t0 = 0, t1 = 1;
    double d[2] = {b.x - a.x, b.y - a.y}, s[2] = {a.x, a.y};
    for (int k = 0; k < 2; ++k) {
        double lo = box[k], hi = box[k + 2];
        // A segment parallel to this axis meets the box only if its fixed coordinate lies within
        // the slab.
        if (d[k] == 0) {
            if (s[k] < lo || s[k] > hi) return false;
            continue;
        }
        // These are the parameters where the segment crosses the two slab lines. The running
        // interval [t0, t1] shrinks, and it becomes empty when the segment misses the box.
        double u0 = (lo - s[k]) / d[k], u1 = (hi - s[k]) / d[k];
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
        if (t0 > t1) return false;
    }
    return true;
}

// For a polygon, all four box corners must be inside with zero tolerance, and no region edge may
// touch the box. Otherwise a concave notch could cut into the box while all four corners stay
// inside.
bool BoxInside(const Region &r, const double box[4]) {
    if (r.rectangle)
        return box[0] >= r.lo[0] && box[2] <= r.hi[0] && box[1] >= r.lo[1] && box[3] <= r.hi[1];
    for (int k = 0; k < 4; ++k) {
        Vec2 c((k & 1) ? box[2] : box[0], (k & 2) ? box[3] : box[1]);
        if (!r.polygon->Inside(c, 0)) return false;
    }
    for (size_t i : r.EdgesNear(box))
        if (SegmentMeetsBox(r.edges[i].p0, r.edges[i].p1, box)) return false;
    return true;
}

// Splits the curve at every crossing with a nearby region edge and tests the midpoint of each
// piece. Every piece must lie inside the region. Unbounded curves are never inside.
bool CurveInside(const Curve2d &c, const Region &r) {
    if (!c.Bounded()) return false;
    double s = c.ParamStart(), e = c.ParamEnd();
    std::vector<double> ts{s, e};
    for (size_t i : r.EdgesNear(c))
        for (const CurveHit &h : Intersect(c, r.edges[i])) ts.push_back(h.ta);
    std::sort(ts.begin(), ts.end());
    bool tested = false;
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        // Pieces shorter than 1e-12 in parameter, including repeated crossing values, are skipped.
        if (!(ts[i + 1] - ts[i] > 1e-12)) continue;
        tested = true;
        if (!Inside(r, c.PointAt(0.5 * (ts[i] + ts[i + 1])))) return false;
    }
    // A curve with no piece long enough to test, such as a point or zero-length segment, is judged
    // by its start point.
    if (!tested && !Inside(r, c.PointAt(s))) return false;
    return true;
}

bool CurveCrosses(const Curve2d &c, const Region &r) {
    for (size_t i : r.EdgesNear(c))
        if (!Intersect(c, r.edges[i]).empty()) return true;
    return false;
}

// Whether a corner of the region lies in an area: only the corners within
// the area's box can.
bool CornerInArea(const Prim &area, const Region &r) {
    double box[4] = {kInf, kInf, -kInf, -kInf};
    for (const auto &ring : area.rings)
        for (const Vec3 &v : ring) {
            box[0] = std::min(box[0], v.x), box[1] = std::min(box[1], v.y);
            box[2] = std::max(box[2], v.x), box[3] = std::max(box[3], v.y);
        }
    // An area with no vertices leaves the box inverted, and nothing can lie in it.
    if (!(box[0] <= box[2] && box[1] <= box[3])) return false;
    // Copied, because EdgesNear reuses one buffer.
    std::vector<size_t> near = r.EdgesNear(box);
    for (size_t i : near)
        for (size_t k : {i, i + 1}) {
            if (k >= r.points.size()) continue;
            const Vec2 &v = r.points[k];
            if (v.x >= box[0] && v.x <= box[2] && v.y >= box[1] && v.y <= box[3] && InArea(area, v)) return true;
        }
    return false;
}

enum class Mode { Window, Crossing, Fence };

class RegionVisitor : public PrimVisitor {
public:
    // Window starts true and is cleared by any curve outside; crossing and fence start false and
    // are set by the first hit.
    RegionVisitor(const Region &r, Mode mode) : r_(r), mode_(mode) { result = mode == Mode::Window; }
    bool Visit(const Prim &p, const PrimContext &) override {
        if (p.kind == Prim::Area) {
            // A window leaves the fill aside and lets the area's boundary primitives decide.
            // Crossing and fence also hit an area when a region corner lies in it.
            if (mode_ == Mode::Window) return true;   // its boundary decides
            if (CornerInArea(p, r_)) return Hit();
            return true;
        }
        Curve2d c = p.Plan();
        // Records that some non-area primitive was tested. A window needs at least one such
        // primitive to accept an entity.
        any = true;
        switch (mode_) {
        case Mode::Window:
            if (!CurveInside(c, r_)) {
                result = false;
                return false;
            }
            return true;
        case Mode::Crossing:
            // Crossing accepts a curve that meets an edge or that starts inside, which covers
            // curves wholly inside.
            if (CurveCrosses(c, r_) || (c.Bounded() && Inside(r_, c.Start()))) return Hit();
            return true;
        case Mode::Fence:
            if (CurveCrosses(c, r_)) return Hit();
            return true;
        }
        return true;
    }
    bool result;
    bool any = false;

private:
    bool Hit() {
        result = true;
        return false;
    }
    const Region &r_;
    Mode mode_;
};

std::vector<ObjectId> Select(const Database &db, ObjectId space, const Region &r, Mode mode,
                             const EntityFilter *filter) {
    space = SpaceOf(db, space);
    GeometryIndex &index = IndexFor(db);
    std::vector<ObjectId> cand;
    // A fence queries the index once per edge box rather than with the whole extent, then removes
    // duplicates before ordering.
    if (mode == Mode::Fence) {
        for (const Curve2d &e : r.edges)
            index.Query(space, std::min(e.p0.x, e.p1.x), std::min(e.p0.y, e.p1.y), std::max(e.p0.x, e.p1.x),
                        std::max(e.p0.y, e.p1.y), &cand);
        std::sort(cand.begin(), cand.end());
        cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
    } else {
        index.Query(space, r.lo[0], r.lo[1], r.hi[0], r.hi[1], &cand);
    }
    SortByDrawingOrder(db, &cand);
    std::vector<ObjectId> out;
    for (ObjectId id : cand) {
        const DbObject *o = db.Get(id);
        if (!Eligible(o, filter)) continue;
        double box[4];
        bool bounded = index.PlanBox(space, id, box);
        // A plan box wholly inside accepts at once without walking the primitives. Fence never
        // does this.
        if (mode != Mode::Fence && bounded && BoxInside(r, box)) {
            out.push_back(id);
            continue;
        }
        // An unbounded entity can never lie inside a window.
        if (mode == Mode::Window && !bounded) continue;
        // A fence first checks that some fence edge meets the entity's plan box; if none does, the
        // entity is skipped without decomposing it.
        if (mode == Mode::Fence && bounded) {
            bool near = false;
            for (size_t i : r.EdgesNear(box))
                if (SegmentMeetsBox(r.edges[i].p0, r.edges[i].p1, box)) {
                    near = true;
                    break;
                }
            if (!near) continue;
        }
        RegionVisitor v(r, mode);
        bool exhausted = false;
        Decompose(db, id, v, filter, DecomposeLimits(), &exhausted);
        // A window rejects an entity that had no curve to test or whose walk hit the work limit,
        // because an unfinished walk cannot prove that every piece is inside.
        if (mode == Mode::Window && (!v.any || exhausted)) continue;
        if (v.result) out.push_back(id);
    }
    return out;
}

}  // namespace

ObjectId PickEntity(const Database &db, ObjectId space, const double pt[3], double aperture,
                    const EntityFilter *filter) {
    return Pick(db, space, pt, aperture, filter, nullptr);
}

bool PickNested(const Database &db, ObjectId space, const double pt[3], double aperture, NestedPick *out,
                const EntityFilter *filter) {
    // When the caller gives no output, a local record is used so that Pick still runs the nested
    // search. The record is reset to no entity, no containers and the identity matrix, so a miss
    // leaves it in that state.
    NestedPick local;
    NestedPick *target = out ? out : &local;
    target->entity = 0;
    target->containers.clear();
    Mat4 id = Mat4::Identity();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) target->matrix[i][j] = id.m[i][j];
    return Pick(db, space, pt, aperture, filter, target) != 0;
}

std::vector<ObjectId> SelectWindow(const Database &db, ObjectId space, const double p1[3], const double p2[3],
                                   bool crossing, const EntityFilter *filter) {
    if (!p1 || !p2) return {};
    double x0 = std::min(p1[0], p2[0]), x1 = std::max(p1[0], p2[0]);
    double y0 = std::min(p1[1], p2[1]), y1 = std::max(p1[1], p2[1]);
    Region r;
    // Corners are ordered first, so any two opposite corners give the same rectangle. rectangle
    // then switches Inside and BoxInside to the direct box tests.
    if (!MakeRegion({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, true, &r)) return {};
    r.rectangle = true;
    return Select(db, space, r, crossing ? Mode::Crossing : Mode::Window, filter);
}

std::vector<ObjectId> SelectPolygon(const Database &db, ObjectId space, const PointList &points, bool crossing,
                                    const EntityFilter *filter) {
    Region r;
    if (!MakeRegion(points, true, &r)) return {};
    // A window polygon needs at least three distinct points; a crossing polygon with fewer still
    // works through its edges.
    if (r.points.size() < 3 && !crossing) return {};
    return Select(db, space, r, crossing ? Mode::Crossing : Mode::Window, filter);
}

std::vector<ObjectId> SelectFence(const Database &db, ObjectId space, const PointList &points,
                                  const EntityFilter *filter) {
    Region r;
    if (!MakeRegion(points, false, &r)) return {};
    return Select(db, space, r, Mode::Fence, filter);
}

}  // namespace torvel
