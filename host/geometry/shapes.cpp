/*
 * Turns drawing entities into world-space primitives (points, segments, arcs, rays, construction
 * lines and filled areas) and walks through block references. OwnPrims builds what an entity draws
 * by itself from its group codes, with per-type helpers and HatchReader. Object coordinates go
 * through the matrix built from the entity's extrusion. Decompose runs a Walker that recurses
 * through inserts, dimensions and constant attributes with the combined transform. The Walker
 * passes each primitive, with its leaf object, container chain and matrix, to a PrimVisitor, which
 * can stop the walk by returning false. Work, depth and cycle limits bound the walk, and blocks
 * that drew nothing are remembered and skipped.
 */
#include "geometry/shapes.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "geometry/spline.h"
#include "geometry/text.h"

namespace torvel {

namespace {

constexpr double kTwoPi = 2 * kPi;

// Missing groups, groups that do not hold a real, and non-finite values all give the fallback.
double Real(const GroupList &g, int code, double fallback) {
    const Group *p = FindGroup(g, code);
    if (!p || p->kind != ValueKind::Real || !std::isfinite(p->real)) return fallback;
    return p->real;
}

// The sweep always lies in (0, 2*pi]. From 350 to 10 degrees the difference of -340 degrees
// becomes 20 degrees. Equal angles give a full turn.
double NormalizeSweep(double a0, double a1) {
    double sw = std::fmod(a1 - a0, kTwoPi);
    if (sw <= 0) sw += kTwoPi;
    return sw;
}

// An arc of the object coordinate system `ocs` (given as its matrix).
Prim OcsArc(const Mat4 &ocs, const Vec3 &center, double r, double a0, double sweep) {
    // u and v are the OCS X and Y axes scaled by the radius, so the arc parameter equals the OCS
    // angle.
    return Prim::MakeArc(ocs.Point(center), ocs.Vector(Vec3(r, 0, 0)), ocs.Vector(Vec3(0, r, 0)), a0, a0 + sweep);
}

// A polyline segment with a bulge, in the plane z = elevation of `ocs`.
Prim BulgePrim(const Mat4 &ocs, const Vec3 &p0, const Vec3 &p1, double bulge, double elevation) {
    Curve2d c = Curve2d::Bulge(Vec2(p0.x, p0.y), Vec2(p1.x, p1.y), bulge);
    // A segment whose bulge makes no arc, a zero bulge for example, becomes a straight segment at
    // the elevation.
    if (c.kind != Curve2d::Arc)
        return Prim::MakeSegment(ocs.Point(Vec3(p0.x, p0.y, elevation)), ocs.Point(Vec3(p1.x, p1.y, elevation)));
    return OcsArc(ocs, Vec3(c.center.x, c.center.y, elevation), c.radius, c.start, c.sweep);
}

// Each vertex joins the next, with a closing segment. One vertex gives a point. Two give the same
// segment twice, there and back. A fill area is added only for three or more vertices.
void AddClosedRing(const std::vector<Vec3> &ring, bool fill, std::vector<Prim> *out) {
    size_t n = ring.size();
    if (n == 0) return;
    if (n == 1) {
        out->push_back(Prim::MakePoint(ring[0]));
        return;
    }
    for (size_t i = 0; i < n; ++i) out->push_back(Prim::MakeSegment(ring[i], ring[(i + 1) % n]));
    if (fill && n >= 3) {
        Prim area;
        area.kind = Prim::Area;
        area.rings.push_back(ring);
        out->push_back(std::move(area));
    }
}

struct LwVertex {
    Vec3 p;
    double bulge = 0;
};

std::vector<LwVertex> LwVertices(const GroupList &g) {
    std::vector<LwVertex> v;
    for (const Group &x : g) {
        if (x.code == 10 && x.kind == ValueKind::Point) {
            LwVertex lv;
            lv.p = Vec3(x.point[0], x.point[1], 0);
            v.push_back(lv);
        } else if (x.code == 42 && x.kind == ValueKind::Real && !v.empty()) {
            v.back().bulge = std::isfinite(x.real) ? x.real : 0;
        }
    }
    return v;
}

void LwPolyline(const DbObject &o, std::vector<Prim> *out) {
    std::vector<LwVertex> v = LwVertices(o.groups);
    if (v.empty()) return;
    Mat4 ocs = OcsToWcsMatrix(ExtrusionOf(o.groups));
    // The polyline's vertices are 2D; group 38 gives the shared elevation in the OCS.
    double elev = Real(o.groups, 38, 0);
    if (v.size() == 1) {
        out->push_back(Prim::MakePoint(ocs.Point(Vec3(v[0].p.x, v[0].p.y, elev))));
        return;
    }
    bool closed = (GroupInt(o.groups, 70, 0) & 1) != 0;
    // Bit 1 of group 70 closes the polyline with a segment from the last vertex back to the first.
    size_t segs = closed ? v.size() : v.size() - 1;
    for (size_t i = 0; i < segs; ++i)
        out->push_back(BulgePrim(ocs, v[i].p, v[(i + 1) % v.size()].p, v[i].bulge, elev));
}

void HeavyPolyline(const Database &db, const DbObject &o, std::vector<Prim> *out, std::vector<ObjectId> *leaves) {
    struct V {
        ObjectId id;
        Vec3 p;
        double bulge;
        int64_t flags;
        const GroupList *g;
    };
    std::vector<V> all;
    // VERTEX records are the sub-entities that follow the polyline; any other sub-entity, such as
    // SEQEND, is skipped.
    for (ObjectId sid : SubEntities(db, o)) {
        const DbObject *s = db.Get(sid);
        if (!s || s->type != "VERTEX") continue;
        Vec3 p = PointOf(s->groups, 10);
        all.push_back({sid, p, Real(s->groups, 42, 0), GroupInt(s->groups, 70, 0), &s->groups});
    }
    int64_t flags = GroupInt(o.groups, 70, 0);
    // Each primitive is paired with the VERTEX that produced it, which becomes the leaf for nested
    // picks.
    auto push = [&](Prim p, ObjectId leaf) {
        out->push_back(std::move(p));
        if (leaves) leaves->push_back(leaf);
    };
    // Position vertices carry flag 64. Face records carry 128 without 64 and list 1-based vertex
    // numbers in groups 71 to 74. Zero or out-of-range numbers are dropped, and a negative number
    // hides the edge that starts at that vertex. Face 1, -2, 3 draws 1 to 2, skips 2 to 3, and
    // draws 3 to 1.
    if (flags & 64) {
        // polyface mesh: position vertices, then face records indexing them
        std::vector<const V *> pos;
        for (const V &x : all)
            if (x.flags & 64) pos.push_back(&x);
        for (const V &x : all) {
            if (!(x.flags & 128) || (x.flags & 64)) continue;
            int64_t idx[4];
            int n = 0;
            for (int code = 71; code <= 74; ++code) {
                int64_t k = GroupInt(*x.g, code, 0);
                if (k != 0 && std::llabs(k) <= (int64_t)pos.size()) idx[n++] = k;
            }
            if (n == 1) push(Prim::MakePoint(pos[std::llabs(idx[0]) - 1]->p), x.id);
            for (int k = 0; n >= 2 && k < n; ++k) {
                // Two vertices give a single edge; the wrap back would repeat it.
                if (n == 2 && k == 1) break;
                if (idx[k] < 0) continue;   // invisible edge
                const Vec3 &a = pos[std::llabs(idx[k]) - 1]->p, &b = pos[std::llabs(idx[(k + 1) % n]) - 1]->p;
                push(Prim::MakeSegment(a, b), x.id);
            }
        }
        return;
    }
    if (flags & 16) {
        // polygon mesh of M x N vertices
        int64_t m = GroupInt(o.groups, 71, 0), n = GroupInt(o.groups, 72, 0);
        // Vertex i*n+j sits in row i, column j. A missing count, or counts that need more vertices
        // than exist, fall back to one row of all vertices.
        if (m < 1 || n < 1 || m * n > (int64_t)all.size()) {
            m = 1;
            n = (int64_t)all.size();
        }
        bool closedM = (flags & 1) != 0, closedN = (flags & 32) != 0;
        for (int64_t i = 0; i < m; ++i)
            for (int64_t j = 0; j < n; ++j) {
                const V &a = all[size_t(i * n + j)];
                // Wrapping edges join the last column or row to the first only when there are more
                // than two, so no edge is drawn twice.
                if (j + 1 < n || (closedN && n > 2)) push(Prim::MakeSegment(a.p, all[size_t(i * n + (j + 1) % n)].p), a.id);
                if (i + 1 < m || (closedM && m > 2)) push(Prim::MakeSegment(a.p, all[size_t(((i + 1) % m) * n + j)].p), a.id);
                if (m == 1 && n == 1) push(Prim::MakePoint(a.p), a.id);
            }
        return;
    }
    // 2D or 3D polyline; a spline-fit one shows its fit vertices, not its frame
    std::vector<const V *> v;
    for (const V &x : all)
        if (!(x.flags & 16)) v.push_back(&x);
    if (v.empty())
        for (const V &x : all) v.push_back(&x);
    if (v.empty()) return;
    bool is3d = (flags & 8) != 0;
    // A 3D polyline (flag 8) has world vertices. A 2D one uses OCS vertices at the elevation from
    // the z of group 10.
    Mat4 ocs = is3d ? Mat4::Identity() : OcsToWcsMatrix(ExtrusionOf(o.groups));
    double elev = is3d ? 0 : PointOf(o.groups, 10).z;
    if (!std::isfinite(elev)) elev = 0;
    auto at = [&](const V *x) { return is3d ? x->p : ocs.Point(Vec3(x->p.x, x->p.y, elev)); };
    if (v.size() == 1) {
        push(Prim::MakePoint(at(v[0])), v[0]->id);
        return;
    }
    bool closed = (flags & 1) != 0;
    size_t segs = closed ? v.size() : v.size() - 1;
    // Each segment's leaf is the vertex that starts it.
    for (size_t i = 0; i < segs; ++i) {
        const V *a = v[i], *b = v[(i + 1) % v.size()];
        if (is3d) push(Prim::MakeSegment(a->p, b->p), a->id);
        else push(BulgePrim(ocs, a->p, b->p, a->bulge, elev), a->id);
    }
}

// Hatch boundary paths: the exact edges, and the loops flattened into rings
// for the fill.
class HatchReader {
public:
    explicit HatchReader(const GroupList &g) : g_(g) {}

    // Paths start at the first group 91, which gives their count. A path that consumes no groups
    // ends the loop, so a bad count cannot spin forever. Rings with fewer than three points are
    // not kept for the fill.
    void Read(const Mat4 &ocs, double elev, std::vector<Prim> *edges, std::vector<std::vector<Vec3>> *rings) {
        size_t start = 0;
        while (start < g_.size() && g_[start].code != 91) ++start;
        if (start == g_.size()) return;
        i_ = start;
        int64_t paths = Int(91, 0);
        for (int64_t p = 0; p < paths && i_ < g_.size(); ++p) {
            size_t before = i_;
            std::vector<Vec3> ring;
            ReadPath(ocs, elev, edges, &ring);
            if (ring.size() >= 3) rings->push_back(std::move(ring));
            if (i_ == before) break;
        }
    }

private:
    // Consumes the next group only if it has the wanted code. Reading is strictly in sequence, so
    // groups must come in the expected order.
    const Group *Take(int code) {
        if (i_ < g_.size() && g_[i_].code == code) return &g_[i_++];
        return nullptr;
    }
    int64_t Int(int code, int64_t fallback) {
        const Group *x = Take(code);
        return x ? x->integer : fallback;
    }
    double Num(int code, double fallback) {
        const Group *x = Take(code);
        return (x && x->kind == ValueKind::Real && std::isfinite(x->real)) ? x->real : fallback;
    }
    Vec3 Pt(int code) {
        const Group *x = Take(code);
        return (x && x->kind == ValueKind::Point) ? Vec3(x->point[0], x->point[1], 0) : Vec3();
    }

    // Adds only the start point of a segment or arc, and the arc's interior points. Its end point
    // is left to be the next edge's start, so a ring does not repeat shared corners. An arc gets
    // at least 4 points and one per 2*pi/64: a quarter circle gets 16.
    void Flatten(const Prim &p, std::vector<Vec3> *ring) {
        if (p.kind == Prim::Segment) {
            ring->push_back(p.a);
            return;
        }
        if (p.kind != Prim::Arc) return;
        int n = std::max(4, int(std::ceil((p.t1 - p.t0) / (kTwoPi / 64))));
        for (int k = 0; k < n; ++k) {
            double t = p.t0 + (p.t1 - p.t0) * k / n;
            ring->push_back(p.c + p.u * std::cos(t) + p.v * std::sin(t));
        }
    }

    void ReadPath(const Mat4 &ocs, double elev, std::vector<Prim> *edges, std::vector<Vec3> *ring) {
        int64_t type = Int(92, 0);
        auto at = [&](const Vec3 &p) { return ocs.Point(Vec3(p.x, p.y, elev)); };
        // Bit 2 of group 92 marks a polyline path; otherwise the path is a list of typed edges.
        // Group 73 closes the polyline path and defaults to closed.
        if (type & 2) {
            bool bulges = Int(72, 0) != 0;
            bool closed = Int(73, 1) != 0;
            Int(93, 0);
            std::vector<LwVertex> v;
            while (i_ < g_.size() && g_[i_].code == 10) {
                LwVertex lv;
                lv.p = Pt(10);
                // A bulge is read when group 72 says bulges are present, or when a 42 simply
                // follows the vertex.
                if (bulges || (i_ < g_.size() && g_[i_].code == 42)) lv.bulge = Num(42, 0);
                v.push_back(lv);
            }
            size_t segs = v.size() < 2 ? 0 : (closed ? v.size() : v.size() - 1);
            for (size_t k = 0; k < segs; ++k) {
                Prim p = BulgePrim(ocs, v[k].p, v[(k + 1) % v.size()].p, v[k].bulge, elev);
                if (p.kind == Prim::Arc && v[k].bulge < 0) {
                    // the ring must follow the path: walk a clockwise bulge backwards
                    std::vector<Vec3> part;
                    Flatten(p, &part);
                    // The t1 end is appended, the points are reversed, and the t0 end is dropped.
                    // The ring thus walks from t1 toward t0 and leaves out the final end point, as
                    // Flatten does.
                    part.push_back(p.c + p.u * std::cos(p.t1) + p.v * std::sin(p.t1));
                    std::reverse(part.begin(), part.end());
                    part.pop_back();
                    ring->insert(ring->end(), part.begin(), part.end());
                } else {
                    Flatten(p, ring);
                }
                edges->push_back(std::move(p));
            }
            // A one-vertex polyline path gives a point edge but no ring.
            if (v.size() == 1) edges->push_back(Prim::MakePoint(at(v[0].p)));
        } else {
            int64_t count = Int(93, 0);
            for (int64_t e = 0; e < count && i_ < g_.size(); ++e) {
                const Group *t = Take(72);
                if (!t) break;
                ReadEdge(t->integer, ocs, elev, edges, ring);
            }
        }
        // Group 97 counts source boundary objects; the 330 handles that follow are skipped however
        // many there are.
        if (Take(97))
            while (Take(330)) {
            }
    }

    // Edge types: 1 line, 2 circular arc, 3 elliptic arc, 4 spline. Other types read nothing, and
    // the outer loop then stops at the next group that is not 72.
    void ReadEdge(int64_t type, const Mat4 &ocs, double elev, std::vector<Prim> *edges, std::vector<Vec3> *ring) {
        auto at = [&](const Vec3 &p) { return ocs.Point(Vec3(p.x, p.y, elev)); };
        if (type == 1) {
            Vec3 a = Pt(10), b = Pt(11);
            Prim p = Prim::MakeSegment(at(a), at(b));
            Flatten(p, ring);
            edges->push_back(p);
        } else if (type == 2 || type == 3) {
            Vec3 c = Pt(10);
            Vec3 major = type == 3 ? Pt(11) : Vec3();
            double r = Num(40, type == 3 ? 1 : 0);
            double a0 = Num(50, 0), a1 = Num(51, 360);
            bool ccw = Int(73, 1) != 0;
            // A clockwise edge (group 73 = 0) has its angles negated and swapped: 30 to 90 degrees
            // becomes -90 to -30, a 60 degree sweep.
            double s0 = ccw ? a0 : -a1, s1 = ccw ? a1 : -a0;
            double sweep = s1 - s0;
            // A sweep outside (0, 360] is wrapped into [0, 360): -90 becomes 270 and 400 becomes
            // 40.
            if (sweep <= 0 || sweep > 360) sweep = std::fmod(std::fmod(sweep, 360) + 360, 360);
            // A sweep that wrapped to 0 from a full span of 360 degrees or more stays a full
            // circle.
            if (sweep == 0 && std::fabs(a1 - a0) >= 360 - 1e-9) sweep = 360;
            Prim p;
            if (type == 2) {
                p = OcsArc(ocs, Vec3(c.x, c.y, elev), r, Radians(s0), Radians(sweep));
            } else {
                Vec3 u(major.x, major.y, 0);
                // For type 3, group 11 is the major axis vector and group 40 the minor-to-major
                // ratio. v is the major axis turned a quarter and scaled by that ratio.
                Vec3 v(-major.y * r, major.x * r, 0);
                // the edge's angles are geometric angles: turn them into parameters
                auto param = [&](double deg) {
                    double a = Radians(deg);
                    // With ratio 0.5, a 45 degree angle gives atan2(1.414, 0.707), about 63.4
                    // degrees of parameter.
                    return r > 0 ? std::atan2(std::sin(a) / r, std::cos(a)) : a;
                };
                double q0 = param(s0), q1 = param(s0 + sweep);
                // A full sweep maps both ends to the same parameter, so it is forced to a whole
                // turn.
                double qs = sweep >= 360 ? kTwoPi : NormalizeSweep(q0, q1);
                p = Prim::MakeArc(at(c), ocs.Vector(u), ocs.Vector(v), q0, q0 + qs);
            }
            if (ccw) {
                Flatten(p, ring);
            } else {
                std::vector<Vec3> part;
                Flatten(p, &part);
                part.push_back(p.c + p.u * std::cos(p.t1) + p.v * std::sin(p.t1));
                std::reverse(part.begin(), part.end());
                part.pop_back();
                ring->insert(ring->end(), part.begin(), part.end());
            }
            edges->push_back(p);
        } else if (type == 4) {
            SplineData s;
            s.degree = int(Int(94, 3));
            bool rational = Int(73, 0) != 0;
            Int(74, 0);
            Int(95, 0);
            Int(96, 0);
            while (i_ < g_.size() && g_[i_].code == 40) s.knots.push_back(Num(40, 0));
            while (i_ < g_.size() && g_[i_].code == 10) s.control.push_back(Pt(10));
            while (i_ < g_.size() && g_[i_].code == 42) s.weights.push_back(Num(42, 1));
            // Weights are read but dropped unless group 73 marks the spline rational. Fit data
            // after group 97, with its tangents 12 and 13, is skipped.
            if (!rational) s.weights.clear();
            if (Take(97)) {
                while (i_ < g_.size() && g_[i_].code == 11) s.fit.push_back(Pt(11));
                Take(12);
                Take(13);
            }
            std::vector<Vec3> pts = SplinePolyline(s, 16);
            // The spline edge becomes straight segments. The ring takes each segment's start, in
            // line with Flatten.
            for (size_t k = 0; k + 1 < pts.size(); ++k) {
                Prim p = Prim::MakeSegment(at(pts[k]), at(pts[k + 1]));
                ring->push_back(p.a);
                edges->push_back(p);
            }
        }
    }

    const GroupList &g_;
    size_t i_ = 0;
};

void Hatch(const DbObject &o, std::vector<Prim> *out) {
    Mat4 ocs = OcsToWcsMatrix(ExtrusionOf(o.groups));
    double elev = PointOf(o.groups, 10).z;
    if (!std::isfinite(elev)) elev = 0;
    std::vector<std::vector<Vec3>> rings;
    HatchReader(o.groups).Read(ocs, elev, out, &rings);
    // All rings of all paths go into one area, and InArea combines them even-odd.
    if (!rings.empty()) {
        Prim area;
        area.kind = Prim::Area;
        area.rings = std::move(rings);
        out->push_back(std::move(area));
    }
}

void Text(const DbObject &o, const std::string &type, std::vector<Prim> *out) {
    Vec3 c[4];
    if (!TextCorners(type, o.groups, c)) return;
    std::vector<Vec3> ring(c, c + 4);
    // A text with a zero-length side has no area. Its corners become a point or a line, and there
    // is no fill.
    bool flat = Length(c[1] - c[0]) == 0 || Length(c[3] - c[0]) == 0;
    if (flat) {
        // an empty text is a point; a zero-height one a line
        if (Length(c[2] - c[0]) == 0) out->push_back(Prim::MakePoint(c[0]));
        else out->push_back(Prim::MakeSegment(c[0], c[2]));
        return;
    }
    AddClosedRing(ring, true, out);
}

void Solid(const DbObject &o, std::vector<Prim> *out) {
    Mat4 ocs = OcsToWcsMatrix(ExtrusionOf(o.groups));
    Vec3 p0 = PointOf(o.groups, 10), p1 = PointOf(o.groups, 11), p2 = PointOf(o.groups, 12);
    const Group *g3 = FindGroup(o.groups, 13);
    Vec3 p3 = g3 && g3->kind == ValueKind::Point ? Vec3(g3->point) : p2;
    // The ring visits p0, p1, p3, p2. A missing group 13 makes p3 equal p2, and the repeated
    // corner is dropped, leaving a triangle.
    std::vector<Vec3> ring = {ocs.Point(p0), ocs.Point(p1), ocs.Point(p3), ocs.Point(p2)};
    if (Length(ring[2] - ring[3]) == 0) ring.pop_back();
    AddClosedRing(ring, true, out);
}

void Face3d(const DbObject &o, std::vector<Prim> *out) {
    // Without group 13 the fourth corner repeats the third, and the zero-length edges that this
    // makes are skipped.
    Vec3 p[4] = {PointOf(o.groups, 10), PointOf(o.groups, 11), PointOf(o.groups, 12), PointOf(o.groups, 13)};
    if (!FindGroup(o.groups, 13)) p[3] = p[2];
    int64_t hidden = GroupInt(o.groups, 70, 0);
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        // Bit k of group 70 hides the edge from corner k to corner k+1, bit 0 being the first
        // edge.
        if (hidden & (1 << k)) continue;
        if (Length(p[k] - p[(k + 1) % 4]) == 0) continue;
        out->push_back(Prim::MakeSegment(p[k], p[(k + 1) % 4]));
        any = true;
    }
    // A face with every edge hidden or degenerate still gives a point at its first corner, so it
    // can be found.
    if (!any) out->push_back(Prim::MakePoint(p[0]));
}

void Image(const DbObject &o, std::vector<Prim> *out) {
    Vec3 ins = PointOf(o.groups, 10), u = PointOf(o.groups, 11, Vec3(1, 0, 0)), v = PointOf(o.groups, 12, Vec3(0, 1, 0));
    Vec3 size = PointOf(o.groups, 13, Vec3(1, 1, 0));
    // pixel centres sit on whole coordinates: the frame starts half a pixel before
    Vec3 o0 = ins - u * 0.5 - v * 0.5;
    // u and v step one pixel, and group 13 gives the size in pixels. Inserted at (0,0) with unit
    // steps and size 100 by 50, the frame runs from (-0.5,-0.5) to (99.5,49.5).
    std::vector<Vec3> ring = {o0, o0 + u * size.x, o0 + u * size.x + v * size.y, o0 + v * size.y};
    AddClosedRing(ring, true, out);
}

void Viewport(const DbObject &o, std::vector<Prim> *out) {
    Vec3 c = PointOf(o.groups, 10);
    double w = std::fabs(Real(o.groups, 40, 0)) / 2, h = std::fabs(Real(o.groups, 41, 0)) / 2;
    std::vector<Vec3> ring = {c + Vec3(-w, -h), c + Vec3(w, -h), c + Vec3(w, h), c + Vec3(-w, h)};
    // Only the outline is added, with no fill, so a pick inside a viewport away from its border
    // misses it.
    AddClosedRing(ring, false, out);
}

void PointChain(const GroupList &g, int code, bool closed, std::vector<Prim> *out) {
    std::vector<Vec3> pts;
    for (const Group &x : g)
        if (x.code == code && x.kind == ValueKind::Point) pts.push_back(Vec3(x.point));
    // One point gives a point primitive; two or more give consecutive segments, closed back to the
    // start only with three or more.
    if (pts.size() == 1) out->push_back(Prim::MakePoint(pts[0]));
    for (size_t i = 0; i + 1 < pts.size(); ++i) out->push_back(Prim::MakeSegment(pts[i], pts[i + 1]));
    if (closed && pts.size() > 2) out->push_back(Prim::MakeSegment(pts.back(), pts[0]));
}

}  // namespace

Prim Prim::MakePoint(const Vec3 &p) {
    Prim r;
    r.kind = Point;
    r.a = p;
    return r;
}

Prim Prim::MakeSegment(const Vec3 &p, const Vec3 &q) {
    Prim r;
    r.kind = Segment;
    r.a = p;
    r.b = q;
    return r;
}

Prim Prim::MakeArc(const Vec3 &c, const Vec3 &u, const Vec3 &v, double t0, double t1) {
    Prim r;
    r.kind = Arc;
    r.c = c;
    r.u = u;
    r.v = v;
    // A non-finite start becomes 0 and a non-finite end a full turn. A reversed or
    // longer-than-one-turn range keeps its size, capped at 2*pi, from t0: t0 = 1 with t1 = 0 gives
    // t1 = 2.
    if (!std::isfinite(t0)) t0 = 0;
    if (!std::isfinite(t1)) t1 = t0 + kTwoPi;
    if (t1 < t0 || t1 - t0 > kTwoPi) t1 = t0 + std::min(kTwoPi, std::fabs(t1 - t0));
    r.t0 = t0;
    r.t1 = t1;
    return r;
}

void Prim::Transform(const Mat4 &m) {
    switch (kind) {
    case Point: a = m.Point(a); break;
    case Segment: a = m.Point(a); b = m.Point(b); break;
    case Ray:
    // For rays and construction lines, a is the base point and b a direction, so b gets the vector
    // part only.
    case XLine: a = m.Point(a); b = m.Vector(b); break;
    case Arc: c = m.Point(c); u = m.Vector(u); v = m.Vector(v); break;
    case Area:
        for (auto &ring : rings)
            for (Vec3 &p : ring) p = m.Point(p);
        break;
    }
}

void Prim::AddToBox(double lo[3], double hi[3]) const {
    auto add = [&](const Vec3 &p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    };
    switch (kind) {
    case Point: add(a); break;
    case Segment: add(a); add(b); break;
    case Arc: {
        add(c + u * std::cos(t0) + v * std::sin(t0));
        add(c + u * std::cos(t1) + v * std::sin(t1));
        // Each coordinate c + u cos t + v sin t is extremal at t = atan2(vk, uk) and at that plus
        // pi. Each candidate is shifted relative to t0 with NormalizeAngle and counts only if it
        // does not pass t1.
        for (int k = 0; k < 3; ++k) {
            double uk = u[k], vk = v[k];
            if (uk == 0 && vk == 0) continue;
            double ts = std::atan2(vk, uk);
            for (double t : {ts, ts + kPi}) {
                double w = t0 + NormalizeAngle(t - t0);
                if (w <= t1) {
                    double val = c[k] + uk * std::cos(w) + vk * std::sin(w);
                    lo[k] = std::min(lo[k], val);
                    hi[k] = std::max(hi[k], val);
                }
            }
        }
        break;
    }
    case Ray:
    case XLine:
    // Rays, construction lines and areas leave the box unchanged.
    case Area: break;
    }
}

Curve2d Prim::Plan() const {
    switch (kind) {
    case Point: return Curve2d::Line(Vec2(a.x, a.y), Vec2(a.x, a.y));
    case Segment: return Curve2d::Line(Vec2(a.x, a.y), Vec2(b.x, b.y));
    case Ray:
    case XLine:
        // A ray or construction line with no plan direction, one pointing straight along Z, is
        // flattened to its base point.
        if (b.x == 0 && b.y == 0) return Curve2d::Line(Vec2(a.x, a.y), Vec2(a.x, a.y));
        return kind == Ray ? Curve2d::RayFrom(Vec2(a.x, a.y), Vec2(b.x, b.y))
                           : Curve2d::XLineThrough(Vec2(a.x, a.y), Vec2(b.x, b.y));
    case Arc: {
        Vec2 c2(c.x, c.y), u2(u.x, u.y), v2(v.x, v.y);
        double lu = torvel::Length(u2), lv = torvel::Length(v2);
        double big = std::max(lu, lv);
        bool full = t1 - t0 >= kTwoPi - 1e-12;
        // A plan circle needs u and v of equal length and perpendicular within a relative 1e-12.
        // The sign of their cross product gives the turning direction.
        if (big > 0 && std::fabs(lu - lv) <= 1e-12 * big && std::fabs(Dot(u2, v2)) <= 1e-12 * big * big) {
            double cr = Cross(u2, v2);
            double tu = std::atan2(u2.y, u2.x);
            Curve2d arc;
            if (full) {
                arc = Curve2d::Circle(c2, lu);
                arc.start = NormalizeAngle(cr > 0 ? tu + t0 : tu - t1);
                return arc;
            }
            if (cr > 0) return Curve2d::ArcOf(c2, lu, tu + t0, tu + t1);
            // A clockwise plan arc is flipped into counter-clockwise angles. With u = (1,0), v =
            // (0,-1), t0 = 0 and t1 = pi/2, it becomes ArcOf from -pi/2 to 0.
            return Curve2d::ArcOf(c2, lu, tu - t1, tu - t0);
        }
        // Any other plan shape, such as a tilted circle, becomes an elliptic curve with the same
        // parameters.
        Curve2d e = Curve2d::EllipseOf(c2, u2, v2, t0, t1);
        if (full) e.t1 = e.t0 + kTwoPi;
        return e;
    }
    case Area: break;
    }
    // An area becomes a point at its first vertex; the callers here test areas separately.
    Vec2 p = rings.empty() || rings[0].empty() ? Vec2() : Vec2(rings[0][0].x, rings[0][0].y);
    return Curve2d::Line(p, p);
}

bool IsBlockReference(const std::string &type) { return type == "INSERT" || type == "ACAD_TABLE"; }

// Matches DIMENSION and any longer type ending in _DIMENSION.
bool IsDimension(const std::string &type) {
    return type == "DIMENSION" || (type.size() > 10 && type.compare(type.size() - 10, 10, "_DIMENSION") == 0);
}

std::vector<ObjectId> SubEntities(const Database &db, const DbObject &parent) {
    std::vector<ObjectId> out;
    const BlockDef *def = db.Block(parent.block);
    if (!def) return out;
    // Children are expected right after their parent in the block's list. parent.order is tried
    // first, then a search. The run ends at the first object owned by someone else, and erased
    // children are skipped without ending it.
    size_t i = parent.order;
    if (i >= def->entities.size() || def->entities[i] != parent.id) {
        auto it = std::find(def->entities.begin(), def->entities.end(), parent.id);
        if (it == def->entities.end()) return out;
        i = size_t(it - def->entities.begin());
    }
    for (++i; i < def->entities.size(); ++i) {
        const DbObject *s = db.Get(def->entities[i]);
        if (!s || s->owner != parent.id) break;
        if (!s->erased) out.push_back(s->id);
    }
    return out;
}

void OwnPrims(const Database &db, const DbObject &o, std::vector<Prim> *out, std::vector<ObjectId> *leaves) {
    size_t first = out->size();
    const std::string &t = o.type;
    const GroupList &g = o.groups;
    if (t == "LINE") {
        out->push_back(Prim::MakeSegment(PointOf(g, 10), PointOf(g, 11)));
    } else if (t == "POINT") {
        out->push_back(Prim::MakePoint(PointOf(g, 10)));
    } else if (t == "CIRCLE" || t == "ARC") {
        Mat4 ocs = OcsToWcsMatrix(ExtrusionOf(g));
        // The radius is taken as an absolute value; ARC angles come in degrees from groups 50 and
        // 51.
        double r = std::fabs(Real(g, 40, 0));
        double a0 = 0, sweep = kTwoPi;
        if (t == "ARC") {
            a0 = Radians(Real(g, 50, 0));
            sweep = NormalizeSweep(a0, Radians(Real(g, 51, 360)));
        }
        out->push_back(OcsArc(ocs, PointOf(g, 10), r, a0, sweep));
    } else if (t == "ELLIPSE") {
        Vec3 c = PointOf(g, 10), major = PointOf(g, 11, Vec3(1, 0, 0));
        Vec3 n = ExtrusionOf(g);
        double ratio = Real(g, 40, 1);
        double p0 = Real(g, 41, 0), p1 = Real(g, 42, kTwoPi);
        double sweep = NormalizeSweep(p0, p1);
        if (std::fabs(p1 - p0) >= kTwoPi - 1e-12) sweep = kTwoPi;
        // The minor axis is the normal crossed with the major axis, scaled by the ratio. A
        // parameter span of a whole turn or more stays a full ellipse.
        out->push_back(Prim::MakeArc(c, major, Cross(n, major) * ratio, p0, p0 + sweep));
    } else if (t == "LWPOLYLINE") {
        LwPolyline(o, out);
    } else if (t == "POLYLINE") {
        std::vector<ObjectId> own;
        HeavyPolyline(db, o, out, &own);
        if (leaves) leaves->insert(leaves->end(), own.begin(), own.end());
        // Returns early because HeavyPolyline has already set each primitive's leaf to its vertex.
        return;
    } else if (t == "TEXT" || t == "ATTRIB" || t == "ATTDEF" || t == "MTEXT") {
        Text(o, t, out);
    } else if (t == "SOLID" || t == "TRACE") {
        Solid(o, out);
    } else if (t == "3DFACE") {
        Face3d(o, out);
    } else if (t == "SPLINE") {
        SplineData s = SplineFromGroups(g);
        std::vector<Vec3> pts = SplinePolyline(s, 16);
        if (pts.size() == 1) out->push_back(Prim::MakePoint(pts[0]));
        for (size_t i = 0; i + 1 < pts.size(); ++i) out->push_back(Prim::MakeSegment(pts[i], pts[i + 1]));
    } else if (t == "LEADER") {
        PointChain(g, 10, false, out);
    } else if (t == "MLINE") {
        PointChain(g, 11, (GroupInt(g, 71, 0) & 2) != 0, out);
    } else if (t == "HATCH" || t == "MPOLYGON") {
        Hatch(o, out);
    } else if (t == "IMAGE" || t == "WIPEOUT") {
        Image(o, out);
    } else if (t == "VIEWPORT") {
        Viewport(o, out);
    } else if (t == "RAY" || t == "XLINE") {
        Prim p;
        p.kind = t == "RAY" ? Prim::Ray : Prim::XLine;
        p.a = PointOf(g, 10);
        p.b = PointOf(g, 11, Vec3(1, 0, 0));
        out->push_back(p);
    } else if (IsDimension(t)) {
        // A dimension draws only its defining points here; its block is walked by the Walker.
        for (int code : {10, 13, 14, 11})
            if (const Group *x = FindGroup(g, code))
                if (x->kind == ValueKind::Point) out->push_back(Prim::MakePoint(Vec3(x->point)));
    } else if (IsBlockReference(t) || t == "VERTEX" || t == "SEQEND") {
        // placed by their parents
    } else if (const Group *x = FindGroup(g, 10)) {
        // Any other type that has a point in group 10 shows as that point.
        if (x->kind == ValueKind::Point) out->push_back(Prim::MakePoint(Vec3(x->point)));
    }
    // Every primitive added for this object gets the object itself as its leaf.
    if (leaves) leaves->insert(leaves->end(), out->size() - first, o.id);
}

namespace {

class Walker {
public:
    Walker(const Database &db, PrimVisitor &vis, const EntityFilter *filter, const DecomposeLimits &lim)
        : db_(db), vis_(vis), filter_(filter), lim_(lim) {}

    // m maps this object to world space; ident says that m is the identity, so the transform can
    // be skipped. A filtered-out object, together with everything it holds, is skipped without
    // stopping the walk.
    bool Walk(const DbObject &o, const Mat4 &m, bool ident, const std::vector<ObjectId> &chain, int depth) {
        if (!Work()) return false;
        if (filter_ && *filter_ && !(*filter_)(o)) return true;
        if (IsBlockReference(o.type)) return Insert(o, m, ident, chain, depth);
        if (IsDimension(o.type)) {
            ObjectId rec = ReferencedBlock(db_, o);
            // A dimension with a block draws that block, under the dimension's transform. Without
            // one, the dimension falls back to its own defining points.
            if (rec) return Block(rec, m * DimensionTransform(o), o.id, chain, depth);
        }
        return Own(o, o.type, m, ident, chain);
    }

    ObjectId top = 0;
    bool exhausted = false;

private:
    // Every object visited and every primitive drawn counts against the
    // bound, so that a walk through objects that draw nothing (a frozen
    // layer deep in a block fan-out) ends as surely as one that draws.
    bool Work() {
        // Once the count passes maxPrims, exhausted is set and every caller unwinds with false.
        if (++count_ > lim_.maxPrims) {
            exhausted = true;
            return false;
        }
        return true;
    }

    bool Emit(Prim &p, ObjectId leaf, const Mat4 &m, bool ident, const std::vector<ObjectId> &chain) {
        if (!Work()) return false;
        ++emitted_;
        if (!ident) p.Transform(m);
        PrimContext ctx;
        ctx.top = top;
        ctx.leaf = leaf;
        ctx.containers = &chain;
        ctx.matrix = &m;
        return vis_.Visit(p, ctx);
    }

    bool Own(const DbObject &o, const std::string &asType, const Mat4 &m, bool ident,
             const std::vector<ObjectId> &chain) {
        std::vector<Prim> prims;
        std::vector<ObjectId> leaves;
        if (asType == o.type) {
            OwnPrims(db_, o, &prims, &leaves);
        } else {
            Text(o, asType, &prims);
            leaves.assign(prims.size(), o.id);
        }
        for (size_t i = 0; i < prims.size(); ++i)
            if (!Emit(prims[i], leaves[i], m, ident, chain)) return false;
        return true;
    }

    bool Block(ObjectId rec, const Mat4 &m, ObjectId container, const std::vector<ObjectId> &chain, int depth) {
        // Blocks known to draw nothing are skipped at once.
        if (barren_.count(rec)) return true;
        if (depth >= lim_.maxDepth || std::find(stack_.begin(), stack_.end(), rec) != stack_.end()) {
            cut_ = true;   // too deep, or a block inside itself: what it holds depends on the path
            return true;
        }
        const BlockDef *def = db_.Block(rec);
        if (!def) return true;
        if (!Work()) return false;
        size_t emittedBefore = emitted_;
        // cut_ is saved and cleared so that it reports only cuts inside this block. It is merged
        // back afterwards, so a block holding a cut block is never marked barren either.
        bool cutOutside = cut_;
        cut_ = false;
        std::vector<ObjectId> inner;
        inner.reserve(chain.size() + 1);
        // Chains are innermost first: this container comes before the chain that led to it.
        inner.push_back(container);
        inner.insert(inner.end(), chain.begin(), chain.end());
        stack_.push_back(rec);
        bool ok = true;
        for (size_t i = 0; ok && i < def->entities.size(); ++i) {
            const DbObject *e = db_.Get(def->entities[i]);
            if (!e || e->erased || e->owner != rec) continue;
            if (e->type == "ATTDEF") {
                // only constant attributes show in references, with their value
                if (!(GroupInt(e->groups, 70, 0) & 2)) continue;
                if (filter_ && *filter_ && !(*filter_)(*e)) continue;
                // A constant ATTDEF is drawn as ATTRIB text, with the ATTDEF itself as leaf.
                ok = Own(*e, "ATTRIB", m, false, inner);
                continue;
            }
            ok = Walk(*e, m, false, inner, depth + 1);
        }
        stack_.pop_back();
        // A block that drew nothing on a walk cut nowhere draws nothing on any
        // other path either: the filter asks about objects, not paths. A
        // shared block reached by many paths is then walked once.
        if (ok && emitted_ == emittedBefore && !cut_) barren_.insert(rec);
        cut_ = cut_ || cutOutside;
        return ok;
    }

    bool Insert(const DbObject &o, const Mat4 &m, bool ident, const std::vector<ObjectId> &chain, int depth) {
        int cols = 1, rows = 1;
        // Only INSERT has a column and row grid; ACAD_TABLE draws one copy. At most maxCopies
        // copies are drawn, and a failed placement ends the copies.
        if (o.type == "INSERT") InsertGrid(o, &cols, &rows);
        size_t copies = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (++copies > lim_.maxCopies) break;
                Mat4 place;
                if (!InsertTransform(db_, o, &place, c, r)) break;
                if (!Block(ReferencedBlock(db_, o), ident ? place : m * place, o.id, chain, depth)) return false;
            }
        // Attributes are not in the block: they use the insert's own matrix m, not a cell's
        // placement, and the chain outside the insert. Bit 1 of group 70 hides an attribute.
        for (ObjectId sid : SubEntities(db_, o)) {
            const DbObject *a = db_.Get(sid);
            if (!a || a->type != "ATTRIB" || (GroupInt(a->groups, 70, 0) & 1)) continue;
            if (filter_ && *filter_ && !(*filter_)(*a)) continue;
            if (!Own(*a, "ATTRIB", m, ident, chain)) return false;
        }
        return true;
    }

    const Database &db_;
    PrimVisitor &vis_;
    const EntityFilter *filter_;
    DecomposeLimits lim_;
    size_t count_ = 0;     // work done: objects visited and primitives drawn
    size_t emitted_ = 0;   // primitives drawn
    bool cut_ = false;     // the walk inside the current block was cut by depth or a cycle
    std::unordered_set<ObjectId> barren_;
    std::vector<ObjectId> stack_;
};

}  // namespace

bool Decompose(const Database &db, ObjectId id, PrimVisitor &visitor, const EntityFilter *filter,
               const DecomposeLimits &limits, bool *exhausted) {
    // The walk starts at the identity with an empty chain. The return value is false when the
    // visitor or the work limit stopped it.
    if (exhausted) *exhausted = false;
    const DbObject *o = db.Get(id);
    if (!o || o->section != Section::Entity) return true;
    Walker w(db, visitor, filter, limits);
    w.top = id;
    std::vector<ObjectId> chain;
    bool ok = w.Walk(*o, Mat4::Identity(), true, chain, 0);
    if (exhausted) *exhausted = w.exhausted;
    return ok;
}

}  // namespace torvel
