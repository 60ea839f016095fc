// The Gallery command through the console host: a generated library, the
// dialog driven by the script (simulated window system), the insert the
// dialog posts run by the host, and the settings read back by the next run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gallery/gallery_library.h"
#include "platform/traditional_probe.h"
#include "ui/ui_test_support.h"
#include "support/in_order.h"

// These runs answer the simulated dialogs from the console; the Windows build shows the real ones.
#ifndef _WIN32
namespace {

using tollex_test::InOrder;

using gallerylib::kBig5Folder;
using gallerylib::Library;
using ui_test::Big5;
using tollex_test::Count;
using tollex_test::Has;

using gallerylib::Control;
using gallerylib::List;

// The transcript line of an edit control with its text in quotes; Edit(1004, "4") matches control
// 1004 showing 4.
std::string Edit(int id, const std::string &text) { return Control(id, "edit", "\"" + text + "\""); }
// The listbox 1002 line with its selection and names; the trailing newline stops a shorter
// expected list from matching the start of a longer one.
std::string Entries(int selected, const std::vector<std::string> &names) {
    return List(1002, "listbox", selected, names) + "\n";
}

// Right-clicks the preview grid 1009 and picks the context-menu item by its text in Big5 bytes.
std::string Menu(const char *utf8) { return "rclick 1009 10,10\nmenu " + Big5(utf8) + "\n"; }

// The insert's prompts after the dialog: point, scales and rotation.
const char kPlaceInsert[] = "5,5\n\n\n\n";

// Group 2 of an INSERT is its block name, here the drawing's file name without its extension.
std::vector<std::string> InsertedBlocks(const block_test::Result &run) {
    std::vector<std::string> names;
    for (const torvel::DbObject *o : run.Live("INSERT")) names.push_back(torvel::GroupString(o->groups, 2));
    return names;
}

}  // namespace

// On the default 3 by 2 grid, six entries a page, twenty-five entries make 5 pages. Changing the
// page keeps the cell, and changing the grid keeps the entry.
TEST(GalleryHost, PagesThroughTwentyFiveEntriesAndKeepsTheEntryWhenTheGridChanges) {
    Library lib;
    // The names are zero-padded, e01 to e25, so name order is number order and index i holds
    // e(i+1).
    for (int i = 1; i <= 25; ++i) lib.AddDrawing("Parts/e" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dxf", "");
    lib.Finish();
    // Entry 24 is cell 0 of page 5 (24 = 4*6), so page 1 selects cell 0, entry 0, and page 3
    // selects entry 12. A 2 by 2 grid gives 7 pages with entry 12 on page 12/4+1 = 4, and entry 7
    // on page 2. A 3 by 3 grid gives 3 pages with entry 7 on page 1.
    block_test::Result run = lib.Run("gallery\nselect 1002 24\nselect 1005 1\nset 1004 3\n" + Menu("顯示 2X2 個") +
                                     "select 1002 7\n" + Menu("顯示 3X3 個") + "cancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(InOrder(run.transcript(),
                        {Edit(1003, "5"), "select 1002 24", Edit(1004, "5"),
                         // back to page 1: the entry at the same place, the first
                         "select 1005 1", "selected 0:", Edit(1004, "1"),
                         "set 1004 3", "selected 12:",
                         // 2 by 2: entry 12 is on page 4 of 7
                         "menu", Edit(1003, "7"), Edit(1004, "4"),
                         "select 1002 7", Edit(1004, "2"),
                         // 3 by 3 keeps entry 7, now on the first page
                         "menu", Edit(1003, "3"), Edit(1004, "1")}));
    // Closing the dialog, here by cancel, writes the last grid and entry.
    EXPECT_TRUE(Has(lib.Settings(), "RowNumber=dword:3\n")) << lib.Settings();
    EXPECT_TRUE(Has(lib.Settings(), "ColumnNumber=dword:3\n"));
    EXPECT_TRUE(Has(lib.Settings(), "CurrentIndex=dword:7\n"));

    // the next run opens where this one ended
    block_test::Result again = lib.Run("gallery\ncancel\n");
    ASSERT_RAN(again);
    EXPECT_TRUE(InOrder(again.transcript(), {"selected 7:", Edit(1003, "3"), Edit(1004, "1")}));
}

// Rows of 0, 99 columns, a negative index and a category no folder provides are each replaced by
// the default and stored again.
TEST(GalleryHost, SettingsThatCannotBeUsedAreResetAndWrittenBack) {
    Library lib;
    lib.MakeNested();
    // Backslashes are doubled once for C++ and once more by the settings file's own escaping, as
    // in the key line WriteSettings writes.
    lib.WriteSettings("RowNumber=dword:0\nColumnNumber=dword:99\nCurrentGroup=sz:Gone\\\\\\\\\nCurrentIndex=dword:-4\n");
    block_test::Result run = lib.Run("gallery\ncancel\n");
    ASSERT_RAN(run);
    // 3 by 2 for six entries: one page; the vanished category is dropped
    EXPECT_TRUE(InOrder(run.transcript(), {List(1026, "droplist", 0, {"<ALL...>", "Double", "Single", kBig5Folder}),
                                           Entries(0, {"old.dxf", "d3.dxf", "d1.dxf", "D2.DWG", "top.dxf", "b1.dxf"}),
                                           Edit(1003, "1")}));
    std::string settings = lib.Settings();
    EXPECT_TRUE(Has(settings, "RowNumber=dword:3\n")) << settings;
    EXPECT_TRUE(Has(settings, "ColumnNumber=dword:2\n"));
    EXPECT_TRUE(Has(settings, "CurrentGroup=sz:\n"));
    EXPECT_TRUE(Has(settings, "CurrentIndex=dword:0\n"));
}

// The folder just above a drawing fills 1026, the one above that fills 1028, and the rest fills
// 1029, as Archive\Doors shows. Each drop-down narrows the list, and <ALL...> lifts its level's
// filter.
TEST(GalleryHost, CategoriesFilterTheEntriesAndAllStandsForEveryCategory) {
    Library lib;
    lib.MakeNested();
    // Doors leaves d3, d1 and D2, and adding Single leaves d1 and D2. Every major category with
    // Single adds old. The Big5 minor leaves only b1. With every minor, and 1029 and 1028 both at
    // 0, all six entries show.
    block_test::Result run =
        lib.Run("gallery\nselect 1029 2\nselect 1026 2\nselect 1029 0\nselect 1026 3\nselect 1026 0\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(InOrder(run.transcript(),
                        {List(1029, "droplist", 0, {"<ALL...>", "Archive\\Doors", "Doors"}),
                         List(1028, "droplist", 0, {"<ALL...>", "Steel", "Wood"}),
                         "select 1029 2", Entries(0, {"d3.dxf", "d1.dxf", "D2.DWG"}),
                         "select 1026 2", Entries(0, {"d1.dxf", "D2.DWG"}),
                         // every major category, minor Single
                         "select 1029 0", Entries(0, {"old.dxf", "d1.dxf", "D2.DWG"}),
                         // the Big5 folder whose bytes hold backslashes
                         "select 1026 3", Entries(0, {"b1.dxf"}),
                         "select 1026 0", Entries(0, {"old.dxf", "d3.dxf", "d1.dxf", "D2.DWG", "top.dxf", "b1.dxf"})}));

    // Doors and Wood are stored as minor, middle and major joined by backslashes, with the minor
    // here empty, and the file doubles each backslash.
    block_test::Result stored = lib.Run("gallery\nselect 1029 2\nselect 1028 2\ncancel\n");
    ASSERT_RAN(stored);
    EXPECT_TRUE(Has(lib.Settings(), "CurrentGroup=sz:\\\\Wood\\\\Doors\n")) << lib.Settings();
    // The next run restores both drop-downs at index 2 and the filter along with them.
    block_test::Result again = lib.Run("gallery\ncancel\n");
    ASSERT_RAN(again);
    EXPECT_TRUE(InOrder(again.transcript(), {List(1029, "droplist", 2, {"<ALL...>", "Archive\\Doors", "Doors"}),
                                             List(1028, "droplist", 2, {"<ALL...>", "Steel", "Wood"}),
                                             Entries(0, {"d1.dxf", "D2.DWG"})}));
}

// Each way of accepting an entry must insert exactly one block, named after the file without its
// extension and with its case kept, as D2 from D2.DWG shows.
TEST(GalleryHost, OkAndDoubleClicksInsertTheChosenDrawing) {
    Library lib;
    lib.MakeNested();
    struct Case {
        std::string actions, block;
    } cases[] = {
        {"select 1002 2\nok\n", "d1"},
        {"dblclick 1002 3\n", "D2"},  // a .dwg file that holds a drawing the host reads
        {"dblclick 1009 224,246\n", "b1"},  // cell 5 of the 3 by 2 grid
        {"click 1009 224,246\nclick 1\n", "b1"},
    };
    for (const Case &c : cases) {
        // kPlaceInsert answers the insert's prompts that follow a successful choice.
        block_test::Result run = lib.Run("gallery\n" + c.actions + kPlaceInsert);
        ASSERT_RAN(run);
        EXPECT_EQ(InsertedBlocks(run), std::vector<std::string>{c.block}) << c.actions << run.transcript();
    }
    // the Big5 folder's bytes reach the insert unchanged
    block_test::Result run = lib.Run("gallery\nselect 1002 5\nok\n" + std::string(kPlaceInsert));
    EXPECT_TRUE(Has(run.transcript(), "/" + kBig5Folder + "/b1.dxf")) << run.transcript();
}

// In name order, index 0 is the name with semicolons and index 1 the one with a space.
TEST(GalleryHost, PathsTheCommandLineCannotTakeAreQuotedOrRefused) {
    Library lib;
    lib.AddDrawing("Misc/a;LINE 0,0 9,9;.dxf", "");
    lib.AddDrawing("Misc/with space.dxf", "");
    lib.Finish();
    // A space alone does not stop the insert; the path is quoted.
    block_test::Result quoted = lib.Run("gallery\nselect 1002 1\nok\n" + std::string(kPlaceInsert));
    ASSERT_RAN(quoted);
    EXPECT_EQ(InsertedBlocks(quoted), std::vector<std::string>{"with space"});

    // The semicolon name is refused with a message, so no insert prompts follow and the script
    // ends after ok. The checks cover both the missing insert and the absence of any LINE built
    // from the name's text.
    block_test::Result refused = lib.Run("gallery\nselect 1002 0\nok\n");
    ASSERT_RAN(refused);
    EXPECT_TRUE(Has(refused.transcript(), Big5("路徑太長或含有分號、引號或控制字元"))) << refused.transcript();
    EXPECT_TRUE(InsertedBlocks(refused).empty());
    EXPECT_TRUE(refused.Live("LINE").empty()) << "no command runs from a file name";
}

// The custom-colour item reads the colour from the next script line; 0,0,255 is stored as 16711680
// = 0xFF0000, which puts the third value in bits 16 to 23.
TEST(GalleryHost, BackgroundCommandsStoreTheColourOrTheDefault) {
    Library lib;
    lib.MakeNested();
    block_test::Result run = lib.Run("gallery\n" + Menu("自定義底色 ...") + "0,0,255\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(lib.Settings(), "BackGroundColor=dword:16711680\n")) << lib.Settings();
    EXPECT_TRUE(Has(lib.Settings(), "UseBkColor=dword:1\n"));
    // The default-colour item clears only UseBkColor.
    block_test::Result back = lib.Run("gallery\n" + Menu("采用內定底色 ...") + "cancel\n");
    ASSERT_RAN(back);
    EXPECT_TRUE(Has(lib.Settings(), "BackGroundColor=dword:16711680\n")) << "the colour is kept for later";
    EXPECT_TRUE(Has(lib.Settings(), "UseBkColor=dword:0\n"));
}

// A 2 by 2 grid on white is saved as a PNG for page 1 and again after select 1005 2 for page 2.
// Page 1 holds old (empty preview), d3 (none), d1 (slide) and D2. Page 2 holds top, b1 and two
// cells past the end.
TEST(GalleryHost, TheGridShowsPreviewsMissingAndEmptyOnesAndCellsPastTheEnd) {
    Library lib;
    lib.MakeNested();
    // 16777215 is 0xFFFFFF, white.
    lib.WriteSettings("RowNumber=dword:2\nColumnNumber=dword:2\nUseBkColor=dword:1\nBackGroundColor=dword:16777215\n");
    const std::string first = lib.Root() + "/../page1.png", second = lib.Root() + "/../page2.png";
    block_test::Result run = lib.Run("gallery\npng 1009 " + first + "\nselect 1005 2\npng 1009 " + second + "\ncancel\n");
    ASSERT_RAN(run);
    int w = 0, h = 0;
    // ReadPng packs pixels as 0xBBGGRR; every colour checked here is a grey level, which reads the
    // same either way.
    std::vector<uint32_t> p = gallerylib::ReadPng(first, &w, &h);
    ASSERT_EQ(p.size(), std::size_t(w) * std::size_t(h)) << run.transcript();
    ASSERT_GT(w, 200);
    // 2 by 2 cells in the frame's client area shrunk by 2 pixels
    int cw = (w - 4) / 2, ch = (h - 4) / 2;
    // Takes the pixel dx, dy inside a cell, with cells counted row by row; with w = 204, cw = 100
    // and cell 3 starts at x = 102.
    auto at = [&](const std::vector<uint32_t> &px, int cell, int dx, int dy) {
        int x = 2 + (cell % 2) * cw + dx, y = 2 + (cell / 2) * ch + dy;
        return px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    };
    EXPECT_EQ(at(p, 0, cw / 2, ch / 2), 0xFFFFFFu) << "an empty preview: the background";
    // Three pixels in from the left edge, halfway down, lands on the current cell's frame.
    EXPECT_EQ(at(p, 0, 3, ch / 2), 0u) << "the current cell is framed in the inverse of white";
    EXPECT_EQ(at(p, 1, cw / 2, ch / 2), 0u) << "a missing preview is black";
    int drawn = 0;
    // A 6-pixel margin keeps the frame and the cell edges out of the count, so only the slide's
    // lines differ from white.
    for (int dy = 6; dy < ch - 6; ++dy)
        for (int dx = 6; dx < cw - 6; ++dx) drawn += at(p, 2, dx, dy) != 0xFFFFFFu;
    EXPECT_GT(drawn, 50) << "the slide of d1 is drawn";

    // Page 2 puts entries 4 and 5 in cells 0 and 1, and the six entries end there.
    std::vector<uint32_t> q = gallerylib::ReadPng(second, &w, &h);
    ASSERT_EQ(q.size(), p.size());
    EXPECT_EQ(at(q, 2, cw / 2, ch / 2), 0xC0C0C0u) << "past the last entry: grey";
    EXPECT_EQ(at(q, 3, cw / 2, ch / 2), 0xC0C0C0u);
}

TEST(GalleryHost, WithoutAControlFileTheDialogOpensEmpty) {
    // A missing control file and one holding only a comment and a blank line both leave no root.
    for (const char *control : {"", "// no root here\n\n"}) {
        Library lib;
        lib.MakeNested();
        if (*control)
            galleryfiles::WriteFile(lib.Root() + "/../Gallery.txt", control);
        else
            std::filesystem::remove(lib.Root() + "/../Gallery.txt");
        // ok is sent with nothing selected, and cancel then closes the dialog.
        block_test::Result run = lib.Run("gallery\nok\ncancel\n");
        ASSERT_RAN(run);
        EXPECT_TRUE(InOrder(run.transcript(),
                            {Big5("找不到控制文件gallery.txt,或gallery.txt中沒有指定圖庫路徑!"), Entries(-1, {}),
                             Edit(1003, "0"), Big5("未選取任何對象。"), "disabled"}));
        // OK waits for an entry: disabled, and Enter does nothing
        std::size_t ok = run.transcript().find("\n     1 default-button");
        ASSERT_NE(ok, std::string::npos);
        // Takes the line from just past that newline up to the next one.
        std::string line = run.transcript().substr(ok + 1, run.transcript().find('\n', ok + 1) - ok - 1);
        EXPECT_TRUE(Has(line, " disabled")) << line;
        EXPECT_TRUE(InsertedBlocks(run).empty());
    }
}

TEST(GalleryHost, ARelativeRootLiesBesideTheControlFile) {
    Library lib;
    lib.MakeNested();
    // "lib" is a relative root, which resolves to the folder beside Gallery.txt, the same one Root
    // names.
    galleryfiles::WriteFile(lib.Root() + "/../Gallery.txt", "// beside this file\nlib\n");
    block_test::Result run = lib.Run("gallery\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Entries(0, {"old.dxf", "d3.dxf", "d1.dxf", "D2.DWG", "top.dxf", "b1.dxf"})))
        << run.transcript();
}

// The sample library of the source tree, read in place.
TEST(GalleryHost, TheSampleLibraryOpensAndInserts) {
    // A fresh config folder, so no stored settings affect the selection.
    galleryfiles::ScratchDir config;
    tollex_test::HostOptions options;
    options.drawing = std::string(TOLLEX_SOURCE_DIR) + "/samples/gallery/start.dxf";
    // Chooses category 1 of the sample library, then accepts its first entry.
    options.script = "gallery\nselect 1029 1\nok\n" + std::string(kPlaceInsert);
    options.env = {{"XDG_CONFIG_HOME", config.Path().string()}};
    block_test::Result run;
    run.host = tollex_test::RunHost(options);
    std::string error;
    // The output is loaded only when the host succeeded and wrote it, as Library::Run does.
    if (run.host.ok() && run.host.output_written) run.db = torvel::LoadDxfFile(run.host.output_dxf, &error);
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Entries(0, {"door-double.dxf", "door-single.dxf", "desk.dxf", "window-fixed.dxf"})));
    EXPECT_EQ(InsertedBlocks(run), std::vector<std::string>{"door-double"});
}

// Add closes the dialog and opens it again, which reads the settings saved at the close; delete
// changes nothing.
TEST(GalleryHost, AddClosesAndShowsTheDialogAgainDeleteDoesNothing) {
    Library lib;
    lib.MakeNested();
    block_test::Result run =
        lib.Run("gallery\nhover 2\nhover 1013\n" + Menu("顯示 1X1 個") + "click 1013\nclick 1014\ncancel\n");
    ASSERT_RAN(run);
    // the tool tips: the base one of Close (Big5), the disk source's of Add
    // (GBK, 新增新的工作站图到资料库, which a Big5 host is given in traditional forms)
    const std::string addTip = SystemConvertsToTraditional() ? Big5("新增新的工作站圖到資料庫") : "";
    EXPECT_TRUE(InOrder(run.transcript(), {"hover 2", Control(1033, "label", "\"" + Big5("取消當前作業。") + "\""),
                                           "hover 1013", Control(1033, "label", "\"" + addTip)}));
    // Dialog 121 appears once for the first opening and once after Add.
    EXPECT_EQ(Count(run.transcript(), "Dialog 121 "), 2) << run.transcript();
    // the settings were saved when the dialog closed, and read when it opened again
    EXPECT_TRUE(InOrder(run.transcript(), {"click 1013", "Dialog 121 ", Edit(1003, "6")}));
    // The one row from the 1X1 item was stored when Add closed the dialog.
    EXPECT_TRUE(Has(lib.Settings(), "RowNumber=dword:1\n"));
}
#endif
