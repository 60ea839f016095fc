// revcloud through the console host: clouds closed by coming back to the
// start and left open by Enter, space and the right button, picks, the
// calligraphy widths, the included angle by "dimscale", the start prompt's
// keywords, the options dialog with its length pick, and the variables the
// command changes, restored on every way out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks/block_test_support.h"
#include "revcloud/revcloud_command.h"
#include "ui/ui_test_support.h"

using block_test::Drawing;
using block_test::Result;
using tollex_test::Count;
using tollex_test::Has;
using ui_test::Big5;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vertex {
    double x = 0, y = 0, bulge = 0, startWidth = -1, endWidth = -1;
};

struct Polyline {
    bool closed = false;
    double constantWidth = -1;
    std::vector<Vertex> vertices;
};

Polyline Read(const torvel::DbObject *o) {
    Polyline p;
    for (const torvel::Group &g : o->groups) {
        if (g.code == 70) p.closed = (g.integer & 1) != 0;
        if (g.code == 43) p.constantWidth = g.real;
        if (g.code == 10) p.vertices.push_back({g.point[0], g.point[1]});
        if (p.vertices.empty()) continue;
        if (g.code == 42) p.vertices.back().bulge = g.real;
        if (g.code == 40) p.vertices.back().startWidth = g.real;
        if (g.code == 41) p.vertices.back().endWidth = g.real;
    }
    return p;
}

// The clouds of a run (every polyline of an empty drawing).
std::vector<Polyline> Clouds(const Result &run) {
    std::vector<Polyline> out;
    for (const torvel::DbObject *o : run.Live("LWPOLYLINE")) out.push_back(Read(o));
    return out;
}

double BulgeOf(double degrees) { return std::tan(degrees * kPi / 180 / 4); }

void ExpectVertices(const Polyline &p, const std::vector<std::pair<double, double>> &points, double bulge) {
    ASSERT_EQ(p.vertices.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(p.vertices[i].x, points[i].first, 1e-9) << "vertex " << i;
        EXPECT_NEAR(p.vertices[i].y, points[i].second, 1e-9) << "vertex " << i;
        // the last vertex of an open polyline starts no segment
        if (p.closed || i + 1 < points.size()) {
            EXPECT_NEAR(p.vertices[i].bulge, bulge, 1e-9) << "vertex " << i;
        }
    }
}

Result RunCloud(const std::string &script) { return block_test::RunScript(Drawing().Dxf(), script); }

// A LINE drawn after the cloud: the polyline is over and the command line
// is back.
const char kThenLine[] = "line\n100,100\n110,110\n\n";

bool LineDrawnAfter(const Result &run) { return run.LineFrom(100, 100) != nullptr; }

const std::string kDone = Big5("\n云線完成。");
const std::string kGuide = Big5("\n沿云線路徑引導十字光標...");

// A square tour: arcs fixed at (20,0), (20,20), (0,20), then a move that
// is nearer to the start than to the last arc's start.
const char kSquareTour[] = "revcloud\n0,0\nmove 5,0\nmove 20,0\nmove 20,20\nmove 0,20\nmove 0,8\n";

}  // namespace

TEST(Revcloud, ClosesWhenTheCursorComesBackToTheStart) {
    Result run = RunCloud(std::string(kSquareTour) + kThenLine);
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Big5("\n圓弧長度 = 15.0000，圓弧樣式 = Normal"))) << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), kGuide));
    EXPECT_TRUE(Has(run.transcript(), kDone));
    std::vector<Polyline> clouds = Clouds(run);
    ASSERT_EQ(clouds.size(), 1u) << run.transcript();
    EXPECT_TRUE(clouds[0].closed);
    // the preview at (5,0) left nothing; the closing arc runs back to (0,0)
    ExpectVertices(clouds[0], {{0, 0}, {20, 0}, {20, 20}, {0, 20}}, BulgeOf(110));
    EXPECT_TRUE(LineDrawnAfter(run)) << run.transcript();
}

TEST(Revcloud, EnterSpaceAndTheRightButtonLeaveTheCloudOpen) {
    for (const char *end : {"", "key 13", "key 32", "rbutton"}) {
        SCOPED_TRACE(std::string("ended by \"") + end + "\"");
        Result run = RunCloud(std::string("revcloud\n0,0\nmove 20,0\nmove 20,6\nmove 20,20\n") + end + "\n" + kThenLine);
        ASSERT_RAN(run);
        std::vector<Polyline> clouds = Clouds(run);
        ASSERT_EQ(clouds.size(), 1u) << run.transcript();
        EXPECT_FALSE(clouds[0].closed);
        ExpectVertices(clouds[0], {{0, 0}, {20, 0}, {20, 20}}, BulgeOf(110));
        EXPECT_FALSE(Has(run.transcript(), kDone));
        EXPECT_TRUE(LineDrawnAfter(run)) << run.transcript();
    }
}

TEST(Revcloud, OtherKeysOnlyRemindTheUserToMove) {
    Result run = RunCloud(std::string("revcloud\n0,0\nkey 65\nmove 20,0\n\n"));
    ASSERT_RAN(run);
    EXPECT_EQ(Count(run.transcript(), Big5("\n移動指針來繪制云線")), 1) << run.transcript();
    ASSERT_EQ(Clouds(run).size(), 1u);
    ExpectVertices(Clouds(run)[0], {{0, 0}, {20, 0}}, BulgeOf(110));
}

TEST(Revcloud, APickFixesAnArcShorterThanTheArcLength) {
    Result run = RunCloud("revcloud\n0,0\npick 4,0\nmove 8,0\n5,5\nmove 12,5\n\n");
    ASSERT_RAN(run);
    std::vector<Polyline> clouds = Clouds(run);
    ASSERT_EQ(clouds.size(), 1u) << run.transcript();
    ExpectVertices(clouds[0], {{0, 0}, {4, 0}, {5, 5}}, BulgeOf(110));
}

TEST(Revcloud, CancelEndsThePolylineAndTheCommand) {
    // cancel while tracking: the arcs fixed so far stay, and what follows is
    // a command again, not an answer to PLINE
    Result run = RunCloud(std::string("revcloud\n0,0\nmove 20,0\nmove 25,0\n^C\n") + kThenLine);
    ASSERT_RAN(run);
    std::vector<Polyline> clouds = Clouds(run);
    ASSERT_EQ(clouds.size(), 1u) << run.transcript();
    ExpectVertices(clouds[0], {{0, 0}, {20, 0}}, BulgeOf(110));
    EXPECT_TRUE(LineDrawnAfter(run)) << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), Big5("\n云線未閉合即結束。"))) << run.transcript();
    EXPECT_FALSE(Has(run.transcript(), kDone)) << run.transcript();
    // so does the end of the script
    Result ended = RunCloud("revcloud\n0,0\nmove 20,0\nmove 25,0\n");
    ASSERT_RAN(ended);
    ASSERT_EQ(Clouds(ended).size(), 1u);
    EXPECT_EQ(Clouds(ended)[0].vertices.size(), 2u);
}

TEST(Revcloud, TheIncludedAngleFollowsDimscale) {
    struct Case {
        const char *dimscale;
        double degrees;
    } cases[] = {{"0", 110}, {"1", 110}, {"2", 220}, {"3", 330}, {"4", 80}, {"3.3", 3}, {"100", 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("dimscale ") + c.dimscale);
        EXPECT_NEAR(CloudIncludedAngle(std::atof(c.dimscale)), c.degrees, 1e-9);
        if (std::string(c.dimscale) == "1" || std::string(c.dimscale) == "3.3") continue;
        Result run = RunCloud(std::string("dimscale\n") + c.dimscale + "\n" + kSquareTour + kThenLine);
        ASSERT_RAN(run);
        std::vector<Polyline> clouds = Clouds(run);
        ASSERT_EQ(clouds.size(), 1u) << run.transcript();
        EXPECT_TRUE(clouds[0].closed) << run.transcript();
        ExpectVertices(clouds[0], {{0, 0}, {20, 0}, {20, 20}, {0, 20}}, BulgeOf(c.degrees));
        EXPECT_TRUE(LineDrawnAfter(run));
        EXPECT_FALSE(Has(run.transcript(), "Value must be nonzero")) << run.transcript();
    }
    // an angle of whole turns would be no arc: the plain angle stands in
    EXPECT_NEAR(CloudIncludedAngle(36.0 / 11.0), 110, 1e-6);
    EXPECT_NEAR(CloudIncludedAngle(-2), 220, 1e-9);
}

#ifndef _WIN32
// Answers the options dialog from the console: the simulated dialogs take
// them; in the DLL the real dialog opens (tested in cloud_dialog_test).
TEST(Revcloud, CalligraphyTapersEachPreviewedArc) {
    // Options, Calligraphy, OK: a preview step sets start width 0 and end
    // width one tenth of the arc length for the arc that is fixed next
    Result run = RunCloud("revcloud\no\nclick 4029\nok\n0,0\nmove 5,0\nmove 20,0\nmove 25,5\nmove 20,20\n\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Big5("圓弧樣式 = Calligraphy"))) << run.transcript();
    std::vector<Polyline> clouds = Clouds(run);
    ASSERT_EQ(clouds.size(), 1u) << run.transcript();
    ASSERT_EQ(clouds[0].vertices.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(clouds[0].vertices[i].startWidth, 0, 1e-12) << i;
        EXPECT_NEAR(clouds[0].vertices[i].endWidth, 1.5, 1e-12) << i;
    }
    // the style stays for the next run while the library is loaded
    Result again = RunCloud("revcloud\no\nclick 4029\nok\nx\nrevcloud\nx\n");
    ASSERT_RAN(again);
    EXPECT_EQ(Count(again.transcript(), Big5("圓弧樣式 = Calligraphy")), 2) << again.transcript();
}
#endif

TEST(Revcloud, TheStartPromptEndsOnEnterXAndCancel) {
    for (const char *answer : {"", "x", "eXit", "^C"}) {
        SCOPED_TRACE(std::string("answer \"") + answer + "\"");
        Result run = RunCloud(std::string("revcloud\n") + answer + "\n" + kThenLine);
        ASSERT_RAN(run);
        EXPECT_TRUE(Clouds(run).empty());
        EXPECT_FALSE(Has(run.transcript(), kGuide));
        EXPECT_TRUE(LineDrawnAfter(run)) << run.transcript();
    }
    // a keyword of no use repeats the prompt
    Result run = RunCloud("revcloud\nfoo\nx\n");
    ASSERT_RAN(run);
    EXPECT_EQ(Count(run.transcript(), Big5("\n指定云線的起點或 [退出(X)/選項(O)] <退出>: ")), 2) << run.transcript();
}

#ifndef _WIN32
// Answers the options dialog from the console: the simulated dialogs take
// them; in the DLL the real dialog opens (tested in cloud_dialog_test).
TEST(Revcloud, OptionsAndTheHiddenArcKeywordOpenTheDialog) {
    for (const char *keyword : {"o", "Options", "arc"}) {
        SCOPED_TRACE(keyword);
        Result run = RunCloud(std::string("revcloud\n") + keyword + "\nset 4031 25\nok\nx\n");
        ASSERT_RAN(run);
        EXPECT_TRUE(Has(run.transcript(), "Dialog 4007")) << run.transcript();
        EXPECT_TRUE(Has(run.transcript(), Big5("圓弧長度 = 25.0000，圓弧樣式 = Normal"))) << run.transcript();
    }
    // Cancel changes nothing; a text that is no distance, or no length,
    // keeps the length
    Result run = RunCloud(
        "revcloud\no\nset 4031 40\nclick 4029\ncancel\no\nset 4031 abc\nok\no\nset 4031 -5\nok\no\nset 4031 0\nok\nx\n");
    ASSERT_RAN(run);
    EXPECT_EQ(Count(run.transcript(), Big5("圓弧長度 = 15.0000，圓弧樣式 = Normal")), 5) << run.transcript();
}

TEST(Revcloud, PickReplacesTheTypedLengthAndDropsTheChosenStyle) {
    Result run = RunCloud("revcloud\no\nset 4031 30\nclick 4029\nclick 4033\n7\nok\nx\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Big5("\n指定圓弧長度 <30>: "))) << run.transcript();
    EXPECT_EQ(Count(run.transcript(), "Dialog 4007"), 2) << "shown again after the pick";
    EXPECT_TRUE(Has(run.transcript(), Big5("圓弧長度 = 7.0000，圓弧樣式 = Normal"))) << run.transcript();
    // cancel at the pick keeps the length and shows the dialog again
    Result cancelled = RunCloud("revcloud\no\nclick 4033\n^C\nok\nx\n");
    ASSERT_RAN(cancelled);
    EXPECT_EQ(Count(cancelled.transcript(), "Dialog 4007"), 2);
    EXPECT_EQ(Count(cancelled.transcript(), Big5("圓弧長度 = 15.0000")), 2) << cancelled.transcript();
}

TEST(Revcloud, TheStyleButtonsTogglesTheRadioButtons) {
    Result run = RunCloud("revcloud\no\nclick 4034\nok\nx\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Big5("圓弧樣式 = Calligraphy"))) << run.transcript();
    Result twice = RunCloud("revcloud\no\nclick 4034\nclick 4034\nok\nx\n");
    ASSERT_RAN(twice);
    EXPECT_FALSE(Has(twice.transcript(), Big5("圓弧樣式 = Calligraphy"))) << twice.transcript();
}
#endif

TEST(Revcloud, VariablesComeBackOnEveryWayOut) {
    const std::string set = "cmdecho\n1\nblipmode\n1\nosmode\n5\nlimcheck\n1\nplinewid\n2.5\n";
    const std::string query = "cmdecho\n\nblipmode\n\nosmode\n\nlimcheck\n\nplinewid\n\n";
    for (const char *run_ : {"revcloud\n0,0\nmove 20,0\n^C\n", "revcloud\nx\n", "revcloud\n^C\n",
                             "revcloud\n0,0\nmove 20,0\nrbutton\n", "revcloud\n0,0\nmove 5,0\nmove 20,0\nmove 20,20\nmove 0,20\nmove 0,8\n"}) {
        SCOPED_TRACE(run_);
        Result run = RunCloud(set + run_ + query);
        ASSERT_RAN(run);
        for (const char *shown : {"CMDECHO <1>", "BLIPMODE <1>", "OSMODE <5>", "LIMCHECK <1>", "PLINEWID <2.5000>"})
            EXPECT_TRUE(Has(run.transcript(), shown)) << shown << "\n" << run.transcript();
    }
    // the cloud itself is drawn with width 0, not the user's 2.5
    Result run = RunCloud(set + "revcloud\n0,0\nmove 20,0\n\n");
    ASSERT_RAN(run);
    ASSERT_EQ(Clouds(run).size(), 1u);
    EXPECT_EQ(Clouds(run)[0].constantWidth, 0);
}

TEST(Revcloud, HostPlineEndsOnEnterAtTheEndPointOfAnAngledArc) {
    // the prompt revcloud leaves PLINE at: Enter ends the polyline as drawn
    Result run = RunCloud(std::string("pline\n0,0\na\na\n90\n10,0\na\n90\n\n") + kThenLine);
    ASSERT_RAN(run);
    std::vector<Polyline> plines = Clouds(run);
    ASSERT_EQ(plines.size(), 1u) << run.transcript();
    ExpectVertices(plines[0], {{0, 0}, {10, 0}}, BulgeOf(90));
    EXPECT_TRUE(LineDrawnAfter(run)) << run.transcript();
}
