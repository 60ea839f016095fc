// The pick walk over block graphs made from the input: up to 40 blocks, each
// holding lines (some on a frozen layer) and inserts of any block (itself,
// cycles, fan-outs, arrays, turned and scaled), then picks, nested picks, a
// window, a fence and extents over them. Every walk must end within its work
// bound however many paths the graph has: a hang or an exceeded bound is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dxf/entity_schema.h"
#include "geometry/geometry.h"

using namespace torvel;

namespace {

class Bytes {
public:
    Bytes(const uint8_t *d, size_t n) : d_(d), n_(n) {}
    uint8_t Next() { return i_ < n_ ? d_[i_++] : 0; }
    bool More() const { return i_ < n_; }

private:
    const uint8_t *d_;
    size_t n_, i_ = 0;
};

void Add(Database &db, const std::string &type, GroupList g, ObjectId block) {
    NormalizeEntity(type, g);
    db.AddEntity(type, std::move(g), block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Bytes in(data, size);
    auto db = Database::CreateEmpty();
    GroupList frozen = DefaultRecordGroups("LAYER", "ICE", db.get());
    for (Group &g : frozen)
        if (g.code == 70) g.integer = 1;
    db->AddRecord("LAYER", frozen);
    int blocks = 1 + in.Next() % 40;
    std::vector<ObjectId> recs;
    for (int i = 0; i < blocks; ++i) recs.push_back(db->CreateBlock("B" + std::to_string(i), 0, {0, 0, 0}));
    // members: op byte, then its arguments
    while (in.More()) {
        uint8_t op = in.Next();
        ObjectId where = op & 0x80 ? db->ModelSpace() : recs[in.Next() % recs.size()];
        std::string layer = op & 0x40 ? "ICE" : "0";
        if ((op & 0x3F) < 16) {
            double x = in.Next() % 20, y = in.Next() % 20;
            Add(*db, "LINE", {Group::Str(8, layer), Group::Pt(10, x, y), Group::Pt(11, x + 1 + in.Next() % 8, y)},
                where);
        } else {
            int target = in.Next() % blocks;
            GroupList g{Group::Str(8, layer), Group::Str(2, "B" + std::to_string(target)),
                        Group::Pt(10, in.Next() % 4, in.Next() % 4)};
            uint8_t shape = in.Next();
            if (shape & 1) g.push_back(Group::Real(50, (shape >> 1) * 7.5));
            if (shape & 2) g.push_back(Group::Real(41, 0.5 + (shape & 12) / 4.0));
            if (shape & 16) {
                g.push_back(Group::Int(70, 1 + (shape >> 5)));
                g.push_back(Group::Int(71, 2));
                g.push_back(Group::Real(44, 3));
                g.push_back(Group::Real(45, 3));
            }
            Add(*db, "INSERT", g, where);
        }
    }

    size_t asked = 0;
    EntityFilter visible = [&](const DbObject &o) {
        ++asked;
        return GroupString(o.groups, 8) != "ICE";
    };
    // each entity's walk is bounded; a request walks every candidate once
    size_t entities = 0;
    db->ForEachSpaceEntity([&](const DbObject &) { ++entities; });
    const size_t bound = (entities + 1) * (DecomposeLimits().maxPrims + 1);

    double p[3] = {double(size % 20), 0.5, 0}, a[3] = {-5, -5, 0}, b[3] = {30, 30, 0};
    NestedPick nested;
    PickNested(*db, 0, p, 1.0, &nested, &visible);
    if (asked > bound) std::abort();
    asked = 0;
    PickEntity(*db, 0, p, 1.0, &visible);
    if (asked > bound) std::abort();
    asked = 0;
    SelectWindow(*db, 0, a, b, size & 1, &visible);
    if (asked > bound) std::abort();
    asked = 0;
    SelectFence(*db, 0, {{-1, 0.5, 0}, {25, 3, 0}, {0, 10, 0}}, &visible);
    if (asked > bound) std::abort();
    db->ForEachSpaceEntity([&](const DbObject &o) {
        Extents e;
        EntityExtents(*db, o.id, &e);
    });
    return 0;
}
