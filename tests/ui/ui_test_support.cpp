/*
 * Turns UTF-8 into Big5 through Unicode, with the Windows code-page calls or with iconv elsewhere,
 * and returns marker strings on failure. Canvas makes a screen context, a memory context and a
 * bitmap in the screen's format, keeps the memory context's original bitmap and puts it back
 * before deleting its own. Picture reads the bitmap back pixel by pixel as characters, and Rows
 * builds the same newline-joined form from literal rows so tests can compare the two.
 */
#include "ui/ui_test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace ui_test {

std::string Big5(const std::string &utf8) {
#ifdef _WIN32
    // Each conversion runs twice: first with no buffer to learn the length, then to fill a buffer
    // of that size.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], n);
    int m = WideCharToMultiByte(950, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(m), '\0');
    WideCharToMultiByte(950, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
    return out;
#else
    iconv_t cd = iconv_open("CP950", "UTF-8");
    // Failures return marker strings that no Big5 text equals, so comparisons fail and show the
    // reason.
    if (cd == iconv_t(-1)) return "<no CP950>";
    // Big5 takes two bytes where UTF-8 takes three, and one for ASCII, so twice the input is
    // ample; "中" uses 2 of 14 bytes.
    std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
    char *src = &in[0];
    char *dst = &out[0];
    size_t left = in.size(), room = out.size();
    size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == size_t(-1)) return "<not Big5>";
    // room is what iconv left unused, so size minus room is the number of bytes written.
    out.resize(out.size() - room);
    return out;
#endif
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    screen_ = ui::DeviceContext::ForWindow(nullptr);
    dc_ = ui::DeviceContext::CreateCompatible(&screen_);
    // Made from the screen context, not the memory one, so it has the screen's colour format.
    bitmap_ = screen_.CreateCompatibleBitmap(width, height);
    old_ = dc_.SelectBitmap(bitmap_);
    dc_.FillSolidRect({0, 0, width, height}, 0xFFFFFF);
}

Canvas::~Canvas() {
    // Reselects the original bitmap so bitmap_ is no longer in dc_ when it is deleted.
    dc_.SelectBitmap(old_);
    ui::DeleteObject(bitmap_);
}

std::string Canvas::Picture() const {
    std::string s;
    for (int y = 0; y < height_; ++y) {
        if (y) s += '\n';
        for (int x = 0; x < width_; ++x) {
            ui::Colour c = dc_.GetPixel(x, y);
            // Colours keep red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
            switch (c) {
            case 0xFFFFFF: s += '.'; break;
            case 0x000000: s += '#'; break;
            case 0x0000FF: s += 'r'; break;
            case 0x00FF00: s += 'g'; break;
            case 0xFF0000: s += 'b'; break;
            case 0xFFFF00: s += 'c'; break;
            case 0xFF00FF: s += 'm'; break;
            case 0x00FFFF: s += 'y'; break;
            default: s += '?'; break;
            }
        }
    }
    return s;
}

std::string Rows(const std::vector<std::string> &rows) {
    std::string s;
    // No newline follows the last row, matching Picture.
    for (std::size_t i = 0; i < rows.size(); ++i) s += (i ? "\n" : "") + rows[i];
    return s;
}

}  // namespace ui_test
