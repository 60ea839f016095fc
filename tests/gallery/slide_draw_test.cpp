// Slides and pictures drawn into device contexts: DrawSlide for the
// revision-cloud previews, and the Gallery's preview cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/host.h"
#include "gallery/preview_cell.h"
#include "gallery/slide_draw.h"
#include "gallery_files.h"
#include "tools/gallery/item_library_writer.h"
#include "tools/gallery/slide_writer.h"
#include "ui/ui_test_support.h"

using galleryfiles::ScratchDir;
using galleryfiles::WriteFile;
using ui_test::Canvas;

namespace {

const ui::Colour kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kCyan = 0xFFFF00, kMagenta = 0xFF00FF;

// A slide of 100 x 100: a red horizontal vector from (10, 50) to (90, 50)
// and a green triangle.
std::string TestSlide() {
    slidewriter::SlideWriter w(100, 100);
    w.Colour(1);
    w.Vector(10, 50, 90, 50);
    w.Colour(3);
    w.Polygon({{20, 70}, {40, 70}, {20, 90}});
    w.End();
    return w.Bytes();
}

// A ".bmp" file of one colour, 24 bits a pixel.
std::string BmpFile(int width, int height, ui::Colour colour) {
    std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    std::string bits;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += char(ui::BlueOf(colour));
            row += char(ui::GreenOf(colour));
            row += char(ui::RedOf(colour));
        }
        row.resize(stride, '\0');
        bits += row;
    }
    std::string out = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](uint16_t v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    };
    put32(uint32_t(54 + bits.size()));
    put32(0);
    put32(54);
    put32(40);
    put32(uint32_t(width));
    put32(uint32_t(height));
    put16(1);
    put16(24);
    for (int i = 0; i < 6; ++i) put32(0);
    return out + bits;
}

int CountColour(Canvas &c, ui::Colour colour) {
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) n += c.dc().GetPixel(x, y) == colour;
    return n;
}

}  // namespace

TEST(DrawSlide, FitsTheSlideAndPutsThePenAndBrushBack) {
    torvel::Host::Get().SetDrawing(torvel::Database::CreateEmpty());
    ScratchDir dir;
    std::string path = dir.File("test.sld");
    WriteFile(path, TestSlide());
    Canvas c(101, 101);
    ui::Pen pen = ui::CreatePen(ui::PenStyle::kSolid, 1, 0x123456);
    ui::Pen old = c.dc().SelectPen(pen);
    DrawSlide(path.c_str(), c.dc(), kWhite, SlideRect{0, 0, 101, 101});
    EXPECT_EQ(c.dc().PenColour(), 0x123456u);  // the pen it had on entry
    c.dc().SelectPen(old);
    ui::DeleteObject(pen);
    // on white, red is drawn cyan and green magenta; the vector keeps its end pixel
    EXPECT_EQ(c.dc().GetPixel(10, 50), kCyan);
    EXPECT_EQ(c.dc().GetPixel(90, 50), kCyan);
    EXPECT_EQ(c.dc().GetPixel(9, 50), kWhite);
    EXPECT_EQ(c.dc().GetPixel(91, 50), kWhite);
    EXPECT_EQ(CountColour(c, kCyan), 81);
    EXPECT_GT(CountColour(c, kMagenta), 100);  // a filled triangle
    EXPECT_EQ(c.dc().GetPixel(25, 25), kMagenta);

    Canvas missing(10, 10);
    DrawSlide(dir.File("none.sld").c_str(), missing.dc(), kRed, SlideRect{1, 1, 9, 9});
    EXPECT_EQ(CountColour(missing, kRed), 64);  // the background only
}

TEST(PreviewCell, BitmapsAreFittedAndCentredInCellsAnywhereInTheGrid) {
    ScratchDir dir;
    std::string bmp = dir.File("wide.bmp");
    WriteFile(bmp, BmpFile(200, 100, kRed));
    Canvas grid(140, 130);
    PreviewCell cell;
    // a cell away from the grid's corner: 108 x 108, a drawing area of 100 x 100
    cell.CreateCell(&grid.dc(), SlideRect{20, 10, 128, 118}, kBlack);
    EXPECT_EQ(cell.ShowImage(bmp.c_str()), 1);
    EXPECT_EQ(cell.ContentKind(), PreviewCell::kBitmap);
    // 100 wide and 50 high, 25 rows below the drawing area's top
    EXPECT_EQ(CountColour(grid, kRed), 100 * 50);
    EXPECT_EQ(grid.dc().GetPixel(24, 14 + 25), kRed);
    EXPECT_EQ(grid.dc().GetPixel(123, 14 + 74), kRed);
    EXPECT_EQ(grid.dc().GetPixel(24, 14 + 24), kBlack);
    EXPECT_EQ(grid.dc().GetPixel(24, 14 + 75), kBlack);
    EXPECT_EQ(grid.dc().GetPixel(19, 50), kWhite);  // outside the cell
    EXPECT_EQ(grid.dc().GetPixel(20, 10), kBlack);  // the margin is the background

    // without fitting: the bitmap's own size at the drawing area's corner
    std::string small = dir.File("small.bmp");
    WriteFile(small, BmpFile(3, 2, kRed));
    Canvas other(20, 20);
    cell.CreateCell(&other.dc(), SlideRect{0, 0, 20, 20}, kWhite);
    cell.SetFitsBitmaps(false);
    EXPECT_EQ(cell.ShowImage(small.c_str()), 1);
    EXPECT_EQ(CountColour(other, kRed), 6);
    EXPECT_EQ(other.dc().GetPixel(4, 4), kRed);
    EXPECT_EQ(other.dc().GetPixel(6, 5), kRed);
}

TEST(PreviewCell, TheExtensionIsTheFileNamesOwn) {
    ScratchDir dir;
    std::string folder = dir.File("lib.v2");
    std::string bmp = folder + "/door.BMP";
    std::string none = folder + "/door";
    Canvas grid(20, 20);
    PreviewCell cell;
    cell.CreateCell(&grid.dc(), SlideRect{0, 0, 20, 20}, kBlack);
    // a dot in a folder name is no extension: the first "." would make
    // "v2/door" of it, the last one of the file name finds none
    EXPECT_EQ(FileExtension(none), "");
    EXPECT_EQ(FileExtension(bmp), "BMP");
    EXPECT_EQ(FileExtension("a\\b.c\\d.e.jpg"), "jpg");
    EXPECT_EQ(cell.ShowImage(none.c_str()), 0);
    EXPECT_EQ(cell.ShowImage("picture.txt"), 0);
    EXPECT_EQ(cell.ShowImage("picture.JPG"), 1);  // a picture kind, but no such file
    EXPECT_EQ(cell.ShowImage(dir.File("missing.bmp").c_str()), 1);
    EXPECT_EQ(CountColour(grid, kBlack), 0);  // nothing was copied to the grid
}

TEST(PreviewCell, SlidesAreDrawnAsLinesWithTheCellsPen) {
    ScratchDir dir;
    std::string path = dir.File("plan.sld");
    WriteFile(path, TestSlide());
    Canvas grid(60, 60);
    PreviewCell cell;
    cell.CreateCell(&grid.dc(), SlideRect{5, 5, 55, 55}, kWhite);
    EXPECT_EQ(cell.ShowSlide(path.c_str()), 1);
    EXPECT_EQ(cell.ContentKind(), PreviewCell::kSlide);
    EXPECT_EQ(cell.Segments().Count(), 3);  // the vector and two sides of the triangle
    EXPECT_GT(CountColour(grid, kCyan), 20);
    EXPECT_GT(CountColour(grid, kMagenta), 5);
    EXPECT_EQ(CountColour(grid, kBlack), 0);
    // the same name again, in another case, only copies the picture
    std::string upper = path.substr(0, path.size() - 8) + "PLAN.SLD";
    grid.dc().FillSolidRect({0, 0, 60, 60}, kBlack);
    EXPECT_EQ(cell.ShowSlide(upper.c_str()), 1);
    EXPECT_EQ(cell.ShownName(), path);
    EXPECT_GT(CountColour(grid, kCyan), 20);
    EXPECT_EQ(cell.ShowSlide(""), 0);

    cell.ClearCell(0xC0C0C0);
    EXPECT_EQ(cell.ShownName(), "");
    EXPECT_EQ(CountColour(grid, 0xC0C0C0), 50 * 50);
}

TEST(PreviewCell, LibraryItemsAreExtractedDecompressedAndShown) {
    ScratchDir dir;
    std::string lib = dir.File("doors");
    WriteFile(lib + ".BMB", itemwriter::Library(2, {{"DOOR.BMP", BmpFile(8, 8, kRed)}, {"NOTE.TXT", "hello"}}));
    Canvas grid(30, 30);
    PreviewCell cell;
    cell.CreateCell(&grid.dc(), SlideRect{0, 0, 30, 30}, kBlack);
    EXPECT_EQ(cell.ShowLibraryItem((lib + "(door)").c_str()), 1);
    EXPECT_EQ(CountColour(grid, kRed), 22 * 22);
    EXPECT_EQ(cell.ShownName(), lib + "(door)");
    EXPECT_EQ(cell.ShowLibraryItem((lib + "(note)").c_str()), 0);  // no picture
    EXPECT_EQ(cell.ShowLibraryItem((lib + "(missing)").c_str()), 1);
    EXPECT_EQ(cell.ShowLibraryItem(""), 0);
}
