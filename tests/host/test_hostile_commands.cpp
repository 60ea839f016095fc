// Host commands on hostile drawings: many layers changed at once, trims of
// long polylines, fences and polygons of many points, an insert of the space
// it sits in, undo of many small steps, and blocks nested past the pick
// walk's depth.
#include "test_cmd_support.h"

#include "database/undo.h"

using namespace cmd_test;

namespace {

size_t Count(const Database &db, const std::string &type) {
    size_t n = 0;
    db.ForEachSpaceEntity([&](const DbObject &o) { n += o.type == type; });
    return n;
}

}  // namespace

// ---------------------------------------------------------------- layers

TEST(HostileLayers, FreezeAndThawOfThousandsOfLayersAtTheConsole) {
    auto db = Database::CreateEmpty();
    for (int i = 0; i < 3000; ++i)
        db->AddRecord("LAYER", DefaultRecordGroups("LAYER", "L" + std::to_string(i), db.get()));
    std::unique_ptr<Database> out;
    tollex_test::HostRun r = RunConsole(*db, "-LAYER\nF\n*\nT\nL7*\n\n", &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(out);
    size_t frozen = 0, thawed = 0;
    for (ObjectId id : out->Table("LAYER")->records) {
        const DbObject *o = out->Get(id);
        std::string name = GroupString(o->groups, 2);
        bool isFrozen = GroupInt(o->groups, 70, 0) & 1;
        if (name.rfind("L7", 0) == 0 || name == "0") thawed += !isFrozen;   // "0" is current
        else frozen += isFrozen;
    }
    EXPECT_EQ(thawed, 112u);    // L7, L70-L79, L700-L799, and layer 0
    EXPECT_EQ(frozen, 2889u);
}

TEST(HostileLayers, TheNameIndexFollowsRenamesErasuresAndUndo) {
    auto db = Database::CreateEmpty();
    ObjectId a = db->AddRecord("LAYER", DefaultRecordGroups("LAYER", "A", db.get()));
    ObjectId twin = db->AddRecord("LAYER", DefaultRecordGroups("LAYER", "a", db.get()));   // same name: not indexed
    EXPECT_EQ(db->FindRecord("LAYER", "A"), a);
    GroupList g = db->Get(a)->groups;
    for (Group &x : g)
        if (x.code == 2) x.SetText("B");
    db->SetGroups(a, g);
    EXPECT_EQ(db->FindRecord("LAYER", "B"), a);
    EXPECT_EQ(db->FindRecord("LAYER", "A"), 0u) << "the old name is gone, the twin was never indexed";
    db->SetErased(a, true);
    EXPECT_EQ(db->FindRecord("LAYER", "B"), 0u);
    db->SetErased(a, false);
    EXPECT_EQ(db->FindRecord("LAYER", "B"), a);
    db->SetGroups(twin, db->Get(twin)->groups);   // reindexed: now it takes the free name
    EXPECT_EQ(db->FindRecord("LAYER", "A"), twin);

    ObjectId blk = db->CreateBlock("OLD", 0, {0, 0, 0});
    GroupList r = db->Get(blk)->groups;
    for (Group &x : r)
        if (x.code == 2) x.SetText("NEW");
    db->SetGroups(blk, r);
    EXPECT_EQ(db->BlockByName("NEW"), blk);
    EXPECT_EQ(db->BlockByName("OLD"), 0u);
}

// ---------------------------------------------------------------- trim

TEST(HostileTrim, ALongPolylineIsCutAtItsOneCrossing) {
    // a zigzag of 20,000 vertices along X, a vertical line through x = 10000.5;
    // the pick left of the line cuts that side off
    const int n = 20000;
    auto db = Database::CreateEmpty();
    GroupList g{Group::Str(8, "0"), Group::Int(90, n), Group::Int(70, 0)};
    for (int i = 0; i < n; ++i) g.push_back(Group::Pt(10, i, (i & 1) ? 1 : 0));
    AddEntity(*db, "LWPOLYLINE", g);
    AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 10000.5, -5), Group::Pt(11, 10000.5, 5)});
    std::unique_ptr<Database> out;
    tollex_test::HostRun r = RunConsole(*db, "TRIM\n\n1.5,0.5\n\n", &out);   // Enter: every object is an edge
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(out);
    const DbObject *kept = nullptr;
    out->ForEachSpaceEntity([&](const DbObject &o) {
        if (o.type == "LWPOLYLINE") kept = &o;
    });
    ASSERT_NE(kept, nullptr);
    size_t vertices = 0;
    double firstX = 1e300;
    for (const Group &x : kept->groups)
        if (x.code == 10) {
            if (!vertices) firstX = x.point[0];
            ++vertices;
        }
    EXPECT_EQ(vertices, size_t(n - 10000));   // the crossing point, then 10001 .. 19999
    EXPECT_DOUBLE_EQ(firstX, 10000.5);
    EXPECT_EQ(GroupInt(kept->groups, 90, 0), int64_t(vertices));
}

// ---------------------------------------------------------------- fence and polygons

TEST(HostileSelection, FencesAndPolygonsOfThousandsOfPoints) {
    // 100 vertical lines at x = 10 i + 5, from y 0 to 10
    auto db = Database::CreateEmpty();
    for (int i = 0; i < 100; ++i)
        AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 10 * i + 5, 0), Group::Pt(11, 10 * i + 5, 10)});
    auto points = [](int n, double x0, double x1, double y) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            double x = x0 + (x1 - x0) * i / (n - 1);
            s += std::to_string(x) + "," + std::to_string(y + ((i & 1) ? 0.5 : 0)) + "\n";
        }
        return s;
    };
    struct Case {
        const char *name;
        std::string selection;
        size_t left;
    } cases[] = {
        // a fence of 4,000 points along y 5, over the first 50 lines
        {"fence", "F\n" + points(4000, 0, 500, 5) + "\n", 50},
        // a window polygon of 3,000 points: a wavy bottom below the lines,
        // closed along the top above them, holding the first 30 wholly
        {"window polygon", "WP\n" + points(2998, 0, 300, -2) + "300,12\n0,12\n\n", 70},
        // a crossing polygon through the middle of the first 40
        {"crossing polygon", "CP\n" + points(2998, 0, 400, 3) + "400,7\n0,7\n\n", 60},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Database> out;
        tollex_test::HostRun r = RunConsole(*db, "ERASE\n" + c.selection + "\n", &out);
        ASSERT_TRUE(r.ok()) << c.name << r.Describe();
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(Count(*out, "LINE"), c.left) << c.name;
    }
}

// ---------------------------------------------------------------- explode

TEST(HostileExplode, AnInsertOfTheSpaceItIsInIsRefused) {
    auto db = Database::CreateEmpty();
    AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)});
    // a block that places model space, and an insert of each in model space
    ObjectId holder = db->CreateBlock("HOLDER", 0, {0, 0, 0});
    AddEntity(*db, "INSERT", {Group::Str(8, "0"), Group::Str(2, "*Model_Space"), Group::Pt(10, 0, 0)}, holder);
    AddEntity(*db, "INSERT", {Group::Str(8, "0"), Group::Str(2, "*Model_Space"), Group::Pt(10, 50, 0)});
    AddEntity(*db, "INSERT", {Group::Str(8, "0"), Group::Str(2, "HOLDER"), Group::Pt(10, 100, 0)});
    std::unique_ptr<Database> out;
    tollex_test::HostRun r = RunConsole(*db, "EXPLODE\nALL\n\n", &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(out);
    EXPECT_NE(r.transcript.find("Cannot explode an insert of *Model_Space: it refers to itself."), std::string::npos)
        << r.transcript;
    EXPECT_NE(r.transcript.find("Cannot explode an insert of HOLDER: it refers to itself."), std::string::npos);
    EXPECT_EQ(Count(*out, "LINE"), 1u);
    EXPECT_EQ(Count(*out, "INSERT"), 2u);
}

// ---------------------------------------------------------------- undo

class HostileUndo : public CommandTest {};

TEST_F(HostileUndo, AMoveStepKeepsWhatChangedNotTheObjects) {
    // 63 objects with a few properties each, moved 200 times one step at a time
    std::vector<ObjectId> ids;
    for (int i = 0; i < 63; ++i) {
        ObjectId id = Add("LINE", {Group::Str(8, "0"), Group::Int(62, 3), Group::Str(6, "CONTINUOUS"),
                                   Group::Pt(10, i, 0), Group::Pt(11, i, 10)});
        Db().SetXData(id, {});
        ids.push_back(id);
    }
    Host::Get().undo = UndoLog();
    Snapshot before = Take(Db());
    size_t wholeImages = 0;   // what a step kept when it kept the objects
    for (ObjectId id : ids) wholeImages += sizeof(ObjectImage) + Db().Get(id)->groups.size() * sizeof(Group);
    const int steps = 200;
    for (int s = 0; s < steps; ++s) Run({T("MOVE"), O(ids), T(""), P(0, 0), P(1, 0)});
    size_t perStep = Host::Get().undo.ImageBytes() / steps;
    EXPECT_LT(perStep * 3, wholeImages) << perStep << " bytes per step, " << wholeImages << " whole";
    EXPECT_DOUBLE_EQ(PointOf(Db().Get(ids[5])->groups, 10).x, 5 + steps);
    Run({T("UNDO"), T(std::to_string(steps))});
    EXPECT_EQ(Differences(before, Db()), "");
    Run({T("REDO")});
    EXPECT_DOUBLE_EQ(PointOf(Db().Get(ids[5])->groups, 10).x, 5 + steps);
}

TEST_F(HostileUndo, StepsThatChangeTheShapeOfObjectsComeBackWhole) {
    // TRIM rewrites a polyline's vertex list, EXPLODE erases and makes
    // objects, CHPROP changes a group: undone together, newest first
    ObjectId pl = Add("LWPOLYLINE", {Group::Str(8, "0"), Group::Int(90, 3), Group::Int(70, 0), Group::Pt(10, 0, 0),
                                     Group::Pt(10, 10, 0), Group::Pt(10, 20, 0)});
    ObjectId edge = Line(15, -5, 15, 5);
    Snapshot before = Take(Db());
    Run({T("TRIM"), O({edge}), T(""), P(18, 0), T("")});
    Run({T("CHPROP"), O({pl, edge}), T(""), T("C"), T("1"), T("")});
    Run({T("EXPLODE"), O({pl}), T("")});
    Run({T("MOVE"), O({edge}), T(""), P(0, 0), P(3, 3)});
    EXPECT_NE(Differences(before, Db()), "");
    Run({T("UNDO"), T("4")});
    EXPECT_EQ(Differences(before, Db()), "");
}

// ---------------------------------------------------------------- nesting depth

TEST(HostileNesting, PicksReachThirtyTwoLevelsOfInsertsAndNoFurther) {
    for (int levels : {32, 33}) {
        auto db = Database::CreateEmpty();
        for (int i = 0; i < levels; ++i) db->CreateBlock("N" + std::to_string(i), 0, {0, 0, 0});
        for (int i = 0; i + 1 < levels; ++i)
            AddEntity(*db, "INSERT", {Group::Str(8, "0"), Group::Str(2, "N" + std::to_string(i + 1)), Group::Pt(10, 0, 0)},
                      db->BlockByName("N" + std::to_string(i)));
        AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)},
                  db->BlockByName("N" + std::to_string(levels - 1)));
        AddEntity(*db, "INSERT", {Group::Str(8, "0"), Group::Str(2, "N0"), Group::Pt(10, 0, 0)});
        double pt[3] = {5, 0, 0};
        NestedPick pick;
        bool found = PickNested(*db, 0, pt, 0.1, &pick);
        EXPECT_EQ(found, levels <= kMaxInsertNesting) << levels;
        if (found) {
            EXPECT_EQ(pick.containers.size(), size_t(levels));
        }
    }
}
