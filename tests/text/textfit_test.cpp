// textfit and txtexp through the console host.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/font_outline.h"
#include "geometry/text.h"
#include "text/text_test_support.h"

using namespace text_test;

namespace {

const std::string kPickPrompt = Big5("\n選擇要拉伸和收縮的文字:");
const std::string kNothingPicked = Big5("\n未選中對象!");
const std::string kNotText = Big5("\n選擇的對象不是文字!");
const std::string kLocked = Big5("\n選中的對象在一個鎖定的層上!");
const std::string kEndPrompt = Big5("\n指定端點或 [起點(S)]: ");
const std::string kNotPlan = Big5("\n視圖需在平面 (0 0 1)。");
const std::string kExplodePrompt = Big5("\n選擇要分解的文字: ");

// "ABCD" at the origin, one rotated a quarter turn at (50, 0), one on a
// locked layer at (0, 30), and a line.
std::string FitDrawing() {
    Drawing d;
    d.Layer("LOCKED", 7, 4)
        .Add(Text("B1", 0, 0, "ABCD"))
        .Add(Text("B2", 50, 0, "ABCD").R(50, 90))
        .Add(Text("B3", 0, 30, "ABCD", "LOCKED"))
        .Add(block_test::Line("0", 0, -20, 10, -20));
    return d.Dxf();
}

// The text's width as the host measures it: by the outline fonts when the
// machine has them.
double Width(const torvel::DbObject *o) {
    torvel::TextMeasure before = torvel::GetTextMeasure();
    torvel::UseOutlineFontMeasure(true, 950);
    double ll[3], ur[3];
    bool measured = o && torvel::TextBox(o->groups, ll, ur, "TEXT");
    torvel::SetTextMeasure(before);
    return measured ? ur[0] - ll[0] : -1;
}

double Real(const torvel::DbObject *o, int code, double fallback) {
    return o ? torvel::GroupReal(o->groups, code, fallback) : -1;
}

torvel::Vec3 Point(const torvel::DbObject *o, int code) { return o ? torvel::PointOf(o->groups, code) : torvel::Vec3{}; }

// The variables textfit changes, as the script reads them back afterwards.
const char kVariableQueries[] = "cmdecho\n\nsnapang\n\nlimcheck\n\northomode\n\n";

void ExpectVariablesRestored(const Result &run) {
    for (const char *shown : {"CMDECHO <1>", "SNAPANG <0.0000>", "LIMCHECK <1>", "ORTHOMODE <0>"})
        EXPECT_TRUE(Has(run.transcript(), shown)) << shown << "\n" << run.transcript();
}

// The variables set to values that textfit's working values differ from.
const char kSetVariables[] = "cmdecho\n1\nlimcheck\n1\northomode\n0\n";

}  // namespace

TEST(Textfit, StretchesToThePickedEndByTheWidthFactor) {
    Result run = block_test::RunScript(FitDrawing(), std::string(kSetVariables) + "textfit\n1,1\n15,0\n" + kVariableQueries);
    ASSERT_RAN(run);
    const torvel::DbObject *text = run.ByHandle("B1");
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(Width(text), 15, 1e-6) << "the text now spans from its start to the end";
    EXPECT_GT(Real(text, 41, 1), 1.0);
    EXPECT_NEAR(Real(text, 40, 0), 2.5, 1e-12) << "the height stays";
    EXPECT_NEAR(Point(text, 11).x, 15, 1e-9);
    EXPECT_NEAR(Point(text, 10).x, 0, 1e-9);
    EXPECT_EQ(Count(run.transcript(), kPickPrompt), 1);
    EXPECT_EQ(Count(run.transcript(), kEndPrompt), 1);
    ExpectVariablesRestored(run);
}

TEST(Textfit, TheStartOptionMovesTheTextAndLeavesTheWorldSystem) {
    // the quarter-turned text at (50, 0): its own system runs up the Y axis
    // from there, so the end 20 units along it is (50, 20), 15 units from
    // the new start (50, 5); the pick lands on the text, which lies left of
    // its insertion point
    std::string script = std::string(kSetVariables) + "textfit\n49,2\nS\n50,5\n20,0\n" + kVariableQueries +
                         "ucsxdir\nucsorg\n";
    Result run = block_test::RunScript(FitDrawing(), script);
    ASSERT_RAN(run);
    const torvel::DbObject *text = run.ByHandle("B2");
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(Point(text, 10).x, 50, 1e-9);
    EXPECT_NEAR(Point(text, 10).y, 5, 1e-9);
    EXPECT_NEAR(Point(text, 11).x, 50, 1e-6);
    EXPECT_NEAR(Point(text, 11).y, 20, 1e-6);
    EXPECT_NEAR(Width(text), 15, 1e-6);
    EXPECT_TRUE(Has(run.transcript(), Big5("\n指定新起點: "))) << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), Big5(" 端點: "))) << run.transcript();
    ExpectVariablesRestored(run);
    EXPECT_TRUE(Has(run.transcript(), "UCSXDIR = 1.0000,0.0000,0.0000")) << run.transcript();
}

TEST(Textfit, OrthoModeKeepsAPickedEndOnARotatedTextsDirection) {
    // a text turned 30 degrees at the origin; the end picked with the cursor
    // at (10, 10) lies 15 degrees off its direction, and ortho mode at the
    // text's angle brings it onto it: |(10, 10)| cos 15 from the start
    Drawing d;
    d.Add(Text("A1", 0, 0, "ABCD").R(50, 30));
    Result run = block_test::RunScript(d.Dxf(), std::string(kSetVariables) + "textfit\n2,1.5\npick 10,10\n" +
                                                     kVariableQueries);
    ASSERT_RAN(run);
    const torvel::DbObject *text = run.ByHandle("A1");
    ASSERT_NE(text, nullptr);
    const double degree = 3.14159265358979323846 / 180;
    const double along = std::sqrt(200.0) * std::cos(15 * degree);
    EXPECT_NEAR(Point(text, 11).x, along * std::cos(30 * degree), 1e-6);
    EXPECT_NEAR(Point(text, 11).y, along * std::sin(30 * degree), 1e-6);
    EXPECT_NEAR(Width(text), along, 1e-6);
    EXPECT_EQ(Real(text, 50, 0), 30) << "the rotation written back is the file's";
    ExpectVariablesRestored(run);
}

TEST(Textfit, RefusesWhatItCannotFit) {
    struct Case {
        const char *script;
        std::string message;
    } cases[] = {
        {"textfit\n1,31\n", kLocked},
        {"textfit\n5,-20\n", kNotText},
        {"textfit\n200,200\n", kNothingPicked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Result run = block_test::RunScript(FitDrawing(), std::string(kSetVariables) + c.script + kVariableQueries);
        ASSERT_RAN(run);
        EXPECT_EQ(Count(run.transcript(), c.message), 1) << run.transcript();
        EXPECT_FALSE(Has(run.transcript(), kEndPrompt));
        EXPECT_NEAR(Real(run.ByHandle("B3"), 41, 1), 1, 1e-12);
        ExpectVariablesRestored(run);
    }
}

TEST(Textfit, CancelAtTheEndPromptChangesNothing) {
    Result run = block_test::RunScript(FitDrawing(), std::string(kSetVariables) + "textfit\n1,1\n^C\n" + kVariableQueries);
    ASSERT_RAN(run);
    EXPECT_NEAR(Real(run.ByHandle("B1"), 41, 1), 1, 1e-12);
    ExpectVariablesRestored(run);
}

TEST(Txtexp, ExplodesTextsInAPlanViewAndInAUcsTurnedAboutZ) {
    if (!torvel::OutlineFonts::Get()) GTEST_SKIP() << "no outline fonts on this machine";
    for (const char *ucs : {"", "ucs\nz\n30\n"}) {
        SCOPED_TRACE(ucs);
        Result run = block_test::RunScript(FitDrawing(), std::string(ucs) + "txtexp\nALL\n\n");
        ASSERT_RAN(run);
        EXPECT_EQ(Count(run.transcript(), kExplodePrompt), 1) << run.transcript();
        EXPECT_FALSE(Has(run.transcript(), kNotPlan));
        EXPECT_EQ(run.ByHandle("B1"), nullptr) << "the text is gone";
        EXPECT_NE(run.ByHandle("B3"), nullptr) << "a text on a locked layer stays";
        EXPECT_FALSE(run.Live("LWPOLYLINE").empty());
    }
}

TEST(Txtexp, RefusesAViewThatIsNotAPlanOfTheUserSystem) {
    Result run = block_test::RunScript(FitDrawing(), "ucs\nx\n90\ntxtexp\n");
    ASSERT_RAN(run);
    EXPECT_EQ(Count(run.transcript(), kNotPlan), 1) << run.transcript();
    EXPECT_FALSE(Has(run.transcript(), kExplodePrompt));
    EXPECT_NE(run.ByHandle("B1"), nullptr);
    EXPECT_TRUE(run.Live("LWPOLYLINE").empty());
}
