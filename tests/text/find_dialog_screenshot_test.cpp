// The find dialog as a picture: under Windows (Wine on Xvfb here) the real
// dialog of Tollex.dll is found on the screen, driven through its controls
// and photographed; natively the simulated window system saves its pixels.
// Both leave find_dialog_*.png in the working folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/host_runner.h"
#include "text/text_test_support.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/ui/png.h"
#include "ui/win32_screen.h"
#endif

using namespace text_test;

namespace {

#ifdef _WIN32
// 查找和替換
const wchar_t kTitle[] = L"\u67e5\u627e\u548c\u66ff\u63db";

using win32_test::ItemText;
#else
std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
#endif

}  // namespace

#ifdef _WIN32
TEST(FindDialogScreenshot, TheRealDialogFindsAndIsPhotographed) {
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
    options.drawing_dxf = SampleDrawing();
    options.script = "find\n";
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
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 4005))) << "Find waits for a find string";
        EXPECT_EQ(ItemText(dialog, 4002), L"\u6574\u500b\u5716\u5f62");  // 整個圖形
        EXPECT_NE(SendDlgItemMessageW(dialog, 4003, BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "the select button's bitmap";

        // type the find string as the user would: the edit field changes,
        // then Find
        HWND combo = GetDlgItem(dialog, 4000);
        SetWindowTextW(combo, L"door");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(4000, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 4005)));
        SendMessageW(GetDlgItem(dialog, 4005), BM_CLICK, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // let it paint
        EXPECT_EQ(ItemText(dialog, 4016), L"door Door DOOR");
        DWORD from = 0, to = 0;
        SendDlgItemMessageW(dialog, 4016, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, 4u);
        EXPECT_EQ(ItemText(dialog, 4005), L"\u67e5\u627e\u4e0b\u4e00\u500b(&F)");  // 查找下一個(&F)

        win32_test::SaveScreenshot(dialog, "find_dialog_wine.png", "the find dialog");

        PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    }
    host.join();
    ASSERT_NE(dialog, nullptr) << "no dialog appeared\n" << run.Describe();
    EXPECT_TRUE(run.ok()) << run.Describe();
    EXPECT_EQ(FindWindowW(L"#32770", kTitle), nullptr);
}
#else
TEST(FindDialogScreenshot, TheSimulatedDialogSavesItsPixels) {
    const std::string png = tollex_test::TestExecutableDir() + "/find_dialog_simulated.png";
    std::remove(png.c_str());
    Result run = block_test::RunScript(SampleDrawing(), "find\nset 4000 door\nclick 4005\npng 0 " + png + "\ncancel\n");
    ASSERT_RAN(run);
    std::string bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 33u) << run.transcript();
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // a dialog of text and controls compresses far less than a blank one
    EXPECT_GT(bytes.size(), 2000u);
}
#endif
