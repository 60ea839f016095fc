// chent, chents, vb, bv, closelayer and onlayer through the console host.
#include "shortcuts/shortcut_test_support.h"

using namespace shortcut_test;

namespace {

// Lines on A, B, C (current), the locked L, the frozen F and the layer G that
// is off; picked at 5,0 5,10 ... 5,50.
Drawing Plan() {
    // The third Layer argument is the one read back later by LayerFlags: 4 on L and 1 on F. G is
    // given the colour -6.
    return Drawing()
        .Current("C")
        .Layer("A", 1)
        .Layer("B", 2)
        .Layer("C", 3)
        .Layer("L", 4, 4)
        .Layer("F", 5, 1)
        .Layer("G", -6)
        .Line("100", "A", 0, 0, 10, 0)
        .Line("101", "B", 0, 10, 10, 10)
        .Line("102", "C", 0, 20, 10, 20)
        .Line("103", "L", 0, 30, 10, 30)
        .Line("104", "F", 0, 40, 10, 40)
        .Line("105", "G", 0, 50, 10, 50);
}

}  // namespace

TEST(Chent, ANewLayerIsAnnouncedOnceCreatedAndLeftCurrent) {
    Result run = RunScript(Plan().Dxf(), "chent\n5,0\n5,10\n\nNEWL\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, kNewLayerPrompt)) << t;
    EXPECT_EQ(Count(t, Msg(kLayerCreated, "NEWL")), 1) << t;
    EXPECT_EQ(run.EntityLayer("100"), "NEWL");
    EXPECT_EQ(run.EntityLayer("101"), "NEWL");
    EXPECT_EQ(run.EntityLayer("102"), "C");
    EXPECT_EQ(run.Header("$CLAYER"), "NEWL");
}

TEST(Chent, AnExistingLayerTakesTheObjectsQuietly) {
    // The lower-case b finds the existing B, so nothing is created and C stays current. One record
    // found under both names shows that the lookup ignores case.
    Result run = RunScript(Plan().Dxf(), "chent\n5,0\n\nb\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(Has(run.transcript(), Msg(kLayerCreated, "b"))) << run.transcript();
    EXPECT_EQ(torvel::UpperAscii(run.EntityLayer("100")), "B");
    EXPECT_EQ(run.Header("$CLAYER"), "C");
    EXPECT_EQ(run.db->FindRecord("LAYER", "b"), run.db->FindRecord("LAYER", "B"));
}

TEST(Chent, CancelOrAnEmptyAnswerChangesNothing) {
    // The scripts cancel at the pick, give an empty name, cancel at the name, and give chents an
    // empty name. Six lines remain, so chents left no copy.
    for (const char *script : {"chent\n^C\n", "chent\n5,0\n\n\n", "chent\n5,0\n\n^C\n", "chents\n5,0\n\n\n"}) {
        Result run = RunScript(Plan().Dxf(), script);
        ASSERT_RAN(run) << script;
        EXPECT_EQ(run.EntityLayer("100"), "A") << script;
        EXPECT_EQ(run.Objects("LINE").size(), 6u) << script;
        EXPECT_FALSE(Has(run.transcript(), "\n\xD6\xB8\xB6\xA8")) << script;
    }
}

TEST(Chents, LeavesACopyOnTheOldLayerAndMovesTheChosenObject) {
    // Two picked lines get two copies: 6 + 2 = 8 lines.
    Result run = RunScript(Plan().Dxf(), "chents\n5,0\n5,10\n\nNEWL\n");
    ASSERT_RAN(run);
    EXPECT_EQ(Count(run.transcript(), Msg(kLayerCreated, "NEWL")), 1) << run.transcript();
    EXPECT_EQ(run.EntityLayer("100"), "NEWL");
    EXPECT_EQ(run.EntityLayer("101"), "NEWL");
    EXPECT_EQ(run.Objects("LINE").size(), 8u);
    // the copies lie where the originals do, on the layers they had
    EXPECT_EQ(run.LinesOn("A"), std::vector<std::string>{"0,0 10,0"});
    EXPECT_EQ(run.LinesOn("B"), std::vector<std::string>{"0,10 10,10"});
    EXPECT_EQ(run.LinesOn("NEWL"), (std::vector<std::string>{"0,0 10,0", "0,10 10,10"}));
}

TEST(Vb, LocksAndBvUnlocksThePickedObjectsLayerCurrentOrNot) {
    // vb locks A at 5,0, then C at 5,20. bv unlocks L at 5,30. vb at 50,50 misses, and the last bv
    // is cancelled. So the lock prompt shows 3 times and the unlock prompt 2 times.
    Result run = RunScript(Plan().Dxf(), "vb\n5,0\nvb\n5,20\nbv\n5,30\nvb\n50,50\nbv\n^C\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kLockPickPrompt), 3) << t;
    EXPECT_EQ(Count(t, kUnlockPickPrompt), 2) << t;
    EXPECT_TRUE(run.Locked("A"));
    EXPECT_TRUE(run.Locked("C")) << "the current layer is locked too";
    EXPECT_FALSE(run.Locked("L"));
    EXPECT_FALSE(run.Locked("B"));
}

TEST(Closelayer, MakesTheLayerCurrentAndOnAndTurnsTheOldCurrentOff) {
    Result run = RunScript(Plan().Dxf(), "closelayer\nG\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), kCloseLayerPrompt)) << run.transcript();
    EXPECT_EQ(run.Header("$CLAYER"), "G");
    EXPECT_FALSE(run.Off("G"));
    EXPECT_TRUE(run.Off("C"));
    EXPECT_FALSE(run.Off("A"));

    // A name with no layer behind it still becomes current, and the old current layer C is still
    // turned off.
    run = RunScript(Plan().Dxf(), "closelayer\nNEWL\n");
    ASSERT_RAN(run);
    EXPECT_EQ(run.Header("$CLAYER"), "NEWL");
    EXPECT_TRUE(run.Off("C"));
}

TEST(Closelayer, StarTurnsEveryLayerOnAndTheCurrentNameDoesNothing) {
    // With "*" every layer is turned on and the current layer stays C. F and L keep the settings
    // they were made with.
    Result run = RunScript(Plan().Dxf(), "closelayer\n*\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(run.Off("G"));
    EXPECT_EQ(run.Header("$CLAYER"), "C");
    EXPECT_EQ(run.LayerFlags("F"), 1) << "no other setting changes";
    EXPECT_EQ(run.LayerFlags("L"), 4);

    // With cmdecho 1, none of these may show "Enter an option": naming the current layer in lower
    // case, Enter, a cancel, or onlayer on the current layer. Each leaves C current and on, and G
    // off.
    for (const char *script : {"closelayer\nc\n", "closelayer\n\n", "closelayer\n^C\n", "onlayer\nC\n"}) {
        run = RunScript(Plan().Dxf(), std::string("cmdecho\n1\n") + script);
        ASSERT_RAN(run) << script;
        EXPECT_FALSE(Has(run.transcript(), "Enter an option")) << script << "\n" << run.transcript();
        EXPECT_EQ(run.Header("$CLAYER"), "C") << script;
        EXPECT_FALSE(run.Off("C")) << script;
        EXPECT_TRUE(run.Off("G")) << script;
    }
}

TEST(Onlayer, ThawsTheLayerAndMakesItCurrent) {
    // F becomes current and thawed, while the old current layer C stays on.
    Result run = RunScript(Plan().Dxf(), "onlayer\nF\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), kOnLayerPrompt)) << run.transcript();
    EXPECT_EQ(run.Header("$CLAYER"), "F");
    EXPECT_FALSE(run.Frozen("F"));
    EXPECT_FALSE(run.Off("C")) << "the old current layer stays on";

    // A copy of the plan gets a second frozen layer H; "*" thaws both and leaves C current.
    run = RunScript(Drawing(Plan()).Layer("H", 7, 1).Dxf(), "onlayer\n*\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(run.Frozen("F"));
    EXPECT_FALSE(run.Frozen("H"));
    EXPECT_EQ(run.Header("$CLAYER"), "C");
}
