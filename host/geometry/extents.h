// Extents of entities in world coordinates.
#pragma once

#include "database/database.h"
#include "geometry/transform.h"

namespace torvel {

struct Extents {
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
    bool valid = false;

    void Add(const Vec3 &p);
    void Add(const Extents &e);
};

// The box around an entity as drawn: curves exactly (arcs and bulges by their
// extreme points), texts by their text box, inserts by their block's objects
// transformed (attributes included, nested inserts recursively, multiple
// inserts with all their copies), dimensions by their block, hatches by their
// boundary. Rays and construction lines have no extents; neither has an
// entity with nothing to show. False then, and `out->valid` is false.
bool EntityExtents(const Database &db, ObjectId id, Extents *out);

// The objects of a block definition in the block's own coordinates (cached
// per drawing, kept current through the drawing's change observers).
bool BlockExtents(const Database &db, ObjectId record, Extents *out);

}  // namespace torvel
