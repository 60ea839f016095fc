// layoff and layfrz through the console host: picks, the current layer,
// layout viewports, Undo, the nesting levels and cancels.
#include <gtest/gtest.h>

#include <algorithm>

#include "layers/layer_test_support.h"

using namespace layer_test;

namespace {

// Lines on A, B, C (current) and the locked L; a block reference on A whose
// line is on INNER and an external reference on B whose line is on XINNER.
Drawing Office() {
    return Drawing()
        .Current("C")
        .Layer("A", 1)
        .Layer("B", 2)
        .Layer("C", 3)
        .Layer("L", 4, 4)
        .Layer("INNER", 5)
        .Layer("XINNER", 6)
        .Block("BX", "INNER")
        .Block("XR", "XINNER", "c:/xrefs/xr.dwg")
        .Line("100", "A", 0, 0, 10, 0)
        .Line("101", "B", 0, 10, 10, 10)
        .Line("102", "C", 0, 20, 10, 20)
        .Line("103", "L", 0, 30, 10, 30)
        .Insert("104", "A", "BX", 20, 0)
        .Insert("105", "B", "XR", 20, 10);
}

// Picks on the objects above.
const char kOnA[] = "5,0\n";
const char kOnB[] = "5,10\n";
const char kOnC[] = "5,20\n";
const char kInBlock[] = "21,0\n";
const char kInXref[] = "21,10\n";
const char kNothing[] = "50,50\n";

void ExpectUntouched(const Result &run) {
    for (const char *layer : {"A", "B", "C", "INNER", "XINNER"}) {
        EXPECT_FALSE(run.Off(layer)) << layer;
        EXPECT_FALSE(run.Frozen(layer)) << layer;
    }
}

}  // namespace

// EXPERT is set to 1 before the command and ShowVariables runs after it, so VariablesAreOne checks
// that every variable the command touches reads 1 again once it ends; the picks are A, then empty
// space, then B, then Enter.
TEST(Layoff, TurnsOffTheLayerOfEachPickAndRestoresVariables) {
    Result run = RunScript(Office().Dxf(), std::string("expert\n1\nlayoff\n") + kOnA + kNothing + kOnB + "\n" +
                                            ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    // The four prompts are the three picks plus the Enter that ends the loop.
    EXPECT_EQ(Count(t, kOffPrompt), 4) << t;
    EXPECT_TRUE(Has(t, Msg(kTurnedOff, "A")));
    EXPECT_TRUE(Has(t, Msg(kTurnedOff, "B")));
    // The pick at 50,50 gets exactly one message, and the loop goes on to the pick on B instead of
    // ending.
    EXPECT_EQ(Count(t, kNothingSelected), 1);
    EXPECT_TRUE(run.Off("A"));
    EXPECT_TRUE(run.Off("B"));
    EXPECT_FALSE(run.Off("C"));
    EXPECT_FALSE(run.Off("INNER"));
    EXPECT_TRUE(VariablesAreOne(t)) << t;
}

// C is picked three times: the question is answered with Enter, then No, then y, and only the last
// answer turns C off while $CLAYER stays C.
TEST(Layoff, CurrentLayerIsTurnedOffOnlyAfterYes) {
    Result run = RunScript(Office().Dxf(), std::string("layoff\n") + kOnC + "\n" + kOnC + "No\n" + kOnC + "y\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, Msg(kConfirmCurrentOff, "C")), 3) << t;
    EXPECT_EQ(Count(t, Msg(kTurnedOff, "C")), 1) << t;
    EXPECT_TRUE(run.Off("C"));
    EXPECT_EQ(run.Header("$CLAYER"), "C");
}

TEST(Layoff, UndoTakesBackOnlyThisRunsOperations) {
    // Two layers off, Undo three times: two steps back, then the message;
    // a pick after that still works and stays.
    Result run = RunScript(Office().Dxf(), std::string("layfrz\no\ne\n") + kInBlock + "\nlayoff\n" + kOnA + kOnB +
                                            "u\nu\nu\n" + kOnB + "\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    // The third u finds nothing, even though the freeze from the earlier layfrz run is still in
    // the drawing.
    EXPECT_EQ(Count(t, kNothingToUndo), 1) << t;
    // A went back on through the second u, but the pick on B after the message still counts.
    EXPECT_FALSE(run.Off("A"));
    EXPECT_TRUE(run.Off("B"));
    EXPECT_TRUE(run.Frozen("INNER")) << "Undo reached back into an earlier command";
}

TEST(Layfrz, FreezesPickedLayersButRefusesTheCurrentOne) {
    Result run = RunScript(Office().Dxf(), std::string("layfrz\n") + kOnA + kOnC + "\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, kFreezePrompt));
    EXPECT_TRUE(Has(t, Msg(kFrozen, "A")));
    // A current layer gets a refusal message rather than a freeze message, and the loop carries
    // on.
    EXPECT_TRUE(Has(t, Msg(kCannotFreezeCurrent, "C")));
    EXPECT_FALSE(Has(t, Msg(kFrozen, "C")));
    EXPECT_TRUE(run.Frozen("A"));
    EXPECT_FALSE(run.Frozen("C"));
}

TEST(Layfrz, InALayoutViewportFreezesInThatViewportOnly) {
    // The same lines lie in paper space too, so the pick finds layer C and A
    // whichever space the host searches.
    Drawing d = Office().Layout().Viewport("200", 2).Line("106", "C", 0, 20, 10, 20, true).Line("107", "A", 0, 0, 10, 0,
                                                                                                  true);
    // cvport 2 makes viewport 200 the active one before layfrz starts.
    Result run = RunScript(d.Dxf(), std::string("cvport\n2\nexpert\n1\nlayfrz\n") + kOnC + kOnA + "\n" + ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kFrozenInViewport, "C"))) << t;
    EXPECT_TRUE(Has(t, Msg(kFrozenInViewport, "A"))) << t;
    // Inside a viewport the current layer C may be frozen, unlike the global freeze refused in the
    // previous test.
    EXPECT_FALSE(Has(t, Msg(kCannotFreezeCurrent, "C")));
    std::vector<std::string> frozen = run.FrozenInViewport(2);
    // Each handle appears exactly once and the list holds only these two, so no layer is added
    // twice and no other layer is added.
    EXPECT_EQ(std::count(frozen.begin(), frozen.end(), run.LayerHandle("C")), 1);
    EXPECT_EQ(std::count(frozen.begin(), frozen.end(), run.LayerHandle("A")), 1);
    EXPECT_EQ(frozen.size(), 2u);
    EXPECT_FALSE(run.Frozen("C"));
    EXPECT_FALSE(run.Frozen("A"));
    EXPECT_TRUE(VariablesAreOne(t)) << "VPLAYER was left waiting or a variable was not restored\n" << t;
}

TEST(Layfrz, NestingLevelChoosesWhoseLayerCounts) {
    struct Case {
        const char *name;
        std::string options;
        const char *pick;
        const char *frozen;
    } cases[] = {
        {"no nesting: the block reference", "", kInBlock, "A"},
        {"entity: the line inside", "o\ne\n", kInBlock, "INNER"},
        {"block: an ordinary block counts as a whole", "o\nb\n", kInBlock, "A"},
        {"block: inside an external reference, the line", "o\nb\n", kInXref, "XINNER"},
        {"no nesting: the external reference", "", kInXref, "B"},
        {"Enter at the options keeps the level", "o\ne\no\n\n", kInBlock, "INNER"},
        {"back to no nesting", "o\ne\no\nn\n", kInBlock, "A"},
    };
    // Each case gets a fresh drawing, so the nesting level set in one case cannot carry into the
    // next.
    for (const Case &c : cases) {
        Result run = RunScript(Office().Dxf(), "layfrz\n" + c.options + c.pick + "\n");
        ASSERT_RAN(run) << c.name;
        // Exactly the expected layer among these four ends up frozen; any other frozen layer fails
        // the case.
        for (const char *layer : {"A", "B", "INNER", "XINNER"})
            EXPECT_EQ(run.Frozen(layer), std::string(layer) == c.frozen) << c.name << ": layer " << layer;
    }
    // The options prompt names the level in force as its default.
    Result run = RunScript(Office().Dxf(), "layfrz\no\ne\no\nb\no\n\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kNestingNo), 1);
    EXPECT_EQ(Count(t, kNestingEntity), 1);
    EXPECT_EQ(Count(t, kNestingBlock), 1);
}

TEST(Layfrz, EveryRunStartsWithoutNesting) {
    // The first run sets entity nesting and ends with Enter, and the second run picks the block
    // reference without any options.
    Result run = RunScript(Office().Dxf(), std::string("layfrz\no\ne\n\nlayfrz\n") + kInBlock + "\n");
    ASSERT_RAN(run);
    // Freezing A rather than INNER shows that the second run started at no nesting.
    EXPECT_TRUE(run.Frozen("A"));
    EXPECT_FALSE(run.Frozen("INNER"));
}

TEST(Layoff, CancelAtAnyPromptChangesNothingAndRestoresVariables) {
    struct Case {
        const char *name;
        std::string script;
    } cases[] = {
        {"layoff, selection", "layoff\n^C\n"},
        {"layoff, options", "layoff\no\n^C\n"},
        {"layoff, current layer question, then selection", std::string("layoff\n") + kOnC + "^C\n^C\n"},
        {"layfrz, selection", "layfrz\n^C\n"},
        {"layfrz, options", "layfrz\no\n^C\n"},
    };
    for (const Case &c : cases) {
        // Every script starts with EXPERT set to 1 and ends with ShowVariables, so a cancel at any
        // prompt must still leave the variables restored.
        Result run = RunScript(Office().Dxf(), "expert\n1\n" + c.script + ShowVariables());
        ASSERT_RAN(run) << c.name;
        ExpectUntouched(run);
        EXPECT_TRUE(VariablesAreOne(run.transcript())) << c.name << "\n" << run.transcript();
    }
}
