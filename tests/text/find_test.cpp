// The find command through the console host: its dialog is shown by the
// simulated window system and driven by the script (set, click, select,
// check, ok, cancel), and the saved drawing is read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text/text_test_support.h"
#include "support/in_order.h"

using namespace text_test;

// These runs answer the simulated dialogs from the console; the Windows build shows the real ones.
#ifndef _WIN32
namespace {

using tollex_test::InOrder;

const std::string kNoMatch = Big5("未找到匹配項");
const std::string kEmptySelection = Big5("當前選擇集為空");
const std::string kFindNextCaption = Big5("查找下一個(&F)");

// The line the simulated window system prints for a control.
std::string ControlLine(int id, const std::string &kind, const std::string &text) {
    char head[32];
    std::snprintf(head, sizeof head, "%6d ", id);
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return head + kind + std::string(kind.size() < 14 ? 14 - kind.size() : 1, ' ') + quoted + "\"";
}

// The context box showing `text` with bytes [from, to) selected.
std::string Context(const std::string &text, int from, int to) {
    return ControlLine(4016, "edit", text) + " read-only selection " + std::to_string(from) + ".." +
           std::to_string(to) + " disabled";
}

std::string Status(const std::string &text) { return ControlLine(4012, "label", text); }

std::string Replaced(int count, const std::string &find, const std::string &replace) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, Big5("Marvan 已將%d 個\"%s\"替換成\"%s\"").c_str(), count, find.c_str(),
                  replace.c_str());
    return Status(buffer);
}

std::string Selected(int count, const std::string &find) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, Big5("\nMarvan 已找到并選擇 %d 個包含\"%s\"的對象").c_str(), count,
                  find.c_str());
    return buffer;
}

Result RunFind(const std::string &script) { return block_test::RunScript(SampleDrawing(), script); }

// Opens the options dialog, sets match case and whole word, and closes it with OK.
std::string Options(bool matchCase, bool wholeWord) {
    return std::string("click 4004\ncheck 4011 ") + (matchCase ? "on" : "off") + "\ncheck 4012 " +
           (wholeWord ? "on" : "off") + "\nok\n";
}

}  // namespace

TEST(Find, StepsThroughOccurrencesThenObjectsThenStartsOver) {
    std::string clicks;
    for (int i = 0; i < 9; ++i) clicks += "click 4005\n";
    Result run = RunFind("find\nset 4000 door\n" + clicks + "cancel\n");
    ASSERT_RAN(run);
    const std::string doors = "door Door DOOR";
    EXPECT_TRUE(InOrder(run.transcript(), {
                                              Context(doors, 0, 4),
                                              ControlLine(4005, "default-button", kFindNextCaption),
                                              Context(doors, 5, 9),
                                              Context(doors, 10, 14),
                                              Context(LongText(), 10, 14),  // the paragraph text, read whole
                                              Context("door A", 0, 4),      // the attributes one by one
                                              Context("DOOR B", 0, 4),
                                              Context("door dim", 0, 4),    // a dimension's override
                                              Status(kNoMatch),
                                              Context(doors, 0, 4),         // and over again
                                          }));
    EXPECT_FALSE(Has(run.transcript(), "\"no\" read-only selection"));
    EXPECT_FALSE(Has(run.transcript(), "\"window\" read-only selection"));
}

TEST(Find, MatchCaseAndTrailBytesOfChineseTexts) {
    // "D" with match case: the trail byte of 乃 is a "D" but no occurrence
    std::string clicks;
    for (int i = 0; i < 4; ++i) clicks += "click 4005\n";
    Result run = RunFind("find\n" + Options(true, false) + "set 4000 D\n" + clicks + "cancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(InOrder(run.transcript(), {Context("door Door DOOR", 5, 6), Context("door Door DOOR", 10, 11),
                                           Context("DOOR B", 0, 1), Status(kNoMatch)}));
    EXPECT_FALSE(Has(run.transcript(), Big5("千d乃許\\")));

    // a backslash: the trail byte of 許 is one, the last character too
    run = RunFind("find\n" + Options(true, false) + "set 4000 \\\nset 4001 /\nclick 4007\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Replaced(1, "\\", "/"))) << run.transcript();
    EXPECT_EQ(run.Value(kChinese), Big5("千d乃許/"));
}

TEST(Find, ReplaceChangesTheHighlightedOccurrenceAndMovesOn) {
    Result run = RunFind("find\nset 4000 door\nset 4001 gates\nclick 4005\nclick 4006\nclick 4006\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(InOrder(run.transcript(), {Context("door Door DOOR", 0, 4), Context("gates Door DOOR", 6, 10),
                                           Context("gates gates DOOR", 12, 16)}));
    EXPECT_EQ(run.Value(kDoors), "gates gates DOOR");
    EXPECT_EQ(run.Value(kAttrDoor), "door A");

    // the highlighted occurrence is replaced even when the find string was
    // edited since
    run = RunFind("find\nset 4000 door\nclick 4005\nset 4000 do\nset 4001 X\nclick 4006\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_EQ(run.Value(kDoors), "X Door DOOR");
}

TEST(Find, ReplaceAllCountsOccurrencesOrObjects) {
    Result run = RunFind("find\nset 4000 door\nset 4001 gate\nclick 4007\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Replaced(7, "door", "gate"))) << run.transcript();
    EXPECT_EQ(run.Value(kDoors), "gate gate gate");
    EXPECT_EQ(run.Value(kAttrDoor), "gate A");
    EXPECT_EQ(run.Value(kAttrDoor2), "gate B");
    EXPECT_EQ(run.Value(kDoorDim), "gate dim");
    EXPECT_EQ(run.Value(kWindow), "window");
    // one change in the first part of the paragraph text rewrites that part only
    std::string text = LongText();
    std::vector<std::string> parts = Parts(run, kLong);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], text.substr(0, 10) + "gate" + text.substr(14, 236));
    EXPECT_EQ(parts[1], text.substr(250, 250));
    EXPECT_EQ(parts[2], text.substr(500));

    // whole word: the objects whose whole text matches
    run = RunFind("find\n" + Options(false, true) + "set 4000 door b\nset 4001 gate\nclick 4007\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Replaced(1, "door b", "gate"))) << run.transcript();
    EXPECT_EQ(run.Value(kAttrDoor2), "gate");
    EXPECT_EQ(run.Value(kDoors), "door Door DOOR");
}

TEST(Find, AParagraphTextThatCrossesAPartBoundaryIsStoredInFullParts) {
    const std::string longer(300, 'G');
    Result run = RunFind("find\nset 4000 door\nset 4001 " + longer + "\nclick 4007\ncancel\n");
    ASSERT_RAN(run);
    std::string text = LongText();
    std::string expected = text.substr(0, 10) + longer + text.substr(14);
    std::vector<std::string> parts = Parts(run, kLong);
    ASSERT_EQ(parts.size(), 4u);
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size()) {
            EXPECT_EQ(parts[i].size(), 250u);
        }
        joined += parts[i];
    }
    EXPECT_EQ(joined, expected);

    // and shrinking below one part leaves group 1 alone
    run = RunFind("find\nset 4000 z\nset 4001 \nclick 4007\nset 4000 y\nclick 4007\nset 4000 w\nclick 4007\ncancel\n");
    ASSERT_RAN(run);
    parts = Parts(run, kLong);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], std::string(10, 'x') + "door");
}

TEST(Find, ADimensionWithoutOverrideMatchesOnlyTheEmptyString) {
    // select everything the command searches, then select all matches of
    // the empty string as a whole word: the empty override only
    Result run = RunFind("find\nclick 4003\nALL\n\n" + Options(false, true) + "click 4008\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Selected(1, ""))) << run.transcript();
    // its measurement is not its text
    run = RunFind("find\nclick 4003\nALL\n\nset 4000 10\nclick 4008\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Selected(0, "10"))) << run.transcript();
}

TEST(Find, SelectAllSearchesTheGrippedObjectsOnly) {
    // grip everything but the first text, then find
    Result run = RunFind("exw\n-5,-5\n60,10\nfind\nset 4000 door\nclick 4008\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), ControlLine(4008, "button", Big5("全部選擇(&T)")) + "\n"))
        << "enabled with the scope current selection\n" << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), Selected(2, "door"))) << run.transcript();
}

TEST(Find, AnEmptyCurrentSelectionSendsTheScopeBackToTheWholeDrawing) {
    Result run = RunFind("find\nselect 4002 0\nset 4000 window\nclick 4005\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(InOrder(run.transcript(), {Status(kEmptySelection), Context("window", 0, 6)}));
    EXPECT_TRUE(Has(run.transcript(), ControlLine(4008, "button", Big5("全部選擇(&T)")) + " disabled"));
}

TEST(Find, HistoriesListFindStringsWithoutRegardToCaseAndReplaceStringsExactly) {
    Result run = RunFind(
        "find\nset 4000 Door\nset 4001 Gate\nclick 4005\nclick 4006\ncancel\n"
        "find\nset 4000 door\nset 4001 gate\nclick 4005\nclick 4006\nshow\ncancel\ncmdecho\n\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), "CMDECHO <1>")) << "restored after the command";
    EXPECT_TRUE(Has(run.transcript(), "selected -1: \"Door\"\n")) << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), "selected -1: \"gate\", \"Gate\"\n")) << run.transcript();
}

TEST(Find, ZoomToLooksAtTheMatchFromBelow) {
    // the zoom window runs from 15 text heights below the match to just above it
    Result run = RunFind("viewctr\nfind\nset 4000 window\nclick 4005\nclick 4009\ncancel\nviewctr\n");
    ASSERT_RAN(run);
    const std::string key = "VIEWCTR = ";
    std::size_t last = run.transcript().rfind(key);
    ASSERT_NE(last, std::string::npos) << run.transcript();
    ASSERT_NE(run.transcript().find(key), last) << "the view centre was asked twice";
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(run.transcript().c_str() + last + key.size(), "%lf,%lf", &x, &y), 2);
    // the text "window" stands at (0, 20), 2.5 high
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 20);
    EXPECT_LT(y, 20);
    EXPECT_GT(y, 20 - 15 * 2.5);
}

#endif
