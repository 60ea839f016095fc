/*
 * Computes axis-aligned world boxes for drawing entities and block definitions. EntityExtents
 * first tries QuickExtents for lines and circles and otherwise hands the entity to a Measurer,
 * which recurses through block references and dimension blocks and adds the bounded primitives of
 * everything else into one Extents. Block contents in their own coordinates come from the
 * drawing's GeometryIndex cache when present and are stored there after measuring. A stack of the
 * blocks on the current path and a depth limit stop cyclic or too deep nesting, and non-finite
 * results are reported as invalid.
 */
#include "geometry/extents.h"

#include <algorithm>
#include <cmath>

#include "geometry/index.h"
#include "geometry/shapes.h"

namespace torvel {

// The first point sets both corners, so an empty box never takes in the default zero corners;
// later points only widen min and max per axis.
void Extents::Add(const Vec3 &p) {
    if (!valid) {
        for (int k = 0; k < 3; ++k) min[k] = max[k] = p[k];
        valid = true;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        min[k] = std::min(min[k], p[k]);
        max[k] = std::max(max[k], p[k]);
    }
}

// An invalid box adds nothing; a valid one adds its two opposite corners, which bound all of it.
void Extents::Add(const Extents &e) {
    if (!e.valid) return;
    Add(Vec3(e.min[0], e.min[1], e.min[2]));
    Add(Vec3(e.max[0], e.max[1], e.max[2]));
}

namespace {

constexpr int kMaxDepth = kMaxInsertNesting;
// Once work_ passes this, Contents stops walking turned blocks member by member and uses the
// cached local box transformed, looser but bounded in cost.
constexpr size_t kWorkBound = 2000000;   // primitives expanded for one request

// False when any coordinate is infinite or NaN; callers then mark the box invalid.
bool Finite(const Extents &e) {
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(e.min[k]) || !std::isfinite(e.max[k])) return false;
    return true;
}

// The box of a box's eight corners after m (exact when m keeps the axes).
Extents TransformBox(const Extents &e, const Mat4 &m) {
    Extents r;
    if (!e.valid) return r;
    // Bits 0, 1 and 2 of i pick max or min on x, y and z, so the eight values give the eight
    // corners; e.g. i = 5 is (max x, min y, max z).
    for (int i = 0; i < 8; ++i)
        r.Add(m.Point(Vec3((i & 1) ? e.max[0] : e.min[0], (i & 2) ? e.max[1] : e.min[1], (i & 4) ? e.max[2] : e.min[2])));
    return r;
}

// Accumulates boxes while walking nested blocks: stack_ holds the block records on the current
// path, prims_ is scratch reused by Own, and work_ counts visits and primitives over the whole
// request.
class Measurer {
public:
    explicit Measurer(const Database &db) : db_(db) {}

    // Adds the entity, transformed by m, to *e.
    void Entity(const DbObject &o, const Mat4 &m, bool ident, int depth, Extents *e) {
        // A dimension with a block is measured as that block placed by its dimension transform;
        // one without falls through to its own primitives.
        if (IsBlockReference(o.type)) {
            Reference(o, m, ident, depth, e);
            return;
        }
        if (IsDimension(o.type)) {
            if (ObjectId rec = ReferencedBlock(db_, o)) {
                Contents(rec, m * DimensionTransform(o), depth, e);
                return;
            }
        }
        Own(o, o.type, m, ident, e);
    }

    // The block's objects in its own coordinates, from the cache when it has them.
    Extents Local(ObjectId rec, int depth) {
        GeometryIndex &index = IndexFor(db_);
        // A cached box is returned even where depth or the stack would stop a fresh walk, since it
        // does not depend on the path.
        if (const Extents *cached = index.CachedBlockExtents(rec)) return *cached;
        Extents local;
        if (depth >= kMaxDepth || OnStack(rec)) return local;   // not cached: it depends on the path
        const BlockDef *def = db_.Block(rec);
        if (!def) return local;
        stack_.push_back(rec);
        // Members are measured with the identity, since the local box is in the block's own
        // coordinates.
        for (ObjectId id : def->entities) Member(rec, id, Mat4::Identity(), depth, &local);
        stack_.pop_back();
        // A non-finite box is stored as invalid, so the cache never hands back infinite
        // coordinates.
        if (!Finite(local)) local.valid = false;
        index.StoreBlockExtents(rec, local);
        return local;
    }

private:
    // Only live members owned by this record count; an attribute definition counts only when group
    // 70 has its value-2 bit set, measured as an ATTRIB.
    void Member(ObjectId rec, ObjectId id, const Mat4 &m, int depth, Extents *e) {
        ++work_;   // visits count as well as primitives: blocks may hold nothing to draw
        const DbObject *c = db_.Get(id);
        if (!c || c->erased || c->owner != rec) return;
        if (c->type == "ATTDEF") {
            if (GroupInt(c->groups, 70, 0) & 2) Own(*c, "ATTRIB", m, false, e);
            return;
        }
        Entity(*c, m, false, depth + 1, e);
    }

    // A differing asType is measured on a copy holding only that type and the groups. prims_ is
    // cleared on entry and refilled.
    void Own(const DbObject &o, const std::string &asType, const Mat4 &m, bool ident, Extents *e) {
        prims_.clear();
        if (asType == o.type) {
            OwnPrims(db_, o, &prims_);
        } else {
            DbObject copy;
            copy.type = asType;
            copy.groups = o.groups;
            OwnPrims(db_, copy, &prims_);
        }
        work_ += prims_.size();
        for (Prim &p : prims_) {
            if (!p.Bounded()) continue;
            if (!ident) p.Transform(m);
            // Starting lo above hi shows whether AddToBox added anything: if not, lo[0] stays
            // above hi[0] and the primitive is skipped.
            double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            p.AddToBox(lo, hi);
            if (lo[0] > hi[0]) continue;
            e->Add(Vec3(lo[0], lo[1], lo[2]));
            e->Add(Vec3(hi[0], hi[1], hi[2]));
        }
    }

    // The block's objects placed by m.
    void Contents(ObjectId rec, const Mat4 &m, int depth, Extents *e) {
        if (depth >= kMaxDepth || OnStack(rec)) return;
        // Under an axis-keeping transform the transformed local box is exact and cacheable; past
        // kWorkBound the same box serves turned blocks too.
        if (m.KeepsAxes() || work_ > kWorkBound) {
            e->Add(TransformBox(Local(rec, depth), m));
            return;
        }
        // a turned block: its objects one by one give the tight box
        const BlockDef *def = db_.Block(rec);
        if (!def) return;
        stack_.push_back(rec);
        for (ObjectId id : def->entities) Member(rec, id, m, depth, e);
        stack_.pop_back();
    }

    // Measures the first copy into cell, spreads it over a grid by its corner copies, then adds
    // the visible attributes; a reference without block or transform still adds its attributes.
    void Reference(const DbObject &o, const Mat4 &m, bool ident, int depth, Extents *e) {
        ObjectId rec = ReferencedBlock(db_, o);
        Mat4 first;
        if (rec && InsertTransform(db_, o, &first)) {
            // At the top level the outer transform is the identity, so the product is skipped.
            Mat4 m0 = ident ? first : m * first;
            Extents cell;
            Contents(rec, m0, depth, &cell);
            int cols = 1, rows = 1;
            if (o.type == "INSERT") InsertGrid(o, &cols, &rows);
            if (cell.valid && (cols > 1 || rows > 1)) {
                // every copy is the first one moved: the corner copies bound them all
                Vec3 origin = m0.Point(Vec3());
                // Bit 0 of k picks the last column, bit 1 the last row; for 3 by 2 the copies
                // (0,0), (2,0), (0,1), (2,1) are added, each shifted by where its origin lands
                // minus the first copy's.
                for (int k = 0; k < 4; ++k) {
                    int c = (k & 1) ? cols - 1 : 0, r = (k & 2) ? rows - 1 : 0;
                    Mat4 mk;
                    InsertTransform(db_, o, &mk, c, r);
                    Vec3 shift = (ident ? mk : m * mk).Point(Vec3()) - origin;
                    Extents moved = cell;
                    for (int a = 0; a < 3; ++a) {
                        moved.min[a] += shift[a];
                        moved.max[a] += shift[a];
                    }
                    e->Add(moved);
                }
            } else {
                e->Add(cell);
            }
        }
        for (ObjectId sid : SubEntities(db_, o)) {
            const DbObject *a = db_.Get(sid);
            // Skips non-attributes and attributes whose group 70 has the value-1 bit set.
            if (!a || a->type != "ATTRIB" || (GroupInt(a->groups, 70, 0) & 1)) continue;
            Own(*a, "ATTRIB", m, ident, e);
        }
    }

    // Whether rec is already being walked on the current path, which would make the walk cycle.
    bool OnStack(ObjectId rec) const { return std::find(stack_.begin(), stack_.end(), rec) != stack_.end(); }

    const Database &db_;
    std::vector<ObjectId> stack_;
    std::vector<Prim> prims_;
    // Never reset within one Measurer, so a large drawing switches to cached boxes partway
    // through.
    size_t work_ = 0;
};

// The commonest entities without building their shapes.
bool QuickExtents(const DbObject &o, Extents *out) {
    if (o.type == "LINE") {
        out->Add(PointOf(o.groups, 10));
        out->Add(PointOf(o.groups, 11));
        return true;
    }
    if (o.type == "CIRCLE") {
        // a circle of radius r in the plane with unit normal n reaches
        // r * sqrt(1 - n_k^2) along axis k
        Vec3 n = ExtrusionOf(o.groups);
        Vec3 c = OcsToWcs(PointOf(o.groups, 10), n);
        // The radius is taken by magnitude; e.g. n = (0,0,1), r = 2 gives half-widths 2, 2, 0, a
        // flat box in the circle's plane.
        double r = std::fabs(GroupReal(o.groups, 40, 0));
        for (int k = 0; k < 3; ++k) {
            double h = r * std::sqrt(std::max(0.0, 1 - n[k] * n[k]));
            out->min[k] = c[k] - h;
            out->max[k] = c[k] + h;
        }
        out->valid = true;
        return true;
    }
    return false;
}

}  // namespace

// False for missing ids and objects outside the entity section; non-quick entities go through a
// fresh Measurer at depth 0 with the identity.
bool EntityExtents(const Database &db, ObjectId id, Extents *out) {
    *out = Extents();
    const DbObject *o = db.Get(id);
    if (!o || o->section != Section::Entity) return false;
    if (QuickExtents(*o, out)) {
        if (!Finite(*out)) out->valid = false;
        return out->valid;
    }
    Measurer m(db);
    m.Entity(*o, Mat4::Identity(), true, 0, out);
    if (out->valid && !Finite(*out)) out->valid = false;
    return out->valid;
}

// Fails for records that are not blocks; otherwise reads or fills the index's cache through Local.
bool BlockExtents(const Database &db, ObjectId record, Extents *out) {
    *out = Extents();
    if (!db.Block(record)) return false;
    Measurer m(db);
    *out = m.Local(record, 0);
    return out->valid;
}

}  // namespace torvel
