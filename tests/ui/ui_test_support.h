// ui_test_support.h - what the user-interface tests share: the plug-in's
// texts as the Big5 bytes it keeps (the test sources are UTF-8), a picture
// of a memory bitmap as characters, and a console that feeds the simulated
// window system from a list of lines.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/gdi.h"

namespace ui_test {

// UTF-8 text as Big5 (code page 950) bytes.
std::string Big5(const std::string &utf8);

// A colour bitmap of the screen's format selected into a memory context,
// white at first.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    ui::DeviceContext &dc() { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // One character per pixel, rows separated by "\n": '.' white, '#'
    // black, 'r' red, 'g' green, 'b' blue, 'c' cyan, 'm' magenta, 'y'
    // yellow, '?' anything else.
    std::string Picture() const;

private:
    ui::DeviceContext screen_;
    ui::DeviceContext dc_;
    ui::Bitmap bitmap_ = nullptr;
    ui::Bitmap old_ = nullptr;
    int width_, height_;
};

// Joins picture rows written one string a row.
std::string Rows(const std::vector<std::string> &rows);

}  // namespace ui_test
