// The spatial index of a drawing: for each space (model space, paper space,
// or any block asked for) a loose quadtree of the plan boxes (world X and Y)
// of its top-level entities, so that a window or a pick looks only at the
// entities near it. One index per Database, made on first use; it listens to
// the database's change observers and brings changed entities up to date
// before the next query. It also keeps the extents of block definitions.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "database/database.h"
#include "geometry/extents.h"

namespace torvel {

class GeometryIndex {
public:
    explicit GeometryIndex(const Database &db);
    ~GeometryIndex();
    GeometryIndex(const GeometryIndex &) = delete;
    GeometryIndex &operator=(const GeometryIndex &) = delete;

    // Live top-level entities of `space` whose plan box meets the box from
    // (x0, y0) to (x1, y1), plus the unbounded ones (rays, construction
    // lines); in no particular order.
    void Query(ObjectId space, double x0, double y0, double x1, double y1, std::vector<ObjectId> *out);
    // Plan box (x0, y0, x1, y1) of an entity found by Query; false for the
    // unbounded ones.
    bool PlanBox(ObjectId space, ObjectId id, double box[4]);
    // Entities indexed in a space (bounded and unbounded).
    size_t Count(ObjectId space);
    // Entries tested by the last Query (its cost).
    size_t LastVisited() const { return visited_; }

    // Block extents, kept until a block's contents change.
    const Extents *CachedBlockExtents(ObjectId record);
    void StoreBlockExtents(ObjectId record, const Extents &e);

    // The change observer.
    void OnChanged(ObjectId id);

private:
    struct Tree;
    Tree &TreeFor(ObjectId space);
    void Sync(Tree &t);
    void FlushBlocks();

    const Database &db_;
    std::unordered_map<ObjectId, std::unique_ptr<Tree>> trees_;
    std::unordered_map<ObjectId, Extents> blockExtents_;
    bool blocksChanged_ = false;
    size_t visited_ = 0;
};

// The index of this drawing (made and hooked to its observers on first use;
// it lives as long as the drawing).
GeometryIndex &IndexFor(const Database &db);

// Sorts entity ids into drawing order (their place in their block's list).
void SortByDrawingOrder(const Database &db, std::vector<ObjectId> *ids);

}  // namespace torvel
