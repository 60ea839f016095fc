// ".lay" files: the reader on its own (pure parsing) and the import into a
// drawing through -lman, with hand-written files.
#include <gtest/gtest.h>

#include <string>

#include "layerstates/lay_file.h"
#include "layerstates/layer_state_test_support.h"

using namespace layer_state_test;

namespace {

// Builds one record: an opening "{name" string pair, the fields, and a closing "name}" pair; the
// default fields give three pairs, so a default record has five pairs in all.
std::string Rec(const std::string &state, const std::string &fields = "(1070 . 0)\n(1070 . 7)\n(1000 . \"CONTINUOUS\")\n") {
    return "(1000 . \"{" + state + "\")\n" + fields + "(1000 . \"" + state + "}\")\n";
}

}  // namespace

TEST(LayFileParse, ReadsLayersRecordsAndPairs) {
    // A record before any layer line and a stray pair between records are passed over without
    // counting as bad. The layer line's spaces and CRLF are trimmed and its name is upper-cased,
    // and record C after the tabbed line still belongs to WALLS.
    LayFile f = ParseLayerStateText("comment\n(1000 . \"{EARLY\")\n(1000 . \"EARLY}\")\n"  // before any layer
                                    "  \"walls\"  \r\n" + Rec("A") + "(1070 . 3)\n" + Rec("B", "(370 . 25)\n(290 . 0)\n(5 . \"1F\")\n") +
                                    "\t\"TABBED\"\n" + Rec("C"));
    ASSERT_EQ(f.status, LayFile::Status::kOk);
    ASSERT_EQ(f.layers.size(), 1u);  // the tabbed line is no layer line
    EXPECT_EQ(f.layers[0].name, "WALLS");
    ASSERT_EQ(f.layers[0].records.size(), 3u);
    EXPECT_EQ(f.layers[0].records[0].stateName, "A");
    // The count includes the two marker pairs: the opening marker, three default fields and the
    // closing marker.
    EXPECT_EQ(f.layers[0].records[0].pairs.size(), 5u);
    // B's pairs are the opening marker, 370, 290, then the string pair 5 holding "1F".
    const LayRecord &b = f.layers[0].records[1];
    EXPECT_EQ(b.pairs[1].code, 370);
    EXPECT_EQ(b.pairs[1].value, 25);
    EXPECT_TRUE(b.pairs[3].isString);
    EXPECT_EQ(b.pairs[3].text, "1F");
    EXPECT_EQ(FormatLayPair(b.pairs[0]), "(1000 . \"{B\")");
    EXPECT_EQ(FormatLayPair(b.pairs[1]), "(370 . 25)");
    // Neither the early record nor the stray pair counts as a bad record.
    EXPECT_TRUE(f.badRecords.empty());
}

TEST(LayFileParse, RefusesWhatWouldCorruptTheDrawing) {
    struct Case {
        const char *what;
        std::string text;
        LayFile::Status status;
        std::size_t kept;  // records kept on the one layer
        std::size_t bad;
    } cases[] = {
        {"the file ends inside a record", "\"L\"\n" + Rec("A") + "(1000 . \"{B\")\n(1070 . 0)\n", LayFile::Status::kOk, 1, 1},
        {"binary", "\"L\"\n" + Rec("A") + std::string("\0\x01\x02", 3), LayFile::Status::kBinary, 0, 0},
        {"too large", std::string(kMaxLayFileSize + 1, ' '), LayFile::Status::kTooLarge, 0, 0},
        {"group code extended data cannot hold", "\"L\"\n" + Rec("A", "(62 . 1)\n") + Rec("B"), LayFile::Status::kOk, 1, 1},
        {"a second application", "\"L\"\n" + Rec("A", "(1001 . \"OTHER\")\n"), LayFile::Status::kOk, 0, 1},
        {"string where a number goes", "\"L\"\n" + Rec("A", "(1070 . \"x\")\n"), LayFile::Status::kOk, 0, 1},
        {"number out of range", "\"L\"\n" + Rec("A", "(1070 . 70000)\n"), LayFile::Status::kOk, 0, 1},
        {"no dotted pair", "\"L\"\n" + Rec("A", "(1070 7)\n"), LayFile::Status::kOk, 0, 1},
        {"layer line inside a record", "\"L\"\n" + Rec("A", "\"M\"\n"), LayFile::Status::kOk, 0, 1},
        {"bad handle", "\"L\"\n" + Rec("A", "(1005 . \"ZZ\")\n"), LayFile::Status::kOk, 0, 1},
        {"markers disagree", "\"L\"\n(1000 . \"{A\")\n(1000 . \"B}\")\n", LayFile::Status::kOk, 0, 1},
        {"unclosed, then another record", "\"L\"\n(1000 . \"{A\")\n" + Rec("B"), LayFile::Status::kOk, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LayFile f = ParseLayerStateText(c.text);
        EXPECT_EQ(f.status, c.status);
        // A file rejected as a whole has no layers, so kept counts as 0.
        std::size_t kept = f.layers.empty() ? 0 : f.layers[0].records.size();
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(f.badRecords.size(), c.bad);
    }
}

// These runs answer the simulated file dialog from the console; the Windows build shows the real one.
#ifndef _WIN32
TEST(LayFileImport, HandWrittenFileEdgeCases) {
    std::string lay = TempPath("lay_import_edges.lay");
    // The file holds a new layer with two records, a lower-case spelling of an existing layer, an
    // external-reference name, a tabbed line, a name containing a comma, and a trailing pair
    // outside any record.
    WriteFile(lay, "\"newlayer\"\n" + Rec("ONE") + Rec("TWO") +
                       "\"Walls\"\n" + Rec("ONE") +
                       "\"PLAN|WALLS\"\n" + Rec("ONE") +
                       "\t\"TABBED\"\n" +
                       "\"A,B\"\n" + Rec("ONE") +
                       "(1070 . 5)\n");  // a pair outside any record
    Drawing d;
    d.Layer("WALLS", 1).Layer("PLAN|WALLS", 2, 16);
    Result run = RunScript(d.Dxf(), "-lman\nimport\n" + lay + "\n-lman\n?\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    // The new layer is created, and group 2 shows that its name is stored upper-cased.
    EXPECT_TRUE(run.LayerExists("NEWLAYER"));
    EXPECT_EQ(torvel::GroupString(run.Layer("NEWLAYER")->groups, 2), "NEWLAYER");
    std::vector<Record> created = Records(run, "NEWLAYER");
    ASSERT_EQ(created.size(), 2u);  // both records, in file order
    EXPECT_EQ(created[0].front(), "1000 {ONE");
    EXPECT_EQ(created[1].front(), "1000 {TWO");
    // "Walls" matches the existing WALLS without regard to case, so its record lands there rather
    // than on a new layer.
    EXPECT_EQ(Records(run, "WALLS").size(), 1u);
    EXPECT_FALSE(run.LayerExists("Walls") && torvel::GroupString(run.Layer("Walls")->groups, 2) == "Walls");
    // The name with "|" is refused exactly once, and the existing layer keeps no records from the
    // file.
    EXPECT_EQ(Count(t, XrefRefused("PLAN|WALLS")), 1) << t;
    EXPECT_TRUE(Records(run, "PLAN|WALLS").empty());
    EXPECT_FALSE(run.LayerExists("TABBED"));
    // a separator in the name makes no layer at all
    EXPECT_TRUE(Has(t, Big5("\n無效的圖層名稱: “A,B”"))) << t;
    EXPECT_FALSE(run.LayerExists("A"));
    EXPECT_FALSE(run.LayerExists("B"));
    EXPECT_TRUE(Has(t, "ONE\nTWO\n")) << t;
}

TEST(LayFileImport, BrokenFilesChangeNothing) {
    struct Case {
        const char *what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"binary", std::string("\"NEW\"\n\0\0\xff\xfe", 10), "\n不是有效的圖層狀態文件, 沒有輸入: "},
        {"huge", "\"NEW\"\n" + std::string(kMaxLayFileSize, '\n'), "\n文件太大, 沒有輸入: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string lay = TempPath("lay_broken.lay");
        WriteFile(lay, c.bytes);
        Result run = RunScript(Drawing().Dxf(), "-lman\nimport\n" + lay + "\n");
        ASSERT_RAN(run);
        EXPECT_TRUE(Has(run.transcript(), Big5(c.message) + lay)) << run.transcript();
        // The import banner never appears, so the file is refused before any import begins.
        EXPECT_FALSE(Has(run.transcript(), Big5("輸入圖層狀態自"))) << run.transcript();
        EXPECT_FALSE(run.LayerExists("NEW"));
    }
    Result missing = RunScript(Drawing().Dxf(), "-lman\nimport\n" + TempPath("no_such_file.lay") + "\n");
    ASSERT_RAN(missing);
    EXPECT_TRUE(Has(missing.transcript(), Big5("\n無法打開文件: "))) << missing.transcript();
    EXPECT_FALSE(Has(missing.transcript(), Big5("輸入圖層狀態自"))) << missing.transcript();
}

// What the format says to skip is skipped alone: a record the file ends
// inside, and the records of a layer that cannot be made; a byte-order mark
// before the first line is read past.
TEST(LayFileImport, SkippedRecordsLeaveTheRestOfTheFileImported) {
    std::string lay = TempPath("lay_partly_bad.lay");
    // The file starts with a UTF-8 byte-order mark and ends inside the record OPEN, and the layer
    // "A,B" cannot be made.
    WriteFile(lay, "\xEF\xBB\xBF\"WALLS\"\n" + Rec("KEPT") + "\"A,B\"\n" + Rec("LOST") + "\"DOORS\"\n" +
                       Rec("KEPT") + "(1000 . \"{OPEN\")\n(1070 . 0)\n");
    // Only WALLS exists in the drawing, so DOORS must be created by the import.
    Result run = RunScript(Drawing().Layer("WALLS", 1).Dxf(), "-lman\nimport\n" + lay + "\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    // The banner still appears, so these faults skip only their own records and do not reject the
    // whole file.
    EXPECT_TRUE(Has(t, Big5("輸入圖層狀態自 ") + lay)) << t;
    EXPECT_TRUE(Has(t, Big5("\n圖層狀態記錄無效, 已忽略: OPEN"))) << t;
    EXPECT_TRUE(Has(t, Big5("\n無效的圖層名稱: “A,B”"))) << t;
    EXPECT_FALSE(Has(t, Big5("不是有效的圖層狀態文件"))) << t;
    ASSERT_EQ(Records(run, "WALLS").size(), 1u);
    EXPECT_EQ(Records(run, "WALLS")[0].front(), "1000 {KEPT");
    ASSERT_EQ(Records(run, "DOORS").size(), 1u);
    EXPECT_EQ(Records(run, "DOORS")[0].front(), "1000 {KEPT");
}

TEST(LayFileImport, OlderCodesAreStoredAsExtendedData) {
    std::string lay = TempPath("lay_old_codes.lay");
    WriteFile(lay, "\"WALLS\"\n" + Rec("OLD", "(1070 . 0)\n(1070 . -3)\n(1000 . \"CONTINUOUS\")\n(370 . 50)\n(290 . 0)\n"));
    // The restore asks for "old" in lower case, and the state OLD is still found.
    Result run = RunScript(Drawing().Layer("WALLS", 1).Dxf(), "-lman\nimport\n" + lay + "\n-lman\nrestore\nold\n");
    ASSERT_RAN(run);
    std::vector<Record> records = Records(run, "WALLS");
    ASSERT_EQ(records.size(), 1u);
    // 370 and 290 are kept as 1070 pairs, in file order, inside the layer's extended data.
    EXPECT_EQ(records[0], (Record{"1000 {OLD", "1070 0", "1070 -3", "1000 CONTINUOUS", "1070 50", "1070 0", "1000 OLD}"}));
    const torvel::DbObject *walls = run.Layer("WALLS");
    EXPECT_EQ(torvel::GroupInt(walls->groups, 370), 50);
    // GroupInt defaults to 1 here, so a missing 290 would read 1; reading 0 shows that the restore
    // wrote it.
    EXPECT_EQ(torvel::GroupInt(walls->groups, 290, 1), 0);
    // The record's second field is -3, and the restored layer reads as off.
    EXPECT_TRUE(run.Off("WALLS"));
}

#endif

#ifndef _WIN32
// A plot-style handle from another drawing's file names some other object
// here (a line): restoring keeps the layer's own plot style.
TEST(LayFileImport, APlotStyleHandleIsTakenOnlyWhenItNamesAPlotStyleHere) {
    Drawing d;
    d.Layer("WALLS", 1).Line("A1", "WALLS", 0, 0, 10, 0);
    std::string lay = TempPath("lay_foreign_plot_style.lay");
    // The 1005 handle A1 is the handle of the line made above, not of a plot style.
    WriteFile(lay, "\"WALLS\"\n" + Rec("FOREIGN", "(1070 . 0)\n(1070 . 3)\n(1000 . \"CONTINUOUS\")\n(1005 . \"A1\")\n"));
    Result before = RunScript(d.Dxf(), "");
    Result run = RunScript(d.Dxf(), "-lman\nimport\n" + lay + "\n-lman\nrestore\nforeign\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Big5("\n圖層狀態: FOREIGN 已恢復。"))) << run.transcript();
    EXPECT_EQ(torvel::GroupInt(run.Layer("WALLS")->groups, 62), 3);   // the rest of the record applies
    // The layer's 390 value is not replaced by A1 and equals what it was before the import.
    EXPECT_NE(torvel::GroupString(run.Layer("WALLS")->groups, 390), "A1");
    EXPECT_EQ(torvel::GroupString(run.Layer("WALLS")->groups, 390),
              torvel::GroupString(before.Layer("WALLS")->groups, 390));
}
#endif

#ifndef _WIN32
// Linetypes a state names that the drawing has not loaded come from the
// host's linetype library; one that exists nowhere is named.
TEST(LayFileImport, RestoreLoadsTheLinetypesItNeedsAndNamesTheOnesItCannot) {
    std::string lay = TempPath("lay_linetypes.lay");
    WriteFile(lay, "\"WALLS\"\n" + Rec("LT", "(1070 . 0)\n(1070 . 1)\n(1000 . \"DASHED\")\n") + "\"DOORS\"\n" +
                       Rec("LT", "(1070 . 0)\n(1070 . 2)\n(1000 . \"NOSUCH\")\n"));
    // DASHED and NOSUCH are not loaded in this drawing, so the restore has to look for both.
    Result run = RunScript(Drawing().Layer("WALLS", 1).Layer("DOORS", 2).Dxf(),
                           "-lman\nimport\n" + lay + "\n-lman\nrestore\nlt\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(torvel::UpperAscii(torvel::GroupString(run.Layer("WALLS")->groups, 6)), "DASHED");
    // NOSUCH cannot be found anywhere, so DOORS keeps CONTINUOUS while the rest of the state
    // applies.
    EXPECT_EQ(torvel::UpperAscii(torvel::GroupString(run.Layer("DOORS")->groups, 6)), "CONTINUOUS");
    EXPECT_TRUE(Has(t, Big5("\n無法恢復線型 NOSUCH: 圖形和線型庫中都沒有該線型。"))) << t;
    // No message names DASHED, since it was loaded without trouble.
    EXPECT_FALSE(Has(t, "DASHED: ")) << t;
    // The restore is still reported as done even though one linetype could not be restored.
    EXPECT_TRUE(Has(t, Big5("\n圖層狀態: LT 已恢復。"))) << t;
}
#endif
