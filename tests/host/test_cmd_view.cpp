// UCS and ZOOM in the running host: the user system as sds_trans sees it, the
// view's centre and height, Previous, and undo.
#include <cmath>

#include "commands/command_support.h"
#include "test_cmd_support.h"

using namespace cmd_test;

namespace {

// The results of UCS and ZOOM are read back through system variables and through sds_trans.
class ViewCommands : public CommandTest {
protected:
    // A world point in the current user system, through the host's API.
    Vec3 ToUser(const Vec3 &w) {
        // Two RTSHORT buffers name the systems for sds_trans: 0 for the world and 1 for the
        // current user system. The 0 that follows asks for a point rather than a displacement, so
        // the origin is applied.
        sds_resbuf from, to;
        from.restype = to.restype = RTSHORT;
        from.resval.rint = 0;
        to.resval.rint = 1;
        from.rbnext = to.rbnext = nullptr;
        sds_point in = {w.x, w.y, w.z}, out = {0, 0, 0};
        EXPECT_EQ(sds_trans(in, &from, &to, 0, out), RTNORM);
        return Vec3(out[0], out[1], out[2]);
    }
    // Var suits point variables such as UCSORG, UCSXDIR and VIEWCTR. Size reads the real VIEWSIZE.
    Vec3 Var(const char *name) {
        Group g;
        Host::Get().GetVar(name, &g);
        return Vec3(g.point);
    }
    double Size() {
        Group g;
        Host::Get().GetVar("VIEWSIZE", &g);
        return g.real;
    }
};

// Each coordinate must agree to within 1e-9, and `what` labels the check that fails.
void ExpectNear(const Vec3 &a, const Vec3 &b, const std::string &what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

}  // namespace

TEST_F(ViewCommands, ZAxisAsTheNestedCopyEngineSendsIt) {
    // "ucs" "za" "0.0,0.0,0.0" and a container's extrusion as a point: the
    // user system becomes that object's own system
    for (Vec3 n : {Vec3(0, 0, -1), Vec3(1, 1, 1), Vec3(0.01, 0.005, 1)}) {
        // The origin is 0,0,0, so the point sent after it is the normal itself. The normals cover
        // −Z, an oblique direction, and one close to +Z but not on it.
        sds_point z = {n.x, n.y, n.z};
        ASSERT_EQ(sds_command(RTSTR, "ucs", RTSTR, "za", RTSTR, "0.0,0.0,0.0", RT3DPOINT, z, RTNONE), RTNORM);
        EXPECT_FALSE(HostCommands::Get().Active());
        Vec3 ax, ay, az;
        ArbitraryAxis(Normalized(n), &ax, &ay, &az);
        ExpectNear(Var("UCSXDIR"), ax, "x axis");
        ExpectNear(Var("UCSYDIR"), ay, "y axis");
        ExpectNear(Var("UCSORG"), Vec3(), "origin");
        Vec3 w(3, -2, 7);
        // With a zero origin, the user system is the object system of n, so sds_trans must match
        // WcsToOcs for (3,−2,7).
        ExpectNear(ToUser(w), WcsToOcs(w, Normalized(n)), "sds_trans into the object's system");
        // "P" returns to the world before the next normal, so every pass starts from the world
        // system.
        ASSERT_EQ(sds_command(RTSTR, "ucs", RTSTR, "P", RTNONE), RTNORM);
        ExpectNear(Var("UCSXDIR"), Vec3(1, 0, 0), "previous");
        ExpectNear(ToUser(w), w, "back in the world");
    }
}

// TEXT at (5,5), height 2, rotated 30 degrees.
TEST_F(ViewCommands, EntityAlignsWithATextAndWorldComesBack) {
    ObjectId t = Add("TEXT", {Group::Str(8, "0"), Group::Pt(10, 5, 5), Group::Real(40, 2), Group::Str(1, "x"),
                              Group::Real(50, 30)});
    sds_name e;
    Host::Get().NameOf(t, e);
    ASSERT_EQ(sds_command(RTSTR, "UCS", RTSTR, "E", RTENAME, e, RTNONE), RTNORM);
    EXPECT_FALSE(HostCommands::Get().Active());
    // c and s are cos and sin of 30 degrees. Two units along the baseline is (5 + 2c, 5 + 2s) ≈
    // (6.73, 6.00), which must read as (2,0,0).
    double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    ExpectNear(Var("UCSORG"), Vec3(5, 5, 0), "origin at the insertion point");
    ExpectNear(Var("UCSXDIR"), Vec3(c, s, 0), "x along the text");
    ExpectNear(ToUser(Vec3(5 + 2 * c, 5 + 2 * s, 0)), Vec3(2, 0, 0), "a point along the baseline");
    ASSERT_EQ(sds_command(RTSTR, "UCS", RTSTR, "W", RTNONE), RTNORM);
    ExpectNear(Var("UCSORG"), Vec3(), "world");
    ExpectNear(Var("UCSXDIR"), Vec3(1, 0, 0), "world");
    // a pick of a line: origin at its start, X along it
    Line(1, 1, 1, 4);
    // The pick (1,2) lies on the line from (1,1) to (1,4).
    Run({T("UCS"), T("OB"), P(1, 2)});
    ExpectNear(Var("UCSORG"), Vec3(1, 1, 0), "line start");
    ExpectNear(Var("UCSXDIR"), Vec3(0, 1, 0), "along the line");
    // Enter is the world
    Run({T("UCS"), T("")});
    ExpectNear(Var("UCSXDIR"), Vec3(1, 0, 0), "Enter");
}

TEST_F(ViewCommands, OptionsTakePointsInTheCurrentSystem) {
    // After O the origin is (10,0). Z 90 then turns X to world +Y and Y to world −X.
    Run({T("UCS"), T("O"), T("10,0")});
    ExpectNear(Var("UCSORG"), Vec3(10, 0, 0), "origin");
    Run({T("UCS"), T("Z"), T("90")});
    // in this system "5,0" lies five units up the world Y axis from 10,0
    Run({T("UCS"), T("5,0")});
    ExpectNear(Var("UCSORG"), Vec3(10, 5, 0), "a point alone is the origin");
    // In the system with origin (10,5), "0,0" is world (10,5), "0,1" is (9,5) and "1,1" is (9,6).
    // So X is (−1,0,0), and Y is (−1,1) less its part along X, which is (0,1,0).
    Run({T("UCS"), T("3"), T("0,0"), T("0,1"), T("1,1")});
    ExpectNear(Var("UCSXDIR"), Vec3(-1, 0, 0), "3 points: x");
    ExpectNear(Var("UCSYDIR"), Vec3(0, 1, 0), "3 points: y");
    // degenerate answers change nothing
    Vec3 x = Var("UCSXDIR");
    // The Z point equals the origin, so no axis can be formed.
    Run({T("UCS"), T("ZA"), T("0,0"), T("0,0,0")});
    ExpectNear(Var("UCSXDIR"), x, "same points");
    EXPECT_NE(line.written.find("Invalid Z axis"), std::string::npos);
    // Previous walks back through the systems
    Run({T("UCS"), T("P")});
    Run({T("UCS"), T("P")});
    ExpectNear(Var("UCSORG"), Vec3(10, 0, 0), "two back");
}

TEST_F(ViewCommands, UcsUndoRestoresTheSystem) {
    // X 30 comes first, so the ZA points are read in a rotated system.
    Run({T("UCS"), T("X"), T("30")});
    Snapshot before = Take(Db());
    // (1,2,3) of the rotated system, taken into the world, is the UCSORG that ZA must produce.
    Vec3 origin = torvel::cmd::CurrentUcs().ToWorld(Vec3(1, 2, 3));
    Run({T("UCS"), T("ZA"), T("1,2,3"), T("1,2,4")});
    ExpectNear(Var("UCSORG"), origin, "the origin was given in the rotated system");
    Undo();
    // Take records UCSORG, UCSXDIR and UCSYDIR, so Undo must restore the whole system.
    EXPECT_EQ(Differences(before, Db()), "");
}

TEST_F(ViewCommands, ZoomWindowSetsCentreAndHeight) {
    // the find dialog's tall window
    double h = 2, c = 10;
    // lo = (5,−20) and hi = (9,11.4) make a window 4 wide and 31.4 tall, centred at (7,−4.3).
    sds_point lo = {5, c - 15 * h, 0}, hi = {9, c + 0.7 * h, 0};
    ASSERT_EQ(sds_command(RTSTR, "ZOOM", RTSTR, "W", RT3DPOINT, lo, RT3DPOINT, hi, RTNONE), RTNORM);
    EXPECT_FALSE(HostCommands::Get().Active());
    ExpectNear(Var("VIEWCTR"), Vec3(7, (lo[1] + hi[1]) / 2, 0), "centre");
    EXPECT_NEAR(Size(), hi[1] - lo[1], 1e-9);
    // The active VPORT record holds the view height in group 40 and the width-to-height ratio in
    // group 41.
    const DbObject *vport = Db().Get(Db().FindRecord("VPORT", "*Active"));
    EXPECT_NEAR(GroupReal(vport->groups, 40), hi[1] - lo[1], 1e-9) << "kept in the drawing";
    // a wide window: the height follows the view's proportions
    double aspect = GroupReal(vport->groups, 41);
    // Two points with no option are read as window corners. The width of 100 governs, so the
    // expected height is 100 / aspect.
    Run({T("ZOOM"), P(0, 0), P(100, 10)});
    EXPECT_NEAR(Size(), 100 / aspect, 1e-9);
    ExpectNear(Var("VIEWCTR"), Vec3(50, 5, 0), "corner first");
    // Previous
    Run({T("ZOOM"), T("P")});
    EXPECT_NEAR(Size(), hi[1] - lo[1], 1e-9);
    // a window of no size changes nothing
    Run({T("ZOOM"), T("W"), P(1, 1), P(1, 1)});
    EXPECT_NEAR(Size(), hi[1] - lo[1], 1e-9);
}

TEST_F(ViewCommands, ZoomExtentsScaleAndUndo) {
    // The extents run from (−10,0) to (10,55), since the circle reaches y = 55. That gives centre
    // (0,27.5) and height 55.
    Line(-10, 0, 10, 0);
    Circle(0, 50, 5);
    Snapshot before = Take(Db());
    Run({T("ZOOM"), T("E")});
    ExpectNear(Var("VIEWCTR"), Vec3(0, 27.5, 0), "extents centre");
    EXPECT_NEAR(Size(), 55, 1e-9);
    // "2x" halves the current height: 55 / 2 = 27.5.
    Run({T("ZOOM"), T("2x")});
    EXPECT_NEAR(Size(), 27.5, 1e-9);
    Run({T("ZOOM"), T("C"), T("1,1"), T("10")});
    ExpectNear(Var("VIEWCTR"), Vec3(1, 1, 0), "centre");
    EXPECT_NEAR(Size(), 10, 1e-9);
    // One undo per ZOOM returns VIEWCTR and VIEWSIZE to the snapshot.
    Undo();
    Undo();
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
}
