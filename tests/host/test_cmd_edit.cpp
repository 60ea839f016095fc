// CHPROP, COPY, MOVE, SELECT and DIMOVERRIDE in the running host, with the
// items the plug-in's commands send, checked on the drawing.
#include <cmath>

#include "test_cmd_support.h"

using namespace cmd_test;

namespace {

// Helpers that build entities with sub-objects and read their groups back from the drawing.
class EditCommands : public CommandTest {
protected:
    // A host selection set of the entities.
    void MakeSet(const std::vector<ObjectId> &ids, sds_name ss) {
        // A null entity makes a new empty set in ss; each entity is then added to that same set,
        // with ss passed as both input and output.
        ASSERT_EQ(sds_ssadd(nullptr, nullptr, ss), RTNORM);
        for (ObjectId id : ids) {
            sds_name e;
            Host::Get().NameOf(id, e);
            ASSERT_EQ(sds_ssadd(e, ss, ss), RTNORM);
        }
    }
    // Returns a reference into the drawing; it stays valid only as long as the object does.
    const GroupList &G(ObjectId id) { return Db().Get(id)->groups; }
    Vec3 Pt(ObjectId id, int code) { return PointOf(G(id), code); }
    // The tests index this list and expect copies to follow the originals; vertices, attributes
    // and SEQENDs are not in it, as the counts below show.
    std::vector<ObjectId> LiveInModel() {
        std::vector<ObjectId> out;
        Db().ForEachSpaceEntity([&](const DbObject &o) { out.push_back(o.id); });
        return out;
    }
    std::vector<ObjectId> Subs(ObjectId id) { return SubEntities(Db(), *Db().Get(id)); }
    // The rotation goes straight into group 50, in the drawing's own degrees.
    ObjectId Text(double x, double y, double rot, const std::string &layer = "0") {
        return Add("TEXT", {Group::Str(8, layer), Group::Pt(10, x, y), Group::Real(40, 2.5), Group::Str(1, "abc"),
                            Group::Real(50, rot)});
    }
    // An insert with two attributes.
    ObjectId InsertWithAttributes(double x, double y) {
        Block("TAG", {{"CIRCLE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Real(40, 1)}}});
        // Group 66 set to 1 announces the attributes that follow. They sit at (x,y-2) and
        // (x+1,y-2) with tags T0 and T1, and a SEQEND closes them.
        ObjectId ins = Add("INSERT", {Group::Str(8, "0"), Group::Int(66, 1), Group::Str(2, "TAG"), Group::Pt(10, x, y)});
        for (int i = 0; i < 2; ++i)
            Add("ATTRIB", {Group::Str(8, "0"), Group::Pt(10, x + i, y - 2), Group::Real(40, 1), Group::Str(1, "V"),
                           Group::Str(2, "T" + std::to_string(i))},
                0, ins);
        Add("SEQEND", {Group::Str(8, "0")}, 0, ins);
        return ins;
    }
    ObjectId Polyline2d(const std::string &layer = "0") {
        // Three vertices and a SEQEND, so Subs gives four objects, with the SEQEND last.
        ObjectId pl = Add("POLYLINE", {Group::Str(8, layer), Group::Int(66, 1), Group::Pt(10, 0, 0, 0), Group::Int(70, 1)});
        for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}})
            Add("VERTEX", {Group::Str(8, layer), Group::Pt(10, x, y), Group::Int(70, 0)}, 0, pl);
        Add("SEQEND", {Group::Str(8, layer)}, 0, pl);
        return pl;
    }
};

// Compares each coordinate within 1e-9, so results of a UCS turn still match round numbers.
void ExpectNear(const Vec3 &a, const Vec3 &b, const std::string &what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

}  // namespace

// ---------------------------------------------------------------- CHPROP

TEST_F(EditCommands, ChpropTakesTheBurstValues) {
    Layer("WALL");
    ObjectId a = Line(0, 0, 1, 0), b = Circle(5, 5, 1);
    sds_name ss;
    MakeSet({a, b}, ss);
    // The picked set, Enter to end the selection, "la" with its value, then Enter to end CHPROP.
    ASSERT_EQ(sds_command(RTSTR, "chprop", RTPICKS, ss, RTSTR, "", RTSTR, "la", RTSTR, "WALL", RTSTR, "", RTNONE), RTNORM);
    EXPECT_FALSE(HostCommands::Get().Active());
    EXPECT_EQ(GroupString(G(a), 8), "WALL");
    EXPECT_EQ(GroupString(G(b), 8), "WALL");
    // One property change and the result expected on both entities.
    struct Case {
        const char *keyword, *value;
        int code;
        std::string text;   // expected string value; empty: integer
        int64_t integer;    // expected integer; -999: the group is absent
    };
    // "256" removes group 62 as BYLAYER does, BYBLOCK is colour 0, and "red" is 1. A linetype of
    // BYBLOCK is stored as "ByBlock", BYLAYER removes group 6, and a lineweight of 0.35 is stored
    // as 35.
    const Case cases[] = {
        {"c", "1", 62, "", 1},          {"c", "BYBLOCK", 62, "", 0},   {"C", "red", 62, "", 1},
        {"c", "BYLAYER", 62, "", -999}, {"c", "256", 62, "", -999},    {"lt", "HIDDEN", 6, "HIDDEN", 0},
        {"lt", "BYBLOCK", 6, "ByBlock", 0}, {"LT", "bylayer", 6, "", -999}, {"LW", "0.35", 370, "", 35},
    };
    // The cases run in order on the same two entities, so each starts from the state the previous
    // one left.
    for (const Case &c : cases) {
        Run({T("chprop"), O({a, b}), T(""), T(c.keyword), T(c.value), T("")});
        for (ObjectId id : {a, b}) {
            const Group *g = FindGroup(G(id), c.code);
            if (c.integer == -999) EXPECT_EQ(g, nullptr) << c.keyword << " " << c.value;
            else if (!c.text.empty()) EXPECT_EQ(g ? g->TextString() : "<none>", c.text) << c.value;
            else EXPECT_EQ(g ? g->integer : -1, c.integer) << c.value;
        }
    }
    // several properties in one run; a missing layer is created
    Run({T("CHPROP"), O({a}), T(""), T("LA"), T("NEWLAYER"), T("S"), T("2.5"), T("T"), T("3"), T("")});
    EXPECT_EQ(GroupString(G(a), 8), "NEWLAYER");
    // FindRecord gives 0 when no record exists, so a non-zero id shows the layer was created.
    EXPECT_NE(Db().FindRecord("LAYER", "NEWLAYER"), 0u);
    // "S" sets group 48, the linetype scale, and "T" sets group 39, the thickness.
    EXPECT_EQ(GroupReal(G(a), 48), 2.5);
    EXPECT_EQ(GroupReal(G(a), 39), 3);
    // an unknown linetype changes nothing
    Run({T("CHPROP"), O({a}), T(""), T("LT"), T("NOSUCH"), T("")});
    // Group 6 was already removed by the BYLAYER case, and the unknown name does not bring it
    // back.
    EXPECT_EQ(FindGroup(G(a), 6), nullptr);
    sds_ssfree(ss);
}

TEST_F(EditCommands, ChpropSkipsLockedLayersAndReachesVertices) {
    Layer("LOCKED", 4);
    ObjectId locked = Line(0, 0, 1, 0, "LOCKED");
    ObjectId pl = Polyline2d();
    ObjectId ins = InsertWithAttributes(10, 10);
    // Layer B and colour 3 for all three objects.
    Run({T("CHPROP"), O({locked, pl, ins}), T(""), T("LA"), T("B"), T("C"), T("3"), T("")});
    EXPECT_EQ(GroupString(G(locked), 8), "LOCKED");
    // The locked line is left out and counted in the message.
    EXPECT_NE(line.written.find("1 was on a locked layer."), std::string::npos);
    // The changes reach each vertex of the old-style polyline, not only its header.
    for (ObjectId v : Subs(pl)) {
        EXPECT_EQ(GroupString(G(v), 8), "B");
        EXPECT_EQ(GroupInt(G(v), 62), 3);
    }
    std::vector<ObjectId> attribs = Subs(ins);
    ASSERT_EQ(attribs.size(), 3u);
    EXPECT_EQ(GroupString(G(attribs[0]), 8), "0") << "attributes keep their own layer";
    EXPECT_EQ(GroupString(G(attribs[2]), 8), "B") << "the end marker follows the insert";
}

TEST_F(EditCommands, ItemsLeftWhenACommandEndsEarlyAreDroppedAndReported) {
    Layer("LOCKED", 4);
    ObjectId locked = Line(0, 0, 1, 0, "LOCKED");
    sds_name ss;
    MakeSet({locked}, ss);
    // every object refused: CHPROP ends before its property answers
    EXPECT_EQ(sds_command(RTSTR, "chprop", RTPICKS, ss, RTSTR, "", RTSTR, "c", RTSTR, "3", RTSTR, "", RTNONE),
              RTERROR);
    EXPECT_FALSE(HostCommands::Get().Active());
    // The dropped items must not be run as a new command.
    EXPECT_EQ(line.written.find("Unknown command"), std::string::npos) << line.written;
    Answer left;
    EXPECT_FALSE(HostCommands::Get().TakeQueued(&left)) << "items stayed queued for the next command";
    // GroupInt's default of 256 comes back only when group 62 is absent, so the colour was never
    // set.
    EXPECT_EQ(GroupInt(G(locked), 62, 256), 256);
    // an extra Enter after a command's end does nothing and is no failure
    ObjectId free = Line(0, 5, 1, 5);
    MakeSet({free}, ss);
    // The final extra Enter after CHPROP ends is ignored, and the call still succeeds.
    EXPECT_EQ(sds_command(RTSTR, "chprop", RTPICKS, ss, RTSTR, "", RTSTR, "c", RTSTR, "3", RTSTR, "", RTSTR, "",
                          RTNONE),
              RTNORM);
    EXPECT_EQ(GroupInt(G(free), 62), 3);
}

TEST_F(EditCommands, ChpropUndoRestoresTheDrawing) {
    ObjectId a = Line(0, 0, 1, 0);
    Add("LINE", {Group::Str(8, "0"), Group::Int(62, 5), Group::Pt(10, 0, 0), Group::Pt(11, 0, 1)});
    // Differences returns an empty string when the drawing matches the snapshot, so one undo must
    // reverse the colour and layer changes on both lines.
    Snapshot before = Take(Db());
    Run({T("CHPROP"), T("ALL"), T(""), T("C"), T("BYLAYER"), T("LA"), T("X"), T("")});
    EXPECT_EQ(GroupString(G(a), 8), "X");
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
}

// ---------------------------------------------------------------- COPY and MOVE

TEST_F(EditCommands, CopyInPlaceGivesNewObjectsWithNewHandles) {
    ObjectId a = Line(0, 0, 1, 1, "B"), c = Circle(3, 3, 2);
    sds_name ss;
    MakeSet({a, c}, ss);
    sds_point origin = {0, 0, 0};
    // From the origin to the origin: a copy in place, with zero displacement.
    ASSERT_EQ(sds_command(RTSTR, "_copy", RTPICKS, ss, RTSTR, "", RT3DPOINT, origin, RT3DPOINT, origin, RTNONE), RTNORM);
    EXPECT_FALSE(HostCommands::Get().Active());
    // The two originals, then the line's copy at index 2 and the circle's at 3.
    std::vector<ObjectId> all = LiveInModel();
    ASSERT_EQ(all.size(), 4u);
    const DbObject *copy = Db().Get(all[2]);
    EXPECT_EQ(copy->type, "LINE");
    EXPECT_NE(copy->handle, Db().Get(a)->handle);
    EXPECT_EQ(GroupString(copy->groups, 8), "B") << "copies stay on the layers of the originals";
    ExpectNear(PointOf(copy->groups, 11), Vec3(1, 1, 0), "copy end");
    // The copy's handle group is rewritten to its new handle.
    EXPECT_EQ(GroupString(copy->groups, 5), HandleToHex(copy->handle));
    sds_ssfree(ss);
}

TEST_F(EditCommands, CopyCarriesAttributesVerticesAndDimensionBlocks) {
    ObjectId ins = InsertWithAttributes(10, 10);
    ObjectId pl = Polyline2d();
    ObjectId dimBlock = Block("*D1", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}}});
    ObjectId dim = Add("DIMENSION", {Group::Str(8, "0"), Group::Str(2, "*D1"), Group::Pt(10, 10, 0), Group::Pt(11, 5, 1),
                                     Group::Int(70, 32), Group::Pt(13, 0, 0), Group::Pt(14, 10, 0)});
    // Base (1,1) to (4,5) is a displacement of (3,4). The insert moves (10,10)→(13,14), attribute
    // T1 (11,8)→(14,12), vertex (4,3)→(7,7), and the block line's end (10,0)→(13,4).
    Run({T("COPY"), O({ins, pl, dim}), T(""), P(1, 1), P(4, 5)});
    std::vector<ObjectId> all = LiveInModel();
    // Three originals and three copies; sub-objects are not counted here.
    ASSERT_EQ(all.size(), 6u);
    // the insert and its attributes
    ObjectId ci = all[3];
    ExpectNear(Pt(ci, 10), Vec3(13, 14, 0), "insert");
    std::vector<ObjectId> subs = Subs(ci);
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(Db().Get(subs[0])->type, "ATTRIB");
    EXPECT_EQ(Db().Get(subs[2])->type, "SEQEND");
    ExpectNear(Pt(subs[1], 10), Vec3(14, 12, 0), "attribute");
    // Group 330 of the new attribute points at the copied insert, not at the original.
    EXPECT_EQ(GroupString(G(subs[0]), 330), HandleToHex(Db().Get(ci)->handle)) << "owned by the new insert";
    ExpectNear(Pt(Subs(ins)[1], 10), Vec3(11, 8, 0), "the original attribute stays");
    // the polyline's vertices
    std::vector<ObjectId> verts = Subs(all[4]);
    ASSERT_EQ(verts.size(), 4u);
    ExpectNear(Pt(verts[2], 10), Vec3(7, 7, 0), "vertex");
    ExpectNear(Pt(Subs(pl)[2], 10), Vec3(4, 3, 0), "the original vertex stays");
    // the dimension has a block of its own, moved with it
    std::string name = GroupString(G(all[5]), 2);
    // The copy gets a block under another name, compared in upper case so only a case difference
    // would not count as new.
    EXPECT_NE(UpperAscii(name), "*D1");
    ObjectId copyBlock = Db().BlockByName(name);
    ASSERT_NE(copyBlock, 0u);
    ObjectId member = Db().Block(copyBlock)->entities.at(0);
    ExpectNear(Pt(member, 11), Vec3(13, 4, 0), "dimension block line");
    ExpectNear(Pt(Db().Block(dimBlock)->entities.at(0), 11), Vec3(10, 0, 0), "original block untouched");
    ExpectNear(Pt(all[5], 13), Vec3(3, 4, 0), "definition point");
}

TEST_F(EditCommands, MoveByPointsDisplacementAndEnter) {
    ObjectId a = Line(0, 0, 1, 0);
    // the nested-copy engine's "redisplay" move: strings, zero displacement
    Run({T("move"), O({a}), T(""), T("0,0"), T("0,0")});
    ExpectNear(Pt(a, 10), Vec3(0, 0, 0), "no move");
    // an entity name item and a negated base point
    sds_name e;
    Host::Get().NameOf(a, e);
    sds_point back = {-2, -3, -0.0};
    // Base (0,0,0) to (-2,-3,-0): the end (1,0) moves to (-1,-3).
    ASSERT_EQ(sds_command(RTSTR, "move", RTENAME, e, RTSTR, "", RTSTR, "0,0,0", RT3DPOINT, back, RTNONE), RTNORM);
    ExpectNear(Pt(a, 11), Vec3(-1, -3, 0), "moved by the point");
    // Enter at the second point: the first point is the displacement
    Run({T("MOVE"), O({a}), T(""), T("2,3"), T("")});
    ExpectNear(Pt(a, 10), Vec3(0, 0, 0), "displacement");
    // the Displacement option
    Run({T("MOVE"), O({a}), T(""), T("D"), T("5,0,1")});
    ExpectNear(Pt(a, 10), Vec3(5, 0, 1), "displacement option");
}

TEST_F(EditCommands, MoveKeepsEveryKindOfPointInItsSystem) {
    // a circle seen from below: its centre is in its own system
    ObjectId c = Add("CIRCLE", {Group::Str(8, "0"), Group::Pt(10, 5, 5), Group::Real(40, 1), Group::Pt(210, 0, 0, -1)});
    ObjectId t = Text(1, 1, 30);
    ObjectId lw = Add("LWPOLYLINE", {Group::Str(8, "0"), Group::Int(90, 2), Group::Int(70, 0), Group::Pt(10, 0, 0),
                                     Group::Real(42, 0.5), Group::Pt(10, 2, 0)});
    // A hatch's first 10 is its elevation point. The boundary points (0,0), (1,0) and (0,1)
    // follow, then the seed point (0.2,0.2). The Z of a move goes to the elevation; the others
    // move only in XY.
    ObjectId h = Add("HATCH", {Group::Str(8, "0"), Group::Pt(10, 0, 0, 0), Group::Pt(210, 0, 0, 1), Group::Str(2, "SOLID"),
                               Group::Int(70, 1), Group::Int(71, 0), Group::Int(91, 1), Group::Int(92, 2),
                               Group::Int(72, 0), Group::Int(73, 1), Group::Int(93, 3), Group::Pt(10, 0, 0),
                               Group::Pt(10, 1, 0), Group::Pt(10, 0, 1), Group::Int(97, 0), Group::Int(75, 0),
                               Group::Int(76, 1), Group::Int(98, 1), Group::Pt(10, 0.2, 0.2)});
    ObjectId e = Add("ELLIPSE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 2, 0), Group::Real(40, 0.5)});
    ObjectId ins = InsertWithAttributes(0, 0);
    ObjectId pl = Polyline2d();
    Run({T("MOVE"), O({c, t, lw, h, e, ins, pl}), T(""), P(0, 0), P(3, 4, 1)});
    ExpectNear(Pt(c, 10), Vec3(2, 9, -1), "circle centre in its own system");
    ExpectNear(Pt(t, 10), Vec3(4, 5, 1), "text");
    EXPECT_EQ(GroupReal(G(t), 50), 30);
    std::vector<Vec3> lwp;
    for (const Group &g : G(lw))
        if (g.code == 10) lwp.push_back(Vec3(g.point));
    ExpectNear(lwp.at(1), Vec3(5, 4, 0), "polyline vertex");
    // Lightweight vertices are 2D, so the Z of 1 goes into the elevation, group 38.
    EXPECT_EQ(GroupReal(G(lw), 38), 1) << "elevation";
    EXPECT_EQ(GroupReal(G(lw), 42), 0.5) << "bulge";
    std::vector<Vec3> hp;
    for (const Group &g : G(h))
        if (g.code == 10) hp.push_back(Vec3(g.point));
    ASSERT_EQ(hp.size(), 5u);
    ExpectNear(hp[0], Vec3(0, 0, 1), "hatch elevation");
    ExpectNear(hp[2], Vec3(4, 4, 0), "hatch boundary");
    ExpectNear(hp[4], Vec3(3.2, 4.2, 0), "hatch seed");
    ExpectNear(Pt(e, 10), Vec3(3, 4, 1), "ellipse centre");
    // The ellipse's group 11 is relative to the centre and does not change.
    ExpectNear(Pt(e, 11), Vec3(2, 0, 0), "the axis is a vector");
    // Attribute T0 at (0,-2) goes to (3,2,1); the second vertex (4,0) goes to (7,4,1).
    ExpectNear(Pt(Subs(ins)[0], 10), Vec3(3, 2, 1), "attribute");
    ExpectNear(Pt(Subs(pl)[1], 10), Vec3(7, 4, 1), "vertex");
}

TEST_F(EditCommands, PointsAreInTheUserSystem) {
    ObjectId a = Line(0, 0, 1, 0);
    // a system turned a quarter turn: its X axis is the world's Y
    Run({T("UCS"), T("Z"), T("90")});
    // After the turn, user (2,0) is world (0,2), so the line's start goes from (0,0) to (0,2).
    Run({T("MOVE"), O({a}), T(""), T("0,0"), T("2,0")});
    ExpectNear(Pt(a, 10), Vec3(0, 2, 0), "moved along the user X axis");
    // User (0,1) is world (-1,0), so the copy starts at (-1,2).
    Run({T("COPY"), O({a}), T(""), T("D"), T("0,1")});
    ExpectNear(Pt(LiveInModel().back(), 10), Vec3(-1, 2, 0), "copy along the user Y axis");
}

TEST_F(EditCommands, LockedObjectsStayAndUndoRestores) {
    Layer("LOCKED", 4);
    ObjectId locked = Circle(0, 0, 1, "LOCKED");
    ObjectId a = Line(0, 0, 1, 0);
    ObjectId ins = InsertWithAttributes(5, 5);
    Snapshot before = Take(Db());
    // The locked circle stays where it is while the others move, and a single undo restores all of
    // them.
    Run({T("MOVE"), O({locked, a, ins}), T(""), P(0, 0), P(1, 1)});
    ExpectNear(Pt(locked, 10), Vec3(0, 0, 0), "locked");
    ExpectNear(Pt(a, 10), Vec3(1, 1, 0), "moved");
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
    // M copies to (1,0) and (2,0) until Enter. Each copy adds a line and an insert to the model,
    // so 3 originals become 7.
    Run({T("COPY"), O({a, ins}), T(""), T("M"), P(0, 0), P(1, 0), P(2, 0), T("")});
    EXPECT_EQ(LiveInModel().size(), 3u + 4u) << "two copies of each";
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
}

// ---------------------------------------------------------------- SELECT

TEST_F(EditCommands, SelectMakesThePreviousSelection) {
    ObjectId a = Line(0, 0, 10, 0), b = Circle(50, 50, 1);
    Polyline2d();
    sds_name ss;
    MakeSet({a, b}, ss);
    // SELECT stores the set as the previous selection, which ssget "P" reads back.
    ASSERT_EQ(sds_command(RTSTR, "select", RTPICKS, ss, RTSTR, "", RTNONE), RTNORM);
    sds_ssfree(ss);
    sds_name prev;
    ASSERT_EQ(sds_ssget("P", nullptr, nullptr, nullptr, prev), RTNORM);
    long n = 0;
    sds_sslength(prev, &n);
    EXPECT_EQ(n, 2);
    sds_ssfree(prev);
    // a point: the object under it (a vertex pick gives the polyline)
    sds_point on = {4, 2, 0};
    ASSERT_EQ(sds_command(RTSTR, "select", RTPOINT, on, RTSTR, "", RTNONE), RTNORM);
    ASSERT_EQ(Host::Get().previousSelection.size(), 1u);
    EXPECT_EQ(Db().Get(Host::Get().previousSelection[0])->type, "POLYLINE");
}

// ---------------------------------------------------------------- DIMOVERRIDE

class DimOverride : public EditCommands {
protected:
    // A dimension at x, with its definition point at x-5. Its block *D9 is not defined in these
    // tests.
    ObjectId Dim(double x) {
        return Add("DIMENSION", {Group::Str(8, "0"), Group::Str(2, "*D9"), Group::Pt(10, x, 0), Group::Pt(11, x, 1),
                                 Group::Int(70, 32), Group::Pt(13, x - 5, 0), Group::Pt(14, x, 0)});
    }
    // The (code, value) pairs of the dimension's overrides.
    std::vector<std::pair<int, Group>> Overrides(ObjectId id) {
        std::vector<std::pair<int, Group>> out;
        const GroupList &x = Db().Get(id)->xdata;
        bool acad = false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (x[i].code == 1001) acad = x[i].Text() == "ACAD";
            if (acad && x[i].code == 1070 && i + 1 < x.size()) {
                out.push_back({int(x[i].integer), x[i + 1]});
                ++i;
            }
        }
        return out;
    }
};

TEST_F(DimOverride, ToleranceSetAsTheShortcutsSendIt) {
    ObjectId d1 = Dim(0), d2 = Dim(20), other = Line(0, 0, 1, 1);
    sds_name ss;
    MakeSet({d1, d2, other}, ss);
    // Name and value pairs, Enter to end the variables, then the set and Enter. DIMAZIN comes as
    // the string "0", and DIMTOL comes as "ON".
    ASSERT_EQ(sds_command(RTSTR, "DIMOVERRIDE", RTSTR, "DIMTP", RTREAL, 0.01, RTSTR, "DIMTM", RTREAL, 0.0, RTSTR,
                          "DIMTOL", RTSTR, "ON", RTSTR, "DIMTFAC", RTREAL, 0.6, RTSTR, "DIMTDEC", RTSHORT, 3, RTSTR,
                          "DIMAZIN", RTSTR, "0", RTSTR, "", RTPICKS, ss, RTSTR, "", RTNONE),
              RTNORM);
    EXPECT_FALSE(HostCommands::Get().Active());
    sds_ssfree(ss);
    for (ObjectId d : {d1, d2}) {
        const GroupList &x = Db().Get(d)->xdata;
        ASSERT_GE(x.size(), 4u);
        EXPECT_EQ(x[0].code, 1001);
        EXPECT_EQ(x[0].TextString(), "ACAD");
        EXPECT_EQ(x[1].code, 1000);
        EXPECT_EQ(x[1].TextString(), "DSTYLE");
        EXPECT_EQ(x[2].code, 1002);
        EXPECT_EQ(x[2].TextString(), "{");
        EXPECT_EQ(x.back().code, 1002);
        EXPECT_EQ(x.back().TextString(), "}");
        // The overrides come in the order they were given: 47, 48, 71, 146, 272, 79.
        auto o = Overrides(d);
        ASSERT_EQ(o.size(), 6u);
        EXPECT_EQ(o[0].first, 47);
        EXPECT_EQ(o[0].second.code, 1040);
        EXPECT_EQ(o[0].second.real, 0.01);
        EXPECT_EQ(o[1].first, 48);
        EXPECT_EQ(o[2].first, 71);
        EXPECT_EQ(o[2].second.code, 1070);
        EXPECT_EQ(o[2].second.integer, 1) << "ON";
        EXPECT_EQ(o[3].first, 146);
        EXPECT_EQ(o[3].second.real, 0.6);
        EXPECT_EQ(o[4].first, 272);
        EXPECT_EQ(o[4].second.integer, 3);
        EXPECT_EQ(o[5].first, 79);
    }
    // The line in the set is not a dimension, so it gets no overrides.
    EXPECT_TRUE(Db().Get(other)->xdata.empty());

    // the host's API reads them back under the application's name
    sds_name e;
    Host::Get().NameOf(d1, e);
    // Asking for ACAD's xdata returns the DSTYLE block through the API.
    sds_resbuf *apps = sds_buildlist(RTSTR, "ACAD", 0);
    sds_resbuf *l = sds_entgetx(e, apps);
    sds_relrb(apps);
    bool found = false;
    for (sds_resbuf *r = l; r; r = r->rbnext)
        if (r->restype == 1000 && std::string(r->resval.rstring) == "DSTYLE") found = true;
    EXPECT_TRUE(found);
    sds_relrb(l);
}

TEST_F(DimOverride, AgainReplacesClearRemovesAndUndoRestores) {
    ObjectId d = Dim(0);
    // other applications' data stays where it is
    Db().RegisterApp("MINE");
    Db().SetXData(d, {Group::Str(1001, "MINE"), Group::Str(1000, "keep")});
    // The first run sets DIMLFAC and DIMTOL; the snapshot after it is what the undo of the second
    // run must restore.
    Run({T("DIMOVERRIDE"), T("DIMLFAC"), T("2"), T("dimtol"), T("OFF"), T(""), O({d}), T("")});
    Snapshot before = Take(Db());
    // DIMLFAC is replaced in its place and DIMTOL is kept. DIMTXSTY is added as a 1005 group
    // holding the handle of the Standard style record.
    Run({T("DIMOVERRIDE"), T("DIMLFAC"), T("2.5"), T("DIMTXSTY"), T("Standard"), T(""), O({d}), T("")});
    auto o = Overrides(d);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].first, 144);
    EXPECT_EQ(o[0].second.real, 2.5) << "replaced in place";
    EXPECT_EQ(o[1].first, 71);
    EXPECT_EQ(o[2].first, 340);
    EXPECT_EQ(o[2].second.code, 1005);
    EXPECT_EQ(o[2].second.TextString(), Hex(Db().Get(Db().FindRecord("STYLE", "Standard"))));
    // MINE's xdata stays first, ahead of the ACAD overrides.
    EXPECT_EQ(Db().Get(d)->xdata.at(0).TextString(), "MINE");
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
    // unknown names and bad values are refused, the rest applies
    Run({T("DIMOVERRIDE"), T("DIMBOGUS"), T("DIMTDEC"), T("x"), T("4"), T(""), O({d}), T("")});
    EXPECT_NE(line.written.find("Unknown dimension variable"), std::string::npos);
    EXPECT_EQ(Overrides(d).back().first, 272);
    // C removes only the ACAD overrides; the MINE groups stay exactly as they were.
    Run({T("DIMOVERRIDE"), T("C"), O({d}), T("")});
    EXPECT_TRUE(Overrides(d).empty());
    GroupList mine = {Group::Str(1001, "MINE"), Group::Str(1000, "keep")};
    EXPECT_EQ(Db().Get(d)->xdata, mine);
}

TEST_F(EditCommands, MovedDimensionTakesItsBlockAlong) {
    ObjectId shared = Block("*D1", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}}});
    GroupList dim = {Group::Str(8, "0"), Group::Str(2, "*D1"), Group::Pt(10, 10, 0), Group::Pt(11, 5, 1),
                     Group::Int(70, 32), Group::Pt(13, 0, 0), Group::Pt(14, 10, 0)};
    // a and b share *D1, while c is the only user of *D2.
    ObjectId a = Add("DIMENSION", dim), b = Add("DIMENSION", dim);
    ObjectId own = Block("*D2", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 5), Group::Pt(11, 10, 5)}}});
    dim[1].SetText("*D2");
    ObjectId c = Add("DIMENSION", dim);
    Snapshot before = Take(Db());
    // Moves a and c by (0,2). b is left out, so *D1 must stay unmoved for b.
    Run({T("MOVE"), O({a, c}), T(""), P(0, 0), P(0, 2)});
    // a shared block stays with the other dimension; the moved one gets a copy
    ExpectNear(Pt(Db().Block(shared)->entities.at(0), 10), Vec3(0, 0, 0), "shared block");
    EXPECT_EQ(GroupString(G(b), 2), "*D1");
    std::string moved = GroupString(G(a), 2);
    ASSERT_NE(moved, "*D1");
    // a's copied block has its line start moved from (0,0) to (0,2).
    ExpectNear(Pt(Db().Block(Db().BlockByName(moved))->entities.at(0), 10), Vec3(0, 2, 0), "copied block");
    // a block of its own moves in place
    EXPECT_EQ(GroupString(G(c), 2), "*D2");
    // c's own block is moved where it is: the line end (10,5) goes to (10,7).
    ExpectNear(Pt(Db().Block(own)->entities.at(0), 11), Vec3(10, 7, 0), "own block");
    ExpectNear(Pt(c, 13), Vec3(0, 2, 0), "definition point");
    ExpectNear(Pt(c, 11), Vec3(5, 3, 0), "text point");
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
    // points that are no numbers move nothing
    sds_point bad = {std::nan(""), 0, 0}, zero = {0, 0, 0};
    sds_name e;
    Host::Get().NameOf(c, e);
    // The result is not checked. A NaN second point may leave MOVE waiting, hence the cancel, and
    // the drawing must still match the snapshot.
    sds_command(RTSTR, "MOVE", RTENAME, e, RTSTR, "", RT3DPOINT, zero, RT3DPOINT, bad, RTNONE);
    if (HostCommands::Get().Active()) HostCommands::Get().CancelActive();
    EXPECT_EQ(Differences(before, Db()), "");
}

TEST_F(EditCommands, GarbageAnswersNeitherCrashNorHang) {
    ObjectId a = Line(0, 0, 1, 0), ins = InsertWithAttributes(3, 3);
    Add("DIMENSION", {Group::Str(8, "0"), Group::Str(2, "*NOBLOCK"), Group::Pt(10, 1, 0), Group::Int(70, 32)});
    // Answers include bad syntax, overflow, NaN and huge points, and an object list with id 0 and
    // an id no object has. There is also non-ASCII text, a bare underscore and extra Enters.
    std::vector<Answer> garbage = {T("["), T("`"), T(",,,"), T("1e999"), T("nan"), T("-"), T(std::string(5000, 'A')),
                                   T("*"), T("`*"), P(std::nan(""), 0), P(1e308, 1e308), O({0, 999999, a, ins}),
                                   T("\xA6\xB9\xAA"), T("_"), T("?"), T("ALL"), T(""), T(""), T("")};
    for (const char *command : {"-LAYER", "VPLAYER", "PURGE", "CHPROP", "COPY", "MOVE", "SELECT", "UCS", "ZOOM",
                                "DIMOVERRIDE"}) {
        // every answer at every position: the answers rotate
        for (size_t shift = 0; shift < garbage.size(); ++shift) {
            std::vector<Answer> items = {T(command)};
            for (size_t i = 0; i < garbage.size(); ++i) items.push_back(garbage[(i + shift) % garbage.size()]);
            HostCommands::Get().Feed(items);
            // Any command still waiting is cancelled. The leftover answers are then dropped so
            // they cannot reach the next command.
            if (HostCommands::Get().Active()) HostCommands::Get().CancelActive();
            ASSERT_FALSE(HostCommands::Get().Active()) << command;
            DropLeftoverItems();
        }
    }
    // the drawing still reads and writes
    EXPECT_FALSE(DxfText(Db()).empty());
    // After all the garbage, the view and UCS points must still be finite numbers.
    for (const char *v : {"VIEWCTR", "UCSORG", "UCSXDIR"}) {
        Group g;
        Host::Get().GetVar(v, &g);
        EXPECT_TRUE(IsFinite(Vec3(g.point))) << v;
    }
    Group size;
    Host::Get().GetVar("VIEWSIZE", &size);
    // The view height must stay finite and above zero.
    EXPECT_TRUE(std::isfinite(size.real) && size.real > 0);
}
