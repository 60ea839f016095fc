// dc, ddc and test through the console host.
#include <cmath>

#include "shortcuts/shortcut_test_support.h"

using namespace shortcut_test;

using Lines = std::vector<std::string>;

// The overshoot past the shape is a tenth of its extent across. The circle of diameter 20 reaches
// ±12; the arc of diameter 10 at 50,50 runs 44 to 56. The 100 by 40 rectangle runs -10 to 110 and
// -4 to 44. One line, or two lines only 0.00005 off one line, get no cross.
TEST(Dc, DrawsOvershootingCentreLinesOnEachShape) {
    struct Case {
        const char *name;
        Drawing drawing;
        Lines expected;
    } cases[] = {
        {"circle", Drawing().Circle("100", "0", 0, 0, 10), {"-12,0 12,0", "0,-12 0,12"}},
        {"arc", Drawing().Arc("100", 50, 50, 5, 0, 90), {"44,50 56,50", "50,44 50,56"}},
        {"polyline rectangle", Drawing().Rectangle("100", 0, 0, 100, 40), {"-10,20 110,20", "50,-4 50,44"}},
        {"four lines of a rectangle",
         Drawing().Line("100", "0", 0, 0, 100, 0).Line("101", "0", 100, 0, 100, 40).Line("102", "0", 100, 40, 0, 40).Line(
             "103", "0", 0, 40, 0, 0),
         {"-10,20 110,20", "50,-4 50,44"}},
        {"one line", Drawing().Line("100", "0", 0, 0, 100, 0), {}},
        {"collinear lines", Drawing().Line("100", "0", 0, 0, 10, 0).Line("101", "0", 20, 0.00005, 30, 0.00005), {}},
    };
    for (const Case &c : cases) {
        Result run = RunScript(c.drawing.Dxf(), "dc\nALL\n\n");
        ASSERT_RAN(run) << c.name;
        EXPECT_TRUE(Has(run.transcript(), kCentreLinePrompt)) << c.name;
        EXPECT_EQ(run.LinesOn("CENTER"), c.expected) << c.name;
        for (const torvel::DbObject *o : run.Objects("LINE")) {
            if (torvel::GroupString(o->groups, 8) == "CENTER") {
                // GroupInt falls back to 256 when group 62 is absent, so either no colour or an
                // explicit 256 (by layer) passes.
                EXPECT_EQ(torvel::GroupInt(o->groups, 62, 256), 256) << c.name << ": by layer";
            }
        }
    }
}

TEST(Dc, MixedShapesAndTextInOneSelection) {
    // the text is filtered out; the circle and the rectangle get their own
    // crosses, the lines theirs
    Drawing d = Drawing()
                    .Circle("100", "0", 0, 0, 10)
                    .Rectangle("101", 200, 0, 100, 40)
                    .Line("102", "0", 0, 100, 10, 100)
                    .Line("103", "0", 0, 110, 10, 110);
    // The two lines at y 100 and 110 make one 10 by 10 box. That box gets a cross at y 105 from -1
    // to 11, and at x 5 from 99 to 111. The rectangle at 200,0 gets 190 to 310 at y 20, and -4 to
    // 44 at x 250.
    Result run = RunScript(d.Dxf(), "dc\nALL\n\n");
    ASSERT_RAN(run);
    EXPECT_EQ(run.LinesOn("CENTER"),
              (Lines{"-1,105 11,105", "-12,0 12,0", "0,-12 0,12", "190,20 310,20", "250,-4 250,44", "5,99 5,111"}));
}

TEST(Dc, NothingSelectedEndsQuietly) {
    // The first dc ends at an empty selection and the second is cancelled at it; neither may draw.
    Result run = RunScript(Drawing().Circle("100", "0", 0, 0, 10).Dxf(), "dc\n\ndc\n^C\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(run.LinesOn("CENTER").empty());
}

namespace {

// A chamfer line from (x1, y1) to (x2, y2), picked at its middle.
std::string ChamferRun(double x1, double y1, double x2, double y2, const std::string &answer, Result *run) {
    // The line is picked at its middle, printed with %g, and the leader ends at 10,10. Then comes
    // the answer to the chamfer value prompt.
    Drawing d = Drawing().Line("100", "0", x1, y1, x2, y2);
    char pick[64];
    std::snprintf(pick, sizeof pick, "%g,%g\n", (x1 + x2) / 2, (y1 + y2) / 2);
    *run = RunScript(d.Dxf(), std::string("ddc\n") + pick + "10,10\n" + answer);
    return run->transcript();
}

}  // namespace

// The default value is x2 - x1 signed: 2 for 0,0 to 2,2, -2 for the reversed line, and 4 for 0,0
// to 4,1. With A or a the label is the angle instead: 45 degrees, or atan(1/4) = 14.04. The count
// of characters takes %%d as one, so "14.04%%d" has 6.
TEST(Ddc, LabelsTheChamferOnALeaderWithAShelfAsLongAsTheLabel) {
    struct Case {
        double x1, y1, x2, y2;
        const char *answer;
        double defaultValue;
        const char *label;
        int characters;
    } cases[] = {
        {0, 0, 2, 2, "\n", 2, "C2", 2},
        {2, 2, 0, 0, "\n", -2, "C-2", 3},
        {0, 0, 2, 2, "1.5\n", 2, "C1.5", 4},
        {0, 0, 2, 2, "3\n", 2, "C3", 2},
        {2, 0, 0, 2, "A\n", -2, "45%%d", 3},
        {0, 0, 4, 1, "a\n", 4, "14.04%%d", 6},
    };
    for (const Case &c : cases) {
        Result run;
        std::string t = ChamferRun(c.x1, c.y1, c.x2, c.y2, c.answer, &run);
        ASSERT_RAN(run) << c.label;
        EXPECT_TRUE(Has(t, kChamferLinePrompt)) << t;
        EXPECT_TRUE(Has(t, kLeaderEndPrompt)) << t;
        EXPECT_TRUE(Has(t, Msg(kChamferValuePrompt, c.defaultValue))) << t;
        // DIMTXT 2.5: the shelf is 2.5 per character, the text 2 to the
        // right of the leader's end and 0.5 above it
        const double shelf = 2.5 * c.characters;
        char leader[64], shelfLine[64];
        std::snprintf(leader, sizeof leader, "%g,%g 10,10", (c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
        std::snprintf(shelfLine, sizeof shelfLine, "10,10 %g,10", 10 + shelf);
        Lines expected = {leader, shelfLine};
        // Sorted in the same way as the other expected line lists, so the two lines compare
        // without regard to drawing order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(run.LinesOn("DIM"), expected) << c.label;
        auto texts = run.Objects("TEXT");
        ASSERT_EQ(texts.size(), 1u) << c.label;
        const torvel::GroupList &g = texts[0]->groups;
        EXPECT_EQ(torvel::GroupString(g, 1), c.label);
        EXPECT_EQ(torvel::GroupString(g, 8), "DIM");
        EXPECT_DOUBLE_EQ(torvel::GroupReal(g, 40), 2.5);
        const torvel::Group *at = torvel::FindGroup(g, 10);
        ASSERT_NE(at, nullptr);
        // The text sits at 12,10.5, 2 to the right of the leader's end at 10,10 and 0.5 above it.
        EXPECT_NEAR(at->point[0], 12, 1e-9);
        EXPECT_NEAR(at->point[1], 10.5, 1e-9);
    }
}

TEST(Ddc, CancelAtAnyPromptOrAPickOffALineDrawsNothing) {
    Result run;
    ChamferRun(0, 0, 2, 2, "^C\n", &run);  // at the size
    ASSERT_RAN(run);
    EXPECT_TRUE(run.LinesOn("DIM").empty());
    EXPECT_TRUE(run.Objects("TEXT").empty());

    // The point 55,50 lies on the circle, which is not a line; 30,30 misses both shapes.
    Drawing d = Drawing().Line("100", "0", 0, 0, 2, 2).Circle("101", "0", 50, 50, 5);
    // cancel at the pick or the leader's end, a circle picked, a missed pick
    for (const char *script : {"ddc\n^C\n", "ddc\n1,1\n^C\n", "ddc\n55,50\n", "ddc\n30,30\n"}) {
        run = RunScript(d.Dxf(), script);
        ASSERT_RAN(run) << script;
        EXPECT_TRUE(run.LinesOn("DIM").empty()) << script;
        EXPECT_TRUE(run.Objects("TEXT").empty()) << script;
    }
}

TEST(TestCommand, DrawsTwoConnectedLinesAndEndsQuietlyOnCancel) {
    // Three points draw two lines that share the middle point, 10,0.
    Result run = RunScript(Drawing().Dxf(), "test\n0,0\n10,0\n10,10\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, "\nfirst point:") && Has(t, "\nnext point:") && Has(t, "\nlast point:")) << t;
    EXPECT_EQ(run.LinesOn("0"), (Lines{"0,0 10,0", "10,0 10,10"}));

    // Each of these ends test early. The following line command must then draw just its one line,
    // so test drew nothing and the command line took the next command.
    for (const char *script : {"test\n^C\n", "test\n0,0\n^C\n", "test\n0,0\n10,0\n\n"}) {
        run = RunScript(Drawing().Dxf(), std::string(script) + "line\n5,5\n6,6\n\n");
        ASSERT_RAN(run) << script;
        EXPECT_EQ(run.LinesOn("0"), Lines{"5,5 6,6"}) << script << "\n" << run.transcript();
    }
}
