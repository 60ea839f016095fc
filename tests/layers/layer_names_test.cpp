// Layer names that the host's name-list rules would split or trim, as
// drawings from other programs may carry them ("X,Y", " A"): the layer
// commands act on the named layer, not on the layers the pieces name.
#include <gtest/gtest.h>

#include <algorithm>

#include "layers/layer_test_support.h"

using namespace layer_test;

namespace {

// Layers "X,Y", X, Y, " A" and A, one line on each, and a line on "0".
Drawing OddNames() {
    // Line handles 100 to 105 follow the layer order; every layer gets a positive colour, so all
    // start on, unfrozen and unlocked, with "0" current.
    return Drawing()
        .Current("0")
        .Layer("X,Y", 1)
        .Layer("X", 2)
        .Layer("Y", 3)
        .Layer(" A", 4)
        .Layer("A", 5)
        .Line("100", "X,Y", 0, 0, 10, 0)
        .Line("101", "X", 0, 10, 10, 10)
        .Line("102", "Y", 0, 20, 10, 20)
        .Line("103", " A", 0, 30, 10, 30)
        .Line("104", "A", 0, 40, 10, 40)
        .Line("105", "0", 0, 50, 10, 50);
}

// Pick points at x=5 on the lines at y=0, 10 and 20, which are on "X,Y", X and Y.
const char kOnXY[] = "5,0\n";
const char kOnX[] = "5,10\n";
const char kOnY[] = "5,20\n";

// Every layer of OddNames, so a name that was split or trimmed shows up as a wrong state on X, Y
// or A.
const char *const kAll[] = {"X,Y", "X", "Y", " A", "A", "0"};

}  // namespace

// Each script picks the lines at y=0 and y=30, so only "X,Y" and " A" may change state; laylck
// takes one pick per run and is started twice.
TEST(OddLayerNames, LayoffLayfrzAndLaylckActOnTheWholeName) {
    struct Case {
        const char *script;
        const char *message;  // printed for each picked layer
        // Reads the state from the saved layer record and is called through run.*c.state.
        bool (Result::*state)(const std::string &) const;
    } cases[] = {
        {"layoff\n5,0\n5,30\n\n", kTurnedOff, &Result::Off},
        {"layfrz\n5,0\n5,30\n\n", kFrozen, &Result::Frozen},
        {"laylck\n5,0\nlaylck\n5,30\n", kLocked, &Result::Locked},
    };
    for (const Case &c : cases) {
        Result run = RunScript(OddNames().Dxf(), c.script);
        ASSERT_RAN(run) << c.script;
        const std::string &t = run.transcript();
        for (const char *layer : kAll) {
            bool picked = std::string(layer) == "X,Y" || std::string(layer) == " A";
            EXPECT_EQ((run.*c.state)(layer), picked) << c.script << "'" << layer << "'";
            if (picked) {
                // The message carries the whole name, e.g. "X,Y" rather than "X".
                EXPECT_TRUE(Has(t, Msg(c.message, layer))) << t;
            }
        }
    }
}

TEST(OddLayerNames, LayisoTurnsOffExactlyTheOtherLayers) {
    // Enter ends the picking, and the next lines print CMDECHO and EXPERT.
    Result run = RunScript(OddNames().Dxf(), std::string("layiso\n") + kOnX + kOnY + "\n" + ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    // Two layers are isolated and X, the first one picked, becomes current.
    EXPECT_TRUE(Has(t, Msg(kIsolatedMany, 2, "X"))) << t;
    EXPECT_EQ(run.Header("$CLAYER"), "X");
    for (const char *layer : kAll) {
        bool isolated = std::string(layer) == "X" || std::string(layer) == "Y";
        EXPECT_EQ(run.Off(layer), !isolated) << "'" << layer << "'";
    }
    // The SETVAR lines print CMDECHO only if layiso has ended and no longer takes them as input.
    EXPECT_TRUE(Has(t, "CMDECHO <1>")) << "the layer command was left waiting\n" << t;

    // the isolated layer is the one with the comma
    run = RunScript(OddNames().Dxf(), std::string("layiso\n") + kOnXY + "\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kIsolatedOne, "X,Y"))) << run.transcript();
    EXPECT_EQ(run.Header("$CLAYER"), "X,Y");
    for (const char *layer : kAll) EXPECT_EQ(run.Off(layer), std::string(layer) != "X,Y") << "'" << layer << "'";
}

TEST(OddLayerNames, LayisoInALayoutViewportFreezesExactlyTheOtherLayers) {
    // Viewport 2 in a layout, with paper-space lines on X and Y; with viewport 2 current (cvport
    // 2), layiso freezes layers in that viewport instead of turning them off.
    Drawing d = OddNames().Layout().Viewport("200", 2).Line("106", "X", 0, 10, 10, 10, true).Line("107", "Y", 0, 20,
                                                                                                   10, 20, true);
    Result run = RunScript(d.Dxf(), std::string("cvport\n2\nlayiso\n") + kOnX + kOnY + "\n" + ShowVariables());
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kIsolatedManyInViewport, 2))) << t;
    std::vector<std::string> frozen = run.FrozenInViewport(2);
    for (const char *layer : kAll) {
        bool isolated = std::string(layer) == "X" || std::string(layer) == "Y";
        // A layer counts as frozen when its handle is among the group 331 handles of viewport 2.
        bool isFrozen = std::find(frozen.begin(), frozen.end(), run.LayerHandle(layer)) != frozen.end();
        EXPECT_EQ(isFrozen, !isolated) << "'" << layer << "'";
    }
    EXPECT_TRUE(Has(t, "CMDECHO <1>")) << "VPLAYER was left waiting\n" << t;
}
