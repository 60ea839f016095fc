// layiso, laylck, layulk, layon and laythw through the console host.
#include <gtest/gtest.h>

#include <algorithm>

#include "layers/layer_test_support.h"

using namespace layer_test;

namespace {

// Lines on A, B, C (current), the locked L and D, and one more whose layer
// is written "a": the same layer as A.
Drawing Plan() {
    return Drawing()
        .Current("C")
        .Layer("A", 1)
        .Layer("B", 2)
        .Layer("C", 3)
        .Layer("L", 4, 4)
        .Layer("D", 5)
        .Line("100", "A", 0, 0, 10, 0)
        .Line("101", "B", 0, 10, 10, 10)
        .Line("102", "C", 0, 20, 10, 20)
        .Line("103", "L", 0, 30, 10, 30)
        .Line("104", "D", 0, 40, 10, 40)
        .Line("105", "a", 0, 50, 10, 50);
}

// Each pick point ends in a newline, so it is one answer to a selection prompt.
const char kOnA[] = "5,0\n";
const char kOnB[] = "5,10\n";
const char kOnC[] = "5,20\n";
const char kOnL[] = "5,30\n";
const char kOnLowerA[] = "5,50\n";

bool Contains(const std::vector<std::string> &v, const std::string &s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

// The script picks A then B, and an empty line ends the selection. The first isolated layer
// becomes current, and ShowVariables prints the settings afterwards so the test can check they
// were restored.
TEST(Layiso, TurnsOffEveryOtherLayerAndMakesTheFirstIsolatedCurrent) {
    Result run = RunScript(Plan().Dxf(), std::string("expert\n1\nlayiso\n") + kOnA + kOnB + "\n" + ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, kSelectToIsolate));
    // Msg fills the message with the isolated count 2 and the name of the layer made current, A.
    EXPECT_TRUE(Has(t, Msg(kIsolatedMany, 2, "A"))) << t;
    EXPECT_EQ(run.Header("$CLAYER"), "A");
    EXPECT_FALSE(run.Off("A"));
    EXPECT_FALSE(run.Off("B"));
    // Layer 0 holds no line but is turned off like the rest, and the locked L is turned off as
    // well.
    for (const char *layer : {"0", "C", "L", "D"}) EXPECT_TRUE(run.Off(layer)) << layer;
    EXPECT_TRUE(VariablesAreOne(t)) << t;
}

TEST(Layiso, KeepsTheCurrentLayerWhenItIsIsolated) {
    // Without expert or ShowVariables the command still works. Isolating only the current layer C
    // leaves $CLAYER as it was and turns A off.
    Result run = RunScript(Plan().Dxf(), std::string("layiso\n") + kOnC + "\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kIsolatedOne, "C"))) << run.transcript();
    EXPECT_EQ(run.Header("$CLAYER"), "C");
    EXPECT_FALSE(run.Off("C"));
    EXPECT_TRUE(run.Off("A"));
}

TEST(Layiso, NamesThatDifferOnlyInCaseAreOneLayer) {
    Result run = RunScript(Plan().Dxf(), std::string("layiso\n") + kOnA + kOnLowerA + "\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kIsolatedOne, "A"))) << run.transcript();
    EXPECT_FALSE(run.Off("A"));
    EXPECT_TRUE(run.Off("B"));
    EXPECT_TRUE(run.Off("C"));
}

TEST(Layiso, TakesThePickFirstSet) {
    // exw leaves only the line on A outside its window
    Result run = RunScript(Plan().Dxf(), "exw\n-1,5\n11,100\nlayiso\n");
    ASSERT_RAN(run);
    // With a pick-first set in place, the selection prompt never appears.
    EXPECT_FALSE(Has(run.transcript(), kSelectToIsolate));
    EXPECT_TRUE(Has(run.transcript(), Msg(kIsolatedOne, "A"))) << run.transcript();
    EXPECT_EQ(run.Header("$CLAYER"), "A");
}

TEST(Layiso, InALayoutViewportFreezesTheOthersThereAndKeepsTheCurrentLayer) {
    // the picked lines lie in paper space too: the pick finds A and B in
    // whichever space the host searches
    Drawing d = Plan().Layout().Viewport("200", 2).Line("106", "A", 0, 0, 10, 0, true).Line("107", "B", 0, 10, 10, 10,
                                                                                              true);
    // After cvport 2 makes the layout viewport current, layiso freezes the other layers in that
    // viewport only. It turns nothing off, freezes nothing globally and leaves $CLAYER on C.
    Result run = RunScript(d.Dxf(), std::string("cvport\n2\nexpert\n1\nlayiso\n") + kOnA + kOnB + "\n" + ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kIsolatedManyInViewport, 2))) << t;
    std::vector<std::string> frozen = run.FrozenInViewport(2);
    // FrozenInViewport returns layer handles, so each name is converted with LayerHandle before
    // the search.
    for (const char *layer : {"0", "C", "L", "D"}) EXPECT_TRUE(Contains(frozen, run.LayerHandle(layer))) << layer;
    EXPECT_FALSE(Contains(frozen, run.LayerHandle("A")));
    EXPECT_FALSE(Contains(frozen, run.LayerHandle("B")));
    EXPECT_EQ(run.Header("$CLAYER"), "C");
    for (const char *layer : {"0", "A", "B", "C", "D"}) {
        EXPECT_FALSE(run.Off(layer)) << layer;
        EXPECT_FALSE(run.Frozen(layer)) << layer;
    }
    EXPECT_TRUE(VariablesAreOne(t)) << "VPLAYER was left waiting or a variable was not restored\n" << t;
}

TEST(Layiso, WhenEveryLayerIsIsolatedNothingIsTurnedOff) {
    Drawing two = Drawing().Current("0").Layer("A").Line("100", "A", 0, 0, 10, 0).Line("101", "0", 0, 10, 10, 10);
    Result run = RunScript(two.Dxf(), std::string("layiso\n") + kOnA + kOnB + "\n" + ShowVariables());
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kIsolatedMany, 2, "0"))) << run.transcript();
    EXPECT_FALSE(run.Off("A"));
    EXPECT_FALSE(run.Off("0"));
    EXPECT_TRUE(Has(run.transcript(), "CMDECHO <1>")) << run.transcript();

    Drawing inLayout = Drawing(two).Layout().Viewport("200", 2).Line("102", "A", 0, 0, 10, 0, true).Line(
        "103", "0", 0, 10, 10, 10, true);
    run = RunScript(inLayout.Dxf(), std::string("cvport\n2\nlayiso\n") + kOnA + kOnB + "\n" + ShowVariables());
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kIsolatedManyInViewport, 2))) << run.transcript();
    // In the viewport, isolating every layer leaves the viewport's frozen list empty.
    EXPECT_TRUE(run.FrozenInViewport(2).empty());
    EXPECT_TRUE(Has(run.transcript(), "CMDECHO <1>")) << run.transcript();
}

TEST(Layiso, CancelOrAnEmptySelectionChangesNothing) {
    for (const char *script : {"layiso\n^C\n", "layiso\n\n", "layiso\n50,50\n\n"}) {
        Result run = RunScript(Plan().Dxf(), std::string("expert\n1\n") + script + ShowVariables());
        ASSERT_RAN(run) << script;
        for (const char *layer : {"0", "A", "B", "C", "D"}) EXPECT_FALSE(run.Off(layer)) << script << layer;
        EXPECT_EQ(run.Header("$CLAYER"), "C");
        EXPECT_TRUE(VariablesAreOne(run.transcript())) << script << "\n" << run.transcript();
    }
}

TEST(Layiso, NeverMakesAFrozenLayerCurrent) {
    // exw with a window around nothing selects the whole drawing, objects on
    // frozen layers included; the first of them lies on the frozen F.
    Drawing d = Drawing()
                    .Current("0")
                    .Layer("F", 1, 1)
                    .Layer("B", 2)
                    .Layer("G", 3, 1)
                    .Line("100", "F", 0, 0, 10, 0)
                    .Line("101", "B", 0, 10, 10, 10)
                    .Line("102", "G", 0, 20, 10, 20);
    Result run = RunScript(d.Dxf(), "exw\n50,50\n60,60\nlayiso\n" + ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    // The whole drawing is selected, and F comes first but is frozen, so B, the first thawed layer
    // of the three, becomes current. F stays frozen.
    EXPECT_TRUE(Has(t, Msg(kIsolatedMany, 3, "B"))) << "the first thawed isolated layer is made current\n" << t;
    EXPECT_EQ(run.Header("$CLAYER"), "B");
    EXPECT_FALSE(run.Off("B"));
    EXPECT_TRUE(run.Off("0"));
    EXPECT_TRUE(run.Frozen("F"));
    EXPECT_FALSE(Has(t, "Really want")) << t;
    EXPECT_TRUE(Has(t, "CMDECHO <1>")) << "a host prompt was left waiting\n" << t;

    // every isolated layer frozen: the first is thawed and made current (a
    // window leaves out the line on B only; it passes over frozen layers)
    Drawing single = Drawing().Current("0").Layer("F", 1, 1).Layer("B", 2).Line("100", "F", 0, 0, 10, 0).Line(
        "101", "B", 0, 10, 10, 10);
    // The window covers the line on B at y=10, leaving F's line as the only pick-first object, so
    // F is thawed and made current.
    run = RunScript(single.Dxf(), "exw\n-1,5\n11,100\nlayiso\n" + ShowVariables());
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kIsolatedOne, "F"))) << run.transcript();
    EXPECT_EQ(run.Header("$CLAYER"), "F");
    EXPECT_FALSE(run.Frozen("F"));
    EXPECT_FALSE(run.Off("F"));
    for (const char *layer : {"0", "B"}) EXPECT_TRUE(run.Off(layer)) << layer;
    EXPECT_FALSE(Has(run.transcript(), "Really want")) << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), "CMDECHO <1>")) << run.transcript();
}

TEST(Laylck, LocksAndLayulkUnlocksThePickedObjectsLayer) {
    // laylck picks A, layulk picks the locked L, and a second layulk picks B, which is already
    // unlocked but is still reported as unlocked.
    Result run = RunScript(Plan().Dxf(), std::string("laylck\n") + kOnA + "layulk\n" + kOnL + "layulk\n" + kOnB);
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, kLockPrompt));
    EXPECT_TRUE(Has(t, Msg(kLocked, "A"))) << t;
    EXPECT_TRUE(Has(t, Msg(kUnlocked, "L"))) << t;
    EXPECT_TRUE(Has(t, Msg(kUnlocked, "B"))) << "an unlocked layer is reported all the same\n" << t;
    EXPECT_TRUE(run.Locked("A"));
    EXPECT_FALSE(run.Locked("L"));
    EXPECT_FALSE(run.Locked("B"));
}

TEST(Laylck, AMissedPickEnterOrCancelEndsQuietly) {
    // There are three laylck runs (a miss, an Enter and a cancel) and two layulk runs (a miss and
    // a cancel). The prompt counts 3 and 2 show each run asks once and stops.
    Result run = RunScript(Plan().Dxf(), "expert\n1\nlaylck\n50,50\nlaylck\n\nlaylck\n^C\nlayulk\n50,50\nlayulk\n^C\n" +
                                             ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kLockPrompt), 3);
    EXPECT_EQ(Count(t, kUnlockPrompt), 2);
    EXPECT_FALSE(Has(t, Msg(kLocked, "A")));
    for (const char *layer : {"0", "A", "B", "C", "D"}) EXPECT_FALSE(run.Locked(layer)) << layer;
    EXPECT_TRUE(run.Locked("L"));
    EXPECT_TRUE(VariablesAreOne(t)) << t;
}

TEST(Layon, TurnsOnAndLaythwThawsEveryLayer) {
    // A and D get negative second arguments and are expected off in the laythw run. B and D get a
    // third argument of 1 and are expected frozen in the layon run.
    Drawing d = Drawing().Current("C").Layer("A", -1).Layer("B", 2, 1).Layer("C", 3).Layer("D", -5, 1).Line(
        "100", "C", 0, 0, 10, 0);
    Result run = RunScript(d.Dxf(), "layon\n" + ShowVariables());
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), kAllOn));
    EXPECT_TRUE(Has(run.transcript(), "CMDECHO <1>")) << run.transcript();
    for (const char *layer : {"A", "B", "C", "D"}) EXPECT_FALSE(run.Off(layer)) << layer;
    EXPECT_TRUE(run.Frozen("B"));
    EXPECT_TRUE(run.Frozen("D"));

    // Each RunScript starts again from the same DXF, so laythw is checked apart from layon: it
    // thaws B and D but leaves A and D off.
    run = RunScript(d.Dxf(), "laythw\n" + ShowVariables());
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), kAllThawed));
    EXPECT_TRUE(Has(run.transcript(), "CMDECHO <1>")) << run.transcript();
    for (const char *layer : {"A", "B", "C", "D"}) EXPECT_FALSE(run.Frozen(layer)) << layer;
    EXPECT_TRUE(run.Off("A"));
    EXPECT_TRUE(run.Off("D"));
}
