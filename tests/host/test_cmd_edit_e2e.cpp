// CHPROP, MOVE, COPY, SELECT and DIMOVERRIDE typed at the torvel console with
// picks and windows; the saved drawing is read back.
#include "test_cmd_support.h"

using namespace cmd_test;

namespace {

std::vector<const DbObject *> Model(const Database &db) {
    std::vector<const DbObject *> out;
    db.ForEachSpaceEntity([&](const DbObject &o) {
        if (o.block == db.ModelSpace()) out.push_back(&o);
    });
    return out;
}

}  // namespace

TEST(EditConsole, PicksWindowsAndThePreviousSelection) {
    auto in = Database::CreateEmpty();
    in->AddRecord("LAYER", DefaultRecordGroups("LAYER", "B", in.get()));
    AddEntity(*in, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)});
    AddEntity(*in, "CIRCLE", {Group::Str(8, "0"), Group::Pt(10, 50, 50), Group::Real(40, 1)});
    ObjectId block = in->CreateBlock("*D1", 1, {0, 0, 0});
    AddEntity(*in, "LINE", {Group::Str(8, "0"), Group::Pt(10, 20, 0), Group::Pt(11, 30, 0)}, block);
    AddEntity(*in, "DIMENSION", {Group::Str(8, "0"), Group::Str(2, "*D1"), Group::Pt(10, 30, 0), Group::Pt(11, 25, 1),
                                 Group::Int(70, 32), Group::Pt(13, 20, 0), Group::Pt(14, 30, 0)});
    std::unique_ptr<Database> out;
    auto r = RunConsole(*in,
                        // move the line by a window, copy it by a pick
                        "MOVE\nW\n-1,-1\n2,2\n\n0,0\n10,0\n"
                        "COPY\n10.5,0\n\n0,0\n0,5\n"
                        // the dimension's overrides
                        "DIMOVERRIDE\nDIMLFAC\n2\nDIMTOL\nON\n\nALL\n\n"
                        // the circle becomes the previous selection, then is erased
                        "SELECT\n51,50\n\nERASE\nP\n\n"
                        "CHPROP\nALL\n\nLA\nB\nC\n1\n\n",
                        &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(out) << r.Describe();
    std::vector<const DbObject *> objs = Model(*out);
    ASSERT_EQ(objs.size(), 3u) << r.transcript;
    EXPECT_EQ(objs[0]->type, "LINE");
    EXPECT_EQ(PointOf(objs[0]->groups, 10).x, 10);
    EXPECT_EQ(objs[1]->type, "DIMENSION");
    EXPECT_EQ(objs[2]->type, "LINE");
    EXPECT_EQ(PointOf(objs[2]->groups, 10).y, 5);
    EXPECT_EQ(PointOf(objs[2]->groups, 11).x, 11);
    for (const DbObject *o : objs) {
        EXPECT_EQ(GroupString(o->groups, 8), "B");
        EXPECT_EQ(GroupInt(o->groups, 62), 1);
    }
    // the overrides came back from the file as ACAD's data
    const GroupList &x = objs[1]->xdata;
    ASSERT_EQ(x.size(), 8u);
    EXPECT_EQ(x[0].TextString(), "ACAD");
    EXPECT_EQ(x[1].TextString(), "DSTYLE");
    EXPECT_EQ(x[3].integer, 144);
    EXPECT_EQ(x[4].code, 1040);
    EXPECT_EQ(x[4].real, 2);
    EXPECT_EQ(x[5].integer, 71);
    EXPECT_EQ(x[6].code, 1070);
    EXPECT_EQ(x[6].integer, 1);
    EXPECT_EQ(x[7].TextString(), "}");
}
