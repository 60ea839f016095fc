// gatte through the console host: the block and tag from one pick, from a
// pick off the attributes, from a typed name and tag; constant tags, empty
// texts, the filtered selection after "No", layers whose flags are exactly
// 65, repeated tags, cancels and the variables it restores.
#include <gtest/gtest.h>

#include "blocks/block_test_support.h"

using namespace block_test;

namespace {

// 房間a, a tag with double-byte characters, in the drawing (Big5).
const char kRoomTag[] = "\xA9\xD0\xB6\xA1" "a";
// 三樓 in the drawing.
const char kThirdFloor[] = "\xA4T\xBC\xD3";
// The console reads typed text as UTF-8 and hands it on in the code page.
const char kRoomTagTypedUpper[] = "房間A";
const char kThirdFloorTyped[] = "三樓";

// Block TAG: a line and the definitions NAME, ROOM, NAME again and the
// constant KIND. Its inserts: T1 and T2 on A, T3 on a layer whose flags are
// 65, T4 on a layer that is only frozen. OTHER has a ROOM too (insert O1),
// PLAIN has no attributes (P1), CN has a tag in double-byte characters (C1).
Drawing Tags() {
    Drawing d;
    d.Layer("A", 1).Layer("F65", 2, 65).Layer("FROZEN", 3, 1);
    d.Block("TAG", {Line("0", 0, 0, 40, 0), Attribute("ATTDEF", "NAME", "?", 0, 10),
                    Attribute("ATTDEF", "ROOM", "?", 0, 20), Attribute("ATTDEF", "NAME", "?", 0, 30),
                    Attribute("ATTDEF", "KIND", "STD", 0, 40, 2)});
    d.Block("OTHER", {Line("0", 0, 0, 40, 0), Attribute("ATTDEF", "ROOM", "?", 0, 10)});
    d.Block("PLAIN", {Line("0", 0, 0, 40, 0)});
    d.Block("CN", {Line("0", 0, 0, 40, 0), Attribute("ATTDEF", kRoomTag, "?", 0, 10)});
    struct Row {
        const char *prefix, *layer, *name;
        double x;
    } rows[] = {{"1", "A", "ann", 0}, {"2", "A", "bob", 100}, {"3", "F65", "cy", 200}, {"4", "FROZEN", "dee", 300}};
    for (const Row &r : rows) {
        std::string p = r.prefix;
        d.Insert(InsertOf("A" + p + "0", r.layer, "TAG", r.x, 0),
                 {{"A" + p + "1", Attribute("ATTRIB", "NAME", r.name, r.x, 10)},
                  {"A" + p + "2", Attribute("ATTRIB", "ROOM", "10" + p, r.x, 20)},
                  {"A" + p + "3", Attribute("ATTRIB", "NAME", std::string(r.name) + "2", r.x, 30)}});
    }
    d.Insert(InsertOf("B00", "A", "OTHER", 0, 100), {{"B01", Attribute("ATTRIB", "ROOM", "201", 0, 110)}});
    d.Insert(InsertOf("B10", "A", "PLAIN", 100, 100));
    d.Insert(InsertOf("B20", "A", "CN", 200, 100), {{"B21", Attribute("ATTRIB", kRoomTag, "x", 200, 110)}});
    d.Add(Line("A", 0, -50, 40, -50));
    return d;
}

// Picks.
const char kOnNameOfT1[] = "1.5,11\n";
const char kOnLineOfT1[] = "20,0\n";
const char kOnLineOfT2[] = "120,0\n";
const char kOnRoomOfO1[] = "1.5,111\n";
const char kOnLineOfO1[] = "20,100\n";
const char kOnPlain[] = "120,100\n";
const char kOnLooseLine[] = "20,-50\n";

// The values of T1..T4's attributes: NAME, ROOM, NAME.
std::vector<std::string> Values(const Result &run, int insert) {
    std::string p = std::to_string(insert);
    return {run.Value("A" + p + "1"), run.Value("A" + p + "2"), run.Value("A" + p + "3")};
}

using V = std::vector<std::string>;

void ExpectOthersUntouched(const Result &run) {
    EXPECT_EQ(run.Value("B01"), "201");
    EXPECT_EQ(run.Value("B21"), "x");
}

}  // namespace

TEST(Gatte, PickOnAnAttributeTakesBlockAndTagAndChangesEveryInsert) {
    Result run = RunScript(Tags().Dxf(), std::string("gatte\n") + kOnNameOfT1 + "NEW\n\ncmdecho\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kBlockPrompt), 1) << t;
    EXPECT_FALSE(Has(t, kTagPrompt)) << "the pick named the tag already";
    EXPECT_TRUE(Has(t, Msg(kBlockAndTag, "TAG", "NAME"))) << t;
    EXPECT_TRUE(Has(t, Msg(kCountPrompt, 4))) << t;
    // Both NAME attributes of T1, T2 and T4; T3's layer reads 65 exactly.
    EXPECT_TRUE(Has(t, Msg(kChangedCount, 6))) << t;
    EXPECT_EQ(Values(run, 1), (V{"NEW", "101", "NEW"}));
    EXPECT_EQ(Values(run, 2), (V{"NEW", "102", "NEW"}));
    EXPECT_EQ(Values(run, 3), (V{"cy", "103", "cy2"}));
    EXPECT_EQ(Values(run, 4), (V{"NEW", "104", "NEW"}));
    ExpectOthersUntouched(run);
    EXPECT_TRUE(Has(t, "CMDECHO <1>")) << t;
    bool checked = false;
    std::string audit = run.Audit(&checked);
    EXPECT_EQ(audit, "");
}

TEST(Gatte, TagPromptListsTheKnownTagsAndTakesATypedTagInAnyCase) {
    // Picked off the attributes: the tag prompt lists every definition's
    // tag in order, the constant one and the repeated one included.
    Result run = RunScript(Tags().Dxf(), std::string("gatte\n") + kOnLineOfT1 + "room\nR 1\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, Msg(kKnownTags, "NAME ROOM NAME KIND")), 1) << t;
    EXPECT_EQ(Count(t, kTagPrompt), 1);
    EXPECT_TRUE(Has(t, Msg(kBlockAndTag, "TAG", "ROOM"))) << t;
    EXPECT_TRUE(Has(t, Msg(kChangedCount, 3))) << t;
    EXPECT_EQ(Values(run, 1), (V{"ann", "R 1", "ann2"})) << "the new text keeps its spaces";
    EXPECT_EQ(Values(run, 2), (V{"bob", "R 1", "bob2"}));
    EXPECT_EQ(Values(run, 3), (V{"cy", "103", "cy2"}));
    EXPECT_EQ(Values(run, 4), (V{"dee", "R 1", "dee2"}));
    ExpectOthersUntouched(run);
}

TEST(Gatte, TypedBlockNameAndATagPickedFromAnotherBlock) {
    // A wrong name and a pick that is no insert are refused and asked again;
    // the block is then typed in lower case, and the tag comes from an
    // attribute of another block.
    Result run = RunScript(Tags().Dxf(), std::string("gatte\n") + kOnLooseLine + "b\nnosuch\nB\ntag\n" + kOnRoomOfO1 +
                                             "9\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kNotAnInsert), 1) << t;
    EXPECT_EQ(Count(t, kInvalidBlockName), 1) << t;
    EXPECT_EQ(Count(t, kBlockNamePrompt), 2);
    EXPECT_EQ(Count(t, kBlockPrompt), 3);
    EXPECT_EQ(Count(t, Msg(kKnownTags, "NAME ROOM NAME KIND")), 1) << t;
    EXPECT_TRUE(Has(t, Msg(kBlockAndTag, "TAG", "ROOM"))) << t;
    EXPECT_TRUE(Has(t, Msg(kChangedCount, 3))) << t;
    EXPECT_EQ(Values(run, 1), (V{"ann", "9", "ann2"}));
    EXPECT_EQ(Values(run, 3), (V{"cy", "103", "cy2"}));
    ExpectOthersUntouched(run);
}

TEST(Gatte, DoubleByteTagTypedWithAnotherLetterCase) {
    Result run = RunScript(Tags().Dxf(), std::string("gatte\nb\ncn\n") + kRoomTagTypedUpper + "\n" + kThirdFloorTyped + "\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kKnownTags, kRoomTag))) << t;
    EXPECT_TRUE(Has(t, Msg(kBlockAndTag, "CN", kRoomTag))) << t;
    EXPECT_TRUE(Has(t, Msg(kChangedCount, 1))) << t;
    EXPECT_EQ(run.Value("B21"), kThirdFloor);
}

TEST(Gatte, ConstantTagIsOfferedButNoInsertCarriesIt) {
    Result run = RunScript(Tags().Dxf(), std::string("gatte\n") + kOnLineOfT2 + "KIND\nX\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kBlockAndTag, "TAG", "KIND"))) << t;
    EXPECT_TRUE(Has(t, Msg(kCountPrompt, 4))) << t;
    EXPECT_FALSE(Has(t, kChangedTail)) << "nothing changed, so no count is printed\n" << t;
    EXPECT_EQ(Values(run, 1), (V{"ann", "101", "ann2"}));
    EXPECT_EQ(Values(run, 2), (V{"bob", "102", "bob2"}));
}

TEST(Gatte, EmptyNewTextClearsTheValues) {
    Result run = RunScript(Tags().Dxf(), std::string("gatte\n") + kOnNameOfT1 + "\n\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kChangedCount, 6))) << run.transcript();
    EXPECT_EQ(Values(run, 1), (V{"", "101", ""}));
    EXPECT_EQ(Values(run, 4), (V{"", "104", ""}));
    EXPECT_EQ(Values(run, 3), (V{"cy", "103", "cy2"}));
}

TEST(Gatte, NoSelectsAmongTheBlocksInsertsOnly) {
    // The selection takes T2, O1 and P1; the filter keeps T2 alone.
    Result run = RunScript(Tags().Dxf(), std::string("gatte\n") + kOnNameOfT1 + "ONLY\nn\n" + kOnLineOfT2 +
                                             kOnLineOfO1 + kOnPlain + "\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kCountPrompt, 4))) << t;
    EXPECT_TRUE(Has(t, Msg(kChangedCount, 2))) << t;
    EXPECT_EQ(Values(run, 1), (V{"ann", "101", "ann2"}));
    EXPECT_EQ(Values(run, 2), (V{"ONLY", "102", "ONLY"}));
    EXPECT_EQ(Values(run, 4), (V{"dee", "104", "dee2"}));
    ExpectOthersUntouched(run);

    // An empty selection after "No" changes nothing.
    run = RunScript(Tags().Dxf(), std::string("gatte\n") + kOnNameOfT1 + "ONLY\nNo\n" + kOnPlain + "\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(Has(run.transcript(), kChangedTail)) << run.transcript();
    EXPECT_EQ(Values(run, 2), (V{"bob", "102", "bob2"}));
}

TEST(Gatte, BlockWithoutAttributesEndsTheCommand) {
    Result run = RunScript(Tags().Dxf(), std::string("gatte\n") + kOnPlain + "cmdecho\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kNoAttributes), 1) << t;
    EXPECT_FALSE(Has(t, kNewTextPrompt));
    EXPECT_TRUE(Has(t, "CMDECHO <1>")) << t;
}

TEST(Gatte, CancelOrEnterChangesNothingAndRestoresCmdecho) {
    struct Case {
        const char *name;
        std::string input;
    } cases[] = {
        {"cancel at the block prompt", "^C\n"},
        {"Enter at the block prompt", "\n"},
        {"a pick on nothing", "500,500\n"},
        {"cancel at the block name", "b\n^C\n"},
        {"cancel at the tag prompt", std::string(kOnLineOfT1) + "^C\n"},
        {"Enter at the tag prompt", std::string(kOnLineOfT1) + "\n"},
        {"cancel at the new text", std::string(kOnNameOfT1) + "^C\n"},
        {"cancel at the count", std::string(kOnNameOfT1) + "Z\n^C\n"},
        {"cancel in the selection", std::string(kOnNameOfT1) + "Z\nN\n" + kOnLineOfT2 + "^C\n"},
    };
    for (const Case &c : cases) {
        Result run = RunScript(Tags().Dxf(), "gatte\n" + c.input + "cmdecho\n\n");
        ASSERT_RAN(run) << c.name;
        const std::string &t = run.transcript();
        EXPECT_FALSE(Has(t, kChangedTail)) << c.name << "\n" << t;
        EXPECT_EQ(Values(run, 1), (V{"ann", "101", "ann2"})) << c.name;
        EXPECT_EQ(Values(run, 2), (V{"bob", "102", "bob2"})) << c.name;
        EXPECT_TRUE(Has(t, "CMDECHO <1>")) << c.name << "\n" << t;
    }
}

// Block U with the tags NAME, _REV and _NO, and one insert of it.
Drawing UnderscoreTags() {
    Drawing d;
    d.Block("U", {Line("0", 0, 0, 40, 0), Attribute("ATTDEF", "NAME", "?", 0, 10),
                  Attribute("ATTDEF", "_REV", "?", 0, 20), Attribute("ATTDEF", "_NO", "?", 0, 30)});
    d.Insert(InsertOf("E10", "0", "U", 0, 0), {{"E11", Attribute("ATTRIB", "NAME", "n", 0, 10)},
                                               {"E12", Attribute("ATTRIB", "_REV", "r", 0, 20)},
                                               {"E13", Attribute("ATTRIB", "_NO", "o", 0, 30)}});
    return d;
}

TEST(Gatte, TagsStartingWithAnUnderscoreCanBeTyped) {
    struct Case {
        const char *typed;
        const char *tag;      // the keyword the host hands back
        const char *changed;  // handle of the attribute that takes "NEW"
    } cases[] = {{"_rev", "_REV", "E12"}, {"_NO", "_NO", "E13"}, {"name", "NAME", "E11"}};
    for (const Case &c : cases) {
        Result run = RunScript(UnderscoreTags().Dxf(), std::string("gatte\nb\nu\n") + c.typed + "\nNEW\n\n");
        ASSERT_RAN(run) << c.typed;
        const std::string &t = run.transcript();
        EXPECT_EQ(Count(t, Msg(kKnownTags, "NAME _REV _NO")), 1) << c.typed << "\n" << t;
        EXPECT_TRUE(Has(t, Msg(kBlockAndTag, "U", c.tag))) << t;
        EXPECT_TRUE(Has(t, Msg(kChangedCount, 1))) << t;
        for (const char *handle : {"E11", "E12", "E13"})
            EXPECT_EQ(run.Value(handle) == "NEW", std::string(handle) == c.changed) << c.typed << " " << handle;
    }
}

TEST(Gatte, ANewTextLongerThanTheLimitIsCutBetweenCharacters) {
    // 600 double-byte characters: 1200 bytes in the drawing's code page
    std::string typed;
    for (int i = 0; i < 600; ++i) typed += "樓";
    Result run = RunScript(UnderscoreTags().Dxf(), "gatte\nb\nu\nname\n" + typed + "\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, "The answer is too long")) << t.substr(0, 2000);
    std::string expected;
    for (int i = 0; i < 255; ++i) expected += "\xBC\xD3";
    EXPECT_EQ(run.Value("E11"), expected);
}

TEST(Gatte, OnTheSampleDrawing) {
    // The desks of the sample: a pick on A. CHEN's name changes every desk.
    Result run = RunScript("", "gatte\n850,2100\nVACANT\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kBlockAndTag, "DESK", "NAME"))) << t;
    EXPECT_TRUE(Has(t, Msg(kChangedCount, 4))) << t;
    for (const char *handle : {"93", "97", "9B", "9F"}) EXPECT_EQ(run.Value(handle), "VACANT") << handle;
    EXPECT_EQ(run.Value("94"), "101");
    bool checked = false;
    EXPECT_EQ(run.Audit(&checked), "");
}
