// Picking, nested picking and selection on small drawings with known
// answers, and the spatial index staying current as the drawing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "database/database.h"
#include "database/undo.h"
#include "plain_text_model.h"
#include "geometry/geometry.h"

using namespace torvel;

namespace {

class Drawing {
public:
    Drawing() : db_(std::make_unique<Database>()) {
        db_->CreateBlock("*Model_Space", 0, {0, 0, 0});
        db_->CreateBlock("*Paper_Space", 0, {0, 0, 0});
    }
    Database &db() { return *db_; }
    ObjectId Add(const std::string &type, GroupList g, ObjectId block = 0, ObjectId owner = 0) {
        g.insert(g.begin(), Group::Str(8, "0"));
        return db_->AddEntity(type, std::move(g), block, owner);
    }
    ObjectId Line(double x0, double y0, double x1, double y1, ObjectId block = 0) {
        return Add("LINE", {Group::Pt(10, x0, y0), Group::Pt(11, x1, y1)}, block);
    }
    ObjectId Circle(double x, double y, double r, ObjectId block = 0) {
        return Add("CIRCLE", {Group::Pt(10, x, y), Group::Real(40, r)}, block);
    }
    ObjectId Arc(double x, double y, double r, double a0, double a1) {
        return Add("ARC", {Group::Pt(10, x, y), Group::Real(40, r), Group::Real(50, a0), Group::Real(51, a1)});
    }
    ObjectId Text(double x, double y, double h, const std::string &s) {
        return Add("TEXT", {Group::Pt(10, x, y), Group::Real(40, h), Group::Str(1, s)});
    }
    ObjectId Bulge(double x0, double y0, double x1, double y1, double bulge) {
        return Add("LWPOLYLINE", {Group::Int(90, 2), Group::Int(70, 0), Group::Pt(10, x0, y0), Group::Real(42, bulge),
                                  Group::Pt(10, x1, y1)});
    }
    ObjectId Block(const std::string &name) { return db_->CreateBlock(name, 0, {0, 0, 0}); }
    ObjectId Insert(const std::string &name, double x, double y, double s, double rot, ObjectId block = 0) {
        return Add("INSERT", {Group::Str(2, name), Group::Pt(10, x, y), Group::Real(41, s), Group::Real(42, s),
                              Group::Real(43, 1), Group::Real(50, rot)},
                   block);
    }

private:
    std::unique_ptr<Database> db_;
};

using Ids = std::vector<ObjectId>;

Ids Window(Database &db, double x0, double y0, double x1, double y1, bool crossing) {
    double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    return SelectWindow(db, 0, a, b, crossing);
}

ObjectId PickAt(Database &db, double x, double y, double ap, ObjectId space = 0) {
    double p[3] = {x, y, 0};
    return PickEntity(db, space, p, ap);
}

}  // namespace

TEST(GeometryPick, NearestCurveWithinAperture) {
    PlainTextModel plain;
    Drawing d;
    ObjectId circle = d.Circle(0, 0, 5);
    ObjectId text = d.Text(20, 0, 2, "ABCD");   // box (20,0)-(27.2,2)
    ObjectId l1 = d.Line(40, 0, 50, 0);
    ObjectId l2 = d.Line(40, 1, 50, 1);
    ObjectId arc = d.Arc(0, 20, 3, 0, 90);       // first quadrant only
    ObjectId bulge = d.Bulge(60, 0, 64, 0, 1);   // half circle below, down to y = -2
    // seen from below (extrusion -z) the arc 0..90 around OCS (20,0) is the
    // upper left quarter around world (-20,0)
    ObjectId under = d.Add("ARC", {Group::Pt(10, 20, 0), Group::Real(40, 1), Group::Real(50, 0), Group::Real(51, 90),
                                   Group::Pt(210, 0, 0, -1)});
    const double h = std::sqrt(0.5);
    struct Case {
        const char *name;
        double x, y, ap;
        ObjectId want;
    };
    for (Case c : {Case{"on circle", 5.05, 0, 0.1, circle}, Case{"inside circle", 0, 0, 0.1, 0},
                   Case{"near circle diagonal", 3.6, 3.6, 0.2, circle}, Case{"inside text", 23, 1, 0.01, text},
                   Case{"beside text", 28, 1, 0.5, 0}, Case{"nearer the upper line", 45, 0.6, 0.5, l2},
                   Case{"nearer the lower line", 45, 0.4, 0.5, l1}, Case{"arc", 0, 23, 0.01, arc},
                   Case{"arc's missing part", 0, 17, 0.1, 0}, Case{"bulge bottom", 62, -2, 0.01, bulge},
                   Case{"bulge chord", 62, 0, 0.1, 0}, Case{"arc from below", -20 - h, h, 0.01, under},
                   Case{"arc from below, other side", -20 + h, h, 0.1, 0}, Case{"nothing there", 100, 100, 1, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PickAt(d.db(), c.x, c.y, c.ap), c.want);
    }
    // on a tie the later entity (drawn on top) wins
    ObjectId again = d.Line(40, 0, 50, 0);
    EXPECT_EQ(PickAt(d.db(), 45, 0, 0.1), again);
    // erased entities are not there; a filter can refuse entities
    d.db().SetErased(again, true);
    EXPECT_EQ(PickAt(d.db(), 45, 0, 0.1), l1);
    EntityFilter notLines = [](const DbObject &o) { return o.type != "LINE"; };
    double p[3] = {45, 0, 0};
    EXPECT_EQ(PickEntity(d.db(), 0, p, 0.1, &notLines), 0u);
    // paper space is its own space
    ObjectId paperLine = d.Line(45, 0, 46, 0, d.db().PaperSpace());
    EXPECT_EQ(PickAt(d.db(), 45.5, 0, 0.1), l1);
    EXPECT_EQ(PickAt(d.db(), 45.5, 0, 0.1, d.db().PaperSpace()), paperLine);
}

TEST(GeometryPick, NestedThroughTwoInsertLevels) {
    PlainTextModel plain;
    Drawing d;
    ObjectId inner = d.Block("INNER");
    ObjectId line = d.Line(0, 0, 1, 0, inner);
    ObjectId outer = d.Block("OUTER");
    ObjectId insInner = d.Insert("INNER", 5, 0, 1, 90, outer);
    ObjectId insOuter = d.Insert("OUTER", 100, 100, 2, 0);
    ObjectId attrib = d.Add("ATTRIB", {Group::Pt(10, 200, 200), Group::Real(40, 1), Group::Str(1, "V"), Group::Str(2, "T")}, 0,
                            insOuter);
    d.Add("SEQEND", {}, 0, insOuter);

    // (0.5, 0) in INNER: turned to (0, 0.5), moved to (5, 0.5), doubled, moved to (110, 101)
    double p[3] = {110, 101, 0};
    EXPECT_EQ(PickEntity(d.db(), 0, p, 0.01), insOuter);
    NestedPick pick;
    ASSERT_TRUE(PickNested(d.db(), 0, p, 0.01, &pick));
    EXPECT_EQ(pick.entity, line);
    EXPECT_EQ(pick.containers, (Ids{insInner, insOuter}));
    const double want[4][4] = {{0, -2, 0, 110}, {2, 0, 0, 100}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(pick.matrix[i][j], want[i][j], 1e-12) << i << "," << j;

    // the attribute: the ATTRIB itself, no container, identity
    double at[3] = {200.4, 200.5, 0};
    ASSERT_TRUE(PickNested(d.db(), 0, at, 0.01, &pick));
    EXPECT_EQ(pick.entity, attrib);
    EXPECT_TRUE(pick.containers.empty());
    EXPECT_EQ(pick.matrix[0][0], 1);
    EXPECT_EQ(pick.matrix[0][3], 0);
    EXPECT_EQ(PickEntity(d.db(), 0, at, 0.01), insOuter);

    // a miss fills nothing
    double far[3] = {-500, -500, 0};
    EXPECT_FALSE(PickNested(d.db(), 0, far, 1, &pick));
    EXPECT_EQ(pick.entity, 0u);
    EXPECT_TRUE(pick.containers.empty());

    // a heavy polyline gives the vertex that starts the picked segment
    ObjectId pl = d.Add("POLYLINE", {Group::Int(66, 1), Group::Int(70, 0)});
    ObjectId v1 = d.Add("VERTEX", {Group::Pt(10, 0, -50)}, 0, pl);
    ObjectId v2 = d.Add("VERTEX", {Group::Pt(10, 10, -50)}, 0, pl);
    d.Add("VERTEX", {Group::Pt(10, 10, -40)}, 0, pl);
    d.Add("SEQEND", {}, 0, pl);
    double s1[3] = {5, -50, 0}, s2[3] = {10, -45, 0};
    ASSERT_TRUE(PickNested(d.db(), 0, s1, 0.01, &pick));
    EXPECT_EQ(pick.entity, v1);
    EXPECT_TRUE(pick.containers.empty());
    ASSERT_TRUE(PickNested(d.db(), 0, s2, 0.01, &pick));
    EXPECT_EQ(pick.entity, v2);
    EXPECT_EQ(PickEntity(d.db(), 0, s2, 0.01), pl);

    // a dimension's member comes with the dimension as its container
    ObjectId dimBlock = d.Block("*D1");
    ObjectId dimLine = d.Line(0, 300, 10, 300, dimBlock);
    ObjectId dim = d.Add("DIMENSION", {Group::Str(2, "*D1"), Group::Pt(10, 10, 300)});
    double dp[3] = {5, 300, 0};
    ASSERT_TRUE(PickNested(d.db(), 0, dp, 0.01, &pick));
    EXPECT_EQ(pick.entity, dimLine);
    EXPECT_EQ(pick.containers, Ids{dim});
}

TEST(GeometrySelect, WindowCrossingAndFence) {
    PlainTextModel plain;
    Drawing d;
    ObjectId inside = d.Line(2, 2, 4, 4);
    ObjectId acrossRight = d.Line(8, 5, 12, 5);
    ObjectId nearCorner = d.Line(9, 12, 12, 9);     // its box overlaps the window, the line does not
    ObjectId around = d.Circle(5, 5, 20);           // encloses the window
    ObjectId small = d.Circle(5, 5, 2);
    ObjectId leftHalf = d.Arc(10, 5, 2, 90, 270);   // ends on the right border, bulges inwards
    ObjectId rightHalf = d.Arc(10, 5, 3, 270, 90);  // ends on the border, bulges outwards
    ObjectId longText = d.Text(-5, 4, 2, "ABCDEFGH");   // (-5,4)-(9.4,6)
    ObjectId hugeText = d.Text(-20, -20, 50, "AB");     // its area holds the whole window
    ObjectId overTop = d.Bulge(1, 9, 3, 9, -1.5);   // rises to y = 10.5
    ObjectId toTop = d.Bulge(5, 9, 7, 9, -1);       // rises to y = 10 exactly
    ObjectId dot = d.Add("POINT", {Group::Pt(10, 5, 1)});
    ObjectId corner = d.Add("POINT", {Group::Pt(10, 11, 11)});
    ObjectId xline = d.Add("XLINE", {Group::Pt(10, -100, 0), Group::Pt(11, 1, 1)});   // y = x + 100
    ObjectId xlineThrough = d.Add("XLINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 1)});   // the diagonal

    EXPECT_EQ(Window(d.db(), 0, 0, 10, 10, false), (Ids{inside, small, leftHalf, toTop, dot}));
    // corners given the other way round mean the same window
    EXPECT_EQ(Window(d.db(), 10, 10, 0, 0, false), (Ids{inside, small, leftHalf, toTop, dot}));
    EXPECT_EQ(Window(d.db(), 0, 0, 10, 10, true), (Ids{inside, acrossRight, small, leftHalf, rightHalf, longText, hugeText,
                                                    overTop, toTop, dot, xlineThrough}));
    (void)around;
    (void)xline;

    PointList fence = {{-1, 5, 0}, {11, 5, 0}};
    EXPECT_EQ(SelectFence(d.db(), 0, fence), (Ids{acrossRight, small, leftHalf, longText, hugeText, xlineThrough}));
    // a fence of several legs
    PointList zigzag = {{3, 1, 0}, {3, 3, 0}, {12, 12, 0}};
    // (3,3)-(12,12) also crosses the far corner's line and the long text's box,
    // and passes over the point at (11,11)
    EXPECT_EQ(SelectFence(d.db(), 0, zigzag), (Ids{inside, nearCorner, small, longText, hugeText, corner, xlineThrough}));
}

TEST(GeometrySelect, PolygonsTestTheCurvesNotTheirBoxes) {
    PlainTextModel plain;
    Drawing d;
    // a U: the notch x 3..7, y 3..10 is outside
    PointList u = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {7, 10, 0}, {7, 3, 0}, {3, 3, 0}, {3, 10, 0}, {0, 10, 0}};
    ObjectId bottom = d.Line(1, 1, 9, 1);
    ObjectId acrossNotch = d.Line(1, 5, 9, 5);    // both ends inside, middle outside
    ObjectId inNotch = d.Line(4, 5, 6, 5);        // entirely in the notch
    ObjectId under = d.Arc(5, 3, 1.5, 180, 360);  // hangs below the notch, ends on its edge
    ObjectId over = d.Arc(5, 3, 1.5, 0, 180);     // rises into the notch
    ObjectId leftArm = d.Circle(1.5, 8, 1);
    ObjectId notchText = d.Text(3.5, 6, 1, "AB"); // inside the notch
    ObjectId outside = d.Line(20, 20, 30, 30);
    (void)inNotch;
    (void)notchText;
    (void)outside;

    EXPECT_EQ(SelectPolygon(d.db(), 0, u, false), (Ids{bottom, under, leftArm}));
    EXPECT_EQ(SelectPolygon(d.db(), 0, u, true), (Ids{bottom, acrossNotch, under, over, leftArm}));
    // a polygon drawn inside an area crosses it
    ObjectId bigText = d.Text(-100, -100, 300, "A");
    PointList tri = {{50, 50, 0}, {60, 50, 0}, {55, 60, 0}};
    EXPECT_EQ(SelectPolygon(d.db(), 0, tri, true), Ids{bigText});
    EXPECT_TRUE(SelectPolygon(d.db(), 0, tri, false).empty());
    // degenerate input selects nothing and does not fail
    EXPECT_TRUE(SelectPolygon(d.db(), 0, {}, true).empty());
    PointList bad = {{NAN, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    EXPECT_TRUE(SelectPolygon(d.db(), 0, bad, true).empty());
}

TEST(GeometrySelect, InsertsBySelectionMode) {
    Drawing d;
    ObjectId blk = d.Block("PAIR");
    d.Line(0, 0, 1, 0, blk);
    d.Line(0, 5, 1, 5, blk);
    // turned 45 degrees: the box of the insert overlaps windows its lines miss
    ObjectId ins = d.Insert("PAIR", 0, 0, 1, 45);
    EXPECT_TRUE(Window(d.db(), -3.6, 1, -3.4, 2, true).empty());   // inside the box, between the lines
    EXPECT_EQ(Window(d.db(), 0.3, 0.3, 0.4, 0.4, true), Ids{ins});
    EXPECT_EQ(Window(d.db(), -4, -1, 1, 5, false), Ids{ins});
    EXPECT_TRUE(Window(d.db(), -4, -1, 1, 3, false).empty());
}

TEST(GeometryIndex, FollowsChangesAndUndo) {
    PlainTextModel plain;
    Drawing d;
    UndoLog log;
    d.db().undo = &log;
    ObjectId line = d.Line(0, 0, 1, 1);
    EXPECT_EQ(Window(d.db(), -1, -1, 2, 2, false), Ids{line});

    log.BeginStep("MOVE");
    GroupList g = d.db().Get(line)->groups;
    FindGroup(g, 10)->point = {50, 50, 0};
    FindGroup(g, 11)->point = {51, 51, 0};
    d.db().SetGroups(line, g);
    log.EndStep();
    EXPECT_TRUE(Window(d.db(), -1, -1, 2, 2, false).empty());
    EXPECT_EQ(Window(d.db(), 49, 49, 52, 52, false), Ids{line});

    log.Undo(d.db(), 1, [](const VariableImage &) {});
    EXPECT_EQ(Window(d.db(), -1, -1, 2, 2, false), Ids{line});
    EXPECT_TRUE(Window(d.db(), 49, 49, 52, 52, true).empty());

    d.db().SetErased(line, true);
    EXPECT_TRUE(Window(d.db(), -1, -1, 2, 2, true).empty());
    EXPECT_EQ(PickAt(d.db(), 0.5, 0.5, 0.1), 0u);
    d.db().SetErased(line, false);
    EXPECT_EQ(PickAt(d.db(), 0.5, 0.5, 0.1), line);

    // a block growing makes its inserts grow
    ObjectId blk = d.Block("GROWS");
    d.Line(0, 0, 1, 0, blk);
    ObjectId ins = d.Insert("GROWS", 100, 0, 1, 0);
    EXPECT_EQ(Window(d.db(), 99, -1, 102, 1, false), Ids{ins});
    d.Line(0, 0, 10, 0, blk);
    EXPECT_TRUE(Window(d.db(), 99, -1, 102, 1, false).empty());
    EXPECT_EQ(Window(d.db(), 109, -1, 111, 1, true), Ids{ins});
    // and an attribute moving moves its insert's box
    ObjectId attrib = d.Add("ATTRIB", {Group::Pt(10, 100, 0), Group::Real(40, 1), Group::Str(1, "A"), Group::Str(2, "T")}, 0, ins);
    d.Add("SEQEND", {}, 0, ins);
    GroupList ag = d.db().Get(attrib)->groups;
    FindGroup(ag, 10)->point = {100, 500, 0};
    d.db().SetGroups(attrib, ag);
    EXPECT_EQ(Window(d.db(), 99, 499, 102, 502, true), Ids{ins});
}

TEST(GeometryIndex, WindowCostFollowsTheAnswerNotTheDrawing) {
    Drawing d;
    // 100,000 short diagonal lines on a unit grid
    const int nx = 500, ny = 200;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) d.Line(i, j, i + 0.5, j + 0.5);
    GeometryIndex &index = IndexFor(d.db());
    EXPECT_EQ(index.Count(d.db().ModelSpace()), size_t(nx * ny));
    Ids w = Window(d.db(), 100, 100, 110, 110, false);
    size_t visited = index.LastVisited();
    EXPECT_EQ(w.size(), 100u);
    Ids c = Window(d.db(), 100, 100, 110, 110, true);
    EXPECT_EQ(c.size(), 121u);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end(), [&](ObjectId a, ObjectId b) {
        return d.db().Get(a)->order < d.db().Get(b)->order;
    }));
    EXPECT_LT(visited, 2000u) << "a 10 x 10 window should not look at the whole drawing";
    EXPECT_EQ(PickAt(d.db(), 300.25, 150.25, 0.01), d.db().Block(d.db().ModelSpace())->entities[150 * nx + 300]);
    EXPECT_LT(index.LastVisited(), 200u);
}

TEST(GeometryIndex, GoesAwayWithItsDrawing) {
    for (int round = 0; round < 3; ++round) {
        Drawing d;
        ObjectId line = d.Line(0, 0, round + 1.0, 0);
        EXPECT_EQ(PickAt(d.db(), round + 1.0, 0, 0.01), line);
        EXPECT_EQ(IndexFor(d.db()).Count(d.db().ModelSpace()), 1u);
    }
}
