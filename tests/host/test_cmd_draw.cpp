// PLINE and LINE: arc mode with an included angle, the sequence the revision
// cloud sends (preview and undo, widths, close), line mode options, the
// default width, and what a cancel leaves.
#include "test_cmd_support.h"

#include <cmath>
#include <string>

using namespace cmd_test;

namespace {

// One LWPOLYLINE vertex: its point, the bulge of the segment it starts, and its start and end
// widths.
struct Vertex {
    double x, y, bulge, sw, ew;
};

// Group 43, the constant width, is the default width of every vertex. A 42, 40 or 41 that follows
// a 10 overrides the vertex just read; those codes before the first 10 are skipped.
std::vector<Vertex> Vertices(const DbObject &o) {
    std::vector<Vertex> v;
    double cw = GroupReal(o.groups, 43, 0);
    for (const Group &g : o.groups) {
        if (g.code == 10) v.push_back({g.point[0], g.point[1], 0, cw, cw});
        else if (!v.empty() && g.code == 42) v.back().bulge = g.real;
        else if (!v.empty() && g.code == 40) v.back().sw = g.real;
        else if (!v.empty() && g.code == 41) v.back().ew = g.real;
    }
    return v;
}

class Draw : public CommandTest {
protected:
};

}  // namespace

// An included angle A gives bulge tan(A/4): 110 gives tan(27.5°) ≈ 0.52, 220 gives tan(55°) ≈
// 1.43, and a negative angle gives the same bulge with its sign reversed.
TEST_F(Draw, ArcModeWithAnIncludedAngle) {
    const double b110 = std::tan(Radians(110) / 4);
    struct Case {
        const char *angle;
        double bulge;
    } cases[] = {{"110", b110}, {"-110", -b110}, {"220", std::tan(Radians(220) / 4)}};
    for (const Case &c : cases) {
        // SetUp runs again for each case; the check below expects exactly one polyline.
        SetUp();
        ASSERT_EQ(HostCommands::Get().Feed({T("_.pline"), P(0, 0), T("_a"), T("_a"), T(c.angle), P(10, 0), T("")}), RTNORM);
        EXPECT_FALSE(HostCommands::Get().Active());
        auto pl = Live("LWPOLYLINE");
        ASSERT_EQ(pl.size(), 1u);
        auto v = Vertices(*pl[0]);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[0].bulge, c.bulge, 1e-15) << c.angle;
        EXPECT_EQ(v[1].x, 10);
        // Bit 1 of group 70 is the closed flag; two points and Enter leave it clear.
        EXPECT_EQ(GroupInt(pl[0]->groups, 70, -1) & 1, 0);
    }
    // out of range
    SetUp();
    line.written.clear();
    // 360 is outside the accepted range, so the prompt explains the range in the output instead of
    // drawing.
    HostCommands::Get().Feed({T("PLINE"), P(0, 0), T("A"), T("A"), T("360"), T("")});
    EXPECT_NE(line.written.find("between -360 and 360"), std::string::npos);
}

TEST_F(Draw, TheRevisionCloudSequence) {
    // start: a zero-length first arc is no segment
    auto &hc = HostCommands::Get();
    // The first arc ends on its own start, so it has zero length. No segment or polyline exists
    // yet, and the command waits for the next arc end.
    ASSERT_EQ(hc.Feed({T("_.pline"), P(0, 0), T("_a"), T("_a"), T("110"), P(0, 0), T("_a"), T("110")}), RTNORM);
    ASSERT_TRUE(hc.Active()) << "left waiting for the end point of an arc";
    EXPECT_TRUE(Live("LWPOLYLINE").empty());
    // fix an arc
    hc.Feed({P(10, 0), T("_a"), T("110")});
    ASSERT_EQ(Live("LWPOLYLINE").size(), 1u) << "the polyline is in the drawing while it is drawn";
    // preview: drawn and taken back
    hc.Feed({P(12, 3), T("_u"), T("_a"), T("110")});
    EXPECT_EQ(Vertices(*Live("LWPOLYLINE")[0]).size(), 2u);
    // a calligraphy preview, then the arc fixed with the new widths
    hc.Feed({P(14, 5), T("_u"), T("_w"), T("0"), T("1.5"), T("_a"), T("110")});
    hc.Feed({P(10, 10), T("_a"), T("110")});
    // close: an arc to the first point, then "_cl"
    hc.Feed({P(0, 0), T("_cl")});
    EXPECT_FALSE(hc.Active());
    auto pl = Live("LWPOLYLINE");
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(GroupInt(pl[0]->groups, 70, 0) & 1, 1);
    auto v = Vertices(*pl[0]);
    // The vertices are (0,0), (10,0) and (10,10). The closing arc back to (0,0) is the third
    // vertex's bulge, so all three carry tan(27.5°).
    ASSERT_EQ(v.size(), 3u);
    const double b = std::tan(Radians(110) / 4);
    for (const Vertex &x : v) EXPECT_NEAR(x.bulge, b, 1e-15);
    EXPECT_EQ(v[1].x, 10);
    EXPECT_EQ(v[2].y, 10);
    EXPECT_EQ(v[0].sw, 0);
    EXPECT_EQ(v[0].ew, 0);
    EXPECT_EQ(v[1].sw, 0);
    EXPECT_EQ(v[1].ew, 1.5);
    EXPECT_EQ(v[2].sw, 1.5) << "the end width carries on";
    // the whole polyline is one undo step
    EXPECT_EQ(GroupInt(pl[0]->groups, 90, 0), 3);
    hc.Feed({T("UNDO"), T("1")});
    EXPECT_TRUE(Live("LWPOLYLINE").empty());
}

// The last arc ends on its own start (20,0); "_u" and Enter finish the command with the arcs fixed
// so far, and the polyline stays open.
TEST_F(Draw, TheRevisionCloudEndsOpen) {
    // Enter while tracking: the arc start as end point, "_u" and Enter leave
    // the arcs fixed so far
    auto &hc = HostCommands::Get();
    hc.Feed({T("_.pline"), P(0, 0), T("_a"), T("_a"), T("110"), P(0, 0), T("_a"), T("110")});
    hc.Feed({P(10, 0), T("_a"), T("110")});
    hc.Feed({P(20, 0), T("_a"), T("110")});
    hc.Feed({P(20, 0), T("_u"), T("")});
    EXPECT_FALSE(hc.Active());
    auto pl = Live("LWPOLYLINE");
    ASSERT_EQ(pl.size(), 1u);
    auto v = Vertices(*pl[0]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].x, 20);
    EXPECT_EQ(GroupInt(pl[0]->groups, 70, 0) & 1, 0);
}

// PLINEWID set to 0.5 before the command becomes the polyline's constant width, group 43.
TEST_F(Draw, LineModeOptionsAndDefaultWidth) {
    Group w;
    w.code = 40;
    w.kind = ValueKind::Real;
    w.real = 0.5;
    Host::Get().SetVar("PLINEWID", w);
    auto &hc = HostCommands::Get();
    // Trace: (0,0), (10,0), (10,10); U removes (10,10); then (20,0). L 5 goes on east to (25,0). A
    // tangent arc heading east to (25,5) is a half circle. L goes to (0,5), and C closes: six
    // vertices.
    ASSERT_EQ(hc.Feed({T("PLINE"), P(0, 0), P(10, 0), P(10, 10), T("U"), P(20, 0), T("L"), T("5"), T("A"), P(25, 5),
                       T("L"), P(0, 5), T("C")}),
              RTNORM);
    EXPECT_FALSE(hc.Active());
    auto pl = Live("LWPOLYLINE");
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(GroupReal(pl[0]->groups, 43, -1), 0.5) << "PLINEWID is the width";
    EXPECT_EQ(GroupInt(pl[0]->groups, 70, 0) & 1, 1);
    auto v = Vertices(*pl[0]);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[2].x, 20);
    EXPECT_NEAR(v[3].x, 25, 1e-12) << "Length goes on along the last segment";
    EXPECT_NEAR(v[3].y, 0, 1e-12);
    // the tangent arc from (25,0) heading east to (25,5): a half circle
    EXPECT_NEAR(v[3].bulge, 1, 1e-12);
    // Back in line mode, the segment from (25,5) to (0,5) is straight.
    EXPECT_EQ(v[4].bulge, 0);
}

// A cancel in the middle keeps the three vertices already drawn as one polyline.
TEST_F(Draw, CancelKeepsWhatWasDrawn) {
    auto &hc = HostCommands::Get();
    hc.Feed({T("_.pline"), P(0, 0), P(1, 0), P(1, 1)});
    ASSERT_TRUE(hc.Active());
    hc.CancelActive();
    auto pl = Live("LWPOLYLINE");
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(Vertices(*pl[0]).size(), 3u);
    // Enter right after the start point draws nothing
    hc.Feed({T("_.pline"), P(0, 0), T("")});
    EXPECT_EQ(Live("LWPOLYLINE").size(), 1u);
}

TEST_F(Draw, LineCommand) {
    auto &hc = HostCommands::Get();
    // (0,0)-(1,0)-(1,1)-(5,5). "u" removes the last line, and "c" adds (1,1)-(0,0), leaving three
    // lines whose last ends at the first point.
    ASSERT_EQ(hc.Feed({T("_.line"), P(0, 0), P(1, 0), P(1, 1), P(5, 5), T("u"), T("c")}), RTNORM);
    EXPECT_FALSE(hc.Active());
    auto lines = Live("LINE");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(PointOf(lines[2]->groups, 10).y, 1);
    EXPECT_EQ(PointOf(lines[2]->groups, 11).x, 0) << "close goes back to the first point";
    // at the console
    line.lines = {"0,0", "3,4", ""};
    ASSERT_EQ(hc.RunFromConsole("LINE"), RTNORM);
    EXPECT_EQ(Live("LINE").size(), 4u);
}

// Runs a separate host on a saved empty drawing with a script, then loads the drawing it wrote, so
// the polyline must survive saving and loading.
TEST(DrawConsole, APolylineDrawnAtTheConsoleIsSaved) {
    tollex_test::HostOptions o;
    o.load_plugin = false;
    auto empty = Database::CreateEmpty();
    std::string error;
    o.drawing = testing::TempDir() + "pline_target.dxf";
    ASSERT_TRUE(SaveDxfFile(*empty, o.drawing, &error)) << error;
    // A straight segment to (10,0), then an arc of 110 degrees to (20,0): the first vertex's bulge
    // is 0 and the second's is tan(27.5°).
    o.script = "pline\n0,0\n10,0\nA\nA\n110\n20,0\n\n";
    tollex_test::HostRun r = tollex_test::RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_NE(r.transcript.find("Specify included angle: "), std::string::npos);
    auto out = LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(out) << error;
    int found = 0;
    out->ForEachSpaceEntity([&](const DbObject &e) {
        if (e.type != "LWPOLYLINE") return;
        ++found;
        auto v = Vertices(e);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[0].bulge, 0);
        EXPECT_NEAR(v[1].bulge, std::tan(Radians(110) / 4), 1e-15);
        EXPECT_EQ(v[2].x, 20);
    });
    EXPECT_EQ(found, 1);
}
