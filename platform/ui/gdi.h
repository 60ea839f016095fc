// gdi.h - drawing: pens, brushes, bitmaps, palettes and device contexts.
//
// The calls follow the Windows graphics interface closely, pixel rules
// included: a line covers its first point and stops one pixel short of its
// last; a rectangle covers left..right-1 and top..bottom-1 with its outline
// (one pixel less on the right and at the bottom when the pen is null);
// polygons are filled with the alternate rule and then outlined. Objects are
// created, selected and deleted as on Windows: a selected object must be
// selected out before it is deleted, and stock objects are never deleted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ui/types.h"

namespace ui {

enum class PenStyle { kSolid = 0, kDash = 1, kDot = 2, kNull = 5 };

// Raster operations of BitBlt and StretchDIBits (the Windows codes).
enum class Rop : unsigned long {
    kSrcCopy = 0x00CC0020UL,
    kNotSrcCopy = 0x00330008UL,
    kSrcPaint = 0x00EE0086UL,
    kSrcAnd = 0x008800C6UL,
    kSrcInvert = 0x00660046UL,
    kPatCopy = 0x00F00021UL,
    kDstInvert = 0x00550009UL,
    kBlackness = 0x00000042UL,
    kWhiteness = 0x00FF0062UL,
};

// Mix modes of pens and brush interiors (SetROP2).
enum class Rop2 : int {
    kBlack = 1,
    kNotCopyPen = 4,
    kNot = 6,
    kXorPen = 7,
    kNop = 11,
    kCopyPen = 13,
    kWhite = 16,
};

enum class StretchMode : int { kBlackOnWhite = 1, kWhiteOnBlack = 2, kColorOnColor = 3, kHalftone = 4 };

// How a device-independent bitmap's colour table is read.
enum class DibColours : int { kRgb = 0, kPalette = 1 };

// System colours (GetSysColor indices).
enum : int {
    kSysColourWindow = 5,
    kSysColourWindowText = 8,
    kSysColourActiveBorder = 10,
    kSysColourButtonFace = 15,
};

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

Pen CreatePen(PenStyle style, int width, Colour colour);
Brush CreateSolidBrush(Colour colour);
Palette CreatePalette(const PaletteEntry *entries, int count);
// Stock objects: never deleted.
Pen StockNullPen();
Pen StockBlackPen();
Brush StockNullBrush();
Brush StockWhiteBrush();
// False when the object is unknown or still selected somewhere.
bool DeleteObject(Pen pen);
bool DeleteObject(Brush brush);
bool DeleteObject(Bitmap bitmap);
bool DeleteObject(Palette palette);
// Width and height of a bitmap; false for a null bitmap.
bool BitmapSize(Bitmap bitmap, int *width, int *height);
Colour SystemColour(int index);

// ---- device-independent bitmaps ---------------------------------------------

// What a packed bitmap (information header, colour table, pixels: the body
// of a ".bmp" file after its 14-byte file header) holds, checked against the
// bytes that are there.
struct DibLayout {
    int width = 0;
    int height = 0;          // always positive
    bool topDown = false;    // rows stored from the top
    int bitCount = 0;        // 1, 4, 8, 16, 24 or 32
    int headerSize = 0;      // 12 (core header) or 40 and more
    int colourCount = 0;     // entries in the colour table
    int colourEntrySize = 0; // 3 for a core header, else 4
    std::size_t colourTableOffset = 0;
    std::size_t bitsOffset = 0;  // from the start of the packed bitmap
    std::size_t stride = 0;      // bytes per row, a multiple of 4
};

// Checks a packed bitmap of `size` bytes. Uncompressed bitmaps only (no
// run-length or bit-field encodings); false for anything else, for sizes
// beyond 32767 pixels, and when the bytes end before the last row.
bool ParsePackedDib(const void *packed, std::size_t size, DibLayout *layout);

// ---- device contexts -------------------------------------------------------

// A drawing target: a window's client area, or a memory context that draws
// into the bitmap selected in it. The object owns what it got (a window
// context is released, a memory context deleted) unless it was borrowed.
class DeviceContext {
public:
    DeviceContext() = default;
    ~DeviceContext();
    DeviceContext(DeviceContext &&other) noexcept;
    DeviceContext &operator=(DeviceContext &&other) noexcept;
    DeviceContext(const DeviceContext &) = delete;
    DeviceContext &operator=(const DeviceContext &) = delete;

    // The client area of a window (GetDC); released when this object goes.
    static DeviceContext ForWindow(WindowHandle window);
    // A memory context compatible with `other` (the screen when null). It
    // holds a 1 x 1 monochrome bitmap until a bitmap is selected into it.
    static DeviceContext CreateCompatible(const DeviceContext *other);
    // A context that someone else owns (for example the one of an
    // owner-draw request); not released by this object.
    static DeviceContext Borrow(DcObject *dc);

    bool IsValid() const { return dc_ != nullptr; }
    DcObject *Handle() const { return dc_; }

    // A bitmap of the context's colour format (monochrome for a memory
    // context that still holds its first bitmap).
    Bitmap CreateCompatibleBitmap(int width, int height) const;

    // Selecting returns what was selected before (null on failure).
    Pen SelectPen(Pen pen);
    Brush SelectBrush(Brush brush);
    Bitmap SelectBitmap(Bitmap bitmap);
    Palette SelectPalette(Palette palette, bool forceBackground);
    int RealizePalette();

    Rop2 SetRop2(Rop2 mode);
    Rop2 GetRop2() const;
    StretchMode SetStretchMode(StretchMode mode);
    Colour SetTextColour(Colour colour);
    Colour TextColour() const;
    Colour SetBackgroundColour(Colour colour);
    Colour BackgroundColour() const;
    // The colour of the selected pen.
    Colour PenColour() const;

    void MoveTo(int x, int y);
    Point CurrentPosition() const;
    // A line from the current position up to, and not including, (x, y),
    // which becomes the current position.
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const Rect &r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Polygon(const Point *points, int count);
    // Fills with a colour, whatever pen, brush and mix mode are selected.
    void FillSolidRect(const Rect &r, Colour colour);
    // Fills with a brush (pattern copy).
    void FillRect(const Rect &r, Brush brush);
    bool BitBlt(int x, int y, int width, int height, const DeviceContext &source, int sourceX, int sourceY, Rop rop);
    // Returns the colour set, or kInvalidColour outside the picture.
    Colour SetPixel(int x, int y, Colour colour);
    Colour GetPixel(int x, int y) const;

    // Copies rows of a device-independent bitmap 1:1 (the source origin of a
    // bottom-up bitmap is its lower-left corner). `info` is the bitmap's
    // information header followed by its colour table. Returns the number of
    // scan lines set, 0 on failure.
    int SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY, int startScan,
                          int scanLines, const void *bits, const void *info, DibColours usage);
    // Copies a rectangle of a device-independent bitmap scaled to the
    // destination rectangle, by the stretch mode. Returns the number of scan
    // lines taken from the bitmap, 0 on failure.
    int StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight, const void *bits, const void *info, DibColours usage, Rop rop);

private:
    enum class Kind { kNone, kWindow, kMemory, kBorrowed };
    DeviceContext(DcObject *dc, Kind kind, WindowHandle window) : dc_(dc), kind_(kind), window_(window) {}
    void Reset();

    DcObject *dc_ = nullptr;
    Kind kind_ = Kind::kNone;
    WindowHandle window_ = nullptr;
};

}  // namespace ui
