// ncopy, btrim and bextend end to end: drawings with objects nested in
// inserts of blocks whose base points lie away from the origin, inserted
// rotated, scaled and mirrored; the console host runs the plug-in and the
// saved drawing is checked numerically.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "blocks/block_test_support.h"
#include "xdata/ezdxf_query.h"

namespace {

using block_test::Ent;
using block_test::Num;
using block_test::Result;
using block_test::RunScript;

// Big5 texts of the commands.
// \n沒有為 %s 選中有效的對象。\n
const char kNothingValid[] = "\n\xA8S\xA6\xB3\xAC\xB0 %s \xBF\xEF\xA4\xA4\xA6\xB3\xAE\xC4\xAA\xBA\xB9\xEF\xB6H\xA1" "C\n";
// \n%d 個對象對 %s 無效
const char kInvalidCount[] = "\n%d \xAD\xD3\xB9\xEF\xB6H\xB9\xEF %s \xB5L\xAE\xC4";

// Placement of one insert as Apply reads it. The aggregate order x, y, sx, sy, degrees, bx, by is
// the order of every brace list below: {5, 5, 1, 1, 0, 1, 1} is placed at (5,5), unscaled,
// unturned, with base (1,1). A negative scale factor mirrors along that axis.
struct Place {
    double x, y;          // insertion point
    double sx, sy;        // scale factors
    double degrees;       // rotation
    double bx, by;        // base point of the inserted block
};

// Where an insert shows a point of its block.
void Apply(const Place &p, double *x, double *y) {
    // Rotation is stored in degrees and turned into radians only here, so Place values stay
    // readable in the test tables.
    double a = p.degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    // The point is first moved so the block's base point is the origin, then scaled along the
    // block's own axes, and only then rotated and moved to the insertion point. For PL (base 1,1)
    // inserted at (5,5), the vertex (4,3) gives u=3, v=2 and lands at (8,7).
    double u = (*x - p.bx) * p.sx, v = (*y - p.by) * p.sy;
    *x = p.x + c * u - s * v;
    *y = p.y + s * u + c * v;
}

// A block definition as text: its name, its base point (default origin) and the entities written
// between BLOCK and ENDBLK.
struct BlockText {
    std::string name;
    double bx = 0, by = 0;
    std::vector<Ent> members;
};

std::string BlockDxf(const BlockText &b) {
    // Group 70 becomes 2, the DXF mark for a block with attribute definitions, as soon as any
    // member starts with an ATTDEF record; rfind at position 0 is a starts-with test.
    std::string flags = "0";
    for (const Ent &m : b.members)
        if (m.Dxf().rfind("0\nATTDEF\n", 0) == 0) flags = "2";
    // The block name goes into both group 2 and group 3, and the base point into 10/20/30; the
    // BLOCK record itself sits on layer 0.
    std::string t = "0\nBLOCK\n8\n0\n2\n" + b.name + "\n70\n" + flags + "\n10\n" + Num(b.bx) + "\n20\n" + Num(b.by) +
                    "\n30\n0\n3\n" + b.name + "\n";
    for (const Ent &m : b.members) t += m.Dxf();
    return t + "0\nENDBLK\n8\n0\n";
}

// The Z scale (43) is always 1, and the layer defaults to "0", so only the plane placement varies
// between tests.
Ent InsertAt(const std::string &block, const Place &p, const std::string &layer = "0") {
    Ent e("INSERT");
    e.S(8, layer).S(2, block).P(10, p.x, p.y).R(41, p.sx).R(42, p.sy).R(43, 1).R(50, p.degrees);
    return e;
}

// A drawing of layers (name, flags), blocks and model-space entities.
std::string DrawingDxf(const std::vector<std::pair<std::string, int>> &layers, const std::vector<BlockText> &blocks,
                       const std::string &entities) {
    // The smallest drawing the host loads here: a header naming layer 0 current, one CONTINUOUS
    // linetype and layer 0 written first, before the caller's layers.
    std::string t = "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n"
                    "0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0\n0\nENDTAB\n"
                    "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    // Each extra layer gets colour 1 and the caller's flags unchanged. Flag 4 is the DXF locked
    // bit that the trim test checks afterwards.
    for (const auto &l : layers)
        t += "0\nLAYER\n2\n" + l.first + "\n70\n" + std::to_string(l.second) + "\n62\n1\n6\nCONTINUOUS\n";
    // Blocks come before ENTITIES so that every insert in model space names a block already
    // defined.
    t += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    for (const BlockText &b : blocks) t += BlockDxf(b);
    return t + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// Formats a point as typed at a coordinate prompt, "x,y", using Num's number text.
std::string Pt(double x, double y) { return Num(x) + "," + Num(y); }

// No anonymous block is left behind.
int AnonymousBlocks(const Result &run) {
    // Counts block records that are not erased and whose name starts with "*U", the prefix of
    // anonymous blocks. The commands build such blocks as working copies, so a nonzero count means
    // one was left behind.
    int n = 0;
    for (torvel::ObjectId rec : run.db->BlockRecords()) {
        const torvel::DbObject *r = run.db->Get(rec);
        if (r && !r->erased && torvel::GroupString(r->groups, 2).rfind("*U", 0) == 0) ++n;
    }
    return n;
}

// Absolute tolerance of 1e-6, loose enough for the sines and cosines of the rotated cases.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The blocks of the placement cases: INNER holds the line (and more), OUTER
// holds an insert of INNER; model space an insert of OUTER.
struct TwoLevels {
    // inner places INNER inside OUTER; outer places OUTER in model space.
    Place inner, outer;
};

class NestedCopyPlacement : public ::testing::TestWithParam<TwoLevels> {};

TEST_P(NestedCopyPlacement, LineTwoInsertsDeepLandsWhereItIsSeenPlusTheDrag) {
    const TwoLevels &c = GetParam();
    BlockText inner{"INNER", c.inner.bx, c.inner.by, {block_test::Line("WALLS", 3, 1, 6, 1)}};
    BlockText outer{"OUTER", c.outer.bx, c.outer.by, {InsertAt("INNER", c.inner)}};
    // Only layer WALLS is declared; the line inside INNER must keep it through the copy.
    std::string dxf = DrawingDxf({{"WALLS", 0}}, {inner, outer}, InsertAt("OUTER", c.outer).Dxf());

    // The line's ends in INNER's own coordinates, pushed through the inner and then the outer
    // placement to get where they are seen. The order matters because the inner placement is
    // applied inside the outer one.
    double x0 = 3, y0 = 1, x1 = 6, y1 = 1;
    for (double *p : {&x0, &x1}) {
        // Pairs each x pointer with its own y, so one loop transforms both ends.
        double *q = p == &x0 ? &y0 : &y1;
        Apply(c.inner, p, q);
        Apply(c.outer, p, q);
    }
    // The midpoint of the seen line lies on it, so picking there selects the nested line whatever
    // the placement.
    double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // Pick, Enter to end the selection, base point 0,0, second point 10,-4: the copy should be
    // moved by (10,-4) from where the line is seen.
    Result run = RunScript(dxf, "ncopy\n" + Pt(mx, my) + "\n\n0,0\n10,-4\n");
    ASSERT_RAN(run);
    std::vector<const torvel::DbObject *> lines = run.Live("LINE");
    // The copy is the only LINE outside the definitions; the source stays in INNER, which
    // BlockMembers checks below.
    ASSERT_EQ(lines.size(), 1u) << run.transcript();
    torvel::Vec3 a = torvel::PointOf(lines[0]->groups, 10), b = torvel::PointOf(lines[0]->groups, 11);
    // Expected: each seen end plus the drag.
    EXPECT_TRUE(Near(a.x, x0 + 10) && Near(a.y, y0 - 4)) << a.x << "," << a.y << " expected " << x0 + 10 << "," << y0 - 4;
    EXPECT_TRUE(Near(b.x, x1 + 10) && Near(b.y, y1 - 4)) << b.x << "," << b.y;
    EXPECT_EQ(block_test::LayerOf(lines[0]), "WALLS");
    // the definitions are as they were, and no stand-in block is left
    EXPECT_EQ(run.BlockMembers("INNER", "LINE").size(), 1u);
    EXPECT_EQ(run.BlockMembers("OUTER", "INSERT").size(), 1u);
    // One INSERT outside the definitions, the original of OUTER, means no extra insert was added
    // to model space.
    EXPECT_EQ(run.Live("INSERT").size(), 1u);
    EXPECT_EQ(AnonymousBlocks(run), 0);
}

// Cases, in order: plain; a base point in INNER; INNER turned 30°; a base point in OUTER; INNER
// mirrored with scale (2,-1); rotation and base together; all of these at both levels; and odd
// values such as negative X scale, 200°, non-uniform scale and −45°.
INSTANTIATE_TEST_SUITE_P(
    Placements, NestedCopyPlacement,
    ::testing::Values(TwoLevels{{10, 0, 1, 1, 0, 0, 0}, {100, 50, 1, 1, 0, 0, 0}},          // plain
                      TwoLevels{{10, 0, 1, 1, 0, 2, 1}, {100, 50, 1, 1, 0, 0, 0}},
                      TwoLevels{{10, 0, 1, 1, 30, 0, 0}, {100, 50, 1, 1, 0, 0, 0}},
                      TwoLevels{{10, 0, 1, 1, 0, 0, 0}, {100, 50, 1, 1, 0, 5, 5}},
                      TwoLevels{{10, 0, 2, -1, 0, 0, 0}, {100, 50, 1, 1, 0, 0, 0}},
                      TwoLevels{{10, 0, 1, 1, 30, 2, 1}, {100, 50, 1, 1, 0, 0, 0}},
                      TwoLevels{{10, 0, 2, -1, 30, 2, 1}, {100, 50, 1.5, 1.5, 90, 5, 5}},  // based, mirrored
                      TwoLevels{{-4, 7, -1, 1, 200, -3, 2}, {20, -10, 0.5, 2, -45, 1, -7}}));

TEST(NestedCopy, VertexOfNestedPolylineCopiesTheWholePolyline) {
    Ent pline("POLYLINE");
    // Group 66 = 1 says vertices follow the POLYLINE; 70 = 0 leaves it open.
    pline.S(8, "0").I(66, 1).P(10, 0, 0).I(70, 0);
    std::string vertices;
    std::vector<std::pair<double, double>> pts = {{0, 0}, {4, 0}, {4, 3}};
    std::vector<Ent> members = {pline};
    for (auto &p : pts) {
        Ent v("VERTEX");
        v.S(8, "0").P(10, p.first, p.second);
        members.push_back(v);
    }
    // SEQEND ends the vertex run, so the block holds POLYLINE, three VERTEX records and SEQEND.
    members.push_back(Ent("SEQEND").S(8, "0"));
    BlockText inner{"PL", 1, 1, members};
    // PL, base (1,1), is inserted at (5,5) in HOLDER, and HOLDER at (10,10) with base at the
    // origin; the two moves add up.
    BlockText outer{"HOLDER", 0, 0, {InsertAt("PL", {5, 5, 1, 1, 0, 1, 1})}};
    std::string dxf = DrawingDxf({}, {inner, outer}, InsertAt("HOLDER", {10, 10, 1, 1, 0, 0, 0}).Dxf());
    // the first edge is seen from (14,14) to (18,14)
    Result run = RunScript(dxf, "ncopy\n16,14\n\n0,0\n0,0\n");
    ASSERT_RAN(run);
    std::vector<const torvel::DbObject *> plines = run.Live("POLYLINE");
    ASSERT_EQ(plines.size(), 1u) << run.transcript();
    int vertexCount = 0;
    // Vertices follow their polyline in entity order, so the walk stops at the first entity that
    // is not a VERTEX, normally the SEQEND.
    for (torvel::ObjectId id = run.db->NextEntity(plines[0]->id); id; id = run.db->NextEntity(id)) {
        const torvel::DbObject *o = run.db->Get(id);
        if (!o || o->type != "VERTEX") break;
        // The third vertex (4,3): (8,7) after PL's placement, then (18,17) after HOLDER's.
        if (vertexCount == 2) {
            torvel::Vec3 p = torvel::PointOf(o->groups, 10);
            EXPECT_TRUE(Near(p.x, 18) && Near(p.y, 17)) << p.x << "," << p.y;
        }
        ++vertexCount;
    }
    // Three vertices show the whole polyline was copied, although only one edge was picked.
    EXPECT_EQ(vertexCount, 3);
    EXPECT_EQ(AnonymousBlocks(run), 0);
}

TEST(NestedCopy, KindsOfNestedObjects) {
    // a nested attribute becomes an attribute definition whose prompt and
    // default are its value; a raster image is not copied
    Ent attdef = block_test::Attribute("ATTDEF", "ROOM", "", 0, 0);
    BlockText tag{"TAG", 0, 0, {attdef, block_test::Line("COLD", 0, 5, 4, 5)}};
    Ent tagInsert = InsertAt("TAG", {2, 2, 1, 1, 0, 0, 0});
    // Group 66 = 1 means attributes follow the insert. The ATTRIB and its SEQEND are therefore
    // appended by hand as raw text after it.
    tagInsert.I(66, 1);
    Ent attrib = block_test::Attribute("ATTRIB", "ROOM", "KITCHEN", 2, 2);
    std::string holderMembers = tagInsert.Dxf() + attrib.Dxf() + "0\nSEQEND\n8\n0\n";
    Ent image("IMAGE");
    // An IMAGE at (0,20) with unit U and V vectors and a 10×10 pixel size; no image definition
    // object is written.
    image.S(8, "0").P(10, 0, 20).P(11, 1, 0).P(12, 0, 1).R(13, 10).R(23, 10);
    BlockText pic{"PIC", 0, 0, {image}};

    std::string blocks = BlockDxf(tag) + BlockDxf(pic);
    // HOLDER is written by hand, because its members are an insert with its attribute sequence,
    // which BlockText cannot hold as Ent members.
    std::string holder = "0\nBLOCK\n8\n0\n2\nHOLDER\n70\n0\n10\n0\n20\n0\n30\n0\n3\nHOLDER\n" + holderMembers +
                         InsertAt("PIC", {0, 0, 1, 1, 0, 0, 0}).Dxf() + "0\nENDBLK\n8\n0\n";
    std::string dxf = DrawingDxf({{"COLD", 1}}, {}, InsertAt("HOLDER", {100, 0, 1, 1, 0, 0, 0}).Dxf());
    // "2\nBLOCKS\n" is 9 characters long, so TAG, PIC and HOLDER are spliced in right after the
    // BLOCKS section header. The blocks list passed to DrawingDxf is empty.
    dxf.replace(dxf.find("2\nBLOCKS\n") + 9, 0, blocks + holder);

    // the attribute's text starts at (102,2); the image's frame at y = 20
    Result run = RunScript(dxf, "ncopy\n102.5,3\n105,20\n\n0,0\n0,0\n");
    ASSERT_RAN(run);
    std::vector<const torvel::DbObject *> attdefs = run.Live("ATTDEF");
    ASSERT_EQ(attdefs.size(), 1u) << run.transcript();
    EXPECT_EQ(torvel::GroupString(attdefs[0]->groups, 2), "ROOM");
    // Group 3 is the prompt and group 1 the default; both carry the attribute's value.
    EXPECT_EQ(torvel::GroupString(attdefs[0]->groups, 3), "KITCHEN");
    EXPECT_EQ(torvel::GroupString(attdefs[0]->groups, 1), "KITCHEN");
    EXPECT_TRUE(run.Live("IMAGE").empty());
    EXPECT_EQ(AnonymousBlocks(run), 0);
}

// A circle of radius 2 at (3,3) in block RING (base 1,1), inserted at
// (21,1) scaled 2: seen at (25,5) with radius 4. A line crosses it.
std::string RingDrawing(int ringLayerFlags) {
    Ent circle("CIRCLE");
    // The circle is on layer RING, as is its insert, so locking RING locks the edge itself.
    circle.S(8, "RING").P(10, 3, 3).R(40, 2);
    Ent point("POINT");
    // The point (3,8) is seen at (21+2·2, 1+2·7) = (25,15), the pick used by the point test.
    point.S(8, "0").P(10, 3, 8);
    BlockText ring{"RING", 1, 1, {circle, point}};
    std::string entities = InsertAt("RING", {21, 1, 2, 2, 0, 1, 1}, "RING").Dxf() +
                           block_test::Line("0", 15, 5, 35, 5).Dxf();
    // Both layers take the given flags only for RING; KEEP is always locked (4), so the test can
    // check that an unrelated locked layer keeps its lock.
    return DrawingDxf({{"RING", ringLayerFlags}, {"KEEP", 4}}, {ring}, entities);
}

TEST(NestedTrim, NestedCircleCutsAndLayersAreLockedAgain) {
    // edge: the circle (seen through (29,5)); trim the line's piece inside it
    Result run = RunScript(RingDrawing(4), "btrim\n25,9\n\n25,5\n\n");
    ASSERT_RAN(run);
    std::vector<const torvel::DbObject *> lines = run.Live("LINE");
    ASSERT_EQ(lines.size(), 2u) << run.transcript();
    std::vector<double> ends;
    for (const torvel::DbObject *l : lines)
        for (int code : {10, 11}) ends.push_back(torvel::PointOf(l->groups, code).x);
    std::sort(ends.begin(), ends.end());
    // The line (15,5)-(35,5) is cut at 25∓4, leaving the pieces 15–21 and 29–35.
    EXPECT_TRUE(Near(ends[0], 15) && Near(ends[1], 21) && Near(ends[2], 29) && Near(ends[3], 35))
        << ends[0] << " " << ends[1] << " " << ends[2] << " " << ends[3];
    EXPECT_TRUE(run.Live("CIRCLE").empty());   // the temporary edge is gone
    EXPECT_EQ(AnonymousBlocks(run), 0);
    for (const char *layer : {"RING", "KEEP"}) {
        const torvel::DbObject *rec = run.db->Get(run.db->FindRecord("LAYER", layer));
        ASSERT_TRUE(rec);
        // Bit 4 still set on both layers: the command leaves RING locked as it was, and KEEP
        // locked too.
        EXPECT_EQ(torvel::GroupInt(rec->groups, 70) & 4, 4) << layer;
    }
    // Every token of the script was taken by btrim; a leftover would be read as a command and
    // reported as unknown.
    EXPECT_FALSE(block_test::Has(run.transcript(), "Unknown command"));
}

TEST(NestedTrim, PointIsNoEdgeAndNothingPickedIsReported) {
    // the nested point at (25,15) is not an edge for trim
    Result run = RunScript(RingDrawing(0), "btrim\n25,15\n\nbtrim\n\n");
    ASSERT_RAN(run);
    // Msg formats the printf-style Big5 message with its arguments, here 1 object invalid for
    // "trim".
    EXPECT_TRUE(block_test::Has(run.transcript(), tollex_test::Msg(kInvalidCount, 1, "trim"))) << run.transcript();
    EXPECT_TRUE(block_test::Has(run.transcript(), tollex_test::Msg(kNothingValid, "trim")));
    EXPECT_TRUE(run.Live("POINT").empty());
    // With no valid edge, no temporary entity stays behind and the single line is unchanged.
    EXPECT_EQ(run.Live("LINE").size(), 1u);
}

TEST(NestedExtend, NestedLineIsABoundary) {
    // a wall line in block WALL (base 10,0) inserted at (40,5): the line
    // (10,-5)-(10,5) of the block is seen from (40,0) to (40,10)
    BlockText wall{"WALL", 10, 0, {block_test::Line("0", 10, -5, 10, 5)}};
    std::string entities =
        InsertAt("WALL", {40, 5, 1, 1, 0, 10, 0}).Dxf() + block_test::Line("0", 0, 3, 20, 3).Dxf();
    std::string dxf = DrawingDxf({}, {wall}, entities);
    // With base (10,0) and insertion (40,5), the block line's ends map to (40,0) and (40,10).
    double ax = 10, ay = -5, bx = 10, by = 5;
    Place p{40, 5, 1, 1, 0, 10, 0};
    Apply(p, &ax, &ay);
    Apply(p, &bx, &by);
    ASSERT_TRUE(Near(ax, bx));  // a vertical wall at x = 40
    // The pick (40,6) lies on the seen wall. After Enter, 18,3 picks the line near its end (20,3),
    // the end that extends toward the wall.
    Result run = RunScript(dxf, "bextend\n" + Pt(ax, (ay + by) / 2 + 1) + "\n\n18,3\n\n");
    ASSERT_RAN(run);
    std::vector<const torvel::DbObject *> lines = run.Live("LINE");
    ASSERT_EQ(lines.size(), 1u) << run.transcript();
    // Group 11, the end at x=20, is expected to reach the wall at x=40.
    EXPECT_TRUE(Near(torvel::PointOf(lines[0]->groups, 11).x, ax)) << torvel::PointOf(lines[0]->groups, 11).x;
    EXPECT_EQ(AnonymousBlocks(run), 0);
}

}  // namespace

namespace {

TEST(NestedCopy, RotatedUcsIsTheUsersAgainAndTheCopyLiesInWorldPlace) {
    BlockText inner{"INNER", 2, 1, {block_test::Line("WALLS", 3, 1, 6, 1)}};
    // INNER is inserted at (10,0), turned 20°, with base (2,1), so the seen line is neither on an
    // axis nor at the origin.
    Place at{10, 0, 1, 1, 20, 2, 1};
    std::string dxf = DrawingDxf({{"WALLS", 0}}, {inner}, InsertAt("INNER", at).Dxf());
    double x0 = 3, y0 = 1, x1 = 6, y1 = 1;
    Apply(at, &x0, &y0);
    Apply(at, &x1, &y1);
    // the midpoint in a coordinate system turned by 30 degrees
    double a = -30 * M_PI / 180, mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // Turning the world midpoint by −30° gives its coordinates in a UCS turned by +30° about Z,
    // which is what the pick is typed in.
    double ux = std::cos(a) * mx - std::sin(a) * my, uy = std::sin(a) * mx + std::cos(a) * my;
    // "ucs", "z", "30" turns the UCS before ncopy. A zero drag means the copy must land in world
    // space exactly on the source.
    Result run = RunScript(dxf, "ucs\nz\n30\nncopy\n" + Pt(ux, uy) + "\n\n0,0\n0,0\n");
    ASSERT_RAN(run);
    std::vector<const torvel::DbObject *> lines = run.Live("LINE");
    ASSERT_EQ(lines.size(), 1u) << run.transcript();
    torvel::Vec3 p = torvel::PointOf(lines[0]->groups, 10);
    EXPECT_TRUE(Near(p.x, x0) && Near(p.y, y0)) << p.x << "," << p.y;
    const torvel::GroupList *xdir = run.db->HeaderVar("$UCSXDIR");
    ASSERT_TRUE(xdir && !xdir->empty());
    // $UCSXDIR still points at 30° after the command, so the user's UCS is in force again.
    EXPECT_NEAR(xdir->front().point[0], std::cos(30 * M_PI / 180), 1e-9);
    EXPECT_NEAR(xdir->front().point[1], std::sin(30 * M_PI / 180), 1e-9);
}

// What another program reads from the saved drawing: ezdxf's answer to the
// query, or the test is skipped where ezdxf is not installed.
#define EZDXF_OR_SKIP(out, run, script)                                                    \
    bool available_ = false;                                                               \
    std::string out = tollex_test::EzdxfQuery((run).host.output_dxf, script, &available_); \
    if (!available_) GTEST_SKIP() << "python3 with ezdxf is not available"

TEST(NestedCopy, ANestedAttributeComesOutAsADefinitionOtherProgramsRead) {
    // ATTRIB ROOM = KITCHEN on layer NOTES, of an insert nested in HOLDER
    BlockText tag{"TAG", 0, 0, {block_test::Attribute("ATTDEF", "ROOM", "", 0, 0)}};
    Ent tagInsert = InsertAt("TAG", {2, 2, 1, 1, 0, 0, 0});
    tagInsert.I(66, 1);
    // The attribute sits on layer NOTES; the query below checks that the copied definition keeps
    // that layer.
    Ent attrib = block_test::Attribute("ATTRIB", "ROOM", "KITCHEN", 2, 2, 0, "NOTES");
    std::string holder = "0\nBLOCK\n8\n0\n2\nHOLDER\n70\n0\n10\n0\n20\n0\n30\n0\n3\nHOLDER\n" + tagInsert.Dxf() +
                         attrib.Dxf() + "0\nSEQEND\n8\n0\n0\nENDBLK\n8\n0\n";
    std::string dxf = DrawingDxf({{"NOTES", 0}}, {}, InsertAt("HOLDER", {100, 0, 1, 1, 0, 0, 0}).Dxf());
    // TAG and HOLDER are spliced right after the BLOCKS header, as in KindsOfNestedObjects.
    dxf.replace(dxf.find("2\nBLOCKS\n") + 9, 0, BlockDxf(tag) + holder);

    // 102.5,3 is on the attribute's text, which starts at (102,2) once HOLDER is placed at
    // (100,0).
    Result run = RunScript(dxf, "ncopy\n102.5,3\n\n0,0\n0,0\n");
    ASSERT_RAN(run);
    ASSERT_EQ(run.Live("ATTDEF").size(), 1u) << run.transcript();
    EZDXF_OR_SKIP(seen, run,
                  "for e in doc.modelspace().query('ATTDEF'):\n"
                  "    p = e.dxf.insert\n"
                  "    print(e.dxf.tag, e.dxf.text, e.dxf.prompt, e.dxf.layer, round(p.x, 6), round(p.y, 6))\n");
    // Tag, text, prompt, layer and insertion point as ezdxf reads them; with a zero drag the point
    // stays (102,2).
    EXPECT_EQ(seen, "ROOM KITCHEN KITCHEN NOTES 102.0 2.0\n");
    bool checked = false;
    EXPECT_EQ(run.Audit(&checked), "");
}

TEST(NestedCopy, AnObjectOfAMultipleInsertShowsInTheCopyAndLeavesNoSpareBlock) {
    // the host does not explode a multiple insert: the copy is an insert of
    // an anonymous block, which is made visible again under its own name
    BlockText cell{"CELL", 0, 0, {block_test::Line("0", 0, 0, 4, 0)}};
    Ent grid = InsertAt("CELL", {10, 10, 1, 1, 0, 0, 0});
    // Group 70 = 2 and 44 = 20 make a multiple insert of two columns 20 apart, so CELL's line is
    // seen at x 10–14 and 30–34.
    grid.I(70, 2).R(44, 20);
    // 12,10 picks the first column's line.
    Result run = RunScript(DrawingDxf({}, {cell}, grid.Dxf()), "ncopy\n12,10\n\n0,0\n0,0\n");
    ASSERT_RAN(run);
    EXPECT_EQ(AnonymousBlocks(run), 1) << run.transcript();
    std::vector<const torvel::DbObject *> copies;
    for (const torvel::DbObject *o : run.Live("INSERT"))
        if (torvel::GroupString(o->groups, 2).rfind("*U", 0) == 0) copies.push_back(o);
    ASSERT_EQ(copies.size(), 1u) << run.transcript();
    std::vector<const torvel::DbObject *> shown = run.BlockMembers(torvel::GroupString(copies[0]->groups, 2), "LINE");
    ASSERT_EQ(shown.size(), 1u);
    // Group 60 = 0 means visible; the text after << is only the failure message.
    EXPECT_EQ(torvel::GroupInt(shown[0]->groups, 60), 0) << "the copy is invisible";
    EZDXF_OR_SKIP(seen, run,
                  "for e in doc.modelspace().query('INSERT'):\n"
                  "    if e.dxf.name.startswith('*U'):\n"
                  "        print(e.dxf.name, [x.dxf.invisible for x in doc.blocks[e.dxf.name]])\n"
                  "print(len([b for b in doc.blocks if b.name.startswith('*U')]))\n");
    // The expected tail is the copy's member list showing [0] (visible), followed by a count of
    // exactly one "*U" block in the file.
    EXPECT_NE(seen.find(" [0]\n1\n"), std::string::npos) << seen;
}

TEST(NestedCopy, ATextInAShapeStyleTakesTheCurrentTextStyle) {
    BlockText note{"NOTE", 0, 0, {}};
    Ent text("TEXT");
    // The text uses style SYMBOLS, which the spliced table marks with flag 1 as a shape style.
    text.S(8, "0").P(10, 1, 1).R(40, 2).S(1, "AB").S(7, "SYMBOLS");
    note.members.push_back(text);
    std::string dxf = DrawingDxf({}, {note}, InsertAt("NOTE", {50, 50, 1, 1, 0, 0, 0}).Dxf());
    // a shape style, a text style made current
    dxf.replace(dxf.find("0\nTABLE\n2\nLAYER\n"), 0,
                "0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nStandard\n70\n0\n40\n0\n41\n1\n3\ntxt\n"
                "0\nSTYLE\n2\nSYMBOLS\n70\n1\n40\n0\n41\n1\n3\nsymbols.shx\n"
                "0\nSTYLE\n2\nLABELS\n70\n0\n40\n0\n41\n1\n3\nromans\n0\nENDTAB\n");
    // The first "0\nENDSEC\n" ends the HEADER, so $TEXTSTYLE LABELS becomes a header variable and
    // LABELS the current text style.
    dxf.replace(dxf.find("0\nENDSEC\n"), 0, "9\n$TEXTSTYLE\n7\nLABELS\n");
    Result run = RunScript(dxf, "ncopy\n51.5,52\n\n0,0\n0,0\n");
    ASSERT_RAN(run);
    std::vector<const torvel::DbObject *> texts = run.Texts("AB");
    ASSERT_EQ(texts.size(), 1u) << run.transcript();
    EXPECT_EQ(torvel::GroupString(texts[0]->groups, 7), "LABELS");
    // The copy must use the existing LABELS style rather than add a record named "textstyle".
    EXPECT_FALSE(run.db->FindRecord("STYLE", "textstyle"));
    EZDXF_OR_SKIP(seen, run,
                  "t = doc.modelspace().query('TEXT')[0]\n"
                  "print(t.dxf.style, t.dxf.style in doc.styles)\n");
    EXPECT_EQ(seen, "LABELS True\n");
}

}  // namespace
