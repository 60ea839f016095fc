// types.h - the small value types of the user-interface layer: points,
// rectangles, colours, command ids and the handles that stand for windows and
// graphics objects.
//
// The names avoid the Windows headers' macros (MessageBox, LoadString, IDOK,
// SRCCOPY ...) so that the same declarations hold in a file that includes
// <windows.h> and in one that does not.
#pragma once

#include <cstdint>

namespace ui {

// A colour as Windows stores it: red in the low byte, then green, then blue.
using Colour = unsigned long;
constexpr Colour Rgb(int red, int green, int blue) {
    return Colour(red & 0xFF) | (Colour(green & 0xFF) << 8) | (Colour(blue & 0xFF) << 16);
}
constexpr int RedOf(Colour c) { return int(c & 0xFF); }
constexpr int GreenOf(Colour c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(Colour c) { return int((c >> 16) & 0xFF); }
// What GetPixel answers for a point outside the picture.
constexpr Colour kInvalidColour = 0xFFFFFFFFUL;

struct Point {
    int x = 0;
    int y = 0;
};

// Windows rectangles: left and top inside, right and bottom outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Grows every side by dx and dy (negative values shrink).
    void Inflate(int dx, int dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void Offset(int dx, int dy) {
        left += dx;
        top += dy;
        right += dx;
        bottom += dy;
    }
};
inline bool operator==(const Rect &a, const Rect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const Rect &a, const Rect &b) { return !(a == b); }

// Command ids of the standard buttons and message-box answers.
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
};

// The id of controls that no code names (labels, group boxes).
constexpr int kIdStatic = -1;

// A window: an HWND on Windows, a window of the simulated window system
// elsewhere. Null is no window.
using WindowHandle = void *;

// A loaded module (whose resources are read): an HMODULE on Windows.
using ModuleHandle = void *;

// Graphics objects, created and deleted like their Windows counterparts.
struct PenObject;
struct BrushObject;
struct BitmapObject;
struct PaletteObject;
struct DcObject;
using Pen = PenObject *;
using Brush = BrushObject *;
using Bitmap = BitmapObject *;
using Palette = PaletteObject *;

// Code pages of the texts a dialog shows: the plug-in's texts are bytes in
// one of these.
enum : int {
    kCodePageBig5 = 950,
    kCodePageGbk = 936,
};

}  // namespace ui
