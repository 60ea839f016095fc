// The revision cloud's options dialog as pictures: its two previews must
// show the slides as DrawSlide renders them on a black background, copied
// inverted to the button. Natively the simulated window system saves the
// previews' pixels; under Windows (Wine on Xvfb here) the real dialog of
// Tollex.dll is found on the screen and photographed. Both leave
// cloud_preview_*.png in the working folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "gallery/slide_draw.h"
#include "support/host_runner.h"
#include "ui/ui_test_support.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ui/png.h"
#include "ui/win32_screen.h"
// <windows.h> names a function of its own SearchPath; the host's is meant here
#undef SearchPath
#else
#include "blocks/block_test_support.h"
#endif

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<ui::Colour> pixels;
};

// The slide as the dialog's preview shows it: drawn with DrawSlide on black,
// then every pixel inverted by the button's copy.
Picture ExpectedPreview(const char *slide, int width, int height) {
    torvel::Host::Get().SetDrawing(torvel::Database::CreateEmpty());
    std::vector<std::string> &path = torvel::SearchPath();
    path.push_back(std::string(TOLLEX_SOURCE_DIR) + "/samples/slides");
    ui_test::Canvas canvas(width, height);
    DrawSlide(slide, canvas.dc(), 0, SlideRect{0, 0, width, height});
    path.pop_back();
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.pixels.push_back(canvas.dc().GetPixel(x, y) ^ 0xFFFFFFUL);
    return p;
}

// Pixels that differ, and the expected picture's ink (pixels that are not
// its background, the top-left pixel).
void Compare(const Picture &shown, const Picture &expected, int *differing, int *ink) {
    *differing = 0;
    *ink = 0;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
        *ink += expected.pixels[i] != expected.pixels[0];
        *differing += i >= shown.pixels.size() || shown.pixels[i] != expected.pixels[i];
    }
}

#ifndef _WIN32
std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t Big32(const std::string &s, std::size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

// Reads the PNG files the simulated window system writes: 8-bit RGB, rows
// without filtering, the image data in stored deflate blocks. False for
// anything else.
bool DecodeStoredPng(const std::string &png, Picture *out) {
    if (png.size() < 33 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    std::string idat;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = Big32(png, at);
        if (length > png.size() - at - 12) return false;
        std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            out->width = int(Big32(png, at + 8));
            out->height = int(Big32(png, at + 12));
            if (png[at + 16] != 8 || png[at + 17] != 2) return false;
        } else if (type == "IDAT") {
            idat += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    std::string raw;
    for (std::size_t at = 2; at + 5 <= idat.size();) {
        bool last = idat[at] & 1;
        if ((idat[at] & 6) != 0) return false;  // not a stored block
        std::size_t n = uint8_t(idat[at + 1]) | std::size_t(uint8_t(idat[at + 2])) << 8;
        raw += idat.substr(at + 5, n);
        at += 5 + n;
        if (last) break;
    }
    std::size_t stride = 1 + std::size_t(out->width) * 3;
    if (out->width <= 0 || out->height <= 0 || raw.size() != stride * std::size_t(out->height)) return false;
    out->pixels.clear();
    for (int y = 0; y < out->height; ++y) {
        if (raw[y * stride] != 0) return false;
        for (int x = 0; x < out->width; ++x) {
            const char *p = &raw[y * stride + 1 + std::size_t(x) * 3];
            out->pixels.push_back(ui::Rgb(uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])));
        }
    }
    return true;
}
#endif

}  // namespace

#ifdef _WIN32
namespace {

// 云線選項
const wchar_t kTitle[] = L"\u4e91\u7dda\u9078\u9805";

// The control's pixels on the screen, saved as `png`.
Picture Photograph(HWND control, const std::string &png) {
    Picture p;
    win32_test::Screenshot(control, &p.width, &p.height, &p.pixels);
    ui::WritePngFile(png, p.width, p.height, p.pixels);
    return p;
}

void ExpectShows(const Picture &shown, const char *slide) {
    Picture expected = ExpectedPreview(slide, shown.width, shown.height);
    int differing = 0, ink = 0;
    Compare(shown, expected, &differing, &ink);
    EXPECT_GT(ink, 20) << slide << ": the slide draws something";
    // the same graphics device draws both: at most a few stray pixels
    EXPECT_LT(differing * 10, ink) << slide << ": " << differing << " of " << shown.pixels.size() << " pixels differ";
}

// A preview repaints after a click or a first paint, later on a busy
// machine: photograph it until it shows the slide, for a few seconds at most.
Picture PhotographShown(HWND control, const std::string &png, const char *slide) {
    Picture p;
    for (int tries = 0; tries < 30; ++tries) {
        p = Photograph(control, png);
        Picture expected = ExpectedPreview(slide, p.width, p.height);
        int differing = 0, ink = 0;
        Compare(p, expected, &differing, &ink);
        if (ink > 20 && differing * 10 < ink) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return p;
}

}  // namespace

TEST(CloudDialogPictures, TheRealDialogShowsTheSlides) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the dialog";
    tollex_test::HostOptions options;
    options.script = "revcloud\no\nx\n";
    options.save_output = false;
    options.timeout_seconds = 90;
    tollex_test::HostRun run;
    std::thread host([&] { run = tollex_test::RunHost(options); });

    HWND dialog = win32_test::WaitForWindow(kTitle);
    if (dialog) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // let it paint
        EXPECT_EQ(IsDlgButtonChecked(dialog, 4028), UINT(BST_CHECKED)) << "Normal at first";
        win32_test::SaveScreenshot(dialog, "cloud_dialog_wine.png", "the revision cloud options");
        ExpectShows(PhotographShown(GetDlgItem(dialog, 4034), "cloud_preview_style_wine.png", "rev_norm"), "rev_norm");
        ExpectShows(PhotographShown(GetDlgItem(dialog, 4035), "cloud_preview_length_wine.png", "rev_lgth"), "rev_lgth");

        // Calligraphy: the style preview follows
        SendMessageW(GetDlgItem(dialog, 4029), BM_CLICK, 0, 0);
        ExpectShows(PhotographShown(GetDlgItem(dialog, 4034), "cloud_preview_calligraphy_wine.png", "rev_clfy"),
                    "rev_clfy");
        // the preview button toggles the style back, and the radio buttons follow
        SendMessageW(GetDlgItem(dialog, 4034), BM_CLICK, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 4028), UINT(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dialog, 4029), UINT(BST_UNCHECKED));

        // a click posted while the dialog is still busy can be lost: post it
        // until the dialog has gone
        for (int tries = 0; tries < 50 && IsWindow(dialog); ++tries) {
            PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    host.join();
    ASSERT_NE(dialog, nullptr) << "no dialog appeared\n" << run.Describe();
    EXPECT_TRUE(run.ok()) << run.Describe();
}
#else
TEST(CloudDialogPictures, TheSimulatedPreviewsAreTheSlides) {
    const std::string dir = tollex_test::TestExecutableDir();
    const std::string style = dir + "/cloud_preview_style.png", length = dir + "/cloud_preview_length.png",
                      calligraphy = dir + "/cloud_preview_calligraphy.png", whole = dir + "/cloud_dialog.png";
    for (const std::string &f : {style, length, calligraphy, whole}) std::remove(f.c_str());
    block_test::Result run = block_test::RunScript(
        block_test::Drawing().Dxf(), "revcloud\no\npng 0 " + whole + "\npng 4034 " + style + "\npng 4035 " + length +
                                         "\nclick 4029\npng 4034 " + calligraphy + "\ncancel\nx\n");
    ASSERT_RAN(run);
    struct Shown {
        const std::string &file;
        const char *slide;
    } shown[] = {{style, "rev_norm"}, {length, "rev_lgth"}, {calligraphy, "rev_clfy"}};
    for (const Shown &s : shown) {
        Picture picture;
        ASSERT_TRUE(DecodeStoredPng(ReadFile(s.file), &picture)) << s.file << "\n" << run.transcript();
        EXPECT_GT(picture.width, 20);
        Picture expected = ExpectedPreview(s.slide, picture.width, picture.height);
        int differing = 0, ink = 0;
        Compare(picture, expected, &differing, &ink);
        EXPECT_GT(ink, 20) << s.slide;
        EXPECT_EQ(differing, 0) << s.slide << " in " << s.file;
    }
    EXPECT_GT(ReadFile(whole).size(), 2000u);
}
#endif
