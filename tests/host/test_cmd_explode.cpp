// EXPLODE: inserts (rotated, mirrored, non-uniformly scaled, with attributes
// and nested inserts), polylines, refusals, the previous selection, and a
// run through the real console host.
#include "test_cmd_support.h"

#include <cmath>
#include <string>

using namespace cmd_test;

namespace {

// Fixture for EXPLODE run from a program. ExplodeFromProgram hands the command the object id as a
// ready-made selection, and the tests compare its status with RTNORM.
class Explode : public CommandTest {
protected:
    int ExplodeFromProgram(ObjectId id) { return HostCommands::Get().Feed({T("_explode"), O({id})}); }
};

// Shorthands used by every test. R passes 0 to GroupReal as the fallback, so a missing real group
// reads as 0.
Vec3 P(const DbObject &o, int code) { return PointOf(o.groups, code); }
double R(const DbObject &o, int code) { return GroupReal(o.groups, code, 0); }

// Compares two points component by component within 1e-9; what labels any failing component.
void ExpectNear(const Vec3 &a, const Vec3 &b, const char *what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// A point of an ELLIPSE entity at parameter s.
Vec3 EllipseAt(const DbObject &e, double s) {
    // Group 10 is the centre and group 11 the major axis vector. The minor axis is normal × major
    // scaled by the ratio in group 40. For example, a major axis of (1,0,0), a normal of +Z and a
    // ratio of 0.5 give a minor axis of (0,0.5,0), so s = π/2 lands at centre + (0,0.5,0).
    Vec3 c = P(e, 10), major = P(e, 11), n = ExtrusionOf(e.groups);
    Vec3 minor = Cross(n, major) * R(e, 40);
    return c + major * std::cos(s) + minor * std::sin(s);
}

// The placement the insert of the tests has: block point -> world, written
// out by hand (base point, scales, rotation, insertion point).
struct Placement {
    // Base point (bx,by), scales (sx,sy), rotation in degrees, and insertion point (ix,iy).
    double bx, by, sx, sy, rotDeg, ix, iy;
    Vec3 operator()(double x, double y) const {
        // The order is: subtract the base, scale, rotate, then translate. With
        // {1,1,-2,3,30,10,20}, block point (2,2) gives u = -2 and v = 3. That maps to (10 -
        // 2cos30° - 3sin30°, 20 - 2sin30° + 3cos30°) ≈ (6.768, 21.598).
        double u = (x - bx) * sx, v = (y - by) * sy, a = Radians(rotDeg);
        return Vec3(ix + u * std::cos(a) - v * std::sin(a), iy + u * std::sin(a) + v * std::cos(a), 0);
    }
    // world -> block (the inverse, for checking curves)
    Vec3 Back(const Vec3 &w) const {
        // Undoes the rotation with its transpose and then divides by the scales. It assumes sx and
        // sy are non-zero.
        double a = Radians(rotDeg), dx = w.x - ix, dy = w.y - iy;
        double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
        return Vec3(bx + u / sx, by + v / sy, 0);
    }
};

}  // namespace

// Block B has base (1,1), and the insert scales it by -2 in x, which mirrors it, and by 3 in y,
// rotates it by 30°, and places it at (10,20). Placement m below encodes exactly these numbers.
TEST_F(Explode, RotatedMirroredNonUniformInsertWithAttributesAndNestedInsert) {
    Database &db = Db();
    ObjectId c = db.CreateBlock("C", 0, {0, 0, 0});
    Add("LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, c);
    ObjectId b = db.CreateBlock("B", 0, {1, 1, 0});
    // Colour 0 and linetype BYBLOCK must survive unchanged, because the exploded line keeps its
    // own properties.
    Add("LINE", {Group::Str(8, "0"), Group::Int(62, 0), Group::Str(6, "BYBLOCK"), Group::Pt(10, 1, 1), Group::Pt(11, 3, 2)}, b);
    Add("CIRCLE", {Group::Str(8, "WALLS"), Group::Pt(10, 2, 2), Group::Real(40, 1)}, b);
    Add("ARC", {Group::Str(8, "0"), Group::Pt(10, 1, 1), Group::Real(40, 2), Group::Real(50, 0), Group::Real(51, 90)}, b);
    Add("ATTDEF", {Group::Str(8, "0"), Group::Pt(10, 1, 3), Group::Real(40, 0.5), Group::Str(1, "DEF"), Group::Str(3, "Tag?"),
                   Group::Str(2, "TAG"), Group::Int(70, 0)}, b);
    // Nested insert of C at block point (3,3), with no scale or rotation of its own.
    Add("INSERT", {Group::Str(8, "0"), Group::Str(2, "C"), Group::Pt(10, 3, 3)}, b);

    // Group 66 set to 1 marks that attributes follow this insert. The ATTRIB and SEQEND below are
    // owned by it through the last Add argument.
    ObjectId ins = Add("INSERT", {Group::Str(8, "DOORS"), Group::Int(66, 1), Group::Str(2, "B"), Group::Pt(10, 10, 20),
                                  Group::Real(41, -2), Group::Real(42, 3), Group::Real(43, 1), Group::Real(50, 30)});
    ObjectId attrib = Add("ATTRIB", {Group::Str(8, "DOORS"), Group::Pt(10, 10, 26), Group::Real(40, 1.5), Group::Str(1, "X"),
                   Group::Str(2, "TAG"), Group::Int(70, 0)}, db.ModelSpace(), ins);
    Add("SEQEND", {Group::Str(8, "DOORS")}, db.ModelSpace(), ins);
    // Taken before the explode, so the new objects can be shown to have ids above this count.
    size_t before = db.ObjectCount();

    ASSERT_EQ(ExplodeFromProgram(ins), RTNORM);
    // The command must finish on the one given object rather than wait for more selection.
    EXPECT_FALSE(HostCommands::Get().Active()) << "from a program one item is the whole selection";
    EXPECT_TRUE(db.Get(ins)->erased);
    EXPECT_TRUE(db.Get(attrib)->erased) << "the insert's attributes go with it";
    // The original insert is erased, so the one live INSERT is the nested C brought out into model
    // space.
    EXPECT_EQ(Live("INSERT").size(), 1u);

    Placement m{1, 1, -2, 3, 30, 10, 20};
    // the line keeps its own properties: layer 0, BYBLOCK colour and linetype
    auto lines = Live("LINE");
    ASSERT_EQ(lines.size(), 1u);
    ExpectNear(P(*lines[0], 10), m(1, 1), "line start");
    ExpectNear(P(*lines[0], 11), m(3, 2), "line end");
    EXPECT_EQ(GroupString(lines[0]->groups, 8), "0");
    // The fallback of 256 means a missing group 62 would fail the check instead of passing as 0.
    EXPECT_EQ(GroupInt(lines[0]->groups, 62, 256), 0);
    EXPECT_EQ(GroupString(lines[0]->groups, 6), "BYBLOCK");

    // the circle and the arc come out as ellipses
    auto ellipses = Live("ELLIPSE");
    // The scales differ in magnitude (2 and 3), so a circle cannot stay a circle.
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_TRUE(Live("CIRCLE").empty());
    EXPECT_TRUE(Live("ARC").empty());
    const DbObject *full = nullptr, *part = nullptr;
    // A full ellipse spans 2π between its start and end parameters in groups 41 and 42. The
    // conditional picks which pointer e is assigned to.
    for (auto *e : ellipses) (std::fabs(R(*e, 42) - R(*e, 41) - 2 * kPi) < 1e-12 ? full : part) = e;
    ASSERT_TRUE(full && part);
    EXPECT_EQ(GroupString(full->groups, 8), "WALLS");
    ExpectNear(P(*full, 10), m(2, 2), "ellipse centre");
    // Radius 1 becomes 2 along block x and 3 along block y, so the major axis is 3, the minor axis
    // is 2, and the ratio is 2/3.
    EXPECT_NEAR(R(*full, 40), 2.0 / 3.0, 1e-12) << "minor/major = 2/3";
    // Samples the ellipse and maps each point back into block space, where it must lie at distance
    // 1 from the circle centre (2,2).
    for (double s = 0; s < 6.3; s += 0.7) {
        Vec3 q = m.Back(EllipseAt(*full, s));
        EXPECT_NEAR(std::hypot(q.x - 2, q.y - 2), 1, 1e-9) << "ellipse point on the circle, s=" << s;
    }
    // the mirrored arc runs from the image of its end to the image of its start
    ExpectNear(EllipseAt(*part, R(*part, 41)), m(1, 3), "arc start");
    ExpectNear(EllipseAt(*part, R(*part, 42)), m(3, 1), "arc end");
    // The parameter midpoint must be the image of the block point at 45°: (1,1) + 2·(cos45°,
    // sin45°) = (1+√2, 1+√2).
    ExpectNear(EllipseAt(*part, (R(*part, 41) + R(*part, 42)) / 2), m(1 + std::sqrt(2.0), 1 + std::sqrt(2.0)), "arc middle");
    // The mirror is carried by the ellipse's axes, and the normal is not flipped to -Z.
    ExpectNear(ExtrusionOf(part->groups), Vec3(0, 0, 1), "ellipse normal");

    // the attribute definition comes back, placed, taller, backward
    auto defs = Live("ATTDEF");
    ASSERT_EQ(defs.size(), 1u);
    const DbObject &d = *defs[0];
    ExpectNear(P(d, 10), m(1, 3), "attdef position");
    // Height 0.5 × y scale 3 = 1.5. The width factor is |sx|/|sy| = 2/3, read with a default of 1,
    // and the rotation is the insert's 30°.
    EXPECT_NEAR(R(d, 40), 1.5, 1e-12);
    EXPECT_NEAR(GroupReal(d.groups, 41, 1), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(R(d, 50), 30, 1e-9);
    EXPECT_EQ(GroupInt(d.groups, 71, 0) & 2, 2) << "a mirrored text reads backward";
    EXPECT_EQ(GroupString(d.groups, 2), "TAG");
    EXPECT_EQ(GroupString(d.groups, 1), "DEF");

    // the nested insert is an insert of the parent space with the composed placement
    auto inserts = Live("INSERT");
    // The one live INSERT, as checked above.
    const DbObject &n = *inserts[0];
    EXPECT_EQ(GroupString(n.groups, 2), "C");
    // C's origin, x axis and y axis land at B points (3,3), (4,3) and (3,4), taken through m. This
    // shows the nested placement is composed with the outer one.
    Mat4 t;
    ASSERT_TRUE(InsertTransform(db, n, &t));
    ExpectNear(t.Point(Vec3(0, 0, 0)), m(3, 3), "nested origin");
    ExpectNear(t.Point(Vec3(1, 0, 0)), m(4, 3), "nested x");
    ExpectNear(t.Point(Vec3(0, 1, 0)), m(3, 4), "nested y");
    ExpectNear(ExtrusionOf(n.groups), Vec3(0, 0, 1), "nested insert stays in the XY plane");

    // the new objects are the previous selection, and only they are new
    const auto &prev = Host::Get().previousSelection;
    // The five new objects are the line, two ellipses, the attdef and the nested insert. The
    // ATTRIB is not recreated.
    EXPECT_EQ(prev.size(), 5u);
    for (ObjectId id : prev) EXPECT_GT(id, before);

    // one undo step puts the insert back
    HostCommands::Get().Feed({T("UNDO"), T("1")});
    EXPECT_FALSE(db.Get(ins)->erased);
    EXPECT_FALSE(db.Get(attrib)->erased);
    EXPECT_TRUE(Live("ELLIPSE").empty());
}

TEST_F(Explode, UniformMirrorKeepsArcsAndFlipsTheirEnds) {
    Database &db = Db();
    ObjectId b = db.CreateBlock("A", 0, {0, 0, 0});
    Add("ARC", {Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Real(50, 0), Group::Real(51, 90)}, b);
    Add("CIRCLE", {Group::Pt(10, 1, 0), Group::Real(40, 0.5)}, b);
    // Group 41 = -2 mirrors in x, and with 42 and 43 also 2 the scale magnitude is uniform, so
    // arcs and circles stay arcs and circles.
    ObjectId ins = Add("INSERT", {Group::Str(8, "0"), Group::Str(2, "A"), Group::Pt(10, 5, 5), Group::Real(41, -2),
                                  Group::Real(42, 2), Group::Real(43, 2), Group::Real(50, 90)});
    ASSERT_EQ(ExplodeFromProgram(ins), RTNORM);
    auto arcs = Live("ARC");
    auto circles = Live("CIRCLE");
    ASSERT_EQ(arcs.size(), 1u);
    ASSERT_EQ(circles.size(), 1u);
    // mirror in x then 90 degrees: (1,0) -> (-2,0) -> (0,-2); (0,1) -> (0,2) -> (-2,0)
    const DbObject &a = *arcs[0];
    ExpectNear(P(a, 10), Vec3(5, 5, 0), "arc centre");
    EXPECT_NEAR(R(a, 40), 2, 1e-12);
    // The arc's old start (1,0) ends up at angle 270 and its old end (0,1) at 180. The new
    // counter-clockwise arc therefore runs from 180 to 270.
    EXPECT_NEAR(R(a, 50), 180, 1e-9) << "start: the image of the old end";
    EXPECT_NEAR(R(a, 51), 270, 1e-9) << "end: the image of the old start";
    ExpectNear(ExtrusionOf(a.groups), Vec3(0, 0, 1), "normal stays +Z");
    // (1,0) → (-2,0) → (0,-2), plus (5,5), gives (5,3). The radius is 0.5 × 2 = 1.
    ExpectNear(P(*circles[0], 10), Vec3(5, 3, 0), "circle centre");
    EXPECT_NEAR(R(*circles[0], 40), 1, 1e-12);
}

TEST_F(Explode, ShearedNestedInsertIsCarriedThroughToItsObjects) {
    // a rotated child under a non-uniform parent: no insert can show it
    Database &db = Db();
    ObjectId c = db.CreateBlock("C", 0, {0, 0, 0});
    Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, c);
    ObjectId b = db.CreateBlock("B", 0, {0, 0, 0});
    // C is rotated 45° inside B, and B is scaled 1 by 3. The composed map is a shear, which no
    // insert can express.
    Add("INSERT", {Group::Str(2, "C"), Group::Pt(10, 0, 0), Group::Real(50, 45)}, b);
    ObjectId ins = Add("INSERT", {Group::Str(2, "B"), Group::Pt(10, 0, 0), Group::Real(41, 1), Group::Real(42, 3)});
    ASSERT_EQ(ExplodeFromProgram(ins), RTNORM);
    // Only the line comes out. Its end (1,0) becomes (h,h) after the rotation, then (h,3h) after
    // the y scale, with h = √0.5.
    EXPECT_TRUE(Live("INSERT").empty());
    auto lines = Live("LINE");
    ASSERT_EQ(lines.size(), 1u);
    double h = std::sqrt(0.5);
    ExpectNear(P(*lines[0], 11), Vec3(h, 3 * h, 0), "sheared line end");
}

TEST_F(Explode, PolylinesBecomeLinesAndArcs) {
    Database &db = Db();
    // (0,0) -> (2,0) a clockwise half circle, -> (2,2), closed; widths dropped
    ObjectId pl = Add("LWPOLYLINE", {Group::Str(8, "P"), Group::Int(62, 3), Group::Int(90, 3), Group::Int(70, 1),
                                     Group::Real(43, 0.5), Group::Pt(10, 0, 0), Group::Real(42, -1), Group::Pt(10, 2, 0),
                                     Group::Pt(10, 2, 2)});
    ASSERT_EQ(ExplodeFromProgram(pl), RTNORM);
    EXPECT_TRUE(db.Get(pl)->erased);
    auto arcs = Live("ARC");
    auto lines = Live("LINE");
    ASSERT_EQ(arcs.size(), 1u);
    // The pieces are the arc, then (2,0)→(2,2), then the closing (2,2)→(0,0). lines[1] relies on
    // the lines being made in this order.
    ASSERT_EQ(lines.size(), 2u) << "two straight segments, the closing one included";
    ExpectNear(P(*arcs[0], 10), Vec3(1, 0, 0), "arc centre");
    // A half circle on the chord (0,0)-(2,0) has its centre at the chord midpoint (1,0) and radius
    // 1.
    EXPECT_NEAR(R(*arcs[0], 40), 1, 1e-12);
    // clockwise from (0,0) to (2,0) over the top: counter-clockwise from 0 to 180
    EXPECT_NEAR(R(*arcs[0], 50), 0, 1e-9);
    EXPECT_NEAR(R(*arcs[0], 51), 180, 1e-9);
    EXPECT_EQ(GroupString(arcs[0]->groups, 8), "P");
    EXPECT_EQ(GroupInt(arcs[0]->groups, 62, 0), 3);
    // Layer and colour are carried over to the pieces, but the polyline width is not.
    EXPECT_EQ(FindGroup(arcs[0]->groups, 43), nullptr);
    ExpectNear(P(*lines[1], 10), Vec3(2, 2, 0), "closing segment");
    ExpectNear(P(*lines[1], 11), Vec3(0, 0, 0), "closing segment end");
    // Three pieces are made: one arc and two lines.
    EXPECT_EQ(Host::Get().previousSelection.size(), 3u);
}

TEST_F(Explode, RefusesWhatCannotBeExplodedAndSaysSo) {
    Database &db = Db();
    ObjectId blk = db.CreateBlock("K", 0, {0, 0, 0});
    Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, blk);
    // Block XR is made with flag 4. The second case expects an insert of it to be refused as an
    // external reference.
    ObjectId x = db.CreateBlock("XR", 4, {0, 0, 0});
    (void)x;
    ObjectId fixed = db.CreateBlock("FIXED", 0, {0, 0, 0});
    Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, fixed);
    GroupList rec = db.Get(fixed)->groups;
    // Group 280 = 0 is appended to FIXED's record. The third case expects this block to be refused
    // as not explodable.
    rec.push_back(Group::Int(280, 0));
    db.SetGroups(fixed, rec);
    GroupList lay = DefaultRecordGroups("LAYER", "LOCKED", &db);
    // Layer LOCKED gets flag 70 = 4. The last case expects an insert on it to be reported as being
    // on a locked layer.
    FindGroup(lay, 70)->integer = 4;
    db.AddRecord("LAYER", lay);

    struct Case {
        GroupList insert;
        const char *message;
        bool counted;   // counted among those not exploded (locked ones are reported apart)
    } cases[] = {
        {{Group::Str(2, "K"), Group::Pt(10, 0, 0), Group::Int(70, 2), Group::Int(71, 1), Group::Real(44, 5)},
         "multiple insert", true},
        {{Group::Str(2, "XR"), Group::Pt(10, 0, 0)}, "external reference", true},
        {{Group::Str(2, "FIXED"), Group::Pt(10, 0, 0)}, "cannot be exploded", true},
        {{Group::Str(8, "LOCKED"), Group::Str(2, "K"), Group::Pt(10, 0, 0)}, "1 was on a locked layer.", false},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so each message is checked only against that case's output.
        line.written.clear();
        ObjectId id = Add("INSERT", c.insert);
        ASSERT_EQ(ExplodeFromProgram(id), RTNORM);
        EXPECT_FALSE(db.Get(id)->erased) << c.message;
        EXPECT_NE(line.written.find(c.message), std::string::npos) << line.written;
        // "not able to be exploded" must appear exactly when the case is counted. A locked-layer
        // refusal must not add to that count.
        EXPECT_EQ(line.written.find("not able to be exploded") != std::string::npos, c.counted) << c.message;
    }
    // None of the refused inserts produced a LINE.
    EXPECT_TRUE(Live("LINE").empty());
    // a plain line is not explodable either
    line.written.clear();
    ObjectId l = Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)});
    // The status is not checked here; only the report and the untouched line are.
    ExplodeFromProgram(l);
    EXPECT_FALSE(db.Get(l)->erased);
    EXPECT_NE(line.written.find("1 was not able to be exploded."), std::string::npos);
}

TEST_F(Explode, DimensionsExplodeIntoTheirBlock) {
    Database &db = Db();
    ObjectId d = db.CreateBlock("*D1", 1, {0, 0, 0});
    Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 4, 0)}, d);
    Add("MTEXT", {Group::Pt(10, 2, 1), Group::Real(40, 1), Group::Str(1, "4")}, d);
    // Group 2 names the anonymous block *D1. Exploding the dimension brings out that block's line
    // and mtext.
    ObjectId dim = Add("DIMENSION", {Group::Str(2, "*D1"), Group::Pt(10, 4, 0), Group::Pt(11, 2, 1), Group::Int(70, 1),
                                     Group::Pt(13, 0, 0), Group::Pt(14, 4, 0)});
    ASSERT_EQ(ExplodeFromProgram(dim), RTNORM);
    EXPECT_TRUE(db.Get(dim)->erased);
    EXPECT_EQ(Live("LINE").size(), 1u);
    EXPECT_EQ(Live("MTEXT").size(), 1u);
}

TEST_F(Explode, AtTheConsoleTheSelectionEndsWithEnter) {
    Database &db = Db();
    ObjectId b = db.CreateBlock("B", 0, {0, 0, 0});
    Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, b);
    ObjectId i1 = Add("INSERT", {Group::Str(2, "B"), Group::Pt(10, 0, 0)});
    ObjectId i2 = Add("INSERT", {Group::Str(2, "B"), Group::Pt(10, 0, 5)});
    // Scripted console answers: ALL selects both inserts, and the empty line ends the selection.
    line.lines = {"ALL", ""};
    ASSERT_EQ(HostCommands::Get().RunFromConsole("EXPLODE"), RTNORM);
    EXPECT_TRUE(db.Get(i1)->erased);
    EXPECT_TRUE(db.Get(i2)->erased);
    auto lines = Live("LINE");
    ASSERT_EQ(lines.size(), 2u);
    // The line (0,0)-(1,0) of the insert at (0,5) ends at (1,5).
    ExpectNear(P(*lines[1], 11), Vec3(1, 5, 0), "second insert's line");
}

TEST(ExplodeConsole, ExplodesAnInsertOfADrawingAndSavesTheResult) {
    // a drawing with an insert of a rotated block, exploded through torvel
    auto db = Database::CreateEmpty();
    ObjectId b = db->CreateBlock("DOOR", 0, {0, 0, 0});
    GroupList l = {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 2, 0)};
    NormalizeEntity("LINE", l);
    db->AddEntity("LINE", l, b);
    GroupList a = {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Real(50, 0), Group::Real(51, 90)};
    NormalizeEntity("ARC", a);
    db->AddEntity("ARC", a, b);
    // DOOR is placed at (100,50) and rotated 90°. Its line (0,0)-(2,0) becomes (100,50)-(100,52),
    // so the pick at (100,51.5) in the script lies on it.
    GroupList ins = {Group::Str(8, "DOORS"), Group::Str(2, "DOOR"), Group::Pt(10, 100, 50), Group::Real(50, 90)};
    NormalizeEntity("INSERT", ins);
    db->AddEntity("INSERT", ins, db->ModelSpace());
    std::string error;
    std::string path = testing::TempDir() + "explode_in.dxf";
    // The drawing goes through a saved file, because the host loads it from the given path.
    ASSERT_TRUE(SaveDxfFile(*db, path, &error)) << error;

    tollex_test::HostOptions o;
    o.drawing = path;
    o.load_plugin = false;
    o.script = "explode\n100,51.5\n\n";
    tollex_test::HostRun r = tollex_test::RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    auto out = LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(out) << error;
    int lines = 0, arcs = 0, inserts = 0;
    out->ForEachSpaceEntity([&](const DbObject &e) {
        if (e.type == "LINE") {
            ++lines;
            Vec3 p = PointOf(e.groups, 11);
            EXPECT_NEAR(p.x, 100, 1e-9);
            EXPECT_NEAR(p.y, 52, 1e-9);
            EXPECT_EQ(GroupString(e.groups, 8), "0");
        } else if (e.type == "ARC") {
            ++arcs;
            // Rotating by 90° moves the arc's angles 0 to 90 up to 90 to 180. The fallback of -1
            // makes a missing group fail.
            EXPECT_NEAR(GroupReal(e.groups, 50, -1), 90, 1e-9);
            EXPECT_NEAR(GroupReal(e.groups, 51, -1), 180, 1e-9);
        } else if (e.type == "INSERT") {
            ++inserts;
        }
    });
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(inserts, 0);
}

TEST_F(Explode, SelfNestedShearedBlocksEndWithARefusal) {
    // every level doubles and no insert can show the sheared placement: the
    // work bound ends it, and nothing is changed
    Database &db = Db();
    ObjectId a = db.CreateBlock("A", 0, {0, 0, 0});
    Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, a);
    // Block A holds two inserts of itself, each scaled 0.5 in x and rotated. The entity count
    // doubles per level, and the outer 1 by 2 scale makes every level sheared.
    Add("INSERT", {Group::Str(2, "A"), Group::Pt(10, 0, 0), Group::Real(41, 0.5), Group::Real(50, 45)}, a);
    Add("INSERT", {Group::Str(2, "A"), Group::Pt(10, 1, 0), Group::Real(41, 0.5), Group::Real(50, 30)}, a);
    ObjectId ins = Add("INSERT", {Group::Str(2, "A"), Group::Pt(10, 0, 0), Group::Real(41, 1), Group::Real(42, 2)});
    size_t before = db.ObjectCount();
    ASSERT_EQ(ExplodeFromProgram(ins), RTNORM);
    EXPECT_FALSE(db.Get(ins)->erased);
    // On refusal nothing is added, not even partial results.
    EXPECT_EQ(db.ObjectCount(), before);
    EXPECT_NE(line.written.find("nested too deeply"), std::string::npos) << line.written;
}

TEST_F(Explode, AHugeShearedMultipleInsertInsideIsBounded) {
    Database &db = Db();
    ObjectId c = db.CreateBlock("C", 0, {0, 0, 0});
    Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, c);
    ObjectId b = db.CreateBlock("B", 0, {0, 0, 0});
    // A 45° child under the non-uniform parent must be expanded into lines. Groups 70 and 71 ask
    // for 1000 and 300, 300000 copies in all, which the command refuses to make.
    Add("INSERT", {Group::Str(2, "C"), Group::Pt(10, 0, 0), Group::Real(50, 45), Group::Int(70, 1000),
                   Group::Int(71, 300), Group::Real(44, 2), Group::Real(45, 2)}, b);
    ObjectId ins = Add("INSERT", {Group::Str(2, "B"), Group::Pt(10, 0, 0), Group::Real(41, 1), Group::Real(42, 2)});
    size_t before = db.ObjectCount();
    ASSERT_EQ(ExplodeFromProgram(ins), RTNORM);
    EXPECT_FALSE(db.Get(ins)->erased);
    EXPECT_EQ(db.ObjectCount(), before);
    EXPECT_NE(line.written.find("more objects than one explode can make"), std::string::npos) << line.written;
}

TEST_F(Explode, InPaperSpaceTheObjectsStayInPaperSpace) {
    Database &db = Db();
    ObjectId b = db.CreateBlock("B", 0, {0, 0, 0});
    Add("LINE", {Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, b);
    // Group 67 = 1 marks the insert as a paper space entity.
    ObjectId ins = Add("INSERT", {Group::Int(67, 1), Group::Str(2, "B"), Group::Pt(10, 3, 3)}, db.PaperSpace());
    ASSERT_EQ(ExplodeFromProgram(ins), RTNORM);
    ASSERT_EQ(Host::Get().previousSelection.size(), 1u);
    const DbObject *l = db.Get(Host::Get().previousSelection[0]);
    // The exploded line stays in the insert's space and keeps group 67 = 1.
    EXPECT_EQ(l->block, db.PaperSpace());
    EXPECT_EQ(GroupInt(l->groups, 67, 0), 1);
    // in the entity section, right after its marker
    for (size_t i = 0; i + 1 < l->groups.size(); ++i) {
        if (l->groups[i].code == 100 && l->groups[i].Text() == "AcDbEntity") {
            EXPECT_EQ(l->groups[i + 1].code, 67);
        }
    }
}
