// The real dialogs of Tollex.dll under Windows (Wine on Xvfb here): the
// console host runs xlist, the test finds the report dialog on the screen,
// reads its texts back, saves a screenshot of it and presses OK.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/png.h"
#include "support/host_runner.h"
#include "ui/win32_screen.h"

namespace {

// A block with a red line on layer A drawn DASHED, inserted at the origin.
const char kDrawing[] =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nA\n70\n0\n62\n1\n6\nCONTINUOUS\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nBLOCK\n8\n0\n2\nLN\n70\n0\n10\n0\n20\n0\n30\n0\n"
    "0\nLINE\n8\nA\n62\n1\n6\nDASHED\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
    "0\nENDBLK\n8\n0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nLN\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";

// 外部參照/塊嵌套對象列表
const wchar_t kTitle[] = L"\u5916\u90e8\u53c3\u7167/\u584a\u5d4c\u5957\u5c0d\u8c61\u5217\u8868";

using win32_test::ItemText;

}  // namespace

TEST(Win32Dialog, XlistShowsItsReportInARealDialog) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the dialog";
    // the templates ask for 細明體; a CJK font of this machine stands in for it
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const wchar_t face[] = L"WenQuanYi Micro Hei";
        RegSetValueExW(key, L"\u7d30\u660e\u9ad4", 0, REG_SZ, reinterpret_cast<const BYTE *>(face), sizeof face);
        RegCloseKey(key);
    }

    tollex_test::HostOptions options;
    options.drawing_dxf = kDrawing;
    options.script = "xlist\n5,0\n";
    options.save_output = false;
    options.timeout_seconds = 90;
    tollex_test::HostRun run;
    std::thread host([&] { run = tollex_test::RunHost(options); });

    HWND dialog = nullptr;
    for (int i = 0; i < 600 && !dialog; ++i) {
        dialog = FindWindowW(L"#32770", kTitle);
        if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (dialog) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // let it paint
        EXPECT_EQ(ItemText(dialog, 4017), L"LINE");
        EXPECT_EQ(ItemText(dialog, 4018), L"A");
        EXPECT_EQ(ItemText(dialog, 4019), L"\u7d05\u8272");  // 紅色
        EXPECT_EQ(ItemText(dialog, 4020), L"DASHED");
        EXPECT_EQ(ItemText(dialog, 1), L"\u78ba\u5b9a");    // 確定
        EXPECT_EQ(GetDlgItem(dialog, 4022), nullptr);        // no block name in this template

        win32_test::SaveScreenshot(dialog, "xlist_dialog_wine.png", "the xlist dialog");

        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }
    host.join();
    ASSERT_NE(dialog, nullptr) << "no dialog appeared\n" << run.Describe();
    EXPECT_TRUE(run.ok()) << run.Describe();
    EXPECT_EQ(FindWindowW(L"#32770", kTitle), nullptr);
}
#endif
