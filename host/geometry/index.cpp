/*
 * Keeps, per drawing and per layout space, a loose quadtree of the entities' plan boxes for window
 * queries, plus a cache of block extents. The drawing's observer only marks entities dirty or
 * flags blocks changed; remeasuring waits until a tree is next asked for, and a block change first
 * empties the block cache and re-marks every insert and dimension seen. Each tree finds an id's
 * node and slot through id-indexed vectors, so removal needs no search. Rays, construction lines
 * and items that cannot be placed sit in an unbounded list that Tree::Query appends to every
 * result.
 */
#include "geometry/index.h"

#include <algorithm>
#include <cmath>

#include "geometry/shapes.h"

namespace torvel {

namespace {

// A leaf splits when a 17th item arrives, unless its cell has become too small.
constexpr size_t kLeafCapacity = 16;
// Sentinels in whereNode: kNowhere for ids not held, kUnbounded for ids in the unbounded list.
constexpr uint32_t kNowhere = UINT32_MAX;
constexpr uint32_t kUnbounded = UINT32_MAX - 1;

// Never destroyed: drawings owned by statics may outlive any static here.
std::unordered_map<const Database *, GeometryIndex *> &Registry() {
    static auto *registry = new std::unordered_map<const Database *, GeometryIndex *>();
    return *registry;
}

// Model space, paper space, or a name whose upper-cased form starts with *MODEL_SPACE or
// *PAPER_SPACE; rfind at 0 is a prefix test.
bool IsLayoutBlock(const Database &db, ObjectId record) {
    if (record == db.ModelSpace() || record == db.PaperSpace()) return true;
    std::string name = UpperAscii(db.RecordName(record));
    return name.rfind("*MODEL_SPACE", 0) == 0 || name.rfind("*PAPER_SPACE", 0) == 0;
}

}  // namespace

// A loose quadtree: a node's cell is its centre +- half, and it holds the
// items that fit in twice that (its loose bounds) but not in a child's. An
// item goes down to the child whose cell holds its centre while it fits in
// that child's loose bounds, so small items sink deep and large ones stay
// high, and no item straddling a cell boundary clogs the top. The root grows
// outwards when something lands outside it.
struct GeometryIndex::Tree {
    struct Item {
        ObjectId id;
        // min x, min y, max x, max y.
        double b[4];
    };
    struct Node {
        double cx, cy, half;
        // Indexed by quadrant: bit 0 for the right half, bit 1 for the upper half; -1 means no
        // child yet.
        int32_t child[4] = {-1, -1, -1, -1};
        bool split = false;
        std::vector<Item> items;
    };

    ObjectId space = 0;
    std::vector<Node> nodes;
    int32_t root = -1;
    // An id's node and its index in that node's items, so Remove finds it directly.
    std::vector<uint32_t> whereNode, whereSlot;   // by object id
    std::vector<ObjectId> unbounded;
    std::vector<ObjectId> dirty;
    std::vector<uint8_t> dirtyFlag;
    // Inserts and dimensions are remembered so a block change can remeasure them; isReference
    // keeps the list free of duplicates.
    std::vector<ObjectId> references;             // inserts and dimensions seen
    std::vector<uint8_t> isReference;
    // Ids in the nodes and the unbounded list together.
    size_t count = 0;

    // All id-indexed vectors grow together, by at least half again.
    void Ensure(ObjectId id) {
        if (id >= whereNode.size()) {
            size_t n = std::max<size_t>(id + 1, whereNode.size() * 3 / 2);
            whereNode.resize(n, kNowhere);
            whereSlot.resize(n, 0);
            dirtyFlag.resize(n, 0);
            isReference.resize(n, 0);
        }
    }

    // An id is queued once until Sync clears its flag.
    void MarkDirty(ObjectId id) {
        Ensure(id);
        if (!dirtyFlag[id]) {
            dirtyFlag[id] = 1;
            dirty.push_back(id);
        }
    }

    void NoteReference(ObjectId id) {
        Ensure(id);
        if (!isReference[id]) {
            isReference[id] = 1;
            references.push_back(id);
        }
    }

    int32_t NewNode(double cx, double cy, double half) {
        Node n;
        n.cx = cx;
        n.cy = cy;
        n.half = half;
        nodes.push_back(std::move(n));
        return int32_t(nodes.size() - 1);
    }

    // Whether box b lies in the square of half-side loose around (cx, cy).
    static bool Fits(double cx, double cy, double loose, const double *b) {
        return b[0] >= cx - loose && b[2] <= cx + loose && b[1] >= cy - loose && b[3] <= cy + loose;
    }

    void Append(int32_t n, const Item &it) {
        Node &node = nodes[size_t(n)];
        node.items.push_back(it);
        whereNode[it.id] = uint32_t(n);
        whereSlot[it.id] = uint32_t(node.items.size() - 1);
    }

    // A full unsplit leaf splits and the same node is tried again; in a split node the item's
    // centre picks the quadrant, and the item descends only while it fits that child's loose
    // bounds, twice the child's half.
    void Place(int32_t n, const Item &it) {
        double mx = 0.5 * (it.b[0] + it.b[2]), my = 0.5 * (it.b[1] + it.b[3]);
        for (;;) {
            Node &node = nodes[size_t(n)];
            if (!node.split) {
                // Splitting stops once the cell is about a billionth of its coordinates'
                // magnitude, so piles of identical boxes cannot split forever.
                double minHalf = 1e-9 * std::max({1.0, std::fabs(node.cx), std::fabs(node.cy)});
                if (node.items.size() < kLeafCapacity || node.half < minHalf) {
                    Append(n, it);
                    return;
                }
                Split(n);
                continue;
            }
            int q = (mx >= node.cx ? 1 : 0) | (my >= node.cy ? 2 : 0);
            double h = node.half / 2;
            double ccx = node.cx + ((q & 1) ? h : -h), ccy = node.cy + ((q & 2) ? h : -h);
            if (!Fits(ccx, ccy, node.half, it.b)) {
                Append(n, it);
                return;
            }
            int32_t c = node.child[q];
            if (c < 0) {
                c = NewNode(ccx, ccy, h);
                nodes[size_t(n)].child[q] = c;
            }
            n = c;
        }
    }

    // Each former item either sinks into a child or stays here, with its position rewritten by
    // Append.
    void Split(int32_t n) {
        nodes[size_t(n)].split = true;
        std::vector<Item> items;
        items.swap(nodes[size_t(n)].items);
        for (const Item &it : items) Place(n, it);
    }

    // Doubles the root towards the box's centre: the new centre is the old one's corner on that
    // side, and the old root becomes the opposite quadrant child. Fails when the size overflows.
    bool Grow(const double *b) {
        const Node &old = nodes[size_t(root)];
        double mx = 0.5 * (b[0] + b[2]), my = 0.5 * (b[1] + b[3]);
        double sx = mx >= old.cx ? 1 : -1, sy = my >= old.cy ? 1 : -1;
        double half = old.half * 2;
        if (!std::isfinite(half)) return false;
        double cx = old.cx + sx * old.half, cy = old.cy + sy * old.half;
        int q = (sx < 0 ? 1 : 0) | (sy < 0 ? 2 : 0);
        int32_t r = NewNode(cx, cy, half);
        nodes[size_t(r)].split = true;
        nodes[size_t(r)].child[q] = root;
        root = r;
        return true;
    }

    void Insert(ObjectId id, const double b[4]) {
        Item it{id, {b[0], b[1], b[2], b[3]}};
        if (root < 0) {
            // The first item centres the root on itself, with half the larger side of its box, at
            // least 1.
            double half = std::max({0.5 * (b[2] - b[0]), 0.5 * (b[3] - b[1]), 1.0});
            root = NewNode(0.5 * (b[0] + b[2]), 0.5 * (b[1] + b[3]), half);
        }
        // the root's cell must hold the item's centre, so that on the way
        // down each child's cell holds it too
        double mx = 0.5 * (b[0] + b[2]), my = 0.5 * (b[1] + b[3]);
        // e.g. root (0,0) half 1, item centred at (5,0): the root becomes (1,1) half 2, then
        // (3,-1) half 4, which holds it. Past the guard or on overflow the item is kept unbounded.
        for (int guard = 0;; ++guard) {
            const Node &r = nodes[size_t(root)];
            if (Fits(r.cx, r.cy, 2 * r.half, b) && std::fabs(mx - r.cx) <= r.half && std::fabs(my - r.cy) <= r.half)
                break;
            if (guard > 2100 || !Grow(b)) {
                AddUnbounded(id);
                return;
            }
        }
        Place(root, it);
        ++count;
    }

    // Counted but kept out of the nodes, so every query returns it.
    void AddUnbounded(ObjectId id) {
        unbounded.push_back(id);
        whereNode[id] = kUnbounded;
        ++count;
    }

    // Absent ids are ignored. The last item moves into the freed slot and its whereSlot is
    // updated, so items keep no order.
    void Remove(ObjectId id) {
        if (id >= whereNode.size() || whereNode[id] == kNowhere) return;
        uint32_t n = whereNode[id];
        whereNode[id] = kNowhere;
        --count;
        if (n == kUnbounded) {
            unbounded.erase(std::remove(unbounded.begin(), unbounded.end(), id), unbounded.end());
            return;
        }
        std::vector<Item> &items = nodes[n].items;
        uint32_t slot = whereSlot[id];
        if (slot + 1 != items.size()) {
            items[slot] = items.back();
            whereSlot[items[slot].id] = slot;
        }
        items.pop_back();
    }

    // Depth first over nodes whose loose bounds touch the window, testing each item's own box;
    // returns how many items were looked at, unbounded ones included.
    size_t Query(const double *q, std::vector<ObjectId> *out) const {
        size_t visited = 0;
        if (root >= 0) {
            std::vector<int32_t> stack{root};
            while (!stack.empty()) {
                const Node &n = nodes[size_t(stack.back())];
                stack.pop_back();
                double loose = 2 * n.half;
                if (q[0] > n.cx + loose || q[2] < n.cx - loose || q[1] > n.cy + loose || q[3] < n.cy - loose) continue;
                for (const Item &it : n.items) {
                    ++visited;
                    if (it.b[0] <= q[2] && it.b[2] >= q[0] && it.b[1] <= q[3] && it.b[3] >= q[1]) out->push_back(it.id);
                }
                for (int32_t c : n.child)
                    if (c >= 0) stack.push_back(c);
            }
        }
        visited += unbounded.size();
        out->insert(out->end(), unbounded.begin(), unbounded.end());
        return visited;
    }
};

GeometryIndex::GeometryIndex(const Database &db) : db_(db) {}

GeometryIndex::~GeometryIndex() {
    auto &r = Registry();
    auto it = r.find(&db_);
    if (it != r.end() && it->second == this) r.erase(it);
}

// The first request for a space marks every entity of its block dirty; every request syncs pending
// changes before returning.
GeometryIndex::Tree &GeometryIndex::TreeFor(ObjectId space) {
    auto it = trees_.find(space);
    if (it != trees_.end()) {
        Sync(*it->second);
        return *it->second;
    }
    auto t = std::make_unique<Tree>();
    t->space = space;
    Tree &tree = *t;
    trees_[space] = std::move(t);
    if (const BlockDef *def = db_.Block(space))
        for (ObjectId id : def->entities) tree.MarkDirty(id);
    Sync(tree);
    return tree;
}

// Each dirty id is removed and, if still a live entity owned directly by this space, measured
// again and reinserted. Block boxes are flushed first so inserts measure against current blocks.
void GeometryIndex::Sync(Tree &t) {
    if (blocksChanged_) FlushBlocks();
    for (size_t i = 0; i < t.dirty.size(); ++i) {
        ObjectId id = t.dirty[i];
        t.dirtyFlag[id] = 0;
        t.Remove(id);
        const DbObject *o = db_.Get(id);
        if (!o || o->erased || o->section != Section::Entity || o->block != t.space || o->owner != t.space) continue;
        if (o->type == "RAY" || o->type == "XLINE") {
            t.AddUnbounded(id);
            continue;
        }
        // Noted before measuring, so a reference with no extents is still remeasured after the
        // next block change.
        if (IsBlockReference(o->type) || IsDimension(o->type)) t.NoteReference(id);
        Extents e;
        if (!EntityExtents(db_, id, &e)) continue;
        // Only the plan (x, y) part of the box is indexed.
        double b[4] = {e.min[0], e.min[1], e.max[0], e.max[1]};
        t.Insert(id, b);
    }
    t.dirty.clear();
}

// Any insert or dimension may show the changed block, so all seen in any tree are marked dirty.
void GeometryIndex::FlushBlocks() {
    blocksChanged_ = false;
    blockExtents_.clear();
    for (auto &entry : trees_) {
        Tree &t = *entry.second;
        for (ObjectId id : t.references) t.MarkDirty(id);
    }
}

void GeometryIndex::Query(ObjectId space, double x0, double y0, double x1, double y1, std::vector<ObjectId> *out) {
    Tree &t = TreeFor(space);
    // Corners may come in any order; a NaN corner returns nothing, not even unbounded items, and
    // sets visited_ to 0.
    double q[4] = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (std::isnan(q[0]) || std::isnan(q[1]) || std::isnan(q[2]) || std::isnan(q[3])) {
        visited_ = 0;
        return;
    }
    visited_ = t.Query(q, out);
}

// The indexed plan box after syncing; false for ids not indexed or kept unbounded.
bool GeometryIndex::PlanBox(ObjectId space, ObjectId id, double box[4]) {
    Tree &t = TreeFor(space);
    if (id >= t.whereNode.size()) return false;
    uint32_t n = t.whereNode[id];
    if (n == kNowhere || n == kUnbounded) return false;
    const Tree::Item &it = t.nodes[n].items[t.whereSlot[id]];
    std::copy(it.b, it.b + 4, box);
    return true;
}

size_t GeometryIndex::Count(ObjectId space) { return TreeFor(space).count; }

const Extents *GeometryIndex::CachedBlockExtents(ObjectId record) {
    // A block change since the last flush empties the cache first, so no box from before it is
    // returned.
    if (blocksChanged_) FlushBlocks();
    auto it = blockExtents_.find(record);
    return it == blockExtents_.end() ? nullptr : &it->second;
}

void GeometryIndex::StoreBlockExtents(ObjectId record, const Extents &e) { blockExtents_[record] = e; }

// Header or end records flag all block boxes stale. An entity owned by another entity marks its
// owner, since trees index only entities owned by the space. Trees not built yet are skipped; they
// measure everything when built.
void GeometryIndex::OnChanged(ObjectId id) {
    const DbObject *o = db_.Get(id);
    if (!o) return;
    if (o->section == Section::BlockHeader || o->section == Section::BlockEnd) {
        blocksChanged_ = true;   // a base point moved
        return;
    }
    if (o->section != Section::Entity) return;
    ObjectId top = id;
    if (o->owner != o->block) {
        const DbObject *parent = db_.Get(o->owner);
        if (parent && parent->section == Section::Entity) top = parent->id;
    }
    auto it = trees_.find(o->block);
    if (it != trees_.end()) it->second->MarkDirty(top);
    if (!IsLayoutBlock(db_, o->block)) blocksChanged_ = true;
}

// One index per drawing, registered by address; the observer closure holds the shared pointer, the
// registry a raw one that the destructor removes.
GeometryIndex &IndexFor(const Database &db) {
    auto &r = Registry();
    auto it = r.find(&db);
    if (it != r.end()) return *it->second;
    auto index = std::make_shared<GeometryIndex>(db);
    r[&db] = index.get();
    // The observer owns the index: it goes when the drawing goes.
    db.observers.push_back([index](ObjectId id) { index->OnChanged(id); });
    return *index;
}

// Orders by space (model, then paper, then other blocks by record id) and then by each object's
// order; ids without an object go last.
void SortByDrawingOrder(const Database &db, std::vector<ObjectId> *ids) {
    auto rank = [&](ObjectId id) {
        const DbObject *o = db.Get(id);
        if (!o) return std::make_pair(uint64_t(UINT64_MAX), size_t(0));
        uint64_t space = o->block == db.ModelSpace() ? 0 : (o->block == db.PaperSpace() ? 1 : 2 + uint64_t(o->block));
        return std::make_pair(space, size_t(o->order));
    };
    std::sort(ids->begin(), ids->end(), [&](ObjectId a, ObjectId b) { return rank(a) < rank(b); });
}

}  // namespace torvel
