// The Gallery dialog of Tollex.dll under Windows (Wine on Xvfb here): the
// real dialog is found on the screen, driven through its controls,
// photographed with its preview grid, and its OK inserts the chosen drawing.
// Leaves gallery_dialog_wine.png and gallery_grid_wine.png in the working
// folder.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gallery/gallery_library.h"
#include "ui/win32_screen.h"

namespace {

// Marvan图库, the title the disk source gives the dialog
const wchar_t kTitle[] = L"Marvan\u56fe\u5e93";
// 該項沒有說明文字。
const wchar_t kNoDescription[] = L"\u8a72\u9805\u6c92\u6709\u8aaa\u660e\u6587\u5b57\u3002";

void UseCjkFontForTemplates() {
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const wchar_t face[] = L"WenQuanYi Micro Hei";
        RegSetValueExW(key, L"\u7d30\u660e\u9ad4", 0, REG_SZ, reinterpret_cast<const BYTE *>(face), sizeof face);
        RegCloseKey(key);
    }
}

}  // namespace

TEST(GalleryDialogWin32, TheRealDialogBrowsesPhotographsAndInserts) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the dialog";
    UseCjkFontForTemplates();
    // the default settings: a 3 by 2 grid from the first entry
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Ostrevan\\Gallery\\DiskLib");

    gallerylib::Library lib;
    lib.AddDrawing("Doors/Wood/Single/d1.dxf");
    lib.AddDrawing("Doors/Wood/Single/d2.dxf");
    lib.AddDrawing("top.dxf", "");
    lib.Finish();

    tollex_test::HostOptions options;
    options.drawing = lib.HostDrawing();
    options.script = "gallery\n5,5\n\n\n\n";
    options.timeout_seconds = 90;
    tollex_test::HostRun run;
    std::thread host([&] { run = tollex_test::RunHost(options); });

    HWND dialog = win32_test::WaitForWindow(kTitle);
    if (dialog) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_EQ(win32_test::ItemText(dialog, 1003), L"1");
        EXPECT_EQ(win32_test::ItemText(dialog, 1004), L"1");
        EXPECT_EQ(SendDlgItemMessageW(dialog, 1002, LB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessageW(dialog, 1029, CB_GETCOUNT, 0, 0), 2) << "<ALL...> and Doors";
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1016))) << "the disk source hides replace";

        // the second entry, chosen in the list as the user would
        HWND list = GetDlgItem(dialog, 1002);
        SendMessageW(list, LB_SETCURSEL, 1, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1002, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // let it paint
        EXPECT_EQ(win32_test::ItemText(dialog, 1027), kNoDescription);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));

        win32_test::SaveScreenshot(dialog, "gallery_dialog_wine.png", "the Gallery dialog");
        win32_test::SaveScreenshot(GetDlgItem(dialog, 1009), "gallery_grid_wine.png", "the Gallery's preview grid");

        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }
    host.join();
    ASSERT_NE(dialog, nullptr) << "no dialog appeared\n" << run.Describe();
    ASSERT_TRUE(run.ok()) << run.Describe();
    EXPECT_EQ(FindWindowW(L"#32770", kTitle), nullptr);

    std::string error;
    std::unique_ptr<torvel::Database> db = torvel::LoadDxfFile(run.output_dxf, &error);
    ASSERT_TRUE(db) << error;
    std::vector<std::string> inserted;
    db->ForEachSpaceEntity([&](const torvel::DbObject &o) {
        if (o.type == "INSERT") inserted.push_back(torvel::GroupString(o.groups, 2));
    });
    EXPECT_EQ(inserted, std::vector<std::string>{"d2"}) << run.transcript;
}
#endif
