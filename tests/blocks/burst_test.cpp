// burst through the console host: attribute values kept as text at their
// placement, attribute definitions gone (visible constant ones kept as
// text), the insert's layer, colour and linetype handed to what the block
// left to it, several inserts at once, nested inserts, an insert the host
// does not explode, and the variables the command restores.
#include <gtest/gtest.h>

#include "api/host.h"
#include "blocks/block_test_support.h"

using namespace block_test;
using torvel::DbObject;
using torvel::GroupInt;
using torvel::GroupReal;
using torvel::GroupString;
using torvel::PointOf;
using torvel::Vec3;

namespace {

// Block B (base 0,0): a line on "0"; a line on WALLS with its own colour and
// linetype; a line on WALLS with BYBLOCK colour and linetype; a circle on
// "0" with BYBLOCK colour; the definitions NAME (right-justified), ROOM
// (middle-aligned), the constant KIND, the invisible SECRET and the
// constant invisible CSEC.
std::vector<Ent> BlockB() {
    Ent fixed = Line("WALLS", 0, 3, 20, 3);
    fixed.I(62, 5).S(6, "HIDDEN");
    Ent byBlock = Line("WALLS", 0, 6, 20, 6);
    byBlock.I(62, 0).S(6, "BYBLOCK");
    Ent circle("CIRCLE");
    circle.S(8, "0").I(62, 0).P(10, 30, 0).R(40, 2);
    Ent name = Attribute("ATTDEF", "NAME", "N?", 0, 10);
    name.I(72, 2).P(11, 20, 10);
    Ent room = Attribute("ATTDEF", "ROOM", "R?", 0, 15);
    room.I(72, 1).I(74, 2).P(11, 10, 15);
    return {Line("0", 0, 0, 20, 0), fixed, byBlock, circle, name, room, Attribute("ATTDEF", "KIND", "STD", 0, 20, 2),
            Attribute("ATTDEF", "SECRET", "hidden", 0, 25, 1), Attribute("ATTDEF", "CSEC", "cs", 0, 30, 3)};
}

// The drawing of these tests:
//  I1: B at (100,0), turned 90 degrees, on L1, colour 3, linetype DASHED,
//      with NAME "Ann" (right-justified, on "0", BYBLOCK colour), ROOM
//      "101" (middle, on WALLS, colour 4, width 0.8, oblique 15) and the
//      invisible SECRET "s3cret";
//  I2: B at (0,100) on "0", colour BYBLOCK, linetype BYBLOCK, with NAME "Bo";
//  I3: B at (0,200) on L1 with neither colour nor linetype (BYLAYER);
//  N1: block N at (200,0) on L1, colour 3: N holds an insert of C (on "0",
//      BYBLOCK colour) and C a line on "0" with BYBLOCK colour;
//  M1: B as a multiple insert (two columns) at (300,0) with NAME "Min",
//      which the host does not explode.
Drawing Plan() {
    Drawing d;
    d.Layer("L1", 1).Layer("WALLS", 2).Linetype("DASHED").Linetype("HIDDEN");
    d.Block("B", BlockB());
    Ent innerLine = Line("0", 0, 0, 5, 0);
    innerLine.I(62, 0);
    d.Block("C", {innerLine});
    Ent nested("INSERT");
    nested.S(8, "0").I(62, 0).S(2, "C").P(10, 0, 0);
    d.Block("N", {nested, Line("WALLS", 0, 2, 5, 2)});

    Ent i1 = InsertOf("C10", "L1", "B", 100, 0);
    i1.I(62, 3).S(6, "DASHED").R(50, 90);
    Ent ann = Attribute("ATTRIB", "NAME", "Ann", 90, 0);
    ann.I(62, 0).R(50, 90).I(72, 2).P(11, 90, 20);
    Ent room = Attribute("ATTRIB", "ROOM", "101", 85, 0, 0, "WALLS");
    room.I(62, 4).R(50, 90).R(41, 0.8).R(51, 15).S(7, "STANDARD").I(72, 1).I(74, 2).P(11, 85, 10);
    Ent secret = Attribute("ATTRIB", "SECRET", "s3cret", 75, 0, 1);
    secret.R(50, 90);
    d.Insert(i1, {{"C11", ann}, {"C12", room}, {"C13", secret}});

    Ent i2 = InsertOf("C20", "0", "B", 0, 100);
    i2.I(62, 0).S(6, "BYBLOCK");
    Ent bo = Attribute("ATTRIB", "NAME", "Bo", 0, 110);
    bo.I(62, 0).I(72, 2).P(11, 20, 110);
    d.Insert(i2, {{"C21", bo}});

    d.Insert(InsertOf("C30", "L1", "B", 0, 200));

    Ent n1 = InsertOf("C40", "L1", "N", 200, 0);
    n1.I(62, 3);
    d.Insert(n1);

    Ent m1 = InsertOf("C50", "L1", "B", 300, 0);
    m1.I(70, 2).R(44, 50);
    d.Insert(m1, {{"C51", Attribute("ATTRIB", "NAME", "Min", 300, 10)}});
    return d;
}

// Picks on the first line of each insert.
const char kOnI1[] = "100,10\n";
const char kOnI2[] = "10,100\n";
const char kOnI3[] = "10,200\n";
const char kOnN1[] = "202,2\n";
const char kOnM1[] = "310,0\n";

void ExpectNear(const Vec3 &got, double x, double y, const char *what) {
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
}

// Exactly one TEXT with this value.
const DbObject *OneText(const Result &run, const std::string &value) {
    std::vector<const DbObject *> texts = run.Texts(value);
    EXPECT_EQ(texts.size(), 1u) << "texts reading \"" << value << "\"";
    return texts.size() == 1 ? texts[0] : nullptr;
}

// burst finds the explosion's objects by walking from the entity that was
// last before it. True when the host lets that walk reach an object made in
// model space of a drawing whose paper space holds objects (the sample).
bool WalkFromLastReachesNewObjects() {
    std::string error;
    std::unique_ptr<torvel::Database> sample = torvel::LoadSampleDrawing(&error);
    if (!sample) return false;
    torvel::Host &host = torvel::Host::Get();
    host.SetDrawing(std::move(sample));
    sds_name entity;
    bool reached = false;
    if (sds_entlast(entity) == RTNORM) {
        sds_name next;
        while (sds_entnext(entity, next) == RTNORM) entity[0] = next[0], entity[1] = next[1];
        const double from[3] = {-7, -7, 0}, to[3] = {-8, -8, 0};
        sds_resbuf *line = sds_buildlist(RTDXF0, "LINE", 8, "0", 10, from, 11, to, 0);
        sds_entmake(line);
        sds_relrb(line);
        while (!reached && sds_entnext(entity, next) == RTNORM) {
            entity[0] = next[0], entity[1] = next[1];
            sds_resbuf *list = sds_entget(entity);
            for (sds_resbuf *rb = list; rb; rb = rb->rbnext)
                if (rb->restype == 10 && rb->resval.rpoint[0] == -7) reached = true;
            sds_relrb(list);
        }
    }
    host.SetDrawing(torvel::Database::CreateEmpty());
    return reached;
}

}  // namespace

TEST(Burst, AttributesBecomeTextsInPlaceAndDefinitionsGo) {
    Result run = RunScript(Plan().Dxf(), std::string("highlight\n0\nburst\n") + kOnI1 + "\ncmdecho\n\nhighlight\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(run.ByHandle("C10"), nullptr) << "the insert was not exploded\n" << t;

    // NAME: right-justified at its own points, turned, on "0" with BYBLOCK
    // colour, so it takes the insert's layer and colour.
    const DbObject *ann = OneText(run, "Ann");
    ASSERT_NE(ann, nullptr);
    ExpectNear(PointOf(ann->groups, 10), 90, 0, "Ann 10");
    ExpectNear(PointOf(ann->groups, 11), 90, 20, "Ann 11");
    EXPECT_EQ(GroupInt(ann->groups, 72), 2);
    EXPECT_EQ(GroupInt(ann->groups, 73), 0);
    EXPECT_DOUBLE_EQ(GroupReal(ann->groups, 50), 90);
    EXPECT_DOUBLE_EQ(GroupReal(ann->groups, 40), 2.5);
    EXPECT_EQ(LayerOf(ann), "L1");
    EXPECT_EQ(ColourOf(ann), 3);

    // ROOM: middle-aligned (vertical 2 moves from group 74 to 73), on WALLS
    // in colour 4, with its width factor, oblique angle and style.
    const DbObject *room = OneText(run, "101");
    ASSERT_NE(room, nullptr);
    ExpectNear(PointOf(room->groups, 11), 85, 10, "101 11");
    EXPECT_EQ(GroupInt(room->groups, 72), 1);
    EXPECT_EQ(GroupInt(room->groups, 73), 2);
    EXPECT_DOUBLE_EQ(GroupReal(room->groups, 41), 0.8);
    EXPECT_DOUBLE_EQ(GroupReal(room->groups, 51), 15);
    EXPECT_EQ(torvel::UpperAscii(GroupString(room->groups, 7)), "STANDARD");
    EXPECT_EQ(LayerOf(room), "WALLS");
    EXPECT_EQ(ColourOf(room), 4);
    EXPECT_EQ(LinetypeOf(room), "BYLAYER");

    // The constant definition shows its value, placed by the insert: (0,20)
    // turned 90 degrees about (100,0); it lay on "0" and moves to L1.
    const DbObject *kind = OneText(run, "STD");
    ASSERT_NE(kind, nullptr);
    ExpectNear(PointOf(kind->groups, 10), 80, 0, "STD 10");
    EXPECT_NEAR(GroupReal(kind->groups, 50), 90, 1e-9);
    EXPECT_EQ(LayerOf(kind), "L1");

    // Invisible attributes and definitions show nothing, and no definition
    // is left behind.
    for (const char *hidden : {"s3cret", "hidden", "cs", "N?", "R?"})
        EXPECT_TRUE(run.Texts(hidden).empty()) << hidden;
    for (const DbObject *def : run.Live("ATTDEF"))
        ADD_FAILURE() << "attribute definition " << GroupString(def->groups, 2) << " left in the drawing";

    // What the block left to its insert takes the insert's properties.
    const DbObject *zero = run.LineFrom(100, 0);      // (0,0)-(20,0) on "0"
    const DbObject *fixed = run.LineFrom(97, 0);      // WALLS, colour 5, HIDDEN
    const DbObject *byBlock = run.LineFrom(94, 0);    // WALLS, BYBLOCK, BYBLOCK
    ASSERT_TRUE(zero && fixed && byBlock) << t;
    EXPECT_EQ(LayerOf(zero), "L1");
    EXPECT_EQ(ColourOf(zero), 256);
    EXPECT_EQ(LinetypeOf(zero), "BYLAYER");
    EXPECT_EQ(LayerOf(fixed), "WALLS");
    EXPECT_EQ(ColourOf(fixed), 5);
    EXPECT_EQ(LinetypeOf(fixed), "HIDDEN");
    EXPECT_EQ(LayerOf(byBlock), "WALLS");
    EXPECT_EQ(ColourOf(byBlock), 3);
    EXPECT_EQ(LinetypeOf(byBlock), "DASHED");
    std::vector<const DbObject *> circles = run.Live("CIRCLE");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(LayerOf(circles[0]), "L1");
    EXPECT_EQ(ColourOf(circles[0]), 3);

    // The other inserts keep their attributes.
    EXPECT_EQ(run.Value("C21"), "Bo");
    EXPECT_EQ(run.Value("C51"), "Min");
    EXPECT_TRUE(run.Texts("Bo").empty());

    EXPECT_TRUE(Has(t, "CMDECHO <1>")) << t;
    EXPECT_TRUE(Has(t, "HIGHLIGHT <0>")) << t;
    bool checked = false;
    EXPECT_EQ(run.Audit(&checked), "");
}

TEST(Burst, SeveralInsertsEachHandOnTheirOwnProperties) {
    // I2 on "0" with BYBLOCK colour and linetype, I3 with BYLAYER colour and
    // linetype, and the nested N1 (layer L1, colour 3), in one selection.
    Result run = RunScript(Plan().Dxf(), std::string("burst\n") + kOnI2 + kOnI3 + kOnN1 + "\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    for (const char *handle : {"C20", "C30", "C40"}) EXPECT_EQ(run.ByHandle(handle), nullptr) << handle << "\n" << t;

    // I2: its layer is "0" and its colour and linetype BYBLOCK, so its
    // objects keep them.
    const DbObject *zero2 = run.LineFrom(0, 100), *byBlock2 = run.LineFrom(0, 106);
    ASSERT_TRUE(zero2 && byBlock2) << t;
    EXPECT_EQ(LayerOf(zero2), "0");
    EXPECT_EQ(ColourOf(byBlock2), 0);
    EXPECT_EQ(LinetypeOf(byBlock2), "BYBLOCK");
    const DbObject *bo = OneText(run, "Bo");
    ASSERT_NE(bo, nullptr);
    EXPECT_EQ(LayerOf(bo), "0");
    EXPECT_EQ(ColourOf(bo), 0);
    ExpectNear(PointOf(bo->groups, 11), 20, 110, "Bo 11");

    // I3: colour 256 and no linetype give BYLAYER.
    const DbObject *zero3 = run.LineFrom(0, 200), *byBlock3 = run.LineFrom(0, 206), *fixed3 = run.LineFrom(0, 203);
    ASSERT_TRUE(zero3 && byBlock3 && fixed3) << t;
    EXPECT_EQ(LayerOf(zero3), "L1");
    EXPECT_EQ(LayerOf(byBlock3), "WALLS");
    EXPECT_EQ(ColourOf(byBlock3), 256);
    EXPECT_EQ(LinetypeOf(byBlock3), "BYLAYER");
    EXPECT_EQ(ColourOf(fixed3), 5);

    // Each constant definition became one text, none of the others did.
    EXPECT_EQ(run.Texts("STD").size(), 2u);
    EXPECT_TRUE(run.Texts("N?").empty());
    EXPECT_TRUE(run.Live("ATTDEF").empty());

    // N1: one level only. The insert of C now stands in the drawing with
    // N1's layer and colour; C itself is not changed.
    std::vector<const DbObject *> inserts;
    for (const DbObject *o : run.Live("INSERT"))
        if (GroupString(o->groups, 2) == "C") inserts.push_back(o);
    ASSERT_EQ(inserts.size(), 1u) << t;
    ExpectNear(PointOf(inserts[0]->groups, 10), 200, 0, "C insert");
    EXPECT_EQ(LayerOf(inserts[0]), "L1");
    EXPECT_EQ(ColourOf(inserts[0]), 3);
    EXPECT_EQ(LayerOf(run.LineFrom(200, 2)), "WALLS");
    std::vector<const DbObject *> inner = run.BlockMembers("C", "LINE");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(LayerOf(inner[0]), "0");
    EXPECT_EQ(ColourOf(inner[0]), 0);

    // I1 and M1 were not selected.
    EXPECT_NE(run.ByHandle("C10"), nullptr);
    EXPECT_EQ(run.Value("C11"), "Ann");
    bool checked = false;
    EXPECT_EQ(run.Audit(&checked), "");
}

TEST(Burst, InsertTheHostDoesNotExplodeStaysAsItWas) {
    // The multiple insert is refused by EXPLODE; I3 in the same selection
    // is burst all the same.
    Result run = RunScript(Plan().Dxf(), std::string("burst\n") + kOnM1 + kOnI3 + "\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    const DbObject *m1 = run.ByHandle("C50");
    ASSERT_NE(m1, nullptr) << t;
    EXPECT_EQ(LayerOf(m1), "L1");
    EXPECT_EQ(run.Value("C51"), "Min");
    EXPECT_TRUE(run.Texts("Min").empty()) << "its attribute would show twice";
    EXPECT_EQ(run.ByHandle("C30"), nullptr);
    EXPECT_EQ(run.Texts("STD").size(), 1u) << "only I3's constant attribute";
    EXPECT_EQ(LayerOf(run.LineFrom(0, 200)), "L1");
    EXPECT_EQ(run.LineFrom(300, 0), nullptr) << "M1's objects were made";
}

TEST(Burst, CancelOrNothingSelectedRestoresTheVariables) {
    for (const char *input : {"^C\n", "\n", "L1\n\n"}) {
        Result run = RunScript(Plan().Dxf(), std::string("highlight\n0\nburst\n") + input + "cmdecho\n\nhighlight\n\n");
        ASSERT_RAN(run) << input;
        const std::string &t = run.transcript();
        EXPECT_TRUE(Has(t, "CMDECHO <1>")) << t;
        EXPECT_TRUE(Has(t, "HIGHLIGHT <0>")) << t;
        EXPECT_NE(run.ByHandle("C10"), nullptr);
        EXPECT_TRUE(run.Live("TEXT").empty());
    }
}

TEST(Burst, ObjectsOnALockedLayerStayAsTheyAreAndNothingLeaksToTheCommandLine) {
    // K: a line on "0", a line with BYBLOCK colour and the definition TAG,
    // both on the locked layer LK. The host's property command refuses the
    // locked line, which leaves the rest of its answers unused.
    Drawing d;
    d.Layer("L1", 1).Layer("LK", 2, 4);
    Ent locked = Line("LK", 0, 5, 20, 5);
    locked.I(62, 0);
    d.Block("K", {Line("0", 0, 0, 20, 0), locked, Attribute("ATTDEF", "TAG", "?", 0, 10, 0, "LK")});
    Ent insert = InsertOf("D10", "L1", "K", 0, 0);
    insert.I(62, 3);
    d.Insert(insert, {{"D11", Attribute("ATTRIB", "TAG", "v", 0, 10, 0, "L1")}});
    Result run = RunScript(d.Dxf(), "burst\n10,0\n\ncmdecho\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_FALSE(Has(t, "Unknown command")) << t;
    EXPECT_TRUE(Has(t, "CMDECHO <1>")) << t;
    EXPECT_EQ(run.ByHandle("D10"), nullptr) << t;
    EXPECT_EQ(LayerOf(run.LineFrom(0, 0)), "L1");
    const DbObject *kept = run.LineFrom(0, 5);
    ASSERT_NE(kept, nullptr) << t;
    EXPECT_EQ(LayerOf(kept), "LK");
    EXPECT_EQ(ColourOf(kept), 0);
    EXPECT_EQ(run.Texts("v").size(), 1u);
    EXPECT_TRUE(run.Live("ATTDEF").empty()) << "the definition on the locked layer stayed";
    const torvel::DbObject *lk = run.db->Get(run.db->FindRecord("LAYER", "LK"));
    ASSERT_NE(lk, nullptr);
    EXPECT_EQ(GroupInt(lk->groups, 70) & 4, 4) << "LK is locked again";
}

TEST(Burst, OnTheSampleDrawing) {
    if (!WalkFromLastReachesNewObjects())
        GTEST_SKIP() << "host: sds_entlast gives the last paper-space object, and sds_entnext does not go on "
                        "from paper space to objects made later in model space";
    // A desk of the sample: its names become texts on FURNITURE, its
    // outline and chair leave layer "0", no definition stays.
    Result run = RunScript("", "burst\n1500,1500\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(run.ByHandle("92"), nullptr) << t;
    const DbObject *name = OneText(run, "A. CHEN");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(LayerOf(name), "FURNITURE");
    ExpectNear(PointOf(name->groups, 10), 800, 2050, "name");
    EXPECT_TRUE(run.Live("ATTDEF").empty());
    for (const DbObject *o : run.Live("LWPOLYLINE")) EXPECT_NE(LayerOf(o), "0");
    for (const DbObject *o : run.Live("INSERT")) EXPECT_NE(LayerOf(o), "0") << GroupString(o->groups, 2);
    bool checked = false;
    EXPECT_EQ(run.Audit(&checked), "");
}
