// Picking and selection geometry in plan (world X and Y): the object under
// the cursor, the innermost object through nested inserts, and window,
// crossing, polygon and fence selection with real tests on the curves.
//
// `space` is the block record whose top-level entities take part (model
// space, a paper space layout or any block); 0 means model space. `filter`,
// when given, is asked about every object (top-level and inside blocks); a
// rejected object is neither picked nor selected (e.g. on a frozen layer).
// The overall paper-space viewport (viewport id 1) is never picked or
// selected.
#pragma once

#include <array>
#include <vector>

#include "database/database.h"
#include "geometry/shapes.h"

namespace torvel {

using PointList = std::vector<std::array<double, 3>>;

// The live top-level entity nearest to `pt` within `aperture` (a distance in
// drawing units), or 0. Curves are hit near the curve only (inside a circle
// is a miss); texts, solids, hatches, images are hit anywhere on their area,
// inserts wherever one of their objects is hit. On a tie the entity drawn
// later (on top) wins.
ObjectId PickEntity(const Database &db, ObjectId space, const double pt[3], double aperture,
                    const EntityFilter *filter = nullptr);

struct NestedPick {
    ObjectId entity = 0;                // the innermost object
    std::vector<ObjectId> containers;   // inserts (and dimensions) holding it, innermost first
    double matrix[4][4];                // object-to-world of the innermost object (row major:
                                        // world = matrix * [x y z 1])
};

// The innermost object under `pt`: through up to kMaxInsertNesting (32)
// levels of inserts, the block member that is hit, with the chain of inserts
// holding it (objects nested deeper cannot be picked). An attribute
// gives the ATTRIB, with the chain of its insert's containers (none for a
// top-level insert). A segment of a heavy polyline (2D, 3D or mesh) gives the
// VERTEX that starts it (a polyface mesh edge: its face record); the polyline
// itself is not a container. Members of a dimension's block give the member,
// with the dimension as container. False when nothing is hit.
bool PickNested(const Database &db, ObjectId space, const double pt[3], double aperture, NestedPick *out,
                const EntityFilter *filter = nullptr);

// Window (`crossing` false: entirely inside the rectangle) or crossing
// (inside or crossing its border) selection between two corners. Results in
// drawing order.
std::vector<ObjectId> SelectWindow(const Database &db, ObjectId space, const double p1[3], const double p2[3],
                                   bool crossing, const EntityFilter *filter = nullptr);

// Window polygon (entirely inside) or crossing polygon (inside or crossing);
// the polygon closes by itself.
std::vector<ObjectId> SelectPolygon(const Database &db, ObjectId space, const PointList &points, bool crossing,
                                    const EntityFilter *filter = nullptr);

// Fence: the entities crossed by the open polyline through the points (an
// area is crossed as well when a fence point lies on it).
std::vector<ObjectId> SelectFence(const Database &db, ObjectId space, const PointList &points,
                                  const EntityFilter *filter = nullptr);

}  // namespace torvel
