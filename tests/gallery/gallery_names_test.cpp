// The Gallery through the console host with names in Chinese: a library
// whose folders and drawings are named in UTF-8 (as Linux names them), and
// the dialog's GBK captions, both shown in the host's code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/gallery_library.h"
#include "platform/traditional_probe.h"
#include "support/in_order.h"
#include "ui/ui_test_support.h"

// These runs answer the simulated dialogs from the console; the Windows build shows the real ones.
#ifndef _WIN32
namespace {

using gallerylib::Library;
using gallerylib::List;
using tollex_test::Has;
using tollex_test::InOrder;
using ui_test::Big5;


// Doors/Wood/Single and Double, and Steel/Fire, in Chinese.
void MakeChineseLibrary(Library &lib) {
    lib.AddDrawing("門窗/木門/單扇/門一.dxf");
    lib.AddDrawing("門窗/木門/雙扇/門二.dxf", "");
    lib.AddDrawing("門窗/鋼門/防火/門三.dxf", "");
    lib.Finish();
}

}  // namespace

TEST(GalleryNames, FoldersNamedInUtf8BecomeCategoriesInTheHostsCodePage) {
    Library lib;
    MakeChineseLibrary(lib);
    block_test::Result run = lib.Run("gallery\nselect 1026 3\ncancel\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(InOrder(run.transcript(),
                        {List(1029, "droplist", 0, {"<ALL...>", Big5("門窗")}),
                         List(1028, "droplist", 0, {"<ALL...>", Big5("木門"), Big5("鋼門")}),
                         List(1026, "droplist", 0, {"<ALL...>", Big5("防火"), Big5("單扇"), Big5("雙扇")}),
                         List(1002, "listbox", 0, {Big5("門一.dxf"), Big5("門二.dxf"), Big5("門三.dxf")}),
                         // the minor category 雙扇 keeps its one drawing
                         "select 1026 3", List(1002, "listbox", 0, {Big5("門二.dxf")})}))
        << run.transcript();
    // the terminal shows them as they are named
    EXPECT_TRUE(Has(run.host.out, "\"雙扇\"")) << run.host.out;
}

TEST(GalleryNames, TheDialogShowsItsGbkCaptionsInTraditionalForms) {
    if (!SystemConvertsToTraditional()) GTEST_SKIP() << "no simplified to traditional mapping on this system";
    Library lib;
    MakeChineseLibrary(lib);
    block_test::Result run = lib.Run("gallery\ncancel\n");
    ASSERT_RAN(run);
    // Marvan图库, 重制 and 使用 as a Big5 host shows them
    EXPECT_TRUE(Has(run.transcript(), Big5("Marvan圖庫"))) << run.transcript();
    EXPECT_TRUE(Has(run.transcript(), Big5("重製"))) << run.transcript();
    EXPECT_TRUE(Has(run.host.out, "Marvan圖庫")) << run.host.out;
    EXPECT_TRUE(Has(run.host.out, "\"使用\"")) << run.host.out;
}

TEST(GalleryNames, AGbkHostGetsTheCaptionsAsStoredAndTheNamesInGbk) {
    Library lib;
    MakeChineseLibrary(lib);
    block_test::Result run = lib.Run("gallery\ncancel\n", {"--codepage", "936"});
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), "Marvan\xCD\xBC\xBF\xE2")) << run.transcript();  // Marvan图库
    // 單扇, 防火 and 雙扇 in GBK
    EXPECT_TRUE(Has(run.transcript(), List(1026, "droplist", 0,
                                           {"<ALL...>", "\x86\xCE\xC9\xC8", "\xB7\xC0\xBB\xF0", "\xEB\x70\xC9\xC8"})))
        << run.transcript();
    EXPECT_TRUE(Has(run.host.out, "Marvan图库")) << run.host.out;
}

TEST(GalleryNames, TheInsertIsHandedThePathInTheHostsCodePage) {
    Library lib;
    MakeChineseLibrary(lib);
    block_test::Result run = lib.Run("gallery\nselect 1002 0\nok\n");
    ASSERT_TRUE(run.host.ok()) << run.host.Describe();
    EXPECT_TRUE(Has(run.transcript(), ": " + Big5(lib.Path("門窗/木門/單扇/門一.dxf")) + "\n")) << run.transcript();
}

// Needs the host to open a path given in its code page (torvel converts it
// to the file system's UTF-8 name).
TEST(GalleryNames, ADrawingInAChineseFolderIsInsertedAndSavedWithAUtf8BlockName) {
    Library lib;
    MakeChineseLibrary(lib);
    // the host drawing is an R2010 one, so that it is saved in UTF-8
    galleryfiles::WriteFile(lib.HostDrawing(),
                            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                            "0\nENDSEC\n0\nEOF\n");
    block_test::Result run = lib.Run("gallery\nselect 1002 0\nok\n5,5\n\n\n\n");
    ASSERT_RAN(run);
    std::vector<std::string> blocks;
    for (const torvel::DbObject *o : run.Live("INSERT")) blocks.push_back(torvel::GroupString(o->groups, 2));
    EXPECT_EQ(blocks, std::vector<std::string>{Big5("門一")}) << run.transcript();
    std::string saved = galleryfiles::ReadFile(run.host.output_dxf);
    EXPECT_TRUE(Has(saved, "AC1024")) << saved.substr(0, 200);
    EXPECT_TRUE(Has(saved, "\n門一\n")) << "the block's name in UTF-8";
}
#endif
