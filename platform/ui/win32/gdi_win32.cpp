// Graphics objects and device contexts: the Windows graphics engine itself.
#include <windows.h>

#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/win32/text_win32.h"

namespace ui {

namespace {
// Handles in this layer are opaque pointer types. These casts only reinterpret them and take no
// ownership.
HDC Dc(DcObject *dc) { return reinterpret_cast<HDC>(dc); }
template <class T>
T *AsObject(HGDIOBJ h) {
    return reinterpret_cast<T *>(h);
}
}  // namespace

Pen CreatePen(PenStyle style, int width, Colour colour) {
    // Colours are masked to their low 24 bits, which drops the COLORREF flag byte. For example,
    // 0x01FF0000 becomes 0x00FF0000, a plain RGB value.
    return AsObject<PenObject>(::CreatePen(int(style), width, colour & 0xFFFFFF));
}

Brush CreateSolidBrush(Colour colour) { return AsObject<BrushObject>(::CreateSolidBrush(colour & 0xFFFFFF)); }

Palette CreatePalette(const PaletteEntry *entries, int count) {
    // A null array, or a count outside 1 to 256, gives null without calling GDI.
    if (!entries || count <= 0 || count > 256) return nullptr;
    // The buffer holds the LOGPALETTE header plus count entries, so every palPalEntry[i] written
    // below lies inside it.
    std::vector<unsigned char> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::size_t(count));
    auto *log = reinterpret_cast<LOGPALETTE *>(buffer.data());
    log->palVersion = 0x300;
    log->palNumEntries = WORD(count);
    for (int i = 0; i < count; ++i) {
        PALETTEENTRY &e = log->palPalEntry[i];
        e.peRed = entries[i].red;
        e.peGreen = entries[i].green;
        e.peBlue = entries[i].blue;
        e.peFlags = entries[i].flags;
    }
    return AsObject<PaletteObject>(::CreatePalette(log));
}

// Stock objects belong to the system. They may be selected like any other object and need not be
// deleted.
Pen StockNullPen() { return AsObject<PenObject>(GetStockObject(NULL_PEN)); }
Pen StockBlackPen() { return AsObject<PenObject>(GetStockObject(BLACK_PEN)); }
Brush StockNullBrush() { return AsObject<BrushObject>(GetStockObject(NULL_BRUSH)); }
Brush StockWhiteBrush() { return AsObject<BrushObject>(GetStockObject(WHITE_BRUSH)); }

// A null handle gives false without calling GDI. Otherwise the result is whatever DeleteObject
// reports.
bool DeleteObject(Pen pen) { return pen && ::DeleteObject(reinterpret_cast<HGDIOBJ>(pen)); }
bool DeleteObject(Brush brush) { return brush && ::DeleteObject(reinterpret_cast<HGDIOBJ>(brush)); }
bool DeleteObject(Bitmap bitmap) { return bitmap && ::DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)); }
bool DeleteObject(Palette palette) { return palette && ::DeleteObject(reinterpret_cast<HGDIOBJ>(palette)); }

bool BitmapSize(Bitmap bitmap, int *width, int *height) {
    BITMAP info;
    // On failure the outputs stay untouched. Either output pointer may be null to skip that value.
    if (!bitmap || !GetObjectW(reinterpret_cast<HGDIOBJ>(bitmap), sizeof info, &info)) return false;
    if (width) *width = info.bmWidth;
    if (height) *height = info.bmHeight;
    return true;
}

Colour SystemColour(int index) { return GetSysColor(index); }

// ---- device contexts -------------------------------------------------------

void DeviceContext::Reset() {
    if (dc_) {
        // Only window and memory contexts are handed back. Borrowed ones stay with their owner. In
        // every case the object is empty afterwards.
        if (kind_ == Kind::kWindow) ReleaseDC(static_cast<HWND>(window_), Dc(dc_));
        if (kind_ == Kind::kMemory) DeleteDC(Dc(dc_));
    }
    dc_ = nullptr;
    kind_ = Kind::kNone;
}

DeviceContext DeviceContext::ForWindow(WindowHandle window) {
    HWND hwnd = win32::AsWindow(window);
    // A non-null handle that is no live window fails here. Letting it through would reach
    // GetDC(null), which returns the screen's DC. A null handle does reach that call and yields
    // the screen.
    if (window && !hwnd) return DeviceContext();
    HDC dc = GetDC(hwnd);
    if (!dc) return DeviceContext();
    // The window is kept so that Reset can pass the same window to ReleaseDC.
    return DeviceContext(reinterpret_cast<DcObject *>(dc), Kind::kWindow, hwnd);
}

DeviceContext DeviceContext::CreateCompatible(const DeviceContext *other) {
    // Without another context, the memory DC is made compatible with the screen.
    HDC dc = CreateCompatibleDC(other ? Dc(other->dc_) : nullptr);
    if (!dc) return DeviceContext();
    return DeviceContext(reinterpret_cast<DcObject *>(dc), Kind::kMemory, nullptr);
}

DeviceContext DeviceContext::Borrow(DcObject *dc) { return DeviceContext(dc, Kind::kBorrowed, nullptr); }

Bitmap DeviceContext::CreateCompatibleBitmap(int width, int height) const {
    // An empty context, or a side outside 0 to 32767, gives null.
    if (!dc_ || width < 0 || height < 0 || width > 32767 || height > 32767) return nullptr;
    return AsObject<BitmapObject>(::CreateCompatibleBitmap(Dc(dc_), width, height));
}

Pen DeviceContext::SelectPen(Pen pen) {
    // The previously selected object is returned so the caller can select it back before deleting
    // its own. The result is null when the context or the argument is null.
    return dc_ && pen ? AsObject<PenObject>(SelectObject(Dc(dc_), reinterpret_cast<HGDIOBJ>(pen))) : nullptr;
}

Brush DeviceContext::SelectBrush(Brush brush) {
    return dc_ && brush ? AsObject<BrushObject>(SelectObject(Dc(dc_), reinterpret_cast<HGDIOBJ>(brush))) : nullptr;
}

Bitmap DeviceContext::SelectBitmap(Bitmap bitmap) {
    return dc_ && bitmap ? AsObject<BitmapObject>(SelectObject(Dc(dc_), reinterpret_cast<HGDIOBJ>(bitmap))) : nullptr;
}

Palette DeviceContext::SelectPalette(Palette palette, bool forceBackground) {
    if (!dc_ || !palette) return nullptr;
    return AsObject<PaletteObject>(::SelectPalette(Dc(dc_), reinterpret_cast<HPALETTE>(palette), forceBackground));
}

int DeviceContext::RealizePalette() { return dc_ ? int(::RealizePalette(Dc(dc_))) : -1; }

// On an empty context these return the default modes rather than a failure value.
Rop2 DeviceContext::SetRop2(Rop2 mode) { return dc_ ? Rop2(SetROP2(Dc(dc_), int(mode))) : Rop2::kCopyPen; }
Rop2 DeviceContext::GetRop2() const { return dc_ ? Rop2(GetROP2(Dc(dc_))) : Rop2::kCopyPen; }

StretchMode DeviceContext::SetStretchMode(StretchMode mode) {
    return dc_ ? StretchMode(SetStretchBltMode(Dc(dc_), int(mode))) : StretchMode::kBlackOnWhite;
}

// For an empty context the setters report kInvalidColour. The getters report black text and a
// white background instead.
Colour DeviceContext::SetTextColour(Colour colour) { return dc_ ? SetTextColor(Dc(dc_), colour) : kInvalidColour; }
Colour DeviceContext::TextColour() const { return dc_ ? GetTextColor(Dc(dc_)) : 0; }
Colour DeviceContext::SetBackgroundColour(Colour colour) { return dc_ ? SetBkColor(Dc(dc_), colour) : kInvalidColour; }
Colour DeviceContext::BackgroundColour() const { return dc_ ? GetBkColor(Dc(dc_)) : 0xFFFFFF; }

Colour DeviceContext::PenColour() const {
    if (!dc_) return 0;
    HGDIOBJ pen = GetCurrentObject(Dc(dc_), OBJ_PEN);
    LOGPEN log;
    // A pen whose description fills exactly a LOGPEN gives its colour from there. Otherwise the
    // extended description is tried, and 0 is returned if both calls fail.
    if (GetObjectW(pen, sizeof log, &log) == sizeof log) return log.lopnColor;
    EXTLOGPEN ext;
    if (GetObjectW(pen, sizeof ext, &ext)) return ext.elpColor;
    return 0;
}

void DeviceContext::MoveTo(int x, int y) {
    if (dc_) MoveToEx(Dc(dc_), x, y, nullptr);
}

Point DeviceContext::CurrentPosition() const {
    // An empty context reports position 0,0.
    POINT p{0, 0};
    if (dc_) GetCurrentPositionEx(Dc(dc_), &p);
    return {int(p.x), int(p.y)};
}

void DeviceContext::LineTo(int x, int y) {
    if (dc_) ::LineTo(Dc(dc_), x, y);
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    if (dc_) ::Rectangle(Dc(dc_), left, top, right, bottom);
}

void DeviceContext::Polygon(const Point *points, int count) {
    // Nothing is drawn for an empty context, a null array, or fewer than two points. The points
    // are copied into Windows POINTs first.
    if (!dc_ || !points || count < 2) return;
    std::vector<POINT> p(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) p[std::size_t(i)] = {points[i].x, points[i].y};
    ::Polygon(Dc(dc_), p.data(), count);
}

void DeviceContext::FillSolidRect(const Rect &r, Colour colour) {
    if (!dc_) return;
    COLORREF old = SetBkColor(Dc(dc_), colour);
    RECT rc{r.left, r.top, r.right, r.bottom};
    // ExtTextOutW with ETO_OPAQUE and no characters fills the rectangle with the background colour
    // and selects no brush. Restoring the old colour afterwards keeps later text output unchanged.
    ExtTextOutW(Dc(dc_), 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    SetBkColor(Dc(dc_), old);
}

void DeviceContext::FillRect(const Rect &r, Brush brush) {
    if (!dc_ || !brush) return;
    RECT rc{r.left, r.top, r.right, r.bottom};
    ::FillRect(Dc(dc_), &rc, reinterpret_cast<HBRUSH>(brush));
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext &source, int sourceX,
                           int sourceY, Rop rop) {
    if (!dc_) return false;
    // Returns true only when the copy succeeded. An empty destination gives false.
    return ::BitBlt(Dc(dc_), x, y, width, height, Dc(source.dc_), sourceX, sourceY, DWORD(rop)) != FALSE;
}

Colour DeviceContext::SetPixel(int x, int y, Colour colour) {
    // Returns the colour actually set, which may be the nearest the device can show, or
    // kInvalidColour for an empty context.
    return dc_ ? ::SetPixel(Dc(dc_), x, y, colour) : kInvalidColour;
}

Colour DeviceContext::GetPixel(int x, int y) const { return dc_ ? ::GetPixel(Dc(dc_), x, y) : kInvalidColour; }

int DeviceContext::SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY, int startScan,
                                     int scanLines, const void *bits, const void *info, DibColours usage) {
    // Nonpositive sizes and counts are rejected before they are cast to unsigned. For example, a
    // width of -1 would otherwise become 4294967295. The result is the number of scan lines set,
    // or 0.
    if (!dc_ || !bits || !info || width <= 0 || height <= 0 || startScan < 0 || scanLines <= 0) return 0;
    return ::SetDIBitsToDevice(Dc(dc_), x, y, DWORD(width), DWORD(height), sourceX, sourceY, UINT(startScan),
                               UINT(scanLines), bits, static_cast<const BITMAPINFO *>(info), UINT(usage));
}

int DeviceContext::StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                                 int sourceHeight, const void *bits, const void *info, DibColours usage, Rop rop) {
    // Sizes are passed through unchecked. A negative width or height mirrors the image, as
    // StretchDIBits defines. The result is the number of scan lines copied, or 0 for an empty
    // context or missing data.
    if (!dc_ || !bits || !info) return 0;
    return ::StretchDIBits(Dc(dc_), x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, bits,
                           static_cast<const BITMAPINFO *>(info), UINT(usage), DWORD(rop));
}

}  // namespace ui
