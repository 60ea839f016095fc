// -lman and lman on the command line through the console host: saving,
// listing, restoring, deleting, renaming and exporting layer states, and the
// records they leave on the layers of the saved drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "layerstates/layer_state_test_support.h"

using namespace layer_state_test;

namespace {

// WALLS red, DOORS green and frozen, GRID off and locked; WALLS current.
std::string Office() {
    return Drawing()
        .Layer("WALLS", 1)
        .Layer("DOORS", 3, 1)
        .Layer("GRID", -8, 4)
        .Current("WALLS")
        .Line("A1", "WALLS", 0, 0, 10, 0)
        .Dxf();
}

}  // namespace

TEST(Lman, SaveWritesOneRecordPerLayerAndNamesTheCurrentState) {
    Result run = RunScript(Office(),
                           "-lman\n?\n\n"
                           "-lman\nsave\n  plan \n"
                           "-lman\n^C\n"
                           "-lman\nSAVE\nplan\n"  // the current state: saved again without asking
                           "-lman\nsave\n   \n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, NoCurrentState() + OptionPrompt())) << t;
    EXPECT_TRUE(Has(t, NoneFound())) << t;
    EXPECT_EQ(Count(t, Saved("PLAN")), 2) << t;
    EXPECT_TRUE(Has(t, CurrentState("PLAN") + OptionPrompt())) << t;
    EXPECT_FALSE(Has(t, OverwritePrompt())) << t;
    EXPECT_TRUE(Has(t, InvalidName())) << t;

    // one record on each layer, saved twice: replaced, not repeated
    std::vector<Record> walls = Records(run, "WALLS");
    ASSERT_EQ(walls.size(), 1u);
    ASSERT_GE(walls[0].size(), 8u);
    EXPECT_EQ(walls[0][0], "1000 {PLAN");
    EXPECT_EQ(walls[0][1], "1070 0");
    EXPECT_EQ(walls[0][2], "1070 1");
    EXPECT_EQ(walls[0][3], "1000 CONTINUOUS");
    EXPECT_EQ(walls[0][4], "1070 1");  // the current layer's marker
    EXPECT_EQ(walls[0].back(), "1000 PLAN}");
    std::vector<Record> grid = Records(run, "GRID");
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0][1], "1070 4");
    EXPECT_EQ(grid[0][2], "1070 -8");
    EXPECT_EQ(grid[0].size(), walls[0].size() - 1);  // no marker
    EXPECT_EQ(Records(run, "DOORS").size(), 1u);
    EXPECT_EQ(Records(run, "0").size(), 1u);
    // lineweight, plot flag and plot style under extended-data codes only
    for (const std::string &field : walls[0]) {
        int code = std::atoi(field.c_str());
        EXPECT_TRUE(code >= 1000 && code <= 1071) << field;
    }
    EXPECT_TRUE(layer_test::VariablesAreOne(RunScript(Office(), "cmdecho\n1\nexpert\n1\n-lman\nsave\nx\n" +
                                                         layer_test::ShowVariables())
                                    .transcript()));
}

// These runs answer the simulated file dialog from the console; the Windows build shows the real one.
#ifndef _WIN32
TEST(Lman, ListingUpperCasesThePatternAndComparesExactly) {
    // a state saved as PLAN is listed for "plan"
    Result saved = RunScript(Office(), "-lman\nsave\nplan\n-lman\n?\nplan\n-lman\n?\nnone\n");
    ASSERT_RAN(saved);
    EXPECT_TRUE(Has(saved.transcript(), Big5("\n輸入圖層狀態以列表顯示 <*>:") + "plan" + "PLAN\n")) << saved.transcript();
    EXPECT_EQ(Count(saved.transcript(), NoneFound()), 1) << saved.transcript();

    // a state named Plan (from a file) is not: the comparison keeps case
    std::string lay = TempPath("lman_list.lay");
    WriteFile(lay, "\"0\"\n(1000 . \"{Plan\")\n(1070 . 0)\n(1070 . 7)\n(1000 . \"CONTINUOUS\")\n"
                   "(1000 . \"Plan}\")\n");
    Result imported = RunScript(Office(), "-lman\nimport\n" + lay + "\n-lman\n?\nplan\n-lman\n?\n*\n");
    ASSERT_RAN(imported);
    const std::string &t = imported.transcript();
    EXPECT_TRUE(Has(t, Big5("輸入圖層狀態自 ") + lay)) << t;
    EXPECT_EQ(Count(t, NoneFound()), 1) << t;
    EXPECT_TRUE(Has(t, "*Plan\n")) << t;
    EXPECT_FALSE(Has(t, "PLAN\n")) << t;
}

#endif
TEST(Lman, SavingOverAnotherStateAsksFirst) {
    // PLAN, then a new layer: PLAN is no longer current, so saving over it asks
    std::string base = "-lman\nsave\nplan\n-layer\nnew\nEXTRA\n\n";
    struct Case {
        const char *answer;
        int saved;
    } cases[] = {{"", 2}, {"Y", 2}, {"n", 1}, {"^C", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        Result run = RunScript(Office(), base + "-lman\nsave\nPLAN\n" + c.answer + "\n");
        ASSERT_RAN(run);
        EXPECT_EQ(Count(run.transcript(), OverwritePrompt()), 1) << run.transcript();
        EXPECT_EQ(Count(run.transcript(), Saved("PLAN")), c.saved) << run.transcript();
        EXPECT_EQ(Records(run, "EXTRA").size(), c.saved == 2 ? 1u : 0u);
    }
}

TEST(Lman, RestoreAppliesTheRecordsAndMakesTheStateCurrent) {
    Result run = RunScript(Office(),
                           "-lman\nsave\nplan\n"
                           // change everything: WALLS blue and off, DOORS thawed, GRID on
                           // and unlocked, DASHED on DOORS, another current layer
                           "-layer\ncolor\n5\nWALLS\noff\nWALLS\ny\nthaw\nDOORS\non\nGRID\nunlock\nGRID\n"
                           "ltype\nDASHED\nDOORS\nnew\nLATER\nset\nDOORS\n\n"
                           "-lman\nrestore\nPlan\n"
                           "-lman\n^C\n"
                           "-lman\nrestore\nnothing\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Restored("PLAN"))) << t;
    EXPECT_TRUE(Has(t, Big5("\n未找到圖層狀態: ") + "nothing")) << t;
    EXPECT_EQ(torvel::GroupInt(run.Layer("WALLS")->groups, 62), 1);
    EXPECT_TRUE(run.Frozen("DOORS"));
    EXPECT_EQ(torvel::UpperAscii(torvel::GroupString(run.Layer("DOORS")->groups, 6)), "CONTINUOUS");
    EXPECT_TRUE(run.Off("GRID"));
    EXPECT_TRUE(run.Locked("GRID"));
    EXPECT_EQ(run.Header("$CLAYER"), "WALLS");
    EXPECT_TRUE(run.LayerExists("LATER"));  // layers the state does not know keep theirs
    // a new layer changed the list of layers: PLAN is named current again
    // only because the restore made it so
    EXPECT_EQ(Count(t, CurrentState("PLAN") + OptionPrompt()), 2) << t;
}

TEST(Lman, DeleteAndRenameActOnEveryLayer) {
    Result run = RunScript(Office(),
                           "-lman\nsave\nplan\n-lman\nsave\nother\n"
                           "-lman\nrename\nPLAN\nother\n"   // taken
                           "-lman\nrename\nplan\n final \n"
                           "-lman\ndelete\nother\n"
                           "-lman\n?\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Big5("\n圖層狀態 OTHER 已經存在。"))) << t;
    EXPECT_TRUE(Has(t, Big5("\n圖層狀態: PLAN 已重命名為 FINAL。"))) << t;
    EXPECT_TRUE(Has(t, Big5("\n圖層狀態: OTHER 已刪除。"))) << t;
    for (const char *layer : {"0", "WALLS", "DOORS", "GRID"}) {
        std::vector<Record> records = Records(run, layer);
        ASSERT_EQ(records.size(), 1u) << layer;
        EXPECT_EQ(records[0].front(), "1000 {FINAL");
        EXPECT_EQ(records[0].back(), "1000 FINAL}");
    }
    EXPECT_TRUE(Has(t, "FINAL\n")) << t;
}

// These runs answer the simulated file dialog from the console; the Windows build shows the real one.
#ifndef _WIN32
TEST(Lman, ExportedStatesImportIntoAnotherDrawing) {
    std::string lay = TempPath("lman_roundtrip.lay");
    std::remove(lay.c_str());
    Result first = RunScript(Office(), "-lman\nsave\nplan\n-layer\nthaw\nDOORS\n\n-lman\nsave\nopen\n"
                                       "-lman\nexport\n" + lay + "\n");
    ASSERT_RAN(first);
    EXPECT_TRUE(Has(first.transcript(), Big5("\n圖層狀態已輸出到 ") + lay)) << first.transcript();
    std::string text = ReadFile(lay);
    EXPECT_TRUE(Has(text, "\"WALLS\"\n(1000 . \"{PLAN\")\n(1070 . 0)\n(1070 . 1)\n")) << text;

    // the other drawing has walls in lower case and no DOORS or GRID
    std::string other = Drawing().Layer("walls", 2).Dxf();
    Result second = RunScript(other, "-lman\nimport\n" + lay + "\n-lman\nrestore\nplan\n");
    ASSERT_RAN(second);
    for (const char *layer : {"WALLS", "DOORS", "GRID"}) {
        EXPECT_EQ(RecordsWithoutHandles(second, layer), RecordsWithoutHandles(first, layer)) << layer;
        EXPECT_EQ(Records(second, layer).size(), 2u) << layer;
    }
    EXPECT_EQ(torvel::GroupString(second.Layer("WALLS")->groups, 2), "walls");  // used, not made again
    EXPECT_EQ(torvel::GroupInt(second.Layer("WALLS")->groups, 62), 1);
    EXPECT_TRUE(second.Frozen("DOORS"));
    EXPECT_TRUE(second.Off("GRID"));
}

#endif
TEST(Lman, TheDialogFormRunsTheCommandLineInScriptsAndWithoutDialogs) {
    // a script is running: no dialog, no message box
    Result scripted = RunScript(Office(), "lman\nsave\nplan\n");
    ASSERT_RAN(scripted);
    EXPECT_TRUE(Has(scripted.transcript(), Saved("PLAN"))) << scripted.transcript();
    EXPECT_FALSE(Has(scripted.transcript(), "Dialog 2001")) << scripted.transcript();
    EXPECT_FALSE(Has(scripted.transcript(), "ok!")) << scripted.transcript();

    // typed at the console with CMDDIA 0
    tollex_test::HostOptions options;
    options.drawing_dxf = Office();
    options.use_script = false;
    options.stdin_text = "cmddia\n0\nlman\nsave\nplan\n";
    options.save_output = false;
    tollex_test::HostRun typed = tollex_test::RunHost(options);
    ASSERT_TRUE(typed.ok()) << typed.Describe();
    EXPECT_TRUE(Has(typed.transcript, Saved("PLAN"))) << typed.transcript;
    EXPECT_FALSE(Has(typed.transcript, "Dialog 2001")) << typed.transcript;
}

TEST(Lman, RecordsSurviveSavingAndOpenCleanInEzdxf) {
    std::string python;
    for (const char *candidate : {"python3", "/usr/bin/python3"}) {
        std::string probe = std::string(candidate) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (python.empty() && std::system(probe.c_str()) == 0) python = candidate;
    }
    if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
    Result run = RunScript(Office(), "-lman\nsave\nplan\n");
    ASSERT_RAN(run);
    std::string script = TempPath("lman_ezdxf.py");
    WriteFile(script,
              "import sys, ezdxf\n"
              "from ezdxf import recover\n"
              "doc, auditor = recover.readfile(sys.argv[1])\n"
              "if auditor.has_errors: sys.exit('audit: %s' % [str(e.message) for e in auditor.errors])\n"
              "xd = doc.layers.get('WALLS').get_xdata('KVR')\n"
              "vals = [v for c, v in xd]\n"
              "assert vals[0] == '{PLAN' and vals[-1] == 'PLAN}', vals\n"
              "assert all(c in (1000, 1070, 1005) for c, v in xd), xd\n");
    std::string command = python + " " + script + " " + run.host.output_dxf + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(Lman, XrefLinetypesAreRestoredAndBoundWhereALocalOneHasTheirName) {
    // WALLS is drawn with XR|DASH2, a linetype of an external reference;
    // XR|DOT (which names its reference) has a local DOT beside it
    std::string dxf =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n"
        "0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid\n72\n65\n73\n0\n40\n0\n"
        "0\nLTYPE\n2\nXR|DASH2\n70\n48\n3\nDash\n72\n65\n73\n2\n40\n15\n49\n10\n74\n0\n49\n-5\n74\n0\n"
        "0\nLTYPE\n5\n7A\n2\nXR|DOT\n70\n48\n340\n7A\n3\nDot\n72\n65\n73\n2\n40\n5\n49\n0\n74\n0\n49\n-5\n74\n0\n"
        "0\nLTYPE\n2\nDOT\n70\n0\n3\nLocal dot\n72\n65\n73\n2\n40\n4\n49\n0\n74\n0\n49\n-4\n74\n0\n"
        "0\nENDTAB\n0\nTABLE\n2\nLAYER\n"
        "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
        "0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n6\nXR|DASH2\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    // a cancelled -lman changes nothing
    Result cancelled = RunScript(dxf, "-lman\n^C\n");
    ASSERT_RAN(cancelled);
    EXPECT_EQ(cancelled.db->FindRecord("LTYPE", "XR$0$DOT"), 0u);

    Result run = RunScript(dxf, "-lman\nsave\nplan\n-lman\nsave\nplan\n"
                                "-layer\nltype\ncontinuous\nwalls\n\n-lman\nrestore\nplan\n");
    ASSERT_RAN(run);
    // the record keeps the name without its reference, and the restore finds
    // the reference's linetype again; no local DASH2 is made for it
    std::vector<Record> walls = Records(run, "WALLS");
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0][3], "1000 DASH2");
    EXPECT_EQ(torvel::GroupString(run.Layer("WALLS")->groups, 6), "XR|DASH2");
    EXPECT_EQ(run.db->FindRecord("LTYPE", "DASH2"), 0u);
    // XR|DOT is bound once, beside the local DOT
    torvel::ObjectId bound = run.db->FindRecord("LTYPE", "XR$0$DOT");
    ASSERT_NE(bound, 0u);
    EXPECT_EQ(torvel::GroupInt(run.db->Get(bound)->groups, 70) & 48, 0);
    EXPECT_EQ(torvel::GroupString(run.db->Get(bound)->groups, 3), "Dot");
    EXPECT_EQ(run.db->FindRecord("LTYPE", "XR$1$DOT"), 0u);
    EXPECT_EQ(torvel::GroupString(run.db->Get(run.db->FindRecord("LTYPE", "DOT"))->groups, 3), "Local dot");
}

// Many Big5 names end in the trail byte 0x7D, which is no closing brace:
// such states are saved, restored, listed and deleted like any other. Names
// that would read as a record's own markers are refused.
TEST(Lman, NamesEndingInTheBraceByteWorkAndMarkerLikeNamesAreRefused) {
    const std::string open = Big5("全開"), merged = Big5("合并");
    ASSERT_EQ(open.back(), '}');
    ASSERT_EQ(merged.back(), '}');
    Result run = RunScript(Office(), "-lman\nsave\n" + open + "\n-lman\nsave\n" + merged +
                                         "\n-layer\nthaw\nDOORS\n\n"
                                         "-lman\nrestore\n" + open + "\n"
                                         "-lman\ndelete\n" + merged + "\n"
                                         "-lman\nsave\n{X\n-lman\nsave\nX}\n-lman\n?\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Saved(open))) << t;
    EXPECT_TRUE(Has(t, Saved(merged))) << t;
    EXPECT_TRUE(Has(t, Restored(open))) << t;
    EXPECT_TRUE(run.Frozen("DOORS"));
    EXPECT_TRUE(Has(t, Big5("\n圖層狀態: ") + merged + Big5(" 已刪除。"))) << t;
    EXPECT_EQ(Count(t, InvalidName()), 2) << t;
    EXPECT_FALSE(Has(t, Saved("{X"))) << t;
    // the listing holds the one state left, and no phantom made of a marker
    std::string listed = t.substr(t.rfind(Big5("以列表顯示 <*>:")) + Big5("以列表顯示 <*>:").size());
    EXPECT_EQ(listed.substr(0, listed.find("\nCommand:")), open + "\n") << t;
    for (const char *layer : {"0", "WALLS", "DOORS", "GRID"}) {
        // one record left, whole: its fields between the two markers
        std::vector<Record> records = Records(run, layer);
        ASSERT_EQ(records.size(), 1u) << layer;
        EXPECT_EQ(records[0].front(), "1000 {" + open) << layer;
        EXPECT_EQ(records[0].back(), "1000 " + open + "}") << layer;
        EXPECT_GE(records[0].size(), 8u) << layer;
    }
}

// A layer's extended data holds at most 16,383 bytes: a state that no longer
// fits is refused whole and said so, never reported saved; an import says how
// many records it could not keep.
TEST(Lman, AStateThatDoesNotFitIsRefusedWholeAndAnImportSaysWhatItKept) {
    std::string script;
    for (int i = 0; i < 320; ++i) script += "-lman\nsave\nSTATE" + std::to_string(i) + "\n";
    Result run = RunScript(Office(), script);
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    size_t refusedAt = t.find(Big5(" 未保存: 圖層 "));
    ASSERT_NE(refusedAt, std::string::npos) << t.substr(t.size() - 2000);
    // the first state refused, and every one after it
    size_t nameStart = t.rfind(Big5("圖層狀態: "), refusedAt) + Big5("圖層狀態: ").size();
    std::string first = t.substr(nameStart, refusedAt - nameStart);
    int firstRefused = std::atoi(first.c_str() + 5);
    ASSERT_GT(firstRefused, 100) << first;
    EXPECT_EQ(Count(t, Big5(" 未保存: 圖層 ")), 320 - firstRefused);
    EXPECT_EQ(Count(t, Big5(" 被保存。")), firstRefused);
    for (const char *layer : {"0", "WALLS", "DOORS", "GRID"}) {
        // no layer keeps a part of a refused state
        std::vector<Record> records = Records(run, layer);
        EXPECT_EQ(int(records.size()), firstRefused) << layer;
        EXPECT_EQ(records.back().front(), "1000 {STATE" + std::to_string(firstRefused - 1)) << layer;
    }

#ifndef _WIN32
    // one layer with more records than it can hold
    std::string lay = TempPath("lman_too_many.lay");
    {
        std::string text = "\"WALLS\"\n";
        for (int i = 0; i < 1000; ++i) {
            std::string n = "S" + std::to_string(i);
            text += "(1000 . \"{" + n + "\")\n(1070 . 0)\n(1070 . 1)\n(1000 . \"CONTINUOUS\")\n(1000 . \"" + n + "}\")\n";
        }
        std::ofstream(lay, std::ios::binary) << text;
    }
    Result import = RunScript(Office(), "-lman\nimport\n" + lay + "\n");
    ASSERT_RAN(import);
    int kept = int(Records(import, "WALLS").size());
    EXPECT_GT(kept, 100);
    EXPECT_LT(kept, 1000);
    EXPECT_TRUE(Has(import.transcript(), Big5("\n") + std::to_string(1000 - kept) +
                                             Big5(" 個圖層狀態記錄因圖層的擴展數據已滿而未輸入, 已輸入 ") +
                                             std::to_string(kept) + Big5(" 個。")))
        << import.transcript();
#endif
}

// Export asks before it writes over a file, as the file dialog does, and never
// writes over the drawing's own file.
TEST(Lman, ExportAsksBeforeReplacingAFileAndRefusesTheDrawingItself) {
    std::string lay = TempPath("lman_existing.lay");
    std::ofstream(lay, std::ios::binary) << "keep";
    Result run = RunScript(Office(), "-lman\nsave\nplan\n"
                                     "-lman\nexport\n" + lay + "\nNo\n"
                                     "-lman\nexport\ndrawing.dxf\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Big5("\n文件 ") + lay + Big5(" 已經存在。覆蓋嗎？[是(Y)/否(N)] <否>: "))) << t;
    EXPECT_EQ(ReadFile(lay), "keep");
    EXPECT_TRUE(Has(t, Big5("\ndrawing.dxf 是當前圖形文件, 沒有輸出。"))) << t;
    EXPECT_FALSE(Has(t, Big5("\n圖層狀態已輸出到 "))) << t;

    Result yes = RunScript(Office(), "-lman\nsave\nplan\n-lman\nexport\n" + lay + "\nYes\n");
    ASSERT_RAN(yes);
    EXPECT_TRUE(Has(ReadFile(lay), "(1000 . \"{PLAN\")")) << ReadFile(lay);
}
