// exp, exc, exw, exf, excp and exwp through the console host. What a
// command leaves as the pick-first set is shown by laycur run right after
// it: laycur takes that set without asking and moves it to the current layer.
#include <gtest/gtest.h>

#include <set>

#include "layers/layer_test_support.h"

using namespace layer_test;

namespace {

// Four horizontal lines from x 0 to 10 at y 0, 10, 20 and 30; C is current.
Drawing Rows() {
    return Drawing()
        .Current("C")
        .Layer("A", 1)
        .Layer("B", 2)
        .Layer("C", 3)
        .Line("100", "A", 0, 0, 10, 0)
        .Line("101", "B", 0, 10, 10, 10)
        .Line("102", "A", 0, 20, 10, 20)
        .Line("103", "B", 0, 30, 10, 30);
}

const char *const kRows[] = {"100", "101", "102", "103"};

// The lines that laycur moved to C, that is, the pick-first set it found.
std::set<std::string> Moved(const Result &run) {
    std::set<std::string> moved;
    // Every line starts on A or B, so any line found on C was moved there by laycur.
    for (const char *handle : kRows)
        if (run.EntityLayer(handle) == "C") moved.insert(handle);
    return moved;
}

struct Case {
    const char *name;
    const char *script;  // the command and its answers; laycur follows
    std::set<std::string> selected;
};

// Each script is followed by laycur, which must not prompt for a selection; if it did, the command
// left no pick-first set.
void RunCases(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        Result run = RunScript(Rows().Dxf(), std::string(c.script) + "laycur\n");
        ASSERT_RAN(run) << c.name;
        EXPECT_FALSE(Has(run.transcript(), kSelectForCurrent)) << c.name << ": no pick-first set\n"
                                                              << run.transcript();
        EXPECT_EQ(Moved(run), c.selected) << c.name << "\n" << run.transcript();
    }
}

}  // namespace

TEST(ExceptSelection, WindowsLeaveEverythingOutsideSelected) {
    RunCases({
        {"exw: two lines wholly inside", "exw\n-1,5\n11,25\n", {"100", "103"}},
        {"exw: corners in the other order", "exw\n11,25\n-1,5\n", {"100", "103"}},
        {"exw: nothing wholly inside", "exw\n4,5\n6,25\n", {"100", "101", "102", "103"}},
        {"exc: two lines crossed", "exc\n4,5\n6,25\n", {"100", "103"}},
        {"exc: an empty window", "exc\n20,20\n30,30\n", {"100", "101", "102", "103"}},
    });
}

// The fence 5,-5 to 5,15 crosses y 0 and y 10, which takes out 100 and 101; after "u", the segment
// 5,-5 to 5,5 crosses only 100, and a single point has no segment at all.
TEST(ExceptSelection, FenceLeavesEverythingNotCrossedSelected) {
    RunCases({
        {"two lines crossed", "exf\n5,-5\n5,15\n\n", {"102", "103"}},
        {"a bent fence", "exf\n5,-5\n5,15\n15,15\n15,18\n5,18\n5,25\n\n", {"103"}},
        {"Undo takes back the last point", "exf\n5,-5\n5,15\nu\n5,5\n\n", {"101", "102", "103"}},
        {"Undo typed in full", "exf\n5,-5\n5,15\nUNDO\n5,5\n\n", {"101", "102", "103"}},
        {"one point off the lines", "exf\n5,5\n\n", {"100", "101", "102", "103"}},
        {"Undo of the first point asks for it again", "exf\n5,-5\nu\n5,5\n5,15\n\n", {"100", "102", "103"}},
    });
    // The first-point prompt shows twice, at the start and after the undo, and the next-point
    // prompt shows three times: answered by "u", by 5,15, and by Enter.
    Result run = RunScript(Rows().Dxf(), "exf\n5,-5\nu\n5,5\n5,15\n\n");
    ASSERT_RAN(run);
    EXPECT_EQ(Count(run.transcript(), kFirstFencePoint), 2) << run.transcript();
    EXPECT_EQ(Count(run.transcript(), kNextFencePoint), 3) << run.transcript();
}

TEST(ExceptSelection, AFenceOfThousandsOfPointsWithUndos) {
    // 5,000 points beside the lines, a dozen taken back one by one, then
    // the last two crossing line 100: the long point list keeps its order
    std::string script = "exf\n";
    for (int i = 0; i < 5000; ++i) script += std::to_string(20 + i % 50) + "," + std::to_string(5 + i % 3) + "\n";
    for (int i = 0; i < 12; ++i) script += "u\n";
    script += "5,-5\n5,5\n\n";
    RunCases({{"5,000 points", script.c_str(), {"101", "102", "103"}}});
}

TEST(ExceptSelection, PolygonsLeaveEverythingOutsideSelected) {
    RunCases({
        {"excp: two lines crossed", "excp\n4,5\n6,5\n6,25\n4,25\n\n", {"100", "103"}},
        {"exwp: two lines wholly inside", "exwp\n-1,5\n11,5\n11,25\n-1,25\n\n", {"100", "103"}},
        {"exwp: nothing wholly inside", "exwp\n4,5\n6,5\n6,25\n4,25\n\n", {"100", "101", "102", "103"}},
        {"excp: Undo of the third point", "excp\n4,5\n6,5\n6,25\nu\n6,15\n\n", {"100", "102", "103"}},
        {"excp: two points are no polygon", "excp\n4,5\n6,25\n\n", {"100", "101", "102", "103"}},
        {"excp: Undo of the first point asks for it again", "excp\n50,50\nu\n4,5\n6,5\n6,25\n4,25\n\n",
         {"100", "103"}},
    });
    // Two first-point prompts, the second after the undo; then five next-point prompts, answered
    // by u, 6,5, 6,25, 4,25 and Enter.
    Result run = RunScript(Rows().Dxf(), "excp\n50,50\nu\n4,5\n6,5\n6,25\n4,25\n\n");
    ASSERT_RAN(run);
    EXPECT_EQ(Count(run.transcript(), kFirstPolygonPoint), 2) << run.transcript();
    EXPECT_EQ(Count(run.transcript(), kNextPolygonPoint), 5) << run.transcript();
}

TEST(ExceptSelection, ExpLeavesOutThePreviousSelection) {
    // getsel leaves the lines of layer A as the previous selection
    RunCases({{"after getsel", "getsel\n5,0\n\nexp\n", {"101", "103"}}});
}

TEST(ExceptSelection, ExpWithoutAPreviousSetSelectsEverything) {
    // With no previous selection, exp reports that fact, finds all four lines, and leaves them all
    // as the pick-first set.
    Result run = RunScript(Rows().Dxf(), "exp\nlaycur\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), kNoPreviousSet)) << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), Msg(kFound, 4))) << run.transcript();
    EXPECT_EQ(Moved(run), (std::set<std::string>{"100", "101", "102", "103"}));
}

TEST(ExceptSelection, ExpInAnEmptyDrawingDoesNothing) {
    // The ^C answers the prompt that laycur shows when no pick-first set was left.
    Result run = RunScript(Drawing().Dxf(), "exp\nlaycur\n^C\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(Has(run.transcript(), kNoPreviousSet)) << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), kSelectForCurrent)) << "no pick-first set was left\n" << run.transcript();
}

// Whether the prompt is a first or later corner, fence point or polygon point, Cancel or Enter
// leaves no pick-first set, so laycur asks and then moves nothing.
TEST(ExceptSelection, CancelOrEnterAtAnyPromptSelectsNothing) {
    const char *scripts[] = {
        "exc\n^C\n",       "exc\n1,1\n^C\n",         "exw\n\n",          "exw\n1,1\n\n",
        "exf\n^C\n",       "exf\n\n",                "exf\n5,-5\n^C\n",  "exf\n5,-5\n5,15\n^C\n",
        "excp\n^C\n",      "excp\n4,5\n6,5\n^C\n",   "exwp\n\n",         "exwp\n4,5\nu\n\n",
    };
    for (const char *script : scripts) {
        Result run = RunScript(Rows().Dxf(), std::string(script) + "laycur\n^C\n");
        ASSERT_RAN(run) << script;
        EXPECT_TRUE(Has(run.transcript(), kSelectForCurrent)) << script << ": a pick-first set was left\n"
                                                             << run.transcript();
        EXPECT_TRUE(Moved(run).empty()) << script;
    }
}
