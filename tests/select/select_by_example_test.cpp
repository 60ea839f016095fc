// getsel through the console host: the four filter cases, missed picks,
// names with wildcard characters, no match, and cancels.
#include <gtest/gtest.h>

#include "layers/layer_test_support.h"

using namespace layer_test;

namespace {

// A line and a circle on each of A and B, a line on C.
Drawing Shapes() {
    // C is current, which the other tests rely on. The circles have radius 2 at x 20, so 22,0 lies
    // on circle 101.
    return Drawing()
        .Current("C")
        .Layer("A", 1)
        .Layer("B", 2)
        .Layer("C", 3)
        .Line("100", "A", 0, 0, 10, 0)
        .Circle("101", "A", 20, 0, 2)
        .Line("102", "B", 0, 10, 10, 10)
        .Circle("103", "B", 20, 10, 2)
        .Line("104", "C", 0, 40, 10, 40);
}

// Each pick lies on one shape only, at a line's middle or a circle's edge, and ends with a newline
// as one answer.
const char kLineOnA[] = "5,0\n";
const char kCircleOnA[] = "22,0\n";
const char kLineOnB[] = "5,10\n";
const char kLineOnC[] = "5,40\n";

}  // namespace

// Each case answers the layer example prompt first and the type example prompt second; an empty
// answer leaves that filter out. The counts are 2 for layer A (a line and a circle), 3 for type
// LINE (100, 102 and 104) and 5 for neither.
TEST(Getsel, FilterCases) {
    struct Case {
        const char *name;
        std::string answers;
        std::string message;
        int count;
    } cases[] = {
        {"layer and type", std::string(kLineOnA) + kCircleOnA, Msg(kCollectTypeOnLayer, "CIRCLE", "A"), 1},
        {"layer and type, both from one line", std::string(kLineOnA) + kLineOnA, Msg(kCollectTypeOnLayer, "LINE", "A"),
         1},
        {"layer only", std::string(kLineOnA) + "\n", Msg(kCollectOnLayer, "A"), 2},
        {"type only", std::string("\n") + kLineOnB, Msg(kCollectType, "LINE"), 3},
        {"neither", "\n\n", kCollectAll, 5},
        {"missed picks widen the search", "50,50\n50,50\n", kCollectAll, 5},
    };
    for (const Case &c : cases) {
        Result run = RunScript(Shapes().Dxf(), "getsel\n" + c.answers);
        ASSERT_RAN(run) << c.name;
        const std::string &t = run.transcript();
        EXPECT_TRUE(Has(t, std::string(kLayerExamplePrompt)) && Has(t, kTypeExamplePrompt)) << c.name;
        // The collect message must be followed directly by the count, so both belong to one
        // selection.
        EXPECT_TRUE(Has(t, c.message + Msg(kSelectedCount, c.count))) << c.name << "\n" << t;
    }
}

TEST(Getsel, LeavesTheResultAsThePreviousSelection) {
    // laycur selects "Previous" at the host's object prompt
    Result run = RunScript(Shapes().Dxf(), std::string("getsel\n") + kLineOnA + kCircleOnA + "laycur\nP\n\n");
    ASSERT_RAN(run);
    // The circle on A was getsel's only result, so laycur moves only 101 to the current layer C.
    EXPECT_EQ(run.EntityLayer("101"), "C");
    for (const char *other : {"100", "102", "103"}) EXPECT_NE(run.EntityLayer(other), "C") << other;
}

TEST(Getsel, NothingMatching) {
    // The layer comes from the line on C and the type from the circle on A. There is no circle on
    // C, so the message is followed directly by the nothing-selected text.
    Result run = RunScript(Shapes().Dxf(), std::string("getsel\n") + kLineOnC + kCircleOnA);
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kCollectTypeOnLayer, "CIRCLE", "C") + kNothingSelected)) << run.transcript();
}

TEST(Getsel, LayerNamesAreMatchedAsTheyStand) {
    // "." and "#" are wildcards in a selection filter; the names must match
    // only themselves
    Drawing d = Drawing()
                    .Layer("W.1")
                    .Layer("W-1")
                    .Layer("N#")
                    .Layer("N5")
                    .Line("100", "W.1", 0, 0, 10, 0)
                    .Line("101", "W-1", 0, 10, 10, 10)
                    .Line("102", "N#", 0, 20, 10, 20)
                    .Line("103", "N5", 0, 30, 10, 30);
    // Each getsel picks a line and gives Enter at the type prompt, so only the layer filter
    // applies. A count of 1 shows that W-1 and N5 were not taken as well.
    Result run = RunScript(d.Dxf(), "getsel\n5,0\n\ngetsel\n5,20\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kCollectOnLayer, "W.1") + Msg(kSelectedCount, 1))) << t;
    EXPECT_TRUE(Has(t, Msg(kCollectOnLayer, "N#") + Msg(kSelectedCount, 1))) << t;
}

TEST(Getsel, CancelAtEitherPromptEndsQuietly) {
    // A cancel is tried at the first prompt, at the second after a pick, and at the second after
    // Enter. Each script sets expert to 1 first and appends ShowVariables, so VariablesAreOne can
    // check the transcript after the cancel.
    for (const char *script : {"getsel\n^C\n", "getsel\n5,0\n^C\n", "getsel\n\n^C\n"}) {
        Result run = RunScript(Shapes().Dxf(), std::string("expert\n1\n") + script + ShowVariables());
        ASSERT_RAN(run) << script;
        const std::string &t = run.transcript();
        EXPECT_FALSE(Has(t, kCollectAll)) << script;
        EXPECT_FALSE(Has(t, kNothingSelected)) << script;
        EXPECT_EQ(Count(t, "\xA6\xAC\xB6\xB0"), 0) << script << ": a collect message";   // "收集"
        EXPECT_TRUE(VariablesAreOne(t)) << script << "\n" << t;
    }
}
