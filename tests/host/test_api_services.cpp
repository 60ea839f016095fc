// The host's geometric and cursor services as a plug-in calls them: type
// codes, extents, curve lengths, nested picks with their matrix and
// container chain, and the cursor stream of sds_grread.
#include "test_cmd_support.h"

#include <cmath>
#include <string>

using namespace cmd_test;

namespace {

// Adds two helpers to the command fixture: one turns an object id into the sds_name the API
// functions take, and one reads an entity's type back through sds_entget.
class Services : public CommandTest {
protected:
    void NameOf(ObjectId id, sds_name out) { Host::Get().NameOf(id, out); }
    // Walks the whole entget list and keeps the string of the last group 0, so a list without one
    // yields an empty string. The list is freed before returning, so the caller owns nothing.
    static std::string TypeOf(const sds_name e) {
        std::string type;
        sds_resbuf *list = sds_entget(e);
        for (sds_resbuf *r = list; r; r = r->rbnext)
            if (r->restype == 0) type = r->resval.rstring;
        sds_relrb(list);
        return type;
    }
    // Used for the expected lengths of the circle, the arc and the bulged polyline segment.
    static constexpr double kPi = 3.14159265358979323846;
};

}  // namespace

// Checks sds_EntType, sds_getlength and sds_getentext against values worked out by hand for six
// kinds of entity, then checks that a name with no object behind it fails both calls with RTERROR.
TEST_F(Services, TypeCodesExtentsAndLengths) {
    ObjectId circle = Circle(1, 1, 2);
    ObjectId line = Line(0, 0, 3, 4);
    // a half circle then a straight side: bulge 1 from (0,0) to (2,0), then to (2,5)
    ObjectId pline = Add("LWPOLYLINE", {Group::Str(8, "0"), Group::Int(90, 3), Group::Int(70, 0), Group::Pt(10, 0, 0),
                                        Group::Real(42, 1), Group::Pt(10, 2, 0), Group::Pt(10, 2, 5)});
    // Radius 2 from 0 to 90 degrees: the length is 2*pi*2/4 = pi. The arc runs from (2,0) to
    // (0,2), so its box is (0,0)-(2,2).
    ObjectId arc = Add("ARC", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Real(40, 2), Group::Real(50, 0),
                               Group::Real(51, 90)});
    ObjectId text = Add("TEXT", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Str(1, "A")});
    // B's line runs from (0,0) to (1,0). Inserted at (10,10,10) with X scale 2, it covers
    // (10,10)-(12,10), which is the box expected for the insert below.
    Block("B", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}}});
    ObjectId insert = Add("INSERT", {Group::Str(8, "0"), Group::Str(2, "B"), Group::Pt(10, 10, 10),
                                     Group::Real(41, 2), Group::Real(42, 3)});
    struct Case {
        ObjectId id;
        int type;
        double length;   // < 0: no length
        // The expected XY corners of the extents box; Z is not compared.
        double lo[2], hi[2];
    } cases[] = {
        {circle, 17, 4 * kPi, {-1, -1}, {3, 3}},
        {line, 23, 5, {0, 0}, {3, 4}},
        // bulge 1: counter-clockwise from (0,0) to (2,0), through (1,-1)
        {pline, 43, kPi + 5, {0, -1}, {2, 5}},
        {arc, 12, kPi, {0, 0}, {2, 2}},
        {text, 33, -1, {0, 0}, {0, 1}},
        {insert, 21, -1, {10, 10}, {12, 10}},
    };
    for (const Case &c : cases) {
        sds_name e;
        NameOf(c.id, e);
        EXPECT_EQ(sds_EntType(e), c.type) << c.id;
        sds_real len = -1;
        // The text and the insert have no length, so sds_getlength must refuse them.
        if (c.length < 0) {
            EXPECT_EQ(sds_getlength(e, &len), RTERROR) << c.id;
        } else {
            ASSERT_EQ(sds_getlength(e, &len), RTNORM) << c.id;
            EXPECT_NEAR(len, c.length, 1e-9) << c.id;
        }
        sds_point lo, hi;
        ASSERT_EQ(sds_getentext(e, lo, hi), RTNORM) << c.id;
        if (c.id == text) continue;   // its box follows the font's outlines
        EXPECT_NEAR(lo[0], c.lo[0], 1e-9) << c.id;
        EXPECT_NEAR(lo[1], c.lo[1], 1e-9) << c.id;
        EXPECT_NEAR(hi[0], c.hi[0], 1e-9) << c.id;
        EXPECT_NEAR(hi[1], c.hi[1], 1e-9) << c.id;
    }
    // An id that no object created here was given, tagged as an entity name, so both calls must
    // report RTERROR instead of reading a missing object.
    sds_name gone = {999999, Host::kEntityTag};
    EXPECT_EQ(sds_EntType(gone), RTERROR);
    sds_point lo, hi;
    EXPECT_EQ(sds_getentext(gone, lo, hi), RTERROR);
}

// Checks that a nested pick reaches through two levels of inserts to the line. It also checks the
// matrix that maps the line's own coordinates to world and the order of the containing inserts.
TEST_F(Services, NestedPickGivesTheInnermostObjectItsMatrixAndContainers) {
    // OUTER holds an insert of INNER (moved by 5,0); INNER holds a line on
    // its X axis. The outer insert sits at (100,100), rotated 90 degrees.
    Block("INNER", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 4, 0)}}});
    Block("OUTER", {{"INSERT", {Group::Str(8, "0"), Group::Str(2, "INNER"), Group::Pt(10, 5, 0)}}});
    // A point (x,y) of INNER is first (x+5,y) in OUTER. The 90 degree turn gives (-y, x+5), and
    // the insert point adds (100,100): (100-y, 105+x). The line's end (4,0) therefore lands at
    // (100,109).
    ObjectId outer = Add("INSERT", {Group::Str(8, "0"), Group::Str(2, "OUTER"), Group::Pt(10, 100, 100),
                                    Group::Real(50, 90)});
    // the line runs in world from (100,105) to (100,109)
    line.lines = {"100,107"};
    sds_name e;
    sds_point pick;
    sds_matrix m;
    sds_resbuf *chain = nullptr;
    // Flag 0: the point comes from the prompt's input. The call fills the innermost entity, the
    // transform and a chain of containers; the chain is freed with sds_relrb below.
    ASSERT_EQ(sds_nentselp("\nPick: ", e, pick, 0, m, &chain), RTNORM);
    EXPECT_EQ(TypeOf(e), "LINE");
    // the matrix carries the line's own points to world
    double x = 4, y = 0;
    // Row i of the matrix gives world coordinate i: the first two columns rotate, and column 3 is
    // the translation. (4,0) must come out as (100,109), as traced above.
    EXPECT_NEAR(m[0][0] * x + m[0][1] * y + m[0][3], 100, 1e-9);
    EXPECT_NEAR(m[1][0] * x + m[1][1] * y + m[1][3], 109, 1e-9);
    // containers: the inner insert first, then the outer one
    std::vector<ObjectId> containers;
    // Only the RTENAME entries are containers; their first slot is turned back into an ObjectId to
    // compare with the ids the test created.
    for (sds_resbuf *r = chain; r; r = r->rbnext)
        if (r->restype == RTENAME) containers.push_back(ObjectId(r->resval.rlname[0]));
    // Innermost first: the insert of INNER, then the outer insert.
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_EQ(containers[1], outer);
    EXPECT_EQ(Db().Get(containers[0])->type, "INSERT");
    EXPECT_EQ(GroupString(Db().Get(containers[0])->groups, 2), "INNER");
    sds_relrb(chain);
    // a pick point given by the program, no prompt
    sds_point at = {100, 106, 0};
    // Flag 1 takes the point in `at` as given and issues no prompt. (100,106) lies on the world
    // line, and a null chain pointer is accepted.
    ASSERT_EQ(sds_nentselp(nullptr, e, at, 1, m, nullptr), RTNORM);
    // a miss: RTERROR and errno 7
    line.lines = {"500,500"};
    // Nothing lies at (500,500), so the pick fails and leaves its error code in ERRNO.
    EXPECT_EQ(sds_nentselp("\nPick: ", e, pick, 0, m, nullptr), RTERROR);
    sds_resbuf err;
    ASSERT_EQ(sds_getvar("ERRNO", &err), RTNORM);
    EXPECT_EQ(err.resval.rint, 7);
}

// TAG's own line runs from (0,0) to (10,0), far from the pick at (20.5,21). Only the attribute at
// (20,20), height 2, is near it, so the nested pick must return the ATTRIB, not the block's
// contents.
TEST_F(Services, NestedPickOnAnAttributeGivesTheAttribute) {
    Block("TAG", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}}});
    // Group 66 set to 1 marks the insert as followed by attributes; the SEQEND added after them
    // closes the run.
    ObjectId ins = Add("INSERT", {Group::Str(8, "0"), Group::Str(2, "TAG"), Group::Pt(10, 0, 0), Group::Int(66, 1)});
    Add("ATTRIB", {Group::Str(8, "0"), Group::Pt(10, 20, 20), Group::Real(40, 2), Group::Str(1, "V"), Group::Str(2, "NO"),
                   Group::Int(70, 0)},
        0, ins);
    Add("SEQEND", {Group::Str(8, "0")}, 0, ins);
    line.lines = {"20.5,21"};
    sds_name e;
    sds_point p;
    // Same pick through sds_nentsel, with neither a matrix nor a chain asked for.
    ASSERT_EQ(sds_nentsel("\nPick: ", e, p, nullptr, nullptr), RTNORM);
    EXPECT_EQ(TypeOf(e), "ATTRIB");
}

// Each input line gives one event in order. A bare point counts the same as "pick". An empty line
// comes back as a key with code 13. "wiggle" is refused with a message and yields no event, so
// eight lines give seven results.
TEST_F(Services, GrreadReadsTheCursorStream) {
    line.lines = {"move 1,2", "pick 3,4", "5,6", "key 65", "rbutton", "", "wiggle", "move 7,8"};
    // x and y are checked when the result is a point, key when it is an integer.
    struct Expect {
        int type;
        double x, y;   // points
        int key;       // keys
    } expected[] = {{5, 1, 2, 0}, {3, 3, 4, 0}, {3, 5, 6, 0}, {2, 0, 0, 65}, {11, 0, 0, 0}, {2, 0, 0, 13},
                    {5, 7, 8, 0}};
    for (const Expect &x : expected) {
        int type = -1;
        sds_resbuf r;
        ASSERT_EQ(sds_grread(1, &type, &r), RTNORM);
        EXPECT_EQ(type, x.type);
        // The kind of result is chosen by grread itself, so the branch follows restype rather than
        // the expected row.
        if (r.restype == RT3DPOINT) {
            EXPECT_EQ(r.resval.rpoint[0], x.x);
            EXPECT_EQ(r.resval.rpoint[1], x.y);
        } else {
            EXPECT_EQ(r.resval.rint, x.key);
        }
    }
    EXPECT_NE(line.written.find("Expects move"), std::string::npos) << "\"wiggle\" is refused";
    int type;
    sds_resbuf r;
    // Once every input line is used, grread reports a cancel.
    EXPECT_EQ(sds_grread(1, &type, &r), RTCAN) << "input ended";
    // A null pointer for the event type is rejected.
    EXPECT_EQ(sds_grread(1, nullptr, &r), RTERROR);
}
