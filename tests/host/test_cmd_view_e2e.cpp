// UCS and ZOOM typed at the torvel console: the saved drawing keeps the user
// system in its header and the view in its active viewport record; points
// typed to MOVE are in the user system.
#include "test_cmd_support.h"

using namespace cmd_test;

TEST(ViewConsole, UserSystemAndViewAreSaved) {
    auto in = Database::CreateEmpty();
    GroupList line = {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)};
    NormalizeEntity("LINE", line);
    in->AddEntity("LINE", line, 0);
    std::unique_ptr<Database> out;
    auto r = RunConsole(*in,
                        "UCS\nZA\n0,0,0\n0,0,-1\n"
                        // one unit along the user X axis is one unit along -X in the world
                        "MOVE\nL\n\n0,0\n1,0\n"
                        "ZOOM\nW\n0,0\n100,50\n",
                        &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(out) << r.Describe();
    const GroupList *x = out->HeaderVar("$UCSXDIR");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->at(0).point[0], -1);
    const GroupList *org = out->HeaderVar("$UCSORG");
    ASSERT_NE(org, nullptr);
    EXPECT_EQ(org->at(0).point[0], 0);
    const DbObject *moved = out->Get(out->LastEntity());
    EXPECT_EQ(PointOf(moved->groups, 10).x, -1);
    EXPECT_EQ(PointOf(moved->groups, 11).x, 0);
    // the view: the corners were in the user system (its X is the world's
    // -X); the wide window's height follows the view's proportions
    const DbObject *vport = out->Get(out->FindRecord("VPORT", "*Active"));
    ASSERT_NE(vport, nullptr);
    EXPECT_EQ(PointOf(vport->groups, 12).x, -50);
    EXPECT_EQ(PointOf(vport->groups, 12).y, 25);
    EXPECT_NEAR(GroupReal(vport->groups, 40), 100 / GroupReal(vport->groups, 41), 1e-9);
}
