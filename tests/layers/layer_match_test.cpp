// laymch and laycur through the console host: the pick-first set, objects on
// locked layers, the target dialogue (pick, Type-it with a new layer, the
// current layer) and cancels.
#include <gtest/gtest.h>

#include "layers/layer_test_support.h"

using namespace layer_test;

namespace {

// Lines on A, B, C (current) and two on the locked layer L.
Drawing Lines() {
    return Drawing()
        .Current("C")
        .Layer("A", 1)
        .Layer("B", 2)
        .Layer("C", 3)
        .Layer("L", 4, 4)
        .Line("100", "A", 0, 0, 10, 0)
        .Line("101", "B", 0, 10, 10, 10)
        .Line("102", "C", 0, 20, 10, 20)
        .Line("103", "L", 0, 30, 10, 30)
        .Line("104", "L", 0, 40, 10, 40);
}

const char kOnA[] = "5,0\n";
const char kOnB[] = "5,10\n";
const char kOnL[] = "5,30\n";
const char kOnL2[] = "5,40\n";

}  // namespace

TEST(Laycur, MovesChosenObjectsAndCountsThoseOnLockedLayers) {
    // Picks A, L and B, and an empty line ends the selection. Three objects are found, the one on
    // L is counted as locked and left, and the other two go to C.
    Result run = RunScript(Lines().Dxf(), std::string("expert\n1\nlaycur\n") + kOnA + kOnL + kOnB + "\n" + ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, kSelectForCurrent));
    EXPECT_TRUE(Has(t, Msg(kFound, 3))) << t;
    EXPECT_TRUE(Has(t, Msg(kOneLocked, 1))) << t;
    EXPECT_TRUE(Has(t, Msg(kManyToCurrent, 2, "C"))) << t;
    EXPECT_EQ(run.EntityLayer("100"), "C");
    EXPECT_EQ(run.EntityLayer("101"), "C");
    EXPECT_EQ(run.EntityLayer("103"), "L");
    EXPECT_TRUE(VariablesAreOne(t)) << t;
}

TEST(Laycur, TakesThePickFirstSetWithoutAsking) {
    // exw leaves everything but the window's content as the pick-first set
    Result run = RunScript(Drawing().Current("C").Layer("A").Layer("B").Layer("C").Line("100", "A", 0, 0, 10, 0).Line(
                            "101", "B", 0, 10, 10, 10).Dxf(),
                        "exw\n-1,9\n11,11\nlaycur\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_FALSE(Has(t, kSelectForCurrent)) << t;
    EXPECT_TRUE(Has(t, Msg(kFound, 1))) << t;
    EXPECT_TRUE(Has(t, Msg(kOneToCurrent, "C"))) << t;
    EXPECT_EQ(run.EntityLayer("100"), "C");
    EXPECT_EQ(run.EntityLayer("101"), "B");
}

TEST(Laymch, MovesObjectsToThePickedTargetsLayer) {
    // The selection of A ends at the empty line, and the next pick names the target layer B. A
    // picked target ends its message in a period, whereas a move to the current layer uses
    // kCurrentSuffix instead.
    Result run = RunScript(Lines().Dxf(), std::string("laymch\n") + kOnA + "\n" + kOnB);
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_FALSE(Has(t, kSelectForCurrent));
    EXPECT_TRUE(Has(t, kTargetPrompt));
    EXPECT_TRUE(Has(t, Msg(kOneChanged, "B") + ".")) << t;
    EXPECT_EQ(run.EntityLayer("100"), "B");
    EXPECT_EQ(run.EntityLayer("101"), "B");
}

TEST(Laymch, CountsObjectsOnLockedLayersAndLeavesThem) {
    Result run = RunScript(Lines().Dxf(), std::string("laymch\n") + kOnA + kOnL + kOnL2 + "\n" + kOnB);
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kFound, 3))) << t;
    EXPECT_TRUE(Has(t, Msg(kManyLocked, 2))) << t;
    EXPECT_TRUE(Has(t, Msg(kOneChanged, "B") + ".")) << t;
    EXPECT_EQ(run.EntityLayer("100"), "B");
    EXPECT_EQ(run.EntityLayer("103"), "L");
    EXPECT_EQ(run.EntityLayer("104"), "L");

    // only locked objects: nothing is left to change, and nothing is asked
    run = RunScript(Lines().Dxf(), std::string("laymch\n") + kOnL + "\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kOneLocked, 1)));
    EXPECT_FALSE(Has(run.transcript(), kTargetPrompt));
    EXPECT_EQ(run.EntityLayer("103"), "L");
}

TEST(Laymch, EnterTwiceMovesObjectsToTheCurrentLayer) {
    // The first Enter ends the selection and the second meets the target prompt, which reports
    // nothing selected and asks whether to use the current layer. The third Enter takes the
    // default, which moves both lines to C.
    Result run = RunScript(Lines().Dxf(), std::string("laymch\n") + kOnA + kOnB + "\n\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, std::string(kNothingSelected) + kUseCurrentPrompt)) << t;
    EXPECT_TRUE(Has(t, Msg(kManyChanged, 2, "C") + kCurrentSuffix)) << t;
    EXPECT_EQ(run.EntityLayer("100"), "C");
    EXPECT_EQ(run.EntityLayer("101"), "C");
}

TEST(Laymch, TypeItCreatesAMissingLayerThenUsesIt) {
    // Typing NEWLAYER after t brings up the create question, and Enter there creates the layer.
    // The target prompt then returns, and typing NEWLAYER again finds the layer, so the name
    // prompt appears twice and the create question once.
    Result run = RunScript(Lines().Dxf(), std::string("laymch\n") + kOnA + "\nt\nNEWLAYER\n\nt\nNEWLAYER\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kLayerNamePrompt), 2) << t;
    EXPECT_EQ(Count(t, kCreateLayerPrompt), 1) << t;
    // Both forms are accepted, since the next prompt may follow the create question with or
    // without a line break.
    EXPECT_TRUE(Has(t, std::string(kCreateLayerPrompt) + "\n" + kTargetAgainPrompt) ||
                Has(t, std::string(kCreateLayerPrompt) + kTargetAgainPrompt))
        << "the target prompt comes back in its second wording\n"
        << t;
    EXPECT_TRUE(Has(t, Msg(kOneChanged, "NEWLAYER") + ".")) << t;
    ASSERT_TRUE(run.LayerExists("NEWLAYER"));
    const torvel::DbObject *layer = run.Layer("NEWLAYER");
    // The created layer gets colour 7 and linetype CONTINUOUS; the linetype is compared in upper
    // case.
    EXPECT_EQ(torvel::GroupInt(layer->groups, 62), 7);
    EXPECT_EQ(torvel::UpperAscii(torvel::GroupString(layer->groups, 6)), "CONTINUOUS");
    EXPECT_EQ(run.EntityLayer("100"), "NEWLAYER");
}

TEST(Laymch, TypeItAnsweredNoCreatesNothing) {
    // "No" returns to the target prompt; an existing name typed in another
    // case then names the layer as the table spells it.
    Result run = RunScript(Lines().Dxf(), std::string("laymch\n") + kOnA + "\nt\nNEWLAYER\nn\nt\nb\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(run.LayerExists("NEWLAYER"));
    EXPECT_TRUE(Has(run.transcript(), kTargetAgainPrompt));
    EXPECT_EQ(run.EntityLayer("100"), "B");
    EXPECT_TRUE(Has(run.transcript(), Msg(kOneChanged, "B") + ".")) << run.transcript();
}

TEST(Laymch, CancelOrEnterEndsWithoutChangesAndRestoresEcho) {
    struct Case {
        const char *name;
        std::string script;
    } cases[] = {
        {"selection", "laymch\n^C\n"},
        {"empty selection", "laymch\n\n"},
        {"target", std::string("laymch\n") + kOnA + "\n^C\n"},
        {"Enter at the layer name", std::string("laymch\n") + kOnA + "\nt\n\n"},
        {"layer name, then the second target prompt", std::string("laymch\n") + kOnA + "\nt\n^C\n^C\n"},
        {"create question", std::string("laymch\n") + kOnA + "\nt\nNEWLAYER\n^C\n"},
        {"use-current question", std::string("laymch\n") + kOnA + "\n\n^C\n"},
        {"laycur selection", "laycur\n^C\n"},
    };
    for (const Case &c : cases) {
        Result run = RunScript(Lines().Dxf(), c.script + ShowVariables());
        ASSERT_RAN(run) << c.name;
        EXPECT_EQ(run.EntityLayer("100"), "A") << c.name;
        EXPECT_FALSE(run.LayerExists("NEWLAYER")) << c.name;
        EXPECT_TRUE(Has(run.transcript(), "CMDECHO <1>")) << c.name << "\n" << run.transcript();
    }
}
