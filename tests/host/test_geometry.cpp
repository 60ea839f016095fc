// Extents, text boxes, coordinate systems and lengths of the host's geometry,
// checked against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "database/database.h"
#include "plain_text_model.h"
#include "geometry/geometry.h"

using namespace torvel;

namespace {

constexpr double kEps = 1e-9;

class Drawing {
public:
    Drawing() : db_(std::make_unique<Database>()) {
        ms_ = db_->CreateBlock("*Model_Space", 0, {0, 0, 0});
        db_->CreateBlock("*Paper_Space", 0, {0, 0, 0});
    }
    Database &db() { return *db_; }
    ObjectId Add(const std::string &type, GroupList g, ObjectId block = 0, ObjectId owner = 0) {
        g.insert(g.begin(), Group::Str(8, "0"));
        return db_->AddEntity(type, std::move(g), block, owner);
    }
    ObjectId Line(Vec3 a, Vec3 b, ObjectId block = 0) {
        return Add("LINE", {Group::Pt(10, a.x, a.y, a.z), Group::Pt(11, b.x, b.y, b.z)}, block);
    }
    ObjectId Circle(Vec3 c, double r, ObjectId block = 0) {
        return Add("CIRCLE", {Group::Pt(10, c.x, c.y, c.z), Group::Real(40, r)}, block);
    }
    ObjectId Block(const std::string &name, Vec3 base = Vec3()) { return db_->CreateBlock(name, 0, {base.x, base.y, base.z}); }
    ObjectId Insert(const std::string &name, Vec3 at, double sx = 1, double sy = 1, double rot = 0, ObjectId block = 0) {
        return Add("INSERT", {Group::Str(2, name), Group::Pt(10, at.x, at.y, at.z), Group::Real(41, sx), Group::Real(42, sy),
                              Group::Real(43, 1), Group::Real(50, rot)},
                   block);
    }
    ObjectId Lwpolyline(const std::vector<std::array<double, 3>> &v, bool closed, GroupList extra = {}) {
        GroupList g{Group::Int(90, int64_t(v.size())), Group::Int(70, closed ? 1 : 0)};
        g.insert(g.end(), extra.begin(), extra.end());
        for (auto &p : v) {
            g.push_back(Group::Pt(10, p[0], p[1]));
            g.push_back(Group::Real(42, p[2]));   // bulge
        }
        return Add("LWPOLYLINE", g);
    }

private:
    std::unique_ptr<Database> db_;
    ObjectId ms_;
};

void ExpectBox(const Extents &e, Vec3 lo, Vec3 hi, double eps = kEps) {
    ASSERT_TRUE(e.valid);
    EXPECT_NEAR(e.min[0], lo.x, eps);
    EXPECT_NEAR(e.min[1], lo.y, eps);
    EXPECT_NEAR(e.min[2], lo.z, eps);
    EXPECT_NEAR(e.max[0], hi.x, eps);
    EXPECT_NEAR(e.max[1], hi.y, eps);
    EXPECT_NEAR(e.max[2], hi.z, eps);
}

Extents Ext(Database &db, ObjectId id) {
    Extents e;
    EntityExtents(db, id, &e);
    return e;
}

}  // namespace

TEST(GeometryExtents, SimpleEntitiesByType) {
    Drawing d;
    const double s2 = std::sqrt(0.5);
    struct Case {
        const char *name;
        ObjectId id;
        Vec3 lo, hi;
    };
    std::vector<Case> cases = {
        {"line", d.Line({1, 2, 3}, {-4, 5, 0}), {-4, 2, 0}, {1, 5, 3}},
        {"point", d.Add("POINT", {Group::Pt(10, 7, 8, 9)}), {7, 8, 9}, {7, 8, 9}},
        {"circle", d.Circle({1, 1, 0}, 2), {-1, -1, 0}, {3, 3, 0}},
        // 45 to 135 degrees passes the top only
        {"arc", d.Add("ARC", {Group::Pt(10, 0, 0), Group::Real(40, 2), Group::Real(50, 45), Group::Real(51, 135)}),
         {-2 * s2, 2 * s2, 0}, {2 * s2, 2, 0}},
        // 300 to 30 degrees wraps through 0
        {"arc across zero",
         d.Add("ARC", {Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Real(50, 300), Group::Real(51, 30)}),
         {0.5, -std::sqrt(0.75), 0}, {1, 0.5, 0}},
        // major axis along (3,4), ratio 0.5: half-widths sqrt(3^2+(0.5*4)^2), sqrt(4^2+(0.5*3)^2)
        {"ellipse", d.Add("ELLIPSE", {Group::Pt(10, 0, 0), Group::Pt(11, 3, 4), Group::Pt(210, 0, 0, 1), Group::Real(40, 0.5),
                                      Group::Real(41, 0), Group::Real(42, 2 * kPi)}),
         {-std::sqrt(13.0), -std::sqrt(18.25), 0}, {std::sqrt(13.0), std::sqrt(18.25), 0}},
        {"half ellipse", d.Add("ELLIPSE", {Group::Pt(10, 0, 0), Group::Pt(11, 2, 0), Group::Real(40, 0.5),
                                           Group::Real(41, 0), Group::Real(42, kPi)}),
         {-2, 0, 0}, {2, 1, 0}},
        {"solid", d.Add("SOLID", {Group::Pt(10, 0, 0), Group::Pt(11, 4, 0), Group::Pt(12, 0, 3), Group::Pt(13, 4, 3)}),
         {0, 0, 0}, {4, 3, 0}},
        {"3dface", d.Add("3DFACE", {Group::Pt(10, 0, 0, 0), Group::Pt(11, 1, 0, 5), Group::Pt(12, 1, 1, 0), Group::Pt(13, 0, 1, 0)}),
         {0, 0, 0}, {1, 1, 5}},
        {"leader", d.Add("LEADER", {Group::Int(76, 3), Group::Pt(10, 0, 0), Group::Pt(10, 5, 5), Group::Pt(10, 8, 5)}),
         {0, 0, 0}, {8, 5, 0}},
        // 100 x 50 pixels of 0.1: the frame starts half a pixel before the insertion point
        {"image", d.Add("IMAGE", {Group::Pt(10, 10, 10), Group::Pt(11, 0.1, 0), Group::Pt(12, 0, 0.1), Group::Pt(13, 100, 50)}),
         {9.95, 9.95, 0}, {19.95, 14.95, 0}},
        {"viewport", d.Add("VIEWPORT", {Group::Pt(10, 5, 5), Group::Real(40, 4), Group::Real(41, 2), Group::Int(69, 2)}),
         {3, 4, 0}, {7, 6, 0}},
        // quadratic Bezier (0,0) (1,2) (2,0): the top of the curve is y = 1
        {"spline", d.Add("SPLINE", {Group::Int(70, 8), Group::Int(71, 2), Group::Int(72, 6), Group::Int(73, 3),
                                    Group::Real(40, 0), Group::Real(40, 0), Group::Real(40, 0), Group::Real(40, 1),
                                    Group::Real(40, 1), Group::Real(40, 1), Group::Pt(10, 0, 0), Group::Pt(10, 1, 2),
                                    Group::Pt(10, 2, 0)}),
         {0, 0, 0}, {2, 1, 0}},
        // a spline with a broken knot vector falls back to its control points
        {"bad spline", d.Add("SPLINE", {Group::Int(71, 3), Group::Real(40, 1), Group::Pt(10, -1, 0), Group::Pt(10, 3, 7)}),
         {-1, 0, 0}, {3, 7, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectBox(Ext(d.db(), c.id), c.lo, c.hi);
    }
    // a ray has no extents
    ObjectId ray = d.Add("RAY", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)});
    Extents e;
    EXPECT_FALSE(EntityExtents(d.db(), ray, &e));
    EXPECT_FALSE(e.valid);
    EXPECT_FALSE(EntityExtents(d.db(), 999999, &e));
}

TEST(GeometryExtents, BulgeArcsAreExact) {
    Drawing d;
    struct Case {
        double bulge;
        double ylo, yhi;
    };
    // chord (0,0)-(2,0): bulge 1 is a half circle below (counter-clockwise),
    // -1 above; bulge 0.5 has sagitta 0.5
    for (Case c : {Case{1, -1, 0}, Case{-1, 0, 1}, Case{0.5, -0.5, 0}, Case{-0.5, 0, 0.5}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.bulge);
        ObjectId id = d.Lwpolyline({{0, 0, c.bulge}, {2, 0, 0}}, false);
        ExpectBox(Ext(d.db(), id), {0, c.ylo, 0}, {2, c.yhi, 0});
    }
    // a bulge of 3 turns through more than a half circle: it overshoots the chord ends
    double b = 3, r = 2 * (1 + b * b) / (4 * b), cy = (1 - b * b) / (4 * b) * 2;   // centre (1, cy)
    ObjectId big = d.Lwpolyline({{0, 0, b}, {2, 0, 0}}, false);
    ExpectBox(Ext(d.db(), big), {1 - r, cy - r, 0}, {1 + r, 0, 0});
    // closed polyline: the closing segment carries the last vertex's bulge
    ObjectId closed = d.Lwpolyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}}, true);
    // closing chord (2,2)->(0,0), bulge 1: half circle of radius sqrt(2) around
    // (1,1), counter-clockwise from 45 to 225 degrees (the upper left side)
    ExpectBox(Ext(d.db(), closed), {1 - std::sqrt(2.0), 0, 0}, {2, 1 + std::sqrt(2.0), 0});
}

TEST(GeometryExtents, ObjectCoordinateSystems) {
    Drawing d;
    // normal (0,0,-1): the OCS x axis is the world -x
    ObjectId flipped = d.Add("CIRCLE", {Group::Pt(10, 5, 0, 2), Group::Real(40, 1), Group::Pt(210, 0, 0, -1)});
    ExpectBox(Ext(d.db(), flipped), {-6, -1, -2}, {-4, 1, -2});
    // normal (1,0,0): OCS x is world y, OCS y is world z
    ObjectId side = d.Add("CIRCLE", {Group::Pt(10, 0, 0, 3), Group::Real(40, 2), Group::Pt(210, 1, 0, 0)});
    ExpectBox(Ext(d.db(), side), {3, -2, -2}, {3, 2, 2});
    ObjectId quarter = d.Add("ARC", {Group::Pt(10, 0, 0, 0), Group::Real(40, 2), Group::Real(50, 0), Group::Real(51, 90),
                                     Group::Pt(210, 1, 0, 0)});
    ExpectBox(Ext(d.db(), quarter), {0, 0, 0}, {0, 2, 2});
    // a light-weight polyline on the side plane at elevation 4 (OCS z = world x)
    ObjectId lw = d.Lwpolyline({{0, 0, 0}, {1, 1, 0}}, false, {Group::Real(38, 4), Group::Pt(210, 1, 0, 0)});
    ExpectBox(Ext(d.db(), lw), {4, 0, 0}, {4, 1, 1});

    Vec3 ax, ay, az;
    ArbitraryAxis(Vec3(0, 0, -1), &ax, &ay, &az);
    EXPECT_NEAR(ax.x, -1, kEps);
    EXPECT_NEAR(ay.y, 1, kEps);
    Vec3 n(0.3, -0.4, 0.5);
    Vec3 p(1.5, -2, 7);
    Vec3 back = OcsToWcs(WcsToOcs(p, n), n);
    EXPECT_NEAR(back.x, p.x, kEps);
    EXPECT_NEAR(back.y, p.y, kEps);
    EXPECT_NEAR(back.z, p.z, kEps);
}

TEST(GeometryExtents, TextBoxesAndPlacement) {
    PlainTextModel plain;
    Drawing d;
    // "ABC" at height 2: 3 characters of 0.9 * 2
    GroupList t{Group::Pt(10, 10, 20), Group::Real(40, 2), Group::Str(1, "ABC")};
    double ll[3], ur[3];
    ASSERT_TRUE(TextBox(t, ll, ur));
    EXPECT_NEAR(ll[0], 0, kEps);
    EXPECT_NEAR(ll[1], 0, kEps);
    EXPECT_NEAR(ur[0], 5.4, kEps);
    EXPECT_NEAR(ur[1], 2, kEps);
    // the width follows the width factor in proportion
    GroupList wide = t;
    wide.push_back(Group::Real(41, 1.5));
    ASSERT_TRUE(TextBox(wide, ll, ur));
    EXPECT_NEAR(ur[0] - ll[0], 5.4 * 1.5, kEps);
    // control codes: %%d is one character, %%u nothing
    GroupList codes{Group::Real(40, 1), Group::Str(1, "%%u45%%d")};
    ASSERT_TRUE(TextBox(codes, ll, ur));
    EXPECT_NEAR(ur[0], 3 * 0.9, kEps);
    // backward text runs to the left of its start
    GroupList back = t;
    back.push_back(Group::Int(71, 2));
    ASSERT_TRUE(TextBox(back, ll, ur));
    EXPECT_NEAR(ll[0], -5.4, kEps);
    EXPECT_NEAR(ur[0], 0, kEps);
    GroupList none{Group::Real(40, 1)};
    EXPECT_FALSE(TextBox(none, ll, ur));

    // placed texts: left at 10, centred and right-justified at 11, rotated
    struct Case {
        const char *name;
        GroupList g;
        Vec3 lo, hi;
    };
    std::vector<Case> cases = {
        {"left", {Group::Pt(10, 10, 20), Group::Real(40, 2), Group::Str(1, "ABC")}, {10, 20, 0}, {15.4, 22, 0}},
        {"centre", {Group::Pt(10, 0, 0), Group::Pt(11, 10, 20), Group::Real(40, 2), Group::Str(1, "ABC"), Group::Int(72, 1)},
         {7.3, 20, 0}, {12.7, 22, 0}},
        {"right top", {Group::Pt(10, 0, 0), Group::Pt(11, 10, 20), Group::Real(40, 2), Group::Str(1, "ABC"), Group::Int(72, 2),
                       Group::Int(73, 3)},
         {4.6, 18, 0}, {10, 20, 0}},
        {"middle", {Group::Pt(11, 10, 20), Group::Real(40, 2), Group::Str(1, "ABC"), Group::Int(72, 4)}, {7.3, 19, 0},
         {12.7, 21, 0}},
        {"rotated 90", {Group::Pt(10, 10, 20), Group::Real(40, 2), Group::Str(1, "ABC"), Group::Real(50, 90)}, {8, 20, 0},
         {10, 25.4, 0}},
        // aligned: the text spans 10 to 11 and its height scales with it (8 / 5.4)
        {"aligned", {Group::Pt(10, 0, 0), Group::Pt(11, 8, 0), Group::Real(40, 2), Group::Str(1, "ABC"), Group::Int(72, 3)},
         {0, 0, 0}, {8, 2 * 8 / 5.4, 0}},
        {"fit", {Group::Pt(10, 0, 0), Group::Pt(11, 0, 8), Group::Real(40, 2), Group::Str(1, "ABC"), Group::Int(72, 5)},
         {-2, 0, 0}, {0, 8, 0}},
        // MTEXT: two paragraphs, top-left attachment at (0,10): height 1 + 5/3
        {"mtext", {Group::Pt(10, 0, 10), Group::Real(40, 1), Group::Int(71, 1), Group::Str(1, "{\\fArial;AB}\\PABCD")},
         {0, 10 - (1 + 5.0 / 3), 0}, {3.6, 10, 0}},
        {"mtext centred", {Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Int(71, 5), Group::Str(1, "ABCD")}, {-1.8, -0.5, 0},
         {1.8, 0.5, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObjectId id = d.Add(std::string(c.name).rfind("mtext", 0) == 0 ? "MTEXT" : "TEXT", c.g);
        ExpectBox(Ext(d.db(), id), c.lo, c.hi);
    }
    // attributes justify by 74, attribute definitions outside blocks show their tag
    ObjectId attdef = d.Add("ATTDEF", {Group::Pt(10, 0, 0), Group::Pt(11, 0, 0), Group::Real(40, 1), Group::Str(1, "X"),
                                       Group::Str(2, "TAGNAME"), Group::Int(74, 3), Group::Int(73, 0)});
    ExpectBox(Ext(d.db(), attdef), {0, -1, 0}, {7 * 0.9, 0, 0});
}

TEST(GeometryExtents, TextControlCodes) {
    EXPECT_EQ(VisibleText("45%%d %%p0.1 %%c5 %%%"), "45* *0.1 *5 %");
    EXPECT_EQ(VisibleText("%%uA%%u%%o%%kB%%065"), "AB*");
    EXPECT_EQ(VisibleText("\\U+0041\\U+4E2D"), "A\xA1\x40");
    // a double-byte character whose trail byte is a backslash stays whole
    EXPECT_EQ(MTextLines("\xA5\\\\P"), (std::vector<std::string>{"\xA5\\", ""}));
    EXPECT_EQ(MTextLines("{\\fArial|b1;Bold}\\Pline\\~2\\{x\\}"),
              (std::vector<std::string>{"Bold", "line 2{x}"}));
    EXPECT_EQ(MTextLines("\\A1;\\H2.5x;\\C1;a\\S1/25;b\\Lc\\l"), (std::vector<std::string>{"a25bc"}));
    EXPECT_EQ(MTextLines("x\\S12^"), (std::vector<std::string>{"x12"}));   // an unfinished stack
    EXPECT_EQ(MTextLines("tail\\"), (std::vector<std::string>{"tail\\"}));
}

TEST(GeometryExtents, TextMeasureCanBeReplaced) {
    PlainTextModel plain;
    GroupList t{Group::Real(40, 2), Group::Str(1, "ABC")};
    SetTextMeasure([](const std::string &s, const std::string &) { return 0.5 * double(s.size()); });
    double ll[3], ur[3];
    ASSERT_TRUE(TextBox(t, ll, ur));
    EXPECT_NEAR(ur[0], 3.0, kEps);
    SetTextMeasure(nullptr);
    ASSERT_TRUE(TextBox(t, ll, ur));
    EXPECT_NEAR(ur[0], 5.4, kEps);
    // a double-byte character is one full-width glyph
    GroupList big5{Group::Real(40, 1), Group::Str(1, "\xA4\xA4" "A")};
    ASSERT_TRUE(TextBox(big5, ll, ur));
    EXPECT_NEAR(ur[0], 1.9, kEps);
}

TEST(GeometryExtents, InsertsTransformTheirBlock) {
    PlainTextModel plain;
    Drawing d;
    ObjectId blk = d.Block("B", {1, 1, 0});
    d.Line({1, 1, 0}, {3, 1, 0}, blk);
    // scale 2, rotation 90 about the base point (1,1) placed at (10,10)
    ObjectId ins = d.Insert("B", {10, 10, 0}, 2, 2, 90);
    ExpectBox(Ext(d.db(), ins), {10, 10, 0}, {10, 14, 0});
    Mat4 m;
    ASSERT_TRUE(InsertTransform(d.db(), *d.db().Get(ins), &m));
    Vec3 p = m.Point(Vec3(3, 1, 0));
    EXPECT_NEAR(p.x, 10, kEps);
    EXPECT_NEAR(p.y, 14, kEps);

    // a unit circle scaled (2,1) and turned 45 degrees is an ellipse: its box
    // is tight (half-width sqrt(2.5)), not the turned box of the circle's box
    ObjectId round = d.Block("ROUND");
    d.Circle({0, 0, 0}, 1, round);
    ObjectId turned = d.Insert("ROUND", {0, 0, 0}, 2, 1, 45);
    double h = std::sqrt(2.5);
    ExpectBox(Ext(d.db(), turned), {-h, -h, 0}, {h, h, 0});

    // mirrored (negative x scale)
    ObjectId mirrored = d.Insert("B", {0, 0, 0}, -1, 1, 0);
    ExpectBox(Ext(d.db(), mirrored), {-2, 0, 0}, {0, 0, 0});

    // extrusion (0,0,-1): the insertion point and the block's x axis are mirrored in x
    ObjectId under = d.Add("INSERT", {Group::Str(2, "B"), Group::Pt(10, 10, 0, 0), Group::Pt(210, 0, 0, -1)});
    ExpectBox(Ext(d.db(), under), {-12, 0, 0}, {-10, 0, 0});

    // nested: OUTER holds B at (100,0); OUTER placed at (0,50) with scale 3
    ObjectId outer = d.Block("OUTER");
    d.Insert("B", {100, 0, 0}, 1, 1, 0, outer);
    ObjectId nested = d.Insert("OUTER", {0, 50, 0}, 3, 3, 0);
    ExpectBox(Ext(d.db(), nested), {300, 50, 0}, {306, 50, 0});

    // attributes follow their insert and widen its box
    ObjectId withAttr = d.Insert("B", {0, -10, 0});
    d.db().Get(withAttr)->groups.push_back(Group::Int(66, 1));
    d.Add("ATTRIB", {Group::Pt(10, 0, -20), Group::Real(40, 1), Group::Str(1, "VALUE"), Group::Str(2, "TAG")}, 0, withAttr);
    d.Add("SEQEND", {}, 0, withAttr);
    ExpectBox(Ext(d.db(), withAttr), {0, -20, 0}, {4.5, -10, 0});

    // a multiple insert: 3 columns 10 apart, 2 rows 5 apart
    ObjectId grid = d.Add("INSERT", {Group::Str(2, "B"), Group::Pt(10, 0, 0), Group::Int(70, 3), Group::Int(71, 2),
                                     Group::Real(44, 10), Group::Real(45, 5)});
    ExpectBox(Ext(d.db(), grid), {0, 0, 0}, {22, 5, 0});

    // an insert of a missing block has no extents
    ObjectId missing = d.Insert("NOPE", {0, 0, 0});
    Extents e;
    EXPECT_FALSE(EntityExtents(d.db(), missing, &e));
}

TEST(GeometryExtents, SelfReferencingBlocksEnd) {
    Drawing d;
    ObjectId a = d.Block("A");
    ObjectId b = d.Block("B2");
    d.Line({0, 0, 0}, {1, 0, 0}, a);
    d.Insert("B2", {5, 0, 0}, 1, 1, 30, a);   // turned: expanded one by one
    d.Insert("A", {0, 5, 0}, 1, 1, 30, b);    // and back again
    d.Insert("A", {0, 0, 0}, 1, 1, 0, a);     // and itself
    d.Line({0, 0, 0}, {0, 1, 0}, b);
    ObjectId ins = d.Insert("A", {0, 0, 0});
    Extents e;
    EXPECT_TRUE(EntityExtents(d.db(), ins, &e));
    const double pt[3] = {0.5, 0, 0};
    EXPECT_EQ(PickEntity(d.db(), 0, pt, 0.01), ins);
}

TEST(GeometryExtents, HatchAndHeavyPolylines) {
    Drawing d;
    // a hatch bounded by a polyline path with a bulge and by an edge path with an arc
    ObjectId hatch = d.Add("HATCH", {Group::Pt(10, 0, 0, 0), Group::Pt(210, 0, 0, 1), Group::Str(2, "SOLID"), Group::Int(70, 1),
                                     Group::Int(71, 0), Group::Int(91, 2),
                                     // path 1: a circle of radius 2 around (2,0) as two bulge-1 halves
                                     Group::Int(92, 2), Group::Int(72, 1), Group::Int(73, 1), Group::Int(93, 2),
                                     Group::Pt(10, 0, 0), Group::Real(42, 1), Group::Pt(10, 4, 0), Group::Real(42, 1),
                                     Group::Int(97, 0),
                                     // path 2: edges: a line and an arc around (10,0) radius 1 from 0 to 180
                                     Group::Int(92, 1), Group::Int(93, 2), Group::Int(72, 1), Group::Pt(10, 9, 0),
                                     Group::Pt(11, 11, 0), Group::Int(72, 2), Group::Pt(10, 10, 0), Group::Real(40, 1),
                                     Group::Real(50, 0), Group::Real(51, 180), Group::Int(73, 1), Group::Int(97, 0),
                                     Group::Int(75, 0), Group::Int(76, 1), Group::Int(98, 0)});
    ExpectBox(Ext(d.db(), hatch), {0, -2, 0}, {11, 2, 0});

    // a 2D polyline with a bulge, vertices as sub-entities, at elevation 3
    ObjectId pl = d.Add("POLYLINE", {Group::Int(66, 1), Group::Pt(10, 0, 0, 3), Group::Int(70, 0)});
    ObjectId v1 = d.Add("VERTEX", {Group::Pt(10, 0, 0), Group::Real(42, 1)}, 0, pl);
    d.Add("VERTEX", {Group::Pt(10, 2, 0)}, 0, pl);
    d.Add("SEQEND", {}, 0, pl);
    ExpectBox(Ext(d.db(), pl), {0, -1, 3}, {2, 0, 3});
    // moving a vertex changes its polyline
    GroupList g = d.db().Get(v1)->groups;
    FindGroup(g, 10)->point = {-2, 0, 0};
    d.db().SetGroups(v1, g);
    ExpectBox(Ext(d.db(), pl), {-2, -2, 3}, {2, 0, 3});

    // 3D polyline
    ObjectId p3 = d.Add("POLYLINE", {Group::Int(66, 1), Group::Int(70, 8)});
    d.Add("VERTEX", {Group::Pt(10, 0, 0, -1), Group::Int(70, 32)}, 0, p3);
    d.Add("VERTEX", {Group::Pt(10, 1, 2, 5), Group::Int(70, 32)}, 0, p3);
    d.Add("SEQEND", {}, 0, p3);
    ExpectBox(Ext(d.db(), p3), {0, 0, -1}, {1, 2, 5});

    // a 2 x 2 polygon mesh
    ObjectId mesh = d.Add("POLYLINE", {Group::Int(66, 1), Group::Int(70, 16), Group::Int(71, 2), Group::Int(72, 2)});
    for (auto p : {Vec3(0, 0, 0), Vec3(0, 1, 1), Vec3(1, 0, 2), Vec3(1, 1, 3)})
        d.Add("VERTEX", {Group::Pt(10, p.x, p.y, p.z), Group::Int(70, 64)}, 0, mesh);
    d.Add("SEQEND", {}, 0, mesh);
    ExpectBox(Ext(d.db(), mesh), {0, 0, 0}, {1, 1, 3});
}

TEST(GeometryExtents, DimensionsUseTheirBlock) {
    PlainTextModel plain;
    Drawing d;
    ObjectId blk = d.Block("*D1");
    d.Line({0, 0, 0}, {10, 0, 0}, blk);
    d.Add("MTEXT", {Group::Pt(10, 5, 1), Group::Real(40, 1), Group::Int(71, 8), Group::Str(1, "10")}, blk);
    ObjectId dim = d.Add("DIMENSION", {Group::Str(2, "*D1"), Group::Pt(10, 10, 0), Group::Pt(11, 5, 1), Group::Int(70, 32),
                                       Group::Pt(13, 0, -5), Group::Pt(14, 10, -5)});
    ExpectBox(Ext(d.db(), dim), {0, 0, 0}, {10, 2, 0});
    // without its block: the definition points
    ObjectId bare = d.Add("DIMENSION", {Group::Str(2, "*D99"), Group::Pt(10, 10, 0), Group::Pt(11, 5, 1),
                                        Group::Pt(13, 0, -5), Group::Pt(14, 10, -5)});
    ExpectBox(Ext(d.db(), bare), {0, -5, 0}, {10, 1, 0});
}

TEST(GeometryLength, CurvesByType) {
    Drawing d;
    struct Case {
        const char *name;
        ObjectId id;
        double len;
        double eps;
    };
    const double r2 = std::sqrt(2.0);
    std::vector<Case> cases = {
        {"line", d.Line({0, 0, 0}, {3, 4, 12}), 13, kEps},
        {"arc", d.Add("ARC", {Group::Pt(10, 0, 0), Group::Real(40, 2), Group::Real(50, 350), Group::Real(51, 80)}), kPi, kEps},
        {"circle", d.Circle({5, 5, 0}, 1), 2 * kPi, kEps},
        // (0,0)-(2,0) bulge 1 is a half circle of radius 1; then (2,0)-(2,3)
        {"lwpolyline", d.Lwpolyline({{0, 0, 1}, {2, 0, 0}, {2, 3, 0}}, false), kPi + 3, kEps},
        // closed square with one bulge -tan(22.5 deg) side (90 degree arc on a chord of 1)
        {"closed lwpolyline", d.Lwpolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, -std::tan(kPi / 8)}}, true),
         3 + kPi / 2 * (1 / r2), kEps},
        {"ellipse as circle", d.Add("ELLIPSE", {Group::Pt(10, 0, 0), Group::Pt(11, 3, 0), Group::Real(40, 1)}), 6 * kPi, 1e-9},
        // perimeter of the ellipse with semi-axes 2 and 1
        {"ellipse", d.Add("ELLIPSE", {Group::Pt(10, 0, 0), Group::Pt(11, 0, 2), Group::Real(40, 0.5)}), 9.688448220547675, 1e-9},
        {"quarter ellipse", d.Add("ELLIPSE", {Group::Pt(10, 0, 0), Group::Pt(11, 0, 2), Group::Real(40, 0.5),
                                              Group::Real(41, 0), Group::Real(42, kPi / 2)}),
         9.688448220547675 / 4, 1e-9},
        // degree 1 spline: its control polygon
        {"linear spline", d.Add("SPLINE", {Group::Int(71, 1), Group::Real(40, 0), Group::Real(40, 0), Group::Real(40, 1),
                                           Group::Real(40, 2), Group::Real(40, 2), Group::Pt(10, 0, 0), Group::Pt(10, 3, 4),
                                           Group::Pt(10, 3, 0)}),
         9, 1e-9},
        // quadratic Bezier (0,0) (1,1) (2,0): (sqrt(8) + 2 ln(1 + sqrt(2))) / 2
        {"quadratic spline", d.Add("SPLINE", {Group::Int(71, 2), Group::Real(40, 0), Group::Real(40, 0), Group::Real(40, 0),
                                              Group::Real(40, 1), Group::Real(40, 1), Group::Real(40, 1), Group::Pt(10, 0, 0),
                                              Group::Pt(10, 1, 1), Group::Pt(10, 2, 0)}),
         (std::sqrt(8.0) + 2 * std::log(1 + std::sqrt(2.0))) / 2, 1e-5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double len = -1;
        ASSERT_TRUE(CurveLength(d.db(), c.id, &len));
        EXPECT_NEAR(len, c.len, c.eps);
    }
    // heavy polyline, closed, with vertices as sub-entities
    ObjectId pl = d.Add("POLYLINE", {Group::Int(66, 1), Group::Int(70, 1)});
    for (auto p : {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 3, 0)}) d.Add("VERTEX", {Group::Pt(10, p.x, p.y, 0)}, 0, pl);
    d.Add("SEQEND", {}, 0, pl);
    double len = 0;
    ASSERT_TRUE(CurveLength(d.db(), pl, &len));
    EXPECT_NEAR(len, 12, kEps);
    // no length for texts, meshes, rays
    ObjectId text = d.Add("TEXT", {Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Str(1, "A")});
    ObjectId ray = d.Add("RAY", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)});
    ObjectId mesh = d.Add("POLYLINE", {Group::Int(66, 1), Group::Int(70, 16), Group::Int(71, 1), Group::Int(72, 2)});
    EXPECT_FALSE(CurveLength(d.db(), text, &len));
    EXPECT_FALSE(CurveLength(d.db(), ray, &len));
    EXPECT_FALSE(CurveLength(d.db(), mesh, &len));
}

TEST(GeometryTransform, MatricesAndInverse) {
    Mat4 m = Translation(Vec3(1, 2, 3)) * RotationZ(Radians(30)) * Scaling(2, -3, 4);
    Mat4 inv;
    ASSERT_TRUE(Invert(m, &inv));
    Mat4 id = m * inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1 : 0, 1e-12);
    EXPECT_FALSE(Invert(Scaling(1, 0, 1), &inv));
    EXPECT_TRUE(RotationZ(Radians(90)).KeepsAxes());
    EXPECT_FALSE(RotationZ(Radians(30)).KeepsAxes());
    Vec3 p = RotationZ(Radians(90)).Point(Vec3(1, 0, 0));
    EXPECT_EQ(p.x, 0);   // quarter turns are exact
    EXPECT_EQ(p.y, 1);
}

TEST(GeometryExtents, MalformedEntitiesNeitherCrashNorHang) {
    PlainTextModel plain;
    Drawing d;
    const double nan = std::nan(""), inf = HUGE_VAL;
    ObjectId blk = d.Block("ONE");
    d.Line({0, 0, 0}, {1, 0, 0}, blk);
    std::vector<ObjectId> ids = {
        d.Add("LINE", {}),
        d.Add("ARC", {Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Real(50, inf), Group::Real(51, nan)}),
        d.Add("LWPOLYLINE", {Group::Real(42, 5), Group::Int(90, 1000000), Group::Pt(10, 1, 1), Group::Real(42, inf)}),
        d.Add("ELLIPSE", {Group::Pt(10, 0, 0), Group::Pt(11, 0, 0), Group::Real(40, 0)}),
        d.Add("SPLINE", {Group::Int(71, 100000), Group::Real(40, nan), Group::Pt(10, 0, 0), Group::Pt(10, 1, 1)}),
        d.Add("TEXT", {Group::Pt(10, 0, 0), Group::Real(40, nan), Group::Real(41, -1), Group::Real(50, 1e300),
                       Group::Real(51, 90), Group::Str(1, "%%")}),
        d.Add("MTEXT", {Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Int(71, 99), Group::Str(1, "a\\fArial\\S1/2\\")}),
        d.Add("HATCH", {Group::Int(91, 1000000), Group::Int(92, 2), Group::Int(93, 5), Group::Pt(10, 0, 0)}),
        d.Add("HATCH", {Group::Int(91, 3), Group::Int(92, 0), Group::Int(93, 1000), Group::Int(72, 4), Group::Int(94, 3)}),
        d.Add("IMAGE", {Group::Pt(10, 0, 0), Group::Pt(13, nan, 1e308)}),
        d.Add("INSERT", {Group::Str(2, "ONE"), Group::Pt(10, 0, 0), Group::Real(41, nan)}),
        d.Add("INSERT", {Group::Str(2, ""), Group::Pt(10, 0, 0)}),
        d.Add("VIEWPORT", {Group::Pt(10, 0, 0), Group::Real(40, -5)}),
        d.Add("SOLID", {Group::Pt(10, 0, 0)}),
    };
    ObjectId unknown = d.Add("UNKNOWN_THING", {Group::Pt(10, 3, 3)});
    ids.push_back(unknown);
    // a polygon mesh claiming far more vertices than it has, a face past the end
    ObjectId mesh = d.Add("POLYLINE", {Group::Int(66, 1), Group::Int(70, 16), Group::Int(71, 32767), Group::Int(72, 32767)});
    d.Add("VERTEX", {Group::Pt(10, 0, 0), Group::Int(70, 64)}, 0, mesh);
    d.Add("VERTEX", {Group::Pt(10, 1, 0), Group::Int(70, 64)}, 0, mesh);
    ObjectId face = d.Add("POLYLINE", {Group::Int(66, 1), Group::Int(70, 64)});
    d.Add("VERTEX", {Group::Pt(10, 0, 0), Group::Int(70, 192)}, 0, face);
    d.Add("VERTEX", {Group::Pt(10, 0, 0), Group::Int(70, 128), Group::Int(71, 1), Group::Int(72, -7), Group::Int(73, 300)}, 0, face);
    ids.push_back(mesh);
    ids.push_back(face);
    // 32767 x 32767 copies of a unit line, one apart
    ObjectId many = d.Add("INSERT", {Group::Str(2, "ONE"), Group::Pt(10, 0, 0), Group::Int(70, 32767), Group::Int(71, 32767),
                                     Group::Real(44, 1), Group::Real(45, 1)});
    ids.push_back(many);

    for (ObjectId id : ids) {
        Extents e;
        EntityExtents(d.db(), id, &e);
        if (e.valid) {
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(e.min[k]) && std::isfinite(e.max[k])) << id;
        }
        double len;
        CurveLength(d.db(), id, &len);
    }
    NestedPick pick;
    for (double x : {0.0, 0.5, 1.0, 3.0}) {
        double p[3] = {x, x, 0};
        PickNested(d.db(), 0, p, 0.1, &pick);
    }
    double a[3] = {-1e6, -1e6, 0}, b[3] = {1e6, 1e6, 0};
    std::vector<ObjectId> all = SelectWindow(d.db(), 0, a, b, true);
    EXPECT_TRUE(std::find(all.begin(), all.end(), many) != all.end());
    // the copies' extents come from the corner copies
    ExpectBox(Ext(d.db(), many), {0, 0, 0}, {32767, 32766, 0});
    // an unknown type stands at its point; a line without points at the origin
    ExpectBox(Ext(d.db(), unknown), {3, 3, 0}, {3, 3, 0});
    ExpectBox(Ext(d.db(), ids[0]), {0, 0, 0}, {0, 0, 0});
    // a scale that is no number counts as 1
    ExpectBox(Ext(d.db(), ids[10]), {0, 0, 0}, {1, 0, 0});
}
