// The helper library stand-in against the host's real API in-process: what
// the shortcuts rely on beyond their end-to-end runs (group placement before
// extended data, cut strings, the pick filter).
#include <gtest/gtest.h>

#include <cstring>

#include "frame/frame_fixture.h"
#include "frame/sds.h"
#include "platform/ostsds/ostsds.h"

namespace {

class OstSds : public frame_test::HostFixture {
protected:
    // A line on `layer` from (0, y) to (10, y), with extended data of the
    // application APP when asked.
    void Line(const char *layer, double y, bool xdata, sds_name made) {
        ZRbList line;
        line.AddString(0, "LINE").AddPoint(10, Point3d(0, y)).AddPoint(11, Point3d(10, y)).AddString(8, layer);
        if (xdata) {
            // The application must be registered before its name may appear in extended data.
            sds_regapp("APP");
            // Group -3 opens the extended data, 1001 names the application and 1070 holds a 16-bit
            // integer.
            line.AddString(-3, "").AddString(1001, "APP").AddShort(1070, 5);
        }
        ASSERT_TRUE(line.Ok());
        if (xdata) {
            // the -3 marker carries no value
            sds_resbuf *marker = line.Get();
            while (marker->restype != -3) marker = marker->rbnext;
            sds_free(marker->resval.rstring);
            marker->resval.rstring = nullptr;
        }
        ASSERT_EQ(sds_entmake(line.Get()), RTNORM);
        // Returns the name of the line just made.
        ASSERT_EQ(sds_entlast(made), RTNORM);
    }
};

TEST_F(OstSds, SetEntRealAddsTheGroupBeforeTheExtendedData) {
    sds_name line;
    Line("0", 0, true, line);
    sds_resbuf app{};
    app.restype = RTSTR;
    // "*" asks sds_entgetx for every application's extended data, so the list holds the 1070 group
    // checked below.
    app.resval.rstring = const_cast<char *>("*");
    ZRbList list(sds_entgetx(line, &app));
    ASSERT_FALSE(list.Empty());
    // Group 48 is the linetype scale; the line does not have it yet, so the helper must insert it.
    ASSERT_EQ(AdsFunc.SetEntReal(list.Get(), 48, 0.5), RTNORM);
    ASSERT_EQ(sds_entmod(list.Get()), RTNORM);

    // Reading again after sds_entmod shows what the host actually stored.
    list.Reset(sds_entgetx(line, &app));
    double scale = 0;
    EXPECT_EQ(AdsFunc.GetEntReal(list.Get(), 48, scale), RTNORM);
    EXPECT_EQ(scale, 0.5);
    bool xdataKept = false;
    for (const sds_resbuf *n = list.Get(); n; n = n->rbnext)
        if (n->restype == 1070 && n->resval.rint == 5) xdataKept = true;
    EXPECT_TRUE(xdataKept);

    // a second call changes the group in place
    ASSERT_EQ(AdsFunc.SetEntReal(list.Get(), 48, 2.0), RTNORM);
    int count = 0;
    for (const sds_resbuf *n = list.Get(); n; n = n->rbnext) count += n->restype == 48;
    EXPECT_EQ(count, 1);
}

TEST_F(OstSds, StringsAreCutToTheBufferAndMissingGroupsReported) {
    sds_name line;
    Line("A-VERY-LONG-LAYER-NAME", 0, false, line);
    char small[8];
    // An 8-byte buffer gets 7 characters plus the terminator.
    EXPECT_EQ(AdsFunc.GetEntString(line, 8, small), RTNORM);
    EXPECT_STREQ(small, "A-VERY-");
    char buffer[64] = "x";
    // A line has no group 1: the call fails and clears the buffer that held "x".
    EXPECT_EQ(AdsFunc.GetEntString(line, 1, buffer), RTERROR);
    EXPECT_STREQ(buffer, "");
    // Group 10 is a point, so asking for it as a string fails.
    EXPECT_EQ(AdsFunc.GetEntString(line, 10, buffer), RTERROR) << "not a string group";

    EXPECT_EQ(AdsFunc.SetEntString(line, 8, "B"), RTNORM);
    EXPECT_EQ(AdsFunc.GetEntString(line, 8, buffer), RTNORM);
    EXPECT_STREQ(buffer, "B");
    EXPECT_NE(AdsFunc.SetEntString(line, 8, "bad<name"), RTNORM) << "the host refuses the layer";
}

TEST_F(OstSds, SelectEntityTakesOnlyWhatPassesTheFilter) {
    sds_name line;
    Line("0", 0, false, line);
    ZRbList circle;
    circle.AddString(0, "CIRCLE").AddPoint(10, Point3d(50, 50)).AddReal(40, 5);
    ASSERT_EQ(sds_entmake(circle.Get()), RTNORM);
    ZRbList lines;
    // The lowercase type still matches the LINE entity, as the first pick shows.
    lines.AddString(0, "line");

    // (5,0) lies on the line. (55,50) lies on the circle, centre (50,50), radius 5, which the
    // filter refuses (RTREJ). (100,100) hits nothing (RTERROR), and ^C cancels (RTCAN).
    console_.input = {"5,0", "55,50", "100,100", "^C"};
    ZEntity picked;
    EXPECT_EQ(AdsFunc.SelectEntity("\npick: ", picked, lines.Get()), RTNORM);
    EXPECT_EQ(picked.name[0], line[0]);
    // pick holds the picked point, whose x is 5.
    EXPECT_EQ(picked.pick[0], 5);
    EXPECT_EQ(AdsFunc.SelectEntity("\npick: ", picked, lines.Get()), RTREJ);
    EXPECT_EQ(AdsFunc.SelectEntity("\npick: ", picked, lines.Get()), RTERROR);
    EXPECT_EQ(AdsFunc.SelectEntity("\npick: ", picked, lines.Get()), RTCAN);

    Point3d a, b;
    EXPECT_EQ(AdsFunc.GetLine2P(line, a, b), RTNORM);
    EXPECT_EQ(a, Point3d(0, 0));
    EXPECT_EQ(b, Point3d(10, 0));
}

}  // namespace
