// The layer state manager through the console host, typed (no script, so
// that lman shows its dialog): the simulated window system prints each
// dialog and the lines after it press its buttons. Under Windows the real
// dialog is found on the screen, read back and photographed.
#include <gtest/gtest.h>

#include <string>

#include "layerstates/layer_state_test_support.h"

using namespace layer_state_test;

namespace {

std::string Office() {
    return Drawing().Layer("WALLS", 1).Layer("DOORS", 3, 1).Current("WALLS").Dxf();
}

#ifndef _WIN32
// The console host with typed input (not a script), so the simulated
// dialogs read their actions from it.
tollex_test::HostRun Typed(const std::string &input, Result *result) {
    tollex_test::HostOptions options;
    options.drawing_dxf = Office();
    options.use_script = false;
    options.stdin_text = input;
    result->host = tollex_test::RunHost(options);
    if (result->host.ok() && result->host.output_written) {
        std::string error;
        result->db = torvel::LoadDxfFile(result->host.output_dxf, &error);
    }
    return result->host;
}
#endif

}  // namespace

#ifndef _WIN32
TEST(LayerStateManager, EveryButtonDoesWhatItsCaptionSays) {
    std::string lay = TempPath("manager_export.lay");
    std::remove(lay.c_str());
    Result run;
    Typed("cmdecho\n1\n"
          "lman\nclick 9003\nset 9002  plan\nok\nshow\ncancel\n"
          // WALLS blue, DOORS thawed: restore everything but colour
          "-layer\ncolor\n5\nWALLS\nthaw\nDOORS\n\n"
          "lman\nclick 2010\ncheck 13037 off\nok\n"
          "click 2005\nset 9003 final\nok\n"
          "click 2008\n" + lay + "\n"
          "click 2006\nshow\n"
          "click 2007\n" + lay + "\n"
          "click 9003\ncancel\n"
          "click 2009\ncheck 13033 off\nok\n"
          "cancel\ncmdecho\n\n",
          &run);
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    // the manager and its first save, through template 2003
    EXPECT_TRUE(Has(t, "Dialog 2001 \"" + Big5("圖層管理器:保存并恢復圖層設置") + "\"")) << t;
    EXPECT_TRUE(Has(t, "Dialog 2003 \"" + Big5("圖層狀態名稱") + "\"")) << t;
    EXPECT_TRUE(Has(t, Saved("PLAN"))) << t;
    EXPECT_TRUE(Has(t, "selected 0: \"PLAN\"")) << t;
    EXPECT_TRUE(Has(t, "  1304 label         \"" + Big5("當前圖層狀態: PLAN") + "\"")) << t;
    // restore through 2002: DOORS frozen again, WALLS keeps its new colour
    EXPECT_TRUE(Has(t, "Dialog 2002 \"" + Big5("圖層管理器:恢復選項") + "\"")) << t;
    EXPECT_TRUE(Has(t, Restored("PLAN"))) << t;
    EXPECT_TRUE(run.Frozen("DOORS"));
    EXPECT_EQ(torvel::GroupInt(run.Layer("WALLS")->groups, 62), 5);
    // rename through 2005, its old name shown read-only
    EXPECT_TRUE(Has(t, "  9002 edit          \"PLAN\" disabled")) << t;
    EXPECT_TRUE(Has(t, Big5("\n圖層狀態: PLAN 已重命名為 FINAL。"))) << t;
    // export, delete, import
    EXPECT_TRUE(Has(ReadFile(lay), "(1000 . \"{FINAL\")")) << ReadFile(lay);
    EXPECT_TRUE(Has(t, Big5("\n圖層狀態: FINAL 已刪除。"))) << t;
    EXPECT_TRUE(Has(t, "selected -1:")) << t;
    EXPECT_TRUE(Has(t, Big5("\n輸入圖層狀態自 ") + lay)) << t;
    EXPECT_EQ(Records(run, "WALLS").size(), 1u);
    EXPECT_EQ(Records(run, "WALLS")[0].front(), "1000 {FINAL");
    // with a state chosen, save offers 2004 with its name
    EXPECT_TRUE(Has(t, "Dialog 2004 \"" + Big5("圖層狀態名") + "\"")) << t;
    EXPECT_TRUE(Has(t, "  9002 edit          \"FINAL\"")) << t;
    // closed: the message box, and the variables as they were
    EXPECT_EQ(Count(t, "[Marvan2005] ok!"), 2) << t;
    EXPECT_TRUE(Has(t, "CMDECHO <1>")) << t;
}

TEST(LayerStateManager, EditTakesTheChosenPropertiesIntoTheState) {
    Result run;
    Typed("-lman\nsave\nplan\n-layer\ncolor\n5\nWALLS\nthaw\nDOORS\n\n"
          "lman\nclick 2002\ncheck 13034 off\nok\ncancel\n"
          "-lman\nrestore\nplan\n",
          &run);
    ASSERT_RAN(run);
    // the colour was taken into the state, the freeze state was not
    std::vector<Record> walls = Records(run, "WALLS");
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0][2], "1070 5");
    EXPECT_TRUE(run.Frozen("DOORS"));
    EXPECT_EQ(torvel::GroupInt(run.Layer("WALLS")->groups, 62), 5);
}

TEST(LayerStateManager, EditKeepsTheLayerTheStateMadeCurrent) {
    // the state was saved with WALLS current; editing its colours with 0
    // current leaves the marker where the state put it
    Result run;
    Typed("-lman\nsave\nplan\n-layer\ncolor\n5\nWALLS\nset\n0\n\n"
          "lman\nclick 2002\ncheck 13034 off\nok\ncancel\n",
          &run);
    ASSERT_RAN(run);
    std::vector<Record> walls = Records(run, "WALLS"), zero = Records(run, "0");
    ASSERT_EQ(walls.size(), 1u);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(walls[0][2], "1070 5");
    EXPECT_EQ(walls[0][4], "1070 1") << "the current layer's marker";
    EXPECT_EQ(zero[0].size() + 1, walls[0].size());
}
#endif

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/ui/png.h"
#include "ui/win32_screen.h"

namespace {

using win32_test::ItemText;
using win32_test::WaitForWindow;

}  // namespace

TEST(LayerStateManagerWin32, ShowsTheSavedStatesInARealDialog) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the dialog";
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const wchar_t face[] = L"WenQuanYi Micro Hei";
        RegSetValueExW(key, L"\u7d30\u660e\u9ad4", 0, REG_SZ, reinterpret_cast<const BYTE *>(face), sizeof face);
        RegCloseKey(key);
    }
    tollex_test::HostOptions options;
    options.drawing_dxf = Office();
    options.use_script = false;  // typed: lman shows its dialog
    options.stdin_text = "-lman\nsave\nplan\nlman\n";
    options.save_output = false;
    options.timeout_seconds = 90;
    tollex_test::HostRun run;
    std::thread host([&] { run = tollex_test::RunHost(options); });

    // 圖層管理器:保存并恢復圖層設置
    const wchar_t kTitle[] = L"\u5716\u5c64\u7ba1\u7406\u5668:\u4fdd\u5b58\u5e76\u6062\u5fa9\u5716\u5c64\u8a2d\u7f6e";
    HWND dialog = WaitForWindow(kTitle);
    if (dialog) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // let it paint
        // 當前圖層狀態: PLAN
        EXPECT_EQ(ItemText(dialog, 1304), L"\u7576\u524d\u5716\u5c64\u72c0\u614b: PLAN");
        HWND list = GetDlgItem(dialog, 2011);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
        wchar_t item[64] = {};
        SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
        EXPECT_EQ(std::wstring(item), L"PLAN");

        win32_test::SaveScreenshot(dialog, "lman_dialog_wine.png", "the layer state manager");

        PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        // then lman's own message box
        if (HWND box = WaitForWindow(L"Marvan2005")) PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    host.join();
    ASSERT_NE(dialog, nullptr) << "no dialog appeared\n" << run.Describe();
    EXPECT_TRUE(run.ok()) << run.Describe();
}
#endif
