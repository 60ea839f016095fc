// JPEG previews: decoded by the platform and drawn like bitmaps, fitted and
// centred in the cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/gallery_library.h"
#include "gallery/preview_cell.h"
#include "gallery_files.h"
#include "platform/ui/picture.h"
#include "ui/ui_test_support.h"

#if __has_include(<stb/stb_image_write.h>)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop
#define TOLLEX_HAVE_JPEG_WRITER 1
#endif

namespace {

#ifdef TOLLEX_HAVE_JPEG_WRITER
// A JPEG file of one colour.
std::string SolidJpeg(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> rgb;
    for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
    std::string out;
    stbi_write_jpg_to_func([](void *context, void *data, int size) {
        static_cast<std::string *>(context)->append(static_cast<const char *>(data), std::size_t(size));
    }, &out, width, height, 3, rgb.data(), 95);
    return out;
}

bool Reddish(ui::Colour c) { return ui::RedOf(c) > 200 && ui::GreenOf(c) < 60 && ui::BlueOf(c) < 60; }
#endif

}  // namespace

TEST(JpegPreview, PicturesAreDecodedFittedAndCentred) {
#ifndef TOLLEX_HAVE_JPEG_WRITER
    GTEST_SKIP() << "no JPEG writer to make the test picture";
#else
    galleryfiles::ScratchDir dir;
    std::string jpg = dir.File("door.JPG");
    galleryfiles::WriteFile(jpg, SolidJpeg(80, 40, 255, 0, 0));

    std::vector<unsigned char> dib;
    std::string bytes = galleryfiles::ReadFile(jpg);
    ASSERT_TRUE(ui::DecodeJpeg(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &dib));
    ui::DibLayout layout;
    ASSERT_TRUE(ui::ParsePackedDib(dib.data(), dib.size(), &layout));
    EXPECT_EQ(layout.width, 80);
    EXPECT_EQ(layout.height, 40);

    ui_test::Canvas grid(48, 48);
    PreviewCell cell;
    cell.CreateCell(&grid.dc(), SlideRect{0, 0, 48, 48}, 0);
    EXPECT_EQ(cell.ShowImage(jpg.c_str()), 1);
    EXPECT_EQ(cell.ContentKind(), PreviewCell::kBitmap);
    // 40 x 20 in the 40 x 40 drawing area, 10 rows down
    EXPECT_TRUE(Reddish(grid.dc().GetPixel(4 + 20, 4 + 20)));
    EXPECT_TRUE(Reddish(grid.dc().GetPixel(5, 4 + 11)));
    EXPECT_EQ(grid.dc().GetPixel(4 + 20, 4 + 5), 0u) << "above the picture: the background";

    // broken and foreign bytes draw nothing and do not fail the cell
    std::string broken = dir.File("broken.jpg");
    galleryfiles::WriteFile(broken, bytes.substr(0, 40));
    galleryfiles::WriteFile(dir.File("text.jpg"), "not a picture");
    ui_test::Canvas other(20, 20);
    cell.CreateCell(&other.dc(), SlideRect{0, 0, 20, 20}, 0);
    EXPECT_EQ(cell.ShowImage(broken.c_str()), 1);
    EXPECT_EQ(cell.ShowImage(dir.File("text.jpg").c_str()), 1);
    EXPECT_EQ(other.dc().GetPixel(10, 10), 0xFFFFFFu) << "nothing was copied to the grid";
    EXPECT_FALSE(ui::DecodeJpeg(nullptr, 0, &dib));
#endif
}

// A drawing whose preview is a JPEG picture beside it: the Gallery's grid
// shows the picture (the simulated window system saves the grid's pixels).
#ifndef _WIN32
TEST(JpegPreview, TheGalleryShowsAPictureBesideTheDrawing) {
#ifndef TOLLEX_HAVE_JPEG_WRITER
    GTEST_SKIP() << "no JPEG writer to make the test picture";
#else
    gallerylib::Library lib;
    lib.AddDrawing("Photos/pic.dxf", "");
    galleryfiles::WriteFile(lib.Path("Photos/PIC.JPG"), SolidJpeg(64, 64, 255, 0, 0));
    lib.AddDrawing("Photos/plain.dxf", "");
    lib.Finish();
    const std::string png = lib.Root() + "/../grid.png";
    block_test::Result run = lib.Run("gallery\npng 1009 " + png + "\ncancel\n");
    ASSERT_RAN(run);
    int w = 0, h = 0;
    std::vector<uint32_t> p = gallerylib::ReadPng(png, &w, &h);
    ASSERT_EQ(p.size(), std::size_t(w) * std::size_t(h)) << run.transcript();
    // cells 0 and 1 of the 3 by 2 grid: the picture, and a missing preview
    int cw = (w - 4) / 2, ch = (h - 4) / 3;
    auto centre = [&](int cell) { return p[std::size_t(2 + ch / 2) * std::size_t(w) + std::size_t(2 + cell * cw + cw / 2)]; };
    EXPECT_TRUE(Reddish(centre(0))) << std::hex << centre(0);
    EXPECT_EQ(centre(1), 0u);
#endif
}
#endif
