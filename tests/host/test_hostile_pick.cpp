// Picks, windows and extents through hostile block graphs: a fan-out in
// which every block holds two inserts of the next, so that the number of
// paths to the innermost block doubles with each level.
#include "test_cmd_support.h"

using namespace cmd_test;

namespace {

// Levels F0 .. F<levels-1>, each with two inserts of the next one (one at
// the block's origin, one at `offset` along X); the last holds a line from
// (0,0) to (10,0) on `innerLayer`. Model space holds one insert of F0 at the
// origin.
std::unique_ptr<Database> FanOut(int levels, const std::string &innerLayer, double offset = 0) {
    auto db = Database::CreateEmpty();
    GroupList layer = DefaultRecordGroups("LAYER", "DEEP", db.get());
    for (Group &g : layer)
        if (g.code == 70) g.integer = 1;   // frozen
    db->AddRecord("LAYER", layer);
    std::vector<ObjectId> recs;
    for (int i = 0; i < levels; ++i) recs.push_back(db->CreateBlock("F" + std::to_string(i), 0, {0, 0, 0}));
    for (int i = 0; i + 1 < levels; ++i)
        for (double x : {0.0, offset})
            AddEntity(*db, "INSERT",
                      {Group::Str(8, "0"), Group::Str(2, "F" + std::to_string(i + 1)), Group::Pt(10, x, 0)}, recs[i]);
    AddEntity(*db, "LINE", {Group::Str(8, innerLayer), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}, recs.back());
    AddEntity(*db, "INSERT", {Group::Str(8, "0"), Group::Str(2, "F0"), Group::Pt(10, 0, 0)});
    return db;
}

// Passes everything but layer DEEP, counting the objects it is asked about.
struct CountingFilter {
    size_t asked = 0;
    EntityFilter filter = [this](const DbObject &o) {
        ++asked;
        return GroupString(o.groups, 8) != "DEEP";
    };
};

}  // namespace

TEST(HostilePick, FrozenFanOutCostsOncePerBlockNotPerPath) {
    auto db = FanOut(30, "DEEP");
    CountingFilter count;
    double pt[3] = {5, 0, 0};
    NestedPick nested;
    EXPECT_FALSE(PickNested(*db, 0, pt, 0.5, &nested, &count.filter));
    EXPECT_EQ(PickEntity(*db, 0, pt, 0.5, &count.filter), 0u);
    double lo[3] = {4, -1, 0}, hi[3] = {6, 1, 0};   // crosses the insert's box: its objects decide
    EXPECT_TRUE(SelectWindow(*db, 0, lo, hi, true, &count.filter).empty());
    // 2^30 paths; once per block is about 30 x 3 objects per walk
    EXPECT_LT(count.asked, 2000u);
}

TEST(HostilePick, VisibleFanOutEndsAtTheWorkBoundAndStillPicks) {
    auto db = FanOut(30, "0", 1);
    CountingFilter count;
    double pt[3] = {5, 0, 0};
    NestedPick nested;
    ASSERT_TRUE(PickNested(*db, 0, pt, 0.5, &nested, &count.filter));
    EXPECT_EQ(db->Get(nested.entity)->type, "LINE");
    EXPECT_EQ(nested.containers.size(), 30u);
    EXPECT_LE(count.asked, DecomposeLimits().maxPrims);
}

TEST(HostilePick, ExtentsOfATurnedFanOutOfEmptyBlocksEnd) {
    // turned inserts are measured member by member; with nothing to draw
    // the walk must still count its visits
    auto db = Database::CreateEmpty();
    const int levels = 40;
    for (int i = 0; i < levels; ++i) db->CreateBlock("T" + std::to_string(i), 0, {0, 0, 0});
    for (int i = 0; i + 1 < levels; ++i)
        for (int k = 0; k < 2; ++k)
            AddEntity(*db, "INSERT",
                      {Group::Str(8, "0"), Group::Str(2, "T" + std::to_string(i + 1)), Group::Pt(10, k, 0),
                       Group::Real(50, 30)},
                      db->FindRecord("BLOCK_RECORD", "T" + std::to_string(i)));
    ObjectId top = AddEntity(*db, "INSERT", {Group::Str(8, "0"), Group::Str(2, "T0"), Group::Pt(10, 0, 0)});
    Extents e;
    EXPECT_FALSE(EntityExtents(*db, top, &e));
}

TEST(HostilePick, SelectPickOnAFrozenFanOutAtTheConsole) {
    auto db = FanOut(30, "DEEP");
    std::unique_ptr<Database> out;
    tollex_test::HostRun r = RunConsole(*db, "SELECT\n5,0\n\n", &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_NE(r.transcript.find("0 found"), std::string::npos) << r.transcript;
}
