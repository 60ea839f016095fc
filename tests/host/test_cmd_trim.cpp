// TRIM and EXTEND on each kind of object against each kind of edge, the
// pieces they leave, Undo inside the command, and the flow the plug-in uses
// (edges from a set, then the user's picks after a pause).
#include "test_cmd_support.h"

#include <cmath>
#include <functional>
#include <string>

using namespace cmd_test;

namespace {

// A test case: a label for SCOPED_TRACE, the entity type, and its groups without a layer, because
// TrimExtend::Add puts layer "0" in front of them.
struct Shape {
    const char *name;
    std::string type;
    GroupList groups;
};

// Edges crossing the line y = 0 near x = 5 (and the other objects there).
std::vector<Shape> Edges() {
    // The crossings with y = 0 are as follows. The line crosses at x = 5. The arc and the circle
    // about (-95,0) of radius 100 cross at x = 5; the arc runs counter-clockwise from 340 through
    // 0 to 20 degrees. The polyline's bulge of 0.05 over its 40-unit chord gives a sagitta of 1 to
    // the right of the upward chord, so it crosses at x = 6. The ellipse has a vertical major
    // half-axis of 30 and a minor half-axis of 0.6, so it crosses at x = 4.9 and 6.1.
    return {
        {"line", "LINE", {Group::Pt(10, 5, -20), Group::Pt(11, 5, 20)}},
        {"arc", "ARC", {Group::Pt(10, -95, 0), Group::Real(40, 100), Group::Real(50, 340), Group::Real(51, 20)}},
        {"circle", "CIRCLE", {Group::Pt(10, -95, 0), Group::Real(40, 100)}},
        {"polyline", "LWPOLYLINE",
         {Group::Int(90, 2), Group::Int(70, 0), Group::Pt(10, 5, -20), Group::Real(42, 0.05), Group::Pt(10, 5, 20)}},
        {"ellipse", "ELLIPSE",
         {Group::Pt(10, 5.5, 0), Group::Pt(11, 0, 30), Group::Real(40, 0.02), Group::Real(41, 0), Group::Real(42, 2 * kPi)}},
    };
}

// Its Add hides CommandTest::Add, so the calls written in these tests place entities on layer "0"
// in block 0.
class TrimExtend : public CommandTest {
protected:
    // The layer group is put first before NormalizeEntity sees the list. Block 0 is model space,
    // as for AddEntity in the support header.
    ObjectId Add(const std::string &type, GroupList g) {
        g.insert(g.begin(), Group::Str(8, "0"));
        NormalizeEntity(type, g);
        return Db().AddEntity(type, std::move(g), 0);
    }
    // Plan curves of every live object of model space but `skip`.
    std::vector<Curve2d> CurvesBut(ObjectId skip) {
        std::vector<Curve2d> out;
        // A trim may leave several pieces, each its own entity, so every entity is gathered and
        // only the edge is dropped by id. Area primitives are left out so that fills do not count
        // as curves.
        Db().ForEachSpaceEntity([&](const DbObject &o) {
            if (o.id == skip) return;
            std::vector<Prim> prims;
            OwnPrims(Db(), o, &prims);
            for (const Prim &p : prims)
                if (p.kind != Prim::Area) out.push_back(p.Plan());
        });
        return out;
    }
    static double DistanceToAll(const std::vector<Curve2d> &curves, Vec2 p) {
        // 1e300 is the result for an empty list, which is why the callers assert that the list is
        // non-empty first.
        double d = 1e300;
        for (const Curve2d &c : curves) d = std::min(d, DistanceTo(c, p));
        return d;
    }
    // It is static, so it reaches the drawing through Host::Get(). Unlike CurvesBut, it measures
    // against every primitive kind of the edge.
    static double DistanceToEdge(const DbObject &edge, Vec2 p) {
        std::vector<Prim> prims;
        OwnPrims(Host::Get().Db(), edge, &prims);
        double d = 1e300;
        for (const Prim &pr : prims) d = std::min(d, DistanceTo(pr.Plan(), p));
        return d;
    }
};

}  // namespace

TEST_F(TrimExtend, TrimEachObjectAgainstEachEdge) {
    // With r = 5√2, the arc about (5,-5) from 45 to 135 degrees ends at (10,0) and (0,0) and rises
    // to (5, 2.07), where the edges cross it.
    double r = 5 * std::sqrt(2.0);
    // Each object spans x = 0 to 10. The circle of radius 3 reaches x = 2 and x = 8. The
    // polyline's middle segment from (3,0) to (7,0) has bulge 0.4, a counter-clockwise arc with
    // sagitta 0.4 × 2 = 0.8, so it dips to (5,-0.8).
    std::vector<Shape> objects = {
        {"line", "LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}},
        {"arc", "ARC", {Group::Pt(10, 5, -5), Group::Real(40, r), Group::Real(50, 45), Group::Real(51, 135)}},
        {"circle", "CIRCLE", {Group::Pt(10, 5, 0), Group::Real(40, 3)}},
        {"polyline", "LWPOLYLINE",
         {Group::Int(90, 4), Group::Int(70, 0), Group::Pt(10, 0, 0), Group::Pt(10, 3, 0), Group::Real(42, 0.4),
          Group::Pt(10, 7, 0), Group::Pt(10, 10, 0)}},
    };
    for (const Shape &obj : objects)
        for (const Shape &edge : Edges()) {
            SCOPED_TRACE(std::string(obj.name) + " against " + edge.name);
            // SetUp runs again for each pair, so every combination starts from a fresh empty
            // drawing with the commands registered.
            SetUp();
            ObjectId e = Add(edge.type, edge.groups);
            ObjectId o = Add(obj.type, obj.groups);
            // the picked side: right of the edge, on the object
            Vec2 pick = obj.type == "CIRCLE" ? Vec2(8, 0) : obj.type == "ARC" ? Vec2(5 + r * std::cos(kPi / 3), -5 + r * std::sin(kPi / 3))
                                                                            : Vec2(9, 0);
            // The kept point is the far-left end: (2,0) on the circle, (0,0) on the others. For
            // the arc, the pick is its point at 60 degrees, about (8.54, 1.12), which lies right
            // of every edge.
            Vec2 keep = obj.type == "CIRCLE" ? Vec2(2, 0) : Vec2(0, 0);
            line.lines.clear();
            char buf[64];
            // %.17g prints enough digits for the typed point to read back as the same double, so
            // the pick lies exactly on the object.
            std::snprintf(buf, sizeof buf, "%.17g,%.17g", pick.x, pick.y);
            // The items are the command, the edge as a selection, Enter to end edge selection, the
            // pick, and Enter to end the command.
            ASSERT_EQ(HostCommands::Get().Feed({T("_trim"), O({e}), T(""), T(buf), T("")}), RTNORM);
            EXPECT_FALSE(HostCommands::Get().Active());
            // Collecting everything but the edge covers both a trim that edits the object and one
            // that adds new pieces.
            std::vector<Curve2d> rest = CurvesBut(e);
            ASSERT_FALSE(rest.empty());
            // 0.3 stays clear of what remains near each edge. For example, the line against the
            // polyline edge keeps x = 0 to 6, which is 3 units from the pick (9,0).
            EXPECT_GT(DistanceToAll(rest, pick), 0.3) << "the picked side is gone\n" << line.written;
            EXPECT_LT(DistanceToAll(rest, keep), 1e-9) << "the other side stays";
            // the cut ends lie on the edge
            int onEdge = 0;
            // Closed curves have no ends. A circle trimmed to an arc gives both of its ends, hence
            // the bound of 2 below.
            for (const Curve2d &c : rest) {
                if (c.Closed()) continue;
                for (Vec2 end : {c.Start(), c.End()})
                    if (DistanceToEdge(*Db().Get(e), end) < 1e-9) ++onEdge;
            }
            EXPECT_GE(onEdge, obj.type == "CIRCLE" ? 2 : 1);
            if (obj.type == "CIRCLE") {
                EXPECT_TRUE(Db().Get(o)->erased) << "a trimmed circle becomes an arc";
            }
        }
}

TEST_F(TrimExtend, ExtendEachObjectToEachEdge) {
    // an arc of the circle about (5,-10) of radius 10.1 that ends short of x = 5
    double R = 10.1;
    // on(deg) is the point at that angle on the circle. on(90) = (5, 0.1) lies just above y = 0,
    // while on(100) ≈ (3.25, -0.05) ends short of x = 5, so extending the 100-degree end moves it
    // toward 90 degrees.
    auto on = [&](double deg) { return Vec2(5 + R * std::cos(Radians(deg)), -10 + R * std::sin(Radians(deg))); };
    Vec2 p120 = on(120), p100 = on(100);
    // The bulged polyline is the same arc run clockwise from 120 to 100 degrees, so its bulge is
    // negative, with magnitude tan(20°/4) = tan 5° ≈ 0.0875. The straight polyline extends its
    // last segment, from (1,0) to (3,0).
    std::vector<Shape> objects = {
        {"line", "LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 3, 0)}},
        {"arc", "ARC", {Group::Pt(10, 5, -10), Group::Real(40, R), Group::Real(50, 100), Group::Real(51, 120)}},
        {"polyline", "LWPOLYLINE", {Group::Int(90, 3), Group::Int(70, 0), Group::Pt(10, 0, -1), Group::Pt(10, 1, 0), Group::Pt(10, 3, 0)}},
        {"bulged polyline", "LWPOLYLINE",
         {Group::Int(90, 2), Group::Int(70, 0), Group::Pt(10, p120.x, p120.y), Group::Real(42, -std::tan(Radians(20) / 4)),
          Group::Pt(10, p100.x, p100.y)}},
    };
    for (const Shape &obj : objects)
        for (const Shape &edge : Edges()) {
            SCOPED_TRACE(std::string(obj.name) + " to " + edge.name);
            SetUp();
            ObjectId e = Add(edge.type, edge.groups);
            ObjectId o = Add(obj.type, obj.groups);
            // Each pick lands near the end to be extended: (2.9,0) near x = 3, or the 101-degree
            // point near the 100-degree end.
            Vec2 pick = obj.type == "LINE" || obj.name == std::string("polyline") ? Vec2(2.9, 0) : on(101);
            // `fixed` is the other end, which must not move: (0,0), (0,-1), or the 120-degree
            // point on(120) ≈ (-0.05, -1.25).
            Vec2 fixed = obj.type == "LINE" ? Vec2(0, 0) : obj.name == std::string("polyline") ? Vec2(0, -1) : p120;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g,%.17g", pick.x, pick.y);
            ASSERT_EQ(HostCommands::Get().Feed({T("EXTEND"), O({e}), T(""), T(buf), T("")}), RTNORM);
            const DbObject *res = Db().Get(o);
            ASSERT_FALSE(res->erased);
            std::vector<Prim> prims;
            OwnPrims(Db(), *res, &prims);
            ASSERT_FALSE(prims.empty());
            // The ends of the whole object are the ends of its first and last primitives. For the
            // straight polyline, those are its two segments.
            Curve2d first = prims.front().Plan(), last = prims.back().Plan();
            // one end now on the edge, the other where it was
            std::vector<Vec2> ends = {first.Start(), first.End(), last.Start(), last.End()};
            // Both flags collect over all four points, so the result does not depend on which end
            // a primitive lists as its start.
            bool reached = false, kept = false;
            for (Vec2 p : ends) {
                reached |= DistanceToEdge(*Db().Get(e), p) < 1e-9;
                kept |= Distance(p, fixed) < 1e-9;
            }
            EXPECT_TRUE(reached) << line.written;
            EXPECT_TRUE(kept);
            // Every end must stay at radius 10.1 from (5,-10), so the arc is extended along its
            // circle.
            if (obj.type != "LINE" && obj.name != std::string("polyline")) {
                // still on its circle
                for (Vec2 p : ends) EXPECT_NEAR(Distance(p, Vec2(5, -10)), R, 1e-9);
            }
        }
}

TEST_F(TrimExtend, ExactResultsAndSplitting) {
    Database &db = Db();
    // Edges a and b are vertical at x = 3 and x = 7. Line l lies at z = 2, so the elevation is
    // checked after the cut.
    ObjectId a = Add("LINE", {Group::Pt(10, 3, -5), Group::Pt(11, 3, 5)});
    ObjectId b = Add("LINE", {Group::Pt(10, 7, -5), Group::Pt(11, 7, 5)});
    ObjectId l = Add("LINE", {Group::Pt(10, 0, 0, 2), Group::Pt(11, 10, 0, 2)});
    ObjectId pl = Add("LWPOLYLINE", {Group::Int(90, 2), Group::Int(70, 0), Group::Pt(10, 0, 1), Group::Real(42, 1),
                                     Group::Pt(10, 10, 1)});
    // a middle pick splits the line in two; the z of the line is kept
    ASSERT_EQ(HostCommands::Get().Feed({T("TRIM"), O({a, b}), T(""), T("5,0"), T("")}), RTNORM);
    // After the middle pick, l keeps (0,0,2) to (3,0,2). The part from x = 7 to 10 becomes a
    // separate entity, found as the last one made.
    EXPECT_NEAR(PointOf(db.Get(l)->groups, 11).x, 3, 1e-12);
    EXPECT_NEAR(PointOf(db.Get(l)->groups, 11).z, 2, 1e-12);
    ObjectId piece = db.LastEntity();
    ASSERT_NE(piece, l);
    EXPECT_EQ(db.Get(piece)->type, "LINE");
    EXPECT_NEAR(PointOf(db.Get(piece)->groups, 10).x, 7, 1e-12);
    EXPECT_NEAR(PointOf(db.Get(piece)->groups, 11).x, 10, 1e-12);

    // the half circle (0,1)-(10,1) bulging downwards... bulge 1 is counter-
    // clockwise: through (5,-4). Trim its middle: two polylines with arcs.
    line.written.clear();
    ASSERT_EQ(HostCommands::Get().Feed({T("TRIM"), O({a, b}), T(""), T("5,-4"), T("")}), RTNORM);
    const GroupList &g = db.Get(pl)->groups;
    std::vector<Vec3> v;
    for (const Group &x : g)
        if (x.code == 10) v.push_back(Vec3(x.point));
    // The first polyline keeps two vertices: (0,1), and the cut at x = 3, where the circle about
    // (5,1) gives y = 1 − √21 ≈ −3.58.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[1].x, 3, 1e-9);
    // the bulge of the remaining part: the arc from angle 180 to the cut
    double cut = std::atan2(v[1].y - 1, v[1].x - 5);
    double included = cut + kPi;   // counter-clockwise from 180 degrees (= -180)
    EXPECT_NEAR(GroupReal(g, 42, 0), std::tan(included / 4), 1e-9);
    // The part from x = 7 to 10 is the newest entity, again an LWPOLYLINE.
    ObjectId second = db.LastEntity();
    EXPECT_EQ(db.Get(second)->type, "LWPOLYLINE");

    // Undo inside the command puts the last trim back
    ObjectId l2 = Add("LINE", {Group::Pt(10, 0, 3), Group::Pt(11, 10, 3)});
    // The pick (9,3) would cut l2 back to x = 7 at edge b. "U" takes that cut back before Enter
    // ends the command, so l2's end stays at x = 10.
    ASSERT_EQ(HostCommands::Get().Feed({T("TRIM"), O({a, b}), T(""), T("9,3"), T("U"), T("")}), RTNORM);
    EXPECT_NEAR(PointOf(db.Get(l2)->groups, 11).x, 10, 1e-12);

    // nothing to cut against
    Add("LINE", {Group::Pt(10, 20, 0), Group::Pt(11, 30, 0)});
    line.written.clear();
    // Edge a, at x = 3 spanning y = −5 to 5, never meets the line from x = 20 to 30. Only the
    // printed message is checked, not the return value.
    HostCommands::Get().Feed({T("TRIM"), O({a}), T(""), T("25,0"), T("")});
    EXPECT_NE(line.written.find("intersect"), std::string::npos) << line.written;
}

TEST_F(TrimExtend, EdgesFromTheProgramThenTheUsersPicks) {
    // the plug-in sends the edges and a pause; the user picks at the console
    Database &db = Db();
    // The circle of radius 2 at the origin is the only edge. The two lines run through it along
    // both axes.
    ObjectId c = Add("CIRCLE", {Group::Pt(10, 0, 0), Group::Real(40, 2)});
    ObjectId l1 = Add("LINE", {Group::Pt(10, -5, 0), Group::Pt(11, 5, 0)});
    ObjectId l2 = Add("LINE", {Group::Pt(10, 0, -5), Group::Pt(11, 0, 5)});
    // The console lines are used in order. "4,0" answers the pause, "0,4" is the pick after the
    // program goes on, and "" ends the command.
    line.lines = {"4,0", "0,4", ""};
    // Feed returns RTNORM while the command is still waiting on the console.
    ASSERT_EQ(HostCommands::Get().Feed({T("trim"), O({c}), T(""), Pause()}), RTNORM);
    ASSERT_TRUE(HostCommands::Get().Active()) << "after the pause the command goes on with the console";
    EXPECT_NEAR(PointOf(db.Get(l1)->groups, 11).x, 2, 1e-12) << "the paused pick";
    // the program deletes its temporary edge; the user goes on picking
    db.SetErased(c, true);
    // The circle is already erased here, yet l2 is still cut at y = 2, so the edges chosen before
    // the pause stay in use.
    HostCommands::Get().ContinueFromConsole();
    EXPECT_FALSE(HostCommands::Get().Active());
    EXPECT_NEAR(PointOf(db.Get(l1)->groups, 11).x, 2, 1e-12);
    EXPECT_NEAR(PointOf(db.Get(l2)->groups, 11).y, 2, 1e-12);
    // Enter at the edge prompt takes everything as edges
    db.SetErased(c, false);
    ObjectId l3 = Add("LINE", {Group::Pt(10, -1, 1), Group::Pt(11, 1, 1)});
    line.lines = {"", "0.5,1", ""};
    // The pick (0.5,1) is near l3's right end. That end reaches the circle at x = √(4 − 1) = √3,
    // while l2 at x = 0 lies on the other side.
    ASSERT_EQ(HostCommands::Get().RunFromConsole("EXTEND"), RTNORM);
    EXPECT_NEAR(PointOf(db.Get(l3)->groups, 11).x, std::sqrt(3.0), 1e-12);
}

TEST_F(TrimExtend, RefusesWhatItCannotWorkOn) {
    ObjectId e = Add("LINE", {Group::Pt(10, 5, -20), Group::Pt(11, 5, 20)});
    ObjectId c = Add("CIRCLE", {Group::Pt(10, 0, 0), Group::Real(40, 2)});
    Add("POINT", {Group::Pt(10, 20, 0)});
    line.written.clear();
    // (2,0) falls on the circle and (20,0) on the point. The test asks only that the refusal be
    // printed and that the circle remain unerased.
    HostCommands::Get().Feed({T("EXTEND"), O({e}), T(""), T("2,0"), T("20,0"), T("")});
    EXPECT_NE(line.written.find("Cannot EXTEND this object."), std::string::npos) << line.written;
    EXPECT_FALSE(Db().Get(c)->erased);
}

// The drawing is saved to a temporary file and handed to RunHost by path, not as DXF text.
TEST(TrimConsole, TrimsAtTheConsoleAndSaves) {
    // two crossing lines; Enter takes every object as an edge
    auto db = Database::CreateEmpty();
    // A horizontal line at y = 0 from 0 to 10 and a vertical line at x = 4 from −5 to 5 cross at
    // (4,0).
    for (GroupList g : {GroupList{Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)},
                        GroupList{Group::Str(8, "0"), Group::Pt(10, 4, -5), Group::Pt(11, 4, 5)}}) {
        NormalizeEntity("LINE", g);
        db->AddEntity("LINE", g, db->ModelSpace());
    }
    std::string error;
    tollex_test::HostOptions o;
    o.load_plugin = false;
    o.drawing = testing::TempDir() + "trim_target.dxf";
    ASSERT_TRUE(SaveDxfFile(*db, o.drawing, &error)) << error;
    // The script lines are the command, Enter to take every object as an edge, the pick (8,0)
    // right of the crossing, and Enter to end.
    o.script = "trim\n\n8,0\n\n";
    tollex_test::HostRun r = tollex_test::RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    auto out = LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(out) << error;
    bool trimmed = false;
    out->ForEachSpaceEntity([&](const DbObject &e) {
        // The horizontal line is found by its start at y = 0. `trimmed` is reassigned for each
        // match, so the last match decides.
        if (e.type == "LINE" && PointOf(e.groups, 10).y == 0) trimmed = PointOf(e.groups, 11).x == 4;
    });
    EXPECT_TRUE(trimmed) << r.transcript;
}
