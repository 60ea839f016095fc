// Angles through the API: object lists carry the angle groups in radians
// while the drawing keeps the degrees of its file, both ways, for entities,
// table records and selection filters; what a plug-in reads and writes back
// unchanged keeps the file's value to the last bit.
#include "test_cmd_support.h"

#include <cmath>
#include <cstring>
#include <string>

#include "api/angle_groups.h"
#include "host/test_dxf_util.h"

using namespace torvel;

namespace {

// One object of each kind whose angles differ in unit: handles 100 and up.
const char kDrawing[] =
    "0\nSECTION\n2\nTABLES\n"
    "0\nTABLE\n2\nVPORT\n0\nVPORT\n2\n*ACTIVE\n70\n0\n50\n15\n51\n30\n0\nENDTAB\n"
    "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nGAS\n70\n0\n3\ngas\n72\n65\n73\n2\n40\n1.5\n"
    "49\n1.0\n74\n2\n75\n0\n340\n11\n46\n0.1\n50\n0.25\n44\n0\n45\n0\n9\nGAS\n49\n-0.5\n74\n0\n0\nENDTAB\n"
    "0\nTABLE\n2\nSTYLE\n0\nSTYLE\n5\n11\n2\nSLANT\n70\n0\n40\n0\n41\n1\n50\n12.5\n71\n0\n42\n2.5\n3\ntxt\n4\n\n0\nENDTAB\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nTEXT\n5\n100\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\nA\n50\n30\n51\n15\n"
    "0\nARC\n5\n101\n8\n0\n10\n0\n20\n0\n30\n0\n40\n5\n50\n90\n51\n180\n"
    "0\nMTEXT\n5\n102\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\nB\n50\n0.5\n"
    "0\nELLIPSE\n5\n103\n8\n0\n10\n0\n20\n0\n30\n0\n11\n4\n21\n0\n31\n0\n40\n0.5\n41\n0.25\n42\n3\n"
    "0\nTEXT\n5\n104\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\nC\n50\n29.999999999999996\n"
    "0\nHATCH\n5\n105\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nANSI31\n70\n0\n71\n0\n91\n1\n"
    "92\n0\n93\n1\n72\n2\n10\n0\n20\n0\n40\n1\n50\n0\n51\n360\n73\n1\n97\n0\n75\n0\n76\n1\n52\n45\n41\n1\n77\n0\n"
    "78\n1\n53\n45\n43\n0\n44\n0\n45\n-0.088\n46\n0.088\n79\n0\n98\n0\n"
    "0\nENDSEC\n0\nEOF\n";

class ApiAngles : public cmd_test::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        std::string error;
        auto db = dxf_test::ReadText(kDrawing, &error);
        ASSERT_TRUE(db) << error;
        Host::Get().SetDrawing(std::move(db));
    }
    void Name(const char *handle, sds_name out) { ASSERT_EQ(sds_handent(handle, out), RTNORM) << handle; }
    // The reals of `code` in the object's list, in order.
    std::vector<double> RealsOf(sds_resbuf *list, int code) {
        std::vector<double> out;
        for (sds_resbuf *r = list; r; r = r->rbnext)
            if (r->restype == code) out.push_back(r->resval.rreal);
        return out;
    }
    std::vector<double> EntityReals(const char *handle, int code) {
        sds_name e;
        Name(handle, e);
        sds_resbuf *list = sds_entget(e);
        std::vector<double> out = RealsOf(list, code);
        sds_relrb(list);
        return out;
    }
    // The drawing's own value of group `code` of the object.
    std::vector<double> Stored(const char *handle, int code) {
        uint64_t h = 0;
        HexToHandle(handle, &h);
        std::vector<double> out;
        for (const Group &g : Db().Get(Db().ByHandle(h))->groups)
            if (g.code == code) out.push_back(g.real);
        return out;
    }
};

using Reals = std::vector<double>;

}  // namespace

TEST_F(ApiAngles, EntgetGivesRadiansWhereTheFileKeepsDegrees) {
    EXPECT_NEAR(EntityReals("100", 50).at(0), kPi / 6, 1e-15);
    EXPECT_NEAR(EntityReals("100", 51).at(0), kPi / 12, 1e-15) << "oblique angle";
    EXPECT_EQ(EntityReals("101", 50), Reals{kPi / 2});
    EXPECT_EQ(EntityReals("101", 51), Reals{kPi});
    EXPECT_EQ(EntityReals("102", 50), Reals{0.5}) << "an MTEXT's rotation is radians in the file already";
    EXPECT_EQ(EntityReals("103", 41), Reals{0.25}) << "an ellipse's parameters are radians";
    EXPECT_EQ(EntityReals("103", 42), Reals{3});
    // a hatch: the arc edge's 50/51, the pattern angle 52 and the pattern line's 53
    EXPECT_EQ(EntityReals("105", 50), Reals{0});
    EXPECT_EQ(EntityReals("105", 51), Reals{2 * kPi});
    EXPECT_EQ(EntityReals("105", 52), Reals{kPi / 4});
    EXPECT_EQ(EntityReals("105", 53), Reals{kPi / 4});
}

TEST_F(ApiAngles, TableRecordsGiveRadiansExceptALinetypesShapeTurn) {
    sds_resbuf *style = sds_tblsearch("STYLE", "SLANT", 0);
    EXPECT_NEAR(RealsOf(style, 50).at(0), 12.5 * kPi / 180, 1e-15);
    sds_relrb(style);
    sds_resbuf *vport = sds_tblsearch("VPORT", "*ACTIVE", 0);
    EXPECT_NEAR(RealsOf(vport, 50).at(0), kPi / 12, 1e-15);
    EXPECT_NEAR(RealsOf(vport, 51).at(0), kPi / 6, 1e-15);
    sds_relrb(vport);
    sds_resbuf *ltype = sds_tblsearch("LTYPE", "GAS", 0);
    ASSERT_NE(ltype, nullptr);
    EXPECT_EQ(RealsOf(ltype, 50), Reals{0.25});
    sds_relrb(ltype);
}

TEST_F(ApiAngles, EntmodAndEntmakeTakeRadiansBack) {
    sds_name e;
    Name("100", e);
    sds_resbuf *list = sds_entget(e);
    for (sds_resbuf *r = list; r; r = r->rbnext)
        if (r->restype == 50) r->resval.rreal = kPi / 4;
    ASSERT_EQ(sds_entmod(list), RTNORM);
    sds_relrb(list);
    EXPECT_EQ(Stored("100", 50), Reals{45});
    EXPECT_EQ(Stored("100", 51), Reals{15}) << "the oblique angle read and written back is the file's";

    // an angle the plug-in computed: the shortest degrees that give it
    sds_point at = {1, 2, 0};
    sds_resbuf *made = sds_buildlist(RTDXF0, "TEXT", 10, at, 40, 2.0, 1, "D", 50, 3 * std::atan(1.0), 0);
    ASSERT_EQ(sds_entmake(made), RTNORM);
    sds_relrb(made);
    const DbObject *text = Db().Get(Db().LastEntity());
    EXPECT_EQ(GroupReal(text->groups, 50), 135.0);

    // an MTEXT's radians stay radians
    Name("102", e);
    list = sds_entget(e);
    for (sds_resbuf *r = list; r; r = r->rbnext)
        if (r->restype == 50) r->resval.rreal = 1.25;
    ASSERT_EQ(sds_entmod(list), RTNORM);
    sds_relrb(list);
    EXPECT_EQ(Stored("102", 50), Reals{1.25});
}

TEST_F(ApiAngles, AnUnchangedListKeepsTheFilesLastBit) {
    // 29.999999999999996 and 30 are one double apart and give the same
    // radians: what goes back is the drawing's own
    for (const char *handle : {"100", "104", "105"}) {
        const std::string before = dxf_test::WriteText(Db());
        sds_name e;
        Name(handle, e);
        sds_resbuf *list = sds_entget(e);
        ASSERT_EQ(sds_entmod(list), RTNORM);
        sds_relrb(list);
        EXPECT_EQ(dxf_test::WriteText(Db()), before) << handle;
    }
    EXPECT_EQ(Stored("104", 50), Reals{29.999999999999996});
}

TEST(AngleGroups, EveryDegreeValueComesBackExactly) {
    // a fresh conversion each time: values the drawing might hold, and their
    // neighbours one double away
    for (double d : {0.0, -0.0, 30.0, 29.999999999999996, 45.5, 90.0, -90.0, 180.0, 359.99999999999994, 360.0,
                     720.25, 1e-300, 12.345678901234567, -1e6}) {
        for (double v : {d, std::nextafter(d, 1e9), std::nextafter(d, -1e9)})
            EXPECT_EQ(RadiansToDegrees(DegreesToRadians(v)), v) << v;
    }
    // radians no drawing gave: the shortest degrees that convert back to them
    EXPECT_EQ(RadiansToDegrees(std::atan(1.0) * 3), 135.0);
    EXPECT_EQ(RadiansToDegrees(kPi), 180.0);
    EXPECT_TRUE(std::isnan(RadiansToDegrees(std::nan(""))));
}

TEST_F(ApiAngles, FiltersCompareRadians) {
    // texts at 30 and just under 30 degrees, the arc from 90, the MTEXT at
    // 0.5 radians
    sds_resbuf *filter = sds_buildlist(-4, ">", 50, 1.0, 0);
    sds_name ss;
    ASSERT_EQ(sds_ssget("X", nullptr, nullptr, filter, ss), RTNORM);
    sds_relrb(filter);
    long n = 0;
    sds_sslength(ss, &n);
    EXPECT_EQ(n, 1) << "the arc (pi/2) only, not the texts (0.52)";
    sds_ssfree(ss);
    filter = sds_buildlist(RTDXF0, "MTEXT", 50, 0.5, 0);
    ASSERT_EQ(sds_ssget("X", nullptr, nullptr, filter, ss), RTNORM);
    sds_relrb(filter);
    sds_sslength(ss, &n);
    EXPECT_EQ(n, 1);
    sds_ssfree(ss);
}
