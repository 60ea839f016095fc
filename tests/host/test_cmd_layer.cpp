// -LAYER, VPLAYER and PURGE in the running host, driven with sds_command
// items as the layer tools send them, checked on the drawing.
#include "test_cmd_support.h"

using namespace cmd_test;

namespace {

// Every test below starts with layers A1, A2, B and C next to 0. The purge and wildcard
// expectations depend on exactly this set.
class LayerCommands : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        for (const char *n : {"A1", "A2", "B", "C"}) Layer(n);
    }
};

}  // namespace

TEST_F(LayerCommands, PluginSequencesThroughSdsCommand) {
    // freeze a list, then lock and unlock by the short keywords
    ASSERT_EQ(sds_command(RTSTR, "-LAYER", RTSTR, "FREEZE", RTSTR, "A1,B", RTSTR, "", RTNONE), RTNORM);
    EXPECT_FALSE(HostCommands::Get().Active());
    // After FREEZE, bit 1 of group 70 is set. After LO, bit 4 is set, and U clears it again.
    EXPECT_EQ(LayerFlags("A1") & 1, 1);
    EXPECT_EQ(LayerFlags("B") & 1, 1);
    EXPECT_EQ(LayerFlags("A2") & 1, 0);
    // Both the command name and the option are given in lower case, and the option is abbreviated
    // ("lo").
    ASSERT_EQ(sds_command(RTSTR, "-layer", RTSTR, "lo", RTSTR, "C", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(LayerFlags("C") & 4, 4);
    ASSERT_EQ(sds_command(RTSTR, "-LAYER", RTSTR, "U", RTSTR, "C", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(LayerFlags("C") & 4, 0);
    // thaw everything with a wildcard
    ASSERT_EQ(sds_command(RTSTR, "-LAYER", RTSTR, "THAW", RTSTR, "*", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(LayerFlags("A1") & 1, 0);
    EXPECT_EQ(LayerFlags("B") & 1, 0);
    EXPECT_FALSE(HostCommands::Get().Active());
}

TEST_F(LayerCommands, OptionsRepeatUntilEnter) {
    // `colors` holds expected group 62 values, where a negative value means the layer is off (see
    // "0" at -7). `flags` holds expected group 70 values.
    struct Case {
        std::vector<std::string> items;
        std::string clayer;
        std::vector<std::pair<std::string, int>> colors;   // layer, group 62
        std::vector<std::pair<std::string, int>> flags;    // layer, group 70
    };
    // In the first case, the empty answer after a colour or linetype name applies it to the
    // current layer (CENTER). The next empty answer ends the command.
    std::vector<Case> cases = {
        // the standard layers of a house drafting setup
        {{"-LAYER", "M", "CENTER", "C", "1", "", "L", "CENTER", "", ""}, "CENTER", {{"CENTER", 1}}, {}},
        {{"-LAYER", "M", "2", ""}, "2", {{"2", 7}}, {}},
        // switch to B and turn the old current layer off: no question asked
        {{"-LAYER", "M", "B", "ON", "B", "OF", "0", ""}, "B", {{"0", -7}, {"B", 7}}, {}},
        // make, thaw and set a frozen layer (make alone cannot set it current)
        {{"-LAYER", "F", "C", "M", "C", "TH", "C", "S", "C", ""}, "C", {}, {{"C", 0}}},
        // colour by name for two layers, new layers from a list
        {{"-LAYER", "Color", "red", "A1, A2", "New", "N1,N2", ""}, "0", {{"A1", 1}, {"A2", 1}, {"N1", 7}}, {}},
        // an unknown option is refused and the prompt comes back
        {{"-LAYER", "BOGUS", "LO", "A*", ""}, "0", {}, {{"A1", 4}, {"A2", 4}, {"B", 0}}},
    };
    // Each case is run on a fresh fixture through a `SetUp`/`TearDown` pair. The final `SetUp`
    // after the loop leaves a set-up fixture for the framework's own `TearDown`.
    for (const Case &c : cases) {
        SetUp();
        std::vector<Answer> items;
        for (const std::string &s : c.items) items.push_back(T(s));
        Run(items);
        Group clayer;
        Host::Get().GetVar("CLAYER", &clayer);
        // `c.items[2]`, the first answer after the option, tells the failing case apart in the
        // message.
        EXPECT_EQ(clayer.TextString(), c.clayer) << c.items[2];
        for (auto &[name, color] : c.colors) {
            ASSERT_NE(LayerRec(name), nullptr) << name;
            EXPECT_EQ(LayerColor(name), color) << name;
        }
        // Flags are compared whole, so for "A*" a value of 4 means locked and nothing else set.
        for (auto &[name, flags] : c.flags) EXPECT_EQ(LayerFlags(name), flags) << name;
        TearDown();
    }
    SetUp();
}

TEST_F(LayerCommands, LinetypesAreLoadedWhenStandard) {
    // PHANTOM is loaded into the LTYPE table when A1 takes it. NOSUCH is refused with a message
    // and the option prompt comes back. The Enter after HIDDEN names the current layer 0, and the
    // last Enter ends the command.
    Run({T("-LAYER"), T("L"), T("PHANTOM"), T("A1"), T("L"), T("NOSUCH"), T("L"), T("HIDDEN"), T(""), T("")});
    EXPECT_EQ(GroupString(LayerRec("A1")->groups, 6), "PHANTOM");
    EXPECT_NE(Db().FindRecord("LTYPE", "PHANTOM"), 0u);
    EXPECT_NE(line.written.find("\"NOSUCH\" not found"), std::string::npos);
    EXPECT_EQ(GroupString(LayerRec("0")->groups, 6), "HIDDEN") << "Enter names the current layer";
}

TEST_F(LayerCommands, CurrentLayerOffAsksAndFreezeRefuses) {
    // Enter at the question keeps the layer on; "Yes" turns it off
    Run({T("-LAYER"), T("OFF"), T("0"), T(""), T("")});
    EXPECT_EQ(LayerColor("0"), 7);
    EXPECT_NE(line.written.find("(the CURRENT layer) off? [Yes/No] <No>"), std::string::npos);
    Run({T("-LAYER"), T("OFF"), T("0"), T("Yes"), T("")});
    EXPECT_EQ(LayerColor("0"), -7);
    Run({T("-LAYER"), T("ON"), T("*"), T("")});
    EXPECT_EQ(LayerColor("0"), 7);
    // with EXPERT on, no question
    Host::Get().SetVar("EXPERT", Short(1));
    Run({T("-LAYER"), T("OFF"), T("*"), T("")});
    EXPECT_EQ(LayerColor("0"), -7);
    EXPECT_EQ(LayerColor("B"), -7);
    // colour of an off layer stays negative
    Run({T("-LAYER"), T("C"), T("3"), T("B"), T("")});
    EXPECT_EQ(LayerColor("B"), -3);
    // the current layer is never frozen
    Run({T("-LAYER"), T("FREEZE"), T("*"), T("")});
    EXPECT_EQ(LayerFlags("0") & 1, 0);
    EXPECT_EQ(LayerFlags("A1") & 1, 1);
    EXPECT_NE(line.written.find("It is the CURRENT layer"), std::string::npos);
    // an empty name list changes nothing and the command still ends
    Run({T("-LAYER"), T("OFF"), T(""), T("")});
}

TEST_F(LayerCommands, UndoRestoresTheDrawing) {
    // The line on B lets the test see that RENAME also rewrites group 8 of the entities using the
    // layer.
    Line(0, 0, 1, 1, "B");
    Snapshot before = Take(Db());
    // All the changes happen in one -LAYER run. An empty difference after a single `Undo` shows
    // that the whole run is undone as one step.
    Run({T("-LAYER"), T("M"), T("NEW"), T("C"), T("5"), T(""), T("F"), T("A*"), T("LO"), T("B"), T("OF"), T("C"),
         T("RENAME"), T("B"), T("BB"), T("")});
    ASSERT_NE(Db().FindRecord("LAYER", "BB"), 0u);
    EXPECT_EQ(GroupString(Db().Get(Db().LastEntity())->groups, 8), "BB") << "rename reaches the objects";
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
    EXPECT_EQ(Db().FindRecord("LAYER", "NEW"), 0u);
    EXPECT_NE(Db().FindRecord("LAYER", "B"), 0u);
}

TEST_F(LayerCommands, ListingNamesEveryMatchingLayer) {
    // "?" with "A*" lists only the matching layers and then reports how many were listed.
    Run({T("-LAYER"), T("?"), T("A*"), T("")});
    EXPECT_NE(line.written.find("A1"), std::string::npos);
    EXPECT_NE(line.written.find("A2"), std::string::npos);
    EXPECT_NE(line.written.find("2 layer(s) listed."), std::string::npos);
}

// ---------------------------------------------------------------- VPLAYER

class ViewportLayers : public LayerCommands {
protected:
    // Three paper-space viewports are added with group 69 ids 1, 2 and 3. TILEMODE 0 and CVPORT 2
    // make id 2, stored at `viewports[1]`, the current viewport.
    void SetUp() override {
        LayerCommands::SetUp();
        ObjectId ps = Db().PaperSpace();
        for (int id : {1, 2, 3})
            viewports.push_back(Add("VIEWPORT", {Group::Str(8, "0"), Group::Pt(10, 100.0 * id, 100), Group::Real(40, 80),
                                                 Group::Real(41, 60), Group::Int(68, 1), Group::Int(69, id),
                                                 Group::Pt(12, 0, 0), Group::Real(45, 60), Group::Int(72, 1000),
                                                 Group::Int(90, 32864)},
                                    ps));
        Host::Get().SetVar("TILEMODE", Short(0));
        Host::Get().SetVar("CVPORT", Short(2));
    }
    // `index` is a position in `viewports`, not a group 69 id. Each 331 group's hex handle is
    // resolved to the layer record's name, in the order the groups are stored.
    std::vector<std::string> Frozen(int index) {
        std::vector<std::string> out;
        for (const Group &g : Db().Get(viewports[index])->groups)
            if (g.code == 331) {
                uint64_t h = 0;
                HexToHandle(g.Text(), &h);
                out.push_back(Db().RecordName(Db().ByHandle(h)));
            }
        return out;
    }
    std::vector<ObjectId> viewports;
};

TEST_F(ViewportLayers, FreezeInTheCurrentViewportOnly) {
    ASSERT_EQ(sds_command(RTSTR, "VPLAYER", RTSTR, "FREEZE", RTSTR, "A1,B", RTSTR, "current", RTSTR, "", RTNONE), RTNORM);
    EXPECT_FALSE(HostCommands::Get().Active());
    EXPECT_EQ(Frozen(1), (std::vector<std::string>{"A1", "B"}));
    EXPECT_TRUE(Frozen(0).empty());
    EXPECT_TRUE(Frozen(2).empty());
    // VPLAYER records the freeze only on the viewport. Bit 1 of the layer's own group 70 stays
    // clear.
    EXPECT_EQ(LayerFlags("A1") & 1, 0) << "the layer itself stays thawed";
    // the pointers stand before the status flags, as drawing files keep them
    const GroupList &g = Db().Get(viewports[1])->groups;
    // `p331` keeps the first 331 group and `p90` the last 90 group. The check needs every pointer
    // placed ahead of the flags.
    size_t p331 = 0, p90 = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i].code == 331 && !p331) p331 = i;
        if (g[i].code == 90) p90 = i;
    }
    EXPECT_LT(p331, p90);
    // freezing again adds nothing; the current layer may be frozen here
    Run({T("vplayer"), T("f"), T("B,0"), T(""), T("")});
    EXPECT_EQ(Frozen(1), (std::vector<std::string>{"A1", "B", "0"}));
    // thaw, then all viewports and all but the current one
    Run({T("VPLAYER"), T("T"), T("A1"), T("C"), T("F"), T("C"), T("X"), T("")});
    EXPECT_EQ(Frozen(1), (std::vector<std::string>{"B", "0"}));
    EXPECT_EQ(Frozen(2), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(Frozen(0).empty()) << "the paper itself is no viewport to freeze in";
}

TEST_F(ViewportLayers, WithoutACurrentViewportNothingChanges) {
    // CVPORT 1 names the paper itself, so "current" has no viewport to act on.
    Host::Get().SetVar("CVPORT", Short(1));
    Snapshot before = Take(Db());
    Run({T("VPLAYER"), T("FREEZE"), T("A1"), T("current"), T("")});
    EXPECT_NE(line.written.find("No current viewport."), std::string::npos);
    EXPECT_EQ(Differences(before, Db()), "");
    // an empty name list (every layer isolated) asks for no viewport
    Run({T("vplayer"), T("freeze"), T(""), T("")});
}

TEST_F(ViewportLayers, UndoRemovesTheFrozenLayers) {
    Snapshot before = Take(Db());
    // "*" selects all five layers and "A" selects every viewport. `Frozen(2)` (id 3) therefore
    // holds all of them.
    Run({T("VPLAYER"), T("FREEZE"), T("*"), T("A"), T("")});
    EXPECT_EQ(Frozen(2).size(), 5u) << "every layer: 0, A1, A2, B, C";
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
}

// ---------------------------------------------------------------- PURGE

class Purge : public LayerCommands {};

TEST_F(Purge, LayersInUseAreKeptAndReported) {
    // The line keeps B in use. Defpoints is created so that the test can check it is kept even
    // when named.
    Line(0, 0, 1, 0, "B");
    Layer("Defpoints");
    // C is made current, so it must be refused as the current layer.
    Run({T("-LAYER"), T("S"), T("C"), T("")});
    ASSERT_EQ(sds_command(RTSTR, "purge", RTSTR, "layer", RTSTR, "A1,B,C,0,Defpoints", RTSTR, "A", RTNONE), RTNORM);
    EXPECT_FALSE(HostCommands::Get().Active());
    EXPECT_EQ(Db().FindRecord("LAYER", "A1"), 0u);
    EXPECT_NE(Db().FindRecord("LAYER", "A2"), 0u) << "not named";
    for (const char *kept : {"B", "C", "0", "Defpoints"}) EXPECT_NE(Db().FindRecord("LAYER", kept), 0u) << kept;
    EXPECT_NE(line.written.find("Layer \"B\" is in use"), std::string::npos) << line.written;
    EXPECT_NE(line.written.find("Layer \"C\" cannot be purged"), std::string::npos);
    // Of the five names given, only A1 is deleted.
    EXPECT_NE(line.written.find("1 layer deleted."), std::string::npos);
}

TEST_F(Purge, ADoubleByteNameWhoseSecondByteIsABarIsNoXrefName) {
    // 四樓 in Big5 is A5 7C BC D3: the 7C belongs to 四
    const std::string name = "\xA5\x7C\xBC\xD3";
    Layer(name);
    Layer("XR|WALLS");
    // The name whose second byte is 7C is purged like any unused layer. XR|WALLS, with a real bar,
    // is kept out of the purge.
    ASSERT_EQ(sds_command(RTSTR, "purge", RTSTR, "layer", RTSTR, "*", RTSTR, "N", RTNONE), RTNORM);
    EXPECT_EQ(Db().FindRecord("LAYER", name), 0u) << line.written;
    EXPECT_NE(Db().FindRecord("LAYER", "XR|WALLS"), 0u);
}

TEST_F(Purge, LayerUsedInsideABlockOrByAnAttributeIsInUse) {
    Block("DOOR", {{"LINE", {Group::Str(8, "A1"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}}});
    // DOOR's line uses A1 only inside the block definition. The ATTRIB, added under the insert
    // `ins`, uses A2. Both uses count, so only B and C go.
    ObjectId ins = Add("INSERT", {Group::Str(8, "0"), Group::Str(2, "DOOR"), Group::Pt(10, 0, 0), Group::Int(66, 1)});
    Add("ATTRIB", {Group::Str(8, "A2"), Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Str(1, "v"), Group::Str(2, "T")},
        0, ins);
    Add("SEQEND", {Group::Str(8, "0")}, 0, ins);
    Run({T("PURGE"), T("LA"), T("*"), T("N")});
    EXPECT_NE(Db().FindRecord("LAYER", "A1"), 0u);
    EXPECT_NE(Db().FindRecord("LAYER", "A2"), 0u);
    EXPECT_EQ(Db().FindRecord("LAYER", "B"), 0u);
    EXPECT_EQ(Db().FindRecord("LAYER", "C"), 0u);
}

TEST_F(Purge, BlocksByEscapedPatternAndNestedOnes) {
    Block("*U1", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}}});
    Block("XU1", {{"CIRCLE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Real(40, 1)}}});
    Block("*U2", {});
    Insert("*U2", 0, 0);
    // the backquote makes the asterisk literal: XU1 does not match
    Run({T("purge"), T("b"), T(",`*U1,`*U2"), T("A")});
    EXPECT_EQ(Db().BlockByName("*U1"), 0u);
    EXPECT_NE(Db().BlockByName("XU1"), 0u);
    EXPECT_NE(Db().BlockByName("*U2"), 0u) << "in use";
    EXPECT_NE(line.written.find("Block \"*U2\" is in use"), std::string::npos);
    // a block used only inside a purged block goes in the same run
    Block("INNER", {{"LINE", {Group::Str(8, "B"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}}});
    Block("OUTER", {{"INSERT", {Group::Str(8, "0"), Group::Str(2, "INNER"), Group::Pt(10, 0, 0)}}});
    // The standard blocks, the Continuous linetype and the ACAD application id are kept even under
    // All.
    Run({T("-PURGE"), T("All"), T(""), T("No")});
    EXPECT_EQ(Db().BlockByName("INNER"), 0u);
    EXPECT_EQ(Db().BlockByName("OUTER"), 0u);
    EXPECT_EQ(Db().BlockByName("XU1"), 0u);
    EXPECT_EQ(Db().FindRecord("LAYER", "B"), 0u) << "its only user went with the block";
    EXPECT_NE(Db().BlockByName("*Model_Space"), 0u);
    EXPECT_NE(Db().BlockByName("*Paper_Space"), 0u);
    EXPECT_NE(Db().FindRecord("LTYPE", "Continuous"), 0u);
    EXPECT_NE(Db().FindRecord("APPID", "ACAD"), 0u);
}

TEST_F(Purge, VerifyingAsksForEachName) {
    // "Y" turns on verification. A1 is answered Yes and A2 No. "All" then takes B and any later
    // names without asking.
    Run({T("PURGE"), T("LA"), T("A*,B"), T("Y"), T("Yes"), T("N"), T("All")});
    EXPECT_EQ(Db().FindRecord("LAYER", "A1"), 0u);
    EXPECT_NE(Db().FindRecord("LAYER", "A2"), 0u);
    EXPECT_EQ(Db().FindRecord("LAYER", "B"), 0u);
    EXPECT_NE(line.written.find("Purge layer \"A2\"? [Yes/No/All] <No>"), std::string::npos);
}

TEST_F(Purge, PurgedLayerLeavesNoViewportPointerAndUndoBringsItBack) {
    // The viewport holds a 331 pointer to A1's handle. Purging A1 must remove that pointer, and
    // `Undo` must restore both the layer and the pointer.
    ObjectId vp = Add("VIEWPORT", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Int(69, 2),
                                   Group::Hnd(331, Hex(LayerRec("A1"))), Group::Int(90, 0)},
                      Db().PaperSpace());
    Snapshot before = Take(Db());
    Run({T("PURGE"), T("LA"), T("A1"), T("A")});
    EXPECT_EQ(Db().FindRecord("LAYER", "A1"), 0u);
    EXPECT_EQ(FindGroup(Db().Get(vp)->groups, 331), nullptr);
    Undo();
    EXPECT_EQ(Differences(before, Db()), "");
    EXPECT_NE(Db().FindRecord("LAYER", "A1"), 0u);
}

TEST_F(Purge, PurgedBlockCanBeDefinedAgain) {
    Block("TMP", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}}});
    Run({T("PURGE"), T("B"), T("TMP"), T("A")});
    ASSERT_EQ(Db().BlockByName("TMP"), 0u);
    // through the API: a new definition of the same name
    sds_point base = {0, 0, 0};
    // The `sds_buildlist` list is ended by 0. The BLOCK entity opens the definition and the ENDBLK
    // made next closes it, and each list is released after `sds_entmake` uses it.
    sds_resbuf *l = sds_buildlist(RTDXF0, "BLOCK", 2, "TMP", 70, 0, 10, base, 0);
    EXPECT_EQ(sds_entmake(l), RTNORM);
    sds_relrb(l);
    l = sds_buildlist(RTDXF0, "ENDBLK", 0);
    EXPECT_EQ(sds_entmake(l), RTNORM);
    sds_relrb(l);
    EXPECT_NE(Db().BlockByName("TMP"), 0u);
}
