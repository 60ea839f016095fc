// Entities as shapes: every entity type is broken into a few primitives
// (points, segments, rays, elliptical arcs and filled areas) in world
// coordinates. Extents, picking, selection and lengths all work on these, so
// each entity type is described once.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "database/database.h"
#include "geometry/curve2d.h"
#include "geometry/transform.h"

namespace torvel {

struct Prim {
    enum Kind : unsigned char {
        Point,     // a
        Segment,   // a to b
        Ray,       // from a in direction b
        XLine,     // through a along b
        Arc,       // c + u*cos(t) + v*sin(t), t0 <= t <= t1 (circles, arcs, ellipses, bulges)
        Area       // the inside of `rings` (even-odd); its boundary comes as separate primitives
    };
    Kind kind = Point;
    Vec3 a, b;
    Vec3 c, u, v;
    double t0 = 0, t1 = 0;
    std::vector<std::vector<Vec3>> rings;

    static Prim MakePoint(const Vec3 &p);
    static Prim MakeSegment(const Vec3 &p, const Vec3 &q);
    static Prim MakeArc(const Vec3 &c, const Vec3 &u, const Vec3 &v, double t0, double t1);
    void Transform(const Mat4 &m);
    bool Bounded() const { return kind != Ray && kind != XLine; }
    // Grows the box by the primitive (areas add nothing: their boundary does).
    void AddToBox(double lo[3], double hi[3]) const;
    // The primitive seen from above (projected on the world XY plane).
    Curve2d Plan() const;
};

// Where a primitive came from.
struct PrimContext {
    ObjectId top = 0;                 // the entity being decomposed
    ObjectId leaf = 0;                // innermost object: the entity itself, a
                                      // block member, an ATTRIB, a polyline VERTEX
    const std::vector<ObjectId> *containers = nullptr;   // inserts and dimensions
                                      // holding the leaf, innermost first
    const Mat4 *matrix = nullptr;     // the leaf's object-to-world transform
};

// Decides which objects take part (e.g. only those on visible layers); it is
// asked for the entity and for every object met inside blocks.
using EntityFilter = std::function<bool(const DbObject &)>;

class PrimVisitor {
public:
    virtual ~PrimVisitor() = default;
    // False stops the walk.
    virtual bool Visit(const Prim &prim, const PrimContext &where) = 0;
};

// The deepest nesting of inserts (and dimensions) that is drawn, picked,
// selected and measured: an object inside more than this many inserts takes
// part in none of these.
constexpr int kMaxInsertNesting = 32;

struct DecomposeLimits {
    int maxDepth = kMaxInsertNesting;   // nesting of inserts
    size_t maxCopies = 10000;       // cells of one multiple insert
    size_t maxPrims = 4000000;      // work bound for one entity: objects visited
                                    // and primitives drawn together
};

// Emits the primitives of entity `id` in world coordinates: inserts with
// their block's objects transformed (nested inserts recursively, a block
// never inside itself), visible attributes, constant attribute definitions,
// dimension blocks. False when the visitor stopped the walk or the work bound
// was reached (`*exhausted` tells which). A block that draws nothing through
// the filter is walked once however many paths reach it.
bool Decompose(const Database &db, ObjectId id, PrimVisitor &visitor, const EntityFilter *filter = nullptr,
               const DecomposeLimits &limits = DecomposeLimits(), bool *exhausted = nullptr);

// The primitives of one entity alone in its block's coordinates, without
// expanding blocks (inserts and dimensions give nothing). `leaves` (when
// given) gets the innermost object of each primitive (a VERTEX for heavy
// polyline segments, the entity otherwise).
void OwnPrims(const Database &db, const DbObject &obj, std::vector<Prim> *out,
              std::vector<ObjectId> *leaves = nullptr);

// Whether entities of this type place a block (INSERT, table) or a
// dimension's block.
bool IsBlockReference(const std::string &type);
bool IsDimension(const std::string &type);

// The sub-entities that follow an entity in its block (ATTRIBs, VERTEXes,
// SEQEND), live ones only.
std::vector<ObjectId> SubEntities(const Database &db, const DbObject &parent);

}  // namespace torvel
