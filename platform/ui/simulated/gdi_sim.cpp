// Graphics objects and device contexts of the simulated window system.
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/ui/gdi.h"
#include "platform/ui/simulated/objects.h"
#include "platform/ui/simulated/window_sim.h"

namespace ui {

namespace {

// Coordinates are limited to 27 bits, as the Windows graphics engine does.
int Clamp27(int v) {
    const int limit = 1 << 27;
    // 200000000 becomes 134217728, and -200000000 becomes -134217728.
    return v < -limit ? -limit : (v > limit ? limit : v);
}

// Every object made here is recorded by address in this set, which is built on first use. Live
// looks the address up, so calls on deleted or unknown handles fail before any field is read.
std::set<const void *> &LiveObjects() {
    static std::set<const void *> live;
    return live;
}

template <class T>
T *Register(T *object) {
    LiveObjects().insert(object);
    return object;
}

template <class T>
bool Live(const T *object) {
    return object && LiveObjects().count(object) != 0;
}

// Each call makes a new pen; the stock pen functions below call it once each from a static
// initialiser. The stock flag makes DeleteObject refuse it.
PenObject *StockPen(PenStyle style, Colour colour) {
    auto *pen = Register(new PenObject);
    pen->style = style;
    pen->colour = colour;
    pen->stock = true;
    return pen;
}

// One 1x1 monochrome bitmap shared by every new memory context. Being stock, it is never deleted,
// and SelectBitmap lets it sit in several contexts at once.
BitmapObject *StockBitmap() {
    static BitmapObject *bitmap = [] {
        auto *b = Register(new BitmapObject);
        b->surface.monochrome = true;
        b->surface.Resize(1, 1, 0);
        b->stock = true;
        return b;
    }();
    return bitmap;
}

// The palette of every new context and the fallback for palette-indexed bitmaps; its 20 entries
// come from the table below, each with a zero flag.
PaletteObject *StockPalette() {
    static PaletteObject *palette = [] {
        auto *p = Register(new PaletteObject);
        p->stock = true;
        static const uint8_t base[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (auto &c : base) p->entries.push_back({c[0], c[1], c[2], 0});
        return p;
    }();
    return palette;
}

// selections counts the contexts holding the object; DeleteLive refuses while it is above zero,
// and Deselect never takes it below zero.
template <class T>
void Deselect(T *object) {
    if (object && object->selections > 0) --object->selections;
}

template <class T>
void Reselect(T *object) {
    if (object) ++object->selections;
}

// A context without a pen reads as colour 0.
Colour PenColourOf(const DcObject *dc) { return dc->pen ? dc->pen->colour : 0; }
bool PenDraws(const DcObject *dc) { return dc->pen && dc->pen->style != PenStyle::kNull; }
bool BrushFills(const DcObject *dc) { return dc->brush && !dc->brush->null; }

// Little-endian reads, the byte order bitmap headers use.
uint32_t Read32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Read16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

// The information header as the drawing calls see it: trusted, as Windows
// trusts it.
struct DibView {
    // colourCount is only set for 1, 4 and 8 bits. entrySize is 3 bytes per colour-table entry
    // after a 12-byte header and 4 otherwise, and stride is the bytes in one stored row.
    int width = 0, height = 0, bitCount = 0, colourCount = 0, entrySize = 4;
    bool topDown = false;
    const uint8_t *colours = nullptr;
    std::size_t stride = 0;
};

// Accepts the 12-byte header or any header of 40 bytes or more. Only uncompressed 1, 4, 8, 16, 24
// and 32 bit images pass, with widths 1..32767 and heights of ±1..32767.
bool ReadDibHeader(const void *info, DibView *v) {
    if (!info) return false;
    const uint8_t *p = static_cast<const uint8_t *>(info);
    uint32_t size = Read32(p);
    uint32_t compression = 0, used = 0;
    if (size == 12) {
        v->width = Read16(p + 4);
        v->height = Read16(p + 6);
        v->bitCount = Read16(p + 10);
        v->entrySize = 3;
    } else if (size >= 40) {
        // The larger headers are read at the offsets of the 40-byte layout.
        v->width = int32_t(Read32(p + 4));
        v->height = int32_t(Read32(p + 8));
        v->bitCount = Read16(p + 14);
        compression = Read32(p + 16);
        used = Read32(p + 32);
        v->entrySize = 4;
    } else {
        return false;
    }
    if (compression != 0) return false;
    if (v->bitCount != 1 && v->bitCount != 4 && v->bitCount != 8 && v->bitCount != 16 && v->bitCount != 24 &&
        v->bitCount != 32)
        return false;
    if (v->width <= 0 || v->height == 0 || v->width > 32767 || v->height > 32767 || v->height < -32767) return false;
    // A negative height marks images stored top row first; from here on the height is positive.
    v->topDown = v->height < 0;
    if (v->topDown) v->height = -v->height;
    if (v->bitCount <= 8) {
        int full = 1 << v->bitCount;
        // A nonzero used count smaller than the full table limits it: 8 bits with used 16 gives 16
        // colours, and used 0 gives 256.
        v->colourCount = (used != 0 && int(used) < full) ? int(used) : full;
    }
    // The colour table starts right after the header.
    v->colours = p + size;
    // Rows round up to whole 32-bit words: 10 pixels at 24 bits is 240 bits, stored as 32 bytes.
    v->stride = ((std::size_t(v->width) * std::size_t(v->bitCount) + 31) / 32) * 4;
    return true;
}

Colour DibPixel(const DibView &v, const uint8_t *bits, int x, int rowFromTop, DibColours usage, const DcObject *dc) {
    // Bottom-up images store their bottom row first, so row 0 from the top of a 10-row image is
    // stored row 9.
    int storedRow = v.topDown ? rowFromTop : v.height - 1 - rowFromTop;
    const uint8_t *row = bits + std::size_t(storedRow) * v.stride;
    auto table = [&](int index) -> Colour {
        // An index past the table falls back to entry 0.
        if (index >= v.colourCount) index = 0;
        // In palette mode each table entry is a 16-bit index into the context's palette (or the
        // stock one), taken modulo the palette size; otherwise entries are stored blue, green,
        // red.
        if (usage == DibColours::kPalette) {
            int entry = Read16(v.colours + 2 * index);
            const PaletteObject *pal = dc && dc->palette ? dc->palette : StockPalette();
            if (pal->entries.empty()) return 0;
            const PaletteEntry &e = pal->entries[std::size_t(entry) % pal->entries.size()];
            return Rgb(e.red, e.green, e.blue);
        }
        const uint8_t *c = v.colours + std::size_t(index) * std::size_t(v.entrySize);
        return Rgb(c[2], c[1], c[0]);
    };
    switch (v.bitCount) {
    // At 1 bit the highest bit is the leftmost pixel; at 4 bits the high nibble is the even x.
    case 1: return table((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return table((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return table(row[x]);
    case 16: {
        uint16_t w = Read16(row + 2 * x);
        // 5 bits per channel, widened to 8 by repeating the top bits: 31 becomes 255 and 16
        // becomes 132.
        int r = (w >> 10) & 0x1F, g = (w >> 5) & 0x1F, b = w & 0x1F;
        return Rgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    case 24: return Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    // At 32 bits the fourth byte of each pixel is not read.
    default: return Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

// Source colour to destination by a raster operation of a block transfer.
Colour ApplyRop(Rop rop, Colour source, Colour destination, Colour pattern) {
    // Only the low 24 bits take part, so every result is a 24-bit colour.
    source &= 0xFFFFFF;
    destination &= 0xFFFFFF;
    switch (rop) {
    case Rop::kSrcCopy: return source;
    case Rop::kNotSrcCopy: return ~source & 0xFFFFFF;
    case Rop::kSrcPaint: return source | destination;
    case Rop::kSrcAnd: return source & destination;
    case Rop::kSrcInvert: return source ^ destination;
    case Rop::kPatCopy: return pattern & 0xFFFFFF;
    case Rop::kDstInvert: return ~destination & 0xFFFFFF;
    case Rop::kBlackness: return 0;
    case Rop::kWhiteness: return 0xFFFFFF;
    }
    // An operation not listed copies the source.
    return source;
}

// The pattern, invert and constant operations read no source, so BitBlt does not need a live
// source context for them.
bool UsesSource(Rop rop) {
    return rop != Rop::kPatCopy && rop != Rop::kDstInvert && rop != Rop::kBlackness && rop != Rop::kWhiteness;
}

// Where destination index i of a stretch takes its source index from, as
// the Windows nearest-pixel stretch does: growing, each destination pixel
// takes the source pixel under its centre; shrinking, each source pixel goes
// to the destination pixel under its centre, the last one staying.
std::vector<int> StretchMap(int sourceCount, int destinationCount) {
    std::vector<int> map(std::size_t(destinationCount > 0 ? destinationCount : 0), 0);
    if (sourceCount <= 0 || destinationCount <= 0) return map;
    // Growing 2 to 4 gives 0,0,1,1. Shrinking 4 to 2 writes sources 0 and 1 to index 0 and sources
    // 2 and 3 to index 1, leaving 1 and 3. Empty counts give all zeros.
    if (destinationCount >= sourceCount) {
        for (int i = 0; i < destinationCount; ++i)
            map[std::size_t(i)] = int((2LL * i + 1) * sourceCount / (2LL * destinationCount));
    } else {
        for (int s = 0; s < sourceCount; ++s)
            map[std::size_t((2LL * s + 1) * destinationCount / (2LL * sourceCount))] = s;
    }
    return map;
}

// The part of [start, start + count) that lies in [low, high), in context
// coordinates.
struct Span {
    int first = 0;
    int count = 0;
};
// Worked in long long so start + count cannot overflow; an empty overlap, or one beyond int, gives
// count 0. Low 0, high 100, start -10, count 30 gives first 0, count 20.
Span VisibleSpan(long long low, long long high, long long start, long long count) {
    long long a = std::max(low, start), b = std::min(high, start + count);
    Span s;
    if (b > a && a >= INT32_MIN && b <= INT32_MAX) {
        s.first = int(a);
        s.count = int(b - a);
    }
    return s;
}

}  // namespace

namespace sim {

bool IsLiveDc(const DcObject *dc) { return Live(dc); }

Bitmap CreateColourBitmap(int width, int height) {
    // Same limits as CreateCompatibleBitmap; a colour surface starting at 0.
    if (width < 0 || height < 0 || width > 32767 || height > 32767) return nullptr;
    auto *bitmap = Register(new BitmapObject);
    bitmap->surface.Resize(width, height, 0);
    return bitmap;
}

// For a memory context the target is its selected bitmap, clipped to that bitmap. For a window
// context it is the top-level window's surface, offset and clipped to the window's rectangle on
// it. A dead bitmap or an unknown window gives a target with no surface.
Target TargetOf(const DcObject *dc) {
    Target t;
    if (!dc) return t;
    if (dc->memory) {
        if (!Live(dc->bitmap)) return t;
        t.surface = &dc->bitmap->surface;
        t.clip = {0, 0, t.surface->width, t.surface->height};
        return t;
    }
    SimWindow *w = dc->window && FromHandle(HandleOf(dc->window)) ? dc->window : nullptr;
    if (!w) return t;
    SimWindow *top = TopLevel(w);
    t.surface = &top->surface;
    Rect r = SurfaceRect(w);
    t.originX = r.left;
    t.originY = r.top;
    t.clip = r;
    return t;
}

}  // namespace sim

// ---- objects ---------------------------------------------------------------

Pen CreatePen(PenStyle style, int width, Colour colour) {
    auto *pen = Register(new PenObject);
    pen->style = style;
    pen->width = width;
    // Colours keep only their low 24 bits, as for brushes and the context colours.
    pen->colour = colour & 0xFFFFFF;
    return pen;
}

Brush CreateSolidBrush(Colour colour) {
    auto *brush = Register(new BrushObject);
    brush->colour = colour & 0xFFFFFF;
    return brush;
}

Palette CreatePalette(const PaletteEntry *entries, int count) {
    // Palettes take 1 to 256 entries.
    if (!entries || count <= 0 || count > 256) return nullptr;
    auto *palette = Register(new PaletteObject);
    palette->entries.assign(entries, entries + count);
    return palette;
}

Pen StockNullPen() {
    // The function-local static makes the stock object once, on the first call.
    static Pen pen = StockPen(PenStyle::kNull, 0);
    return pen;
}

Pen StockBlackPen() {
    static Pen pen = StockPen(PenStyle::kSolid, 0);
    return pen;
}

Brush StockNullBrush() {
    static Brush brush = [] {
        auto *b = Register(new BrushObject);
        b->null = true;
        b->stock = true;
        return b;
    }();
    return brush;
}

Brush StockWhiteBrush() {
    static Brush brush = [] {
        auto *b = Register(new BrushObject);
        b->colour = 0xFFFFFF;
        b->stock = true;
        return b;
    }();
    return brush;
}

namespace {
template <class T>
bool DeleteLive(T *object) {
    // Stock objects, objects still selected into a context and unknown handles are refused;
    // otherwise the object is unregistered and then freed.
    if (!Live(object) || object->stock || object->selections > 0) return false;
    LiveObjects().erase(object);
    delete object;
    return true;
}
}  // namespace

bool DeleteObject(Pen pen) { return DeleteLive(pen); }
bool DeleteObject(Brush brush) { return DeleteLive(brush); }
bool DeleteObject(Bitmap bitmap) { return DeleteLive(bitmap); }
bool DeleteObject(Palette palette) { return DeleteLive(palette); }

bool BitmapSize(Bitmap bitmap, int *width, int *height) {
    if (!Live(bitmap)) return false;
    if (width) *width = bitmap->surface.width;
    if (height) *height = bitmap->surface.height;
    return true;
}

Colour SystemColour(int index) {
    switch (index) {
    case kSysColourWindow: return 0xFFFFFF;
    case kSysColourWindowText: return 0;
    case kSysColourActiveBorder: return Rgb(212, 208, 200);
    case kSysColourButtonFace: return Rgb(240, 240, 240);
    // Indices not listed share one fallback colour.
    default: return Rgb(192, 192, 192);
    }
}

// ---- device contexts -------------------------------------------------------

namespace {
// A new context starts with the stock black pen, the stock white brush and the stock palette, each
// counted as selected once, so FreeDc can release them the same way as objects selected later.
DcObject *NewDc() {
    auto *dc = Register(new DcObject);
    dc->pen = StockBlackPen();
    dc->brush = StockWhiteBrush();
    dc->palette = StockPalette();
    Reselect(dc->pen);
    Reselect(dc->brush);
    Reselect(dc->palette);
    return dc;
}

// Releases every selection the context holds, the bitmap of a memory context included, before
// unregistering; an unknown context is ignored.
void FreeDc(DcObject *dc) {
    if (!Live(dc)) return;
    Deselect(dc->pen);
    Deselect(dc->brush);
    Deselect(dc->palette);
    Deselect(dc->bitmap);
    LiveObjects().erase(dc);
    delete dc;
}
}  // namespace

void DeviceContext::Reset() {
    // Borrowed contexts are only dropped, never freed.
    if (dc_ && (kind_ == Kind::kWindow || kind_ == Kind::kMemory)) FreeDc(dc_);
    dc_ = nullptr;
    kind_ = Kind::kNone;
}

DeviceContext DeviceContext::ForWindow(WindowHandle window) {
    sim::SimWindow *w = sim::FromHandle(window);
    // A handle naming no window fails, while a null handle gives the screen context.
    if (!w && window) return DeviceContext();
    // without a window: the screen, which shows nothing but gives its
    // colour format to compatible bitmaps
    DcObject *dc = NewDc();
    dc->window = w;
    dc->background = SystemColour(kSysColourButtonFace);
    return DeviceContext(dc, Kind::kWindow, window);
}

// The argument is not used; every memory context starts on the stock 1x1 monochrome bitmap.
DeviceContext DeviceContext::CreateCompatible(const DeviceContext *) {
    DcObject *dc = NewDc();
    dc->memory = true;
    dc->bitmap = StockBitmap();
    Reselect(dc->bitmap);
    return DeviceContext(dc, Kind::kMemory, nullptr);
}

// A dead context is borrowed as null, so every later call on it fails.
DeviceContext DeviceContext::Borrow(DcObject *dc) { return DeviceContext(Live(dc) ? dc : nullptr, Kind::kBorrowed, nullptr); }

Bitmap DeviceContext::CreateCompatibleBitmap(int width, int height) const {
    if (!Live(dc_) || width < 0 || height < 0 || width > 32767 || height > 32767) return nullptr;
    auto *bitmap = Register(new BitmapObject);
    // Made for a memory context holding a monochrome bitmap, the new bitmap is monochrome;
    // otherwise it is colour.
    bitmap->surface.monochrome = dc_->memory && dc_->bitmap && dc_->bitmap->surface.monochrome;
    bitmap->surface.Resize(width, height, 0);
    return bitmap;
}

Pen DeviceContext::SelectPen(Pen pen) {
    // Returns the previous pen so the caller can put it back; on failure it returns null and
    // changes nothing.
    if (!Live(dc_) || !Live(pen)) return nullptr;
    Pen old = dc_->pen;
    Deselect(old);
    dc_->pen = pen;
    Reselect(pen);
    return old;
}

Brush DeviceContext::SelectBrush(Brush brush) {
    if (!Live(dc_) || !Live(brush)) return nullptr;
    Brush old = dc_->brush;
    Deselect(old);
    dc_->brush = brush;
    Reselect(brush);
    return old;
}

Bitmap DeviceContext::SelectBitmap(Bitmap bitmap) {
    if (!Live(dc_) || !dc_->memory || !Live(bitmap)) return nullptr;
    // a bitmap lives in one memory context at a time (the stock one aside)
    if (bitmap->selections > 0 && !bitmap->stock && bitmap != dc_->bitmap) return nullptr;
    // Selecting the bitmap this context already holds is allowed; its count goes down and up again
    // and stays level.
    Bitmap old = dc_->bitmap;
    Deselect(old);
    dc_->bitmap = bitmap;
    Reselect(bitmap);
    return old;
}

// The bool argument is not used.
Palette DeviceContext::SelectPalette(Palette palette, bool) {
    if (!Live(dc_) || !Live(palette)) return nullptr;
    Palette old = dc_->palette;
    Deselect(old);
    dc_->palette = palette;
    Reselect(palette);
    return old;
}

// 0 for a live context and -1 for a dead one; nothing else is done.
int DeviceContext::RealizePalette() { return Live(dc_) ? 0 : -1; }

Rop2 DeviceContext::SetRop2(Rop2 mode) {
    if (!Live(dc_)) return Rop2::kCopyPen;
    Rop2 old = dc_->rop2;
    // Modes outside 1..16 are ignored, but the current mode is still returned.
    if (int(mode) >= 1 && int(mode) <= 16) dc_->rop2 = mode;
    return old;
}

Rop2 DeviceContext::GetRop2() const { return Live(dc_) ? dc_->rop2 : Rop2::kCopyPen; }

StretchMode DeviceContext::SetStretchMode(StretchMode mode) {
    if (!Live(dc_)) return StretchMode::kBlackOnWhite;
    StretchMode old = dc_->stretch;
    dc_->stretch = mode;
    return old;
}

Colour DeviceContext::SetTextColour(Colour colour) {
    if (!Live(dc_)) return kInvalidColour;
    Colour old = dc_->text;
    dc_->text = colour & 0xFFFFFF;
    return old;
}

Colour DeviceContext::TextColour() const { return Live(dc_) ? dc_->text : 0; }

Colour DeviceContext::SetBackgroundColour(Colour colour) {
    if (!Live(dc_)) return kInvalidColour;
    Colour old = dc_->background;
    dc_->background = colour & 0xFFFFFF;
    return old;
}

Colour DeviceContext::BackgroundColour() const { return Live(dc_) ? dc_->background : 0xFFFFFF; }

Colour DeviceContext::PenColour() const { return Live(dc_) ? PenColourOf(dc_) : 0; }

void DeviceContext::MoveTo(int x, int y) {
    if (Live(dc_)) dc_->position = {Clamp27(x), Clamp27(y)};
}

Point DeviceContext::CurrentPosition() const { return Live(dc_) ? dc_->position : Point{}; }

void DeviceContext::LineTo(int x, int y) {
    if (!Live(dc_)) return;
    x = Clamp27(x);
    y = Clamp27(y);
    // With a null pen or no pen nothing is drawn, but the current position still moves to the end
    // point.
    if (PenDraws(dc_))
        sim::DrawLine(sim::TargetOf(dc_), dc_->position.x, dc_->position.y, x, y, PenColourOf(dc_), dc_->rop2);
    dc_->position = {x, y};
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    if (!Live(dc_)) return;
    left = Clamp27(left);
    top = Clamp27(top);
    right = Clamp27(right);
    bottom = Clamp27(bottom);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Corners are sorted first, and the right and bottom edges are excluded: (0,0,4,3) covers x
    // 0..3 and y 0..2; an empty rectangle draws nothing.
    if (left == right || top == bottom) return;
    sim::Target t = sim::TargetOf(dc_);
    bool pen = PenDraws(dc_);
    if (BrushFills(dc_)) {
        // With a pen, the fill starts one pixel in from the top-left, and the outline drawn after
        // it covers that edge.
        int inset = pen ? 1 : 0;
        sim::FillRectangle(t, left + inset, top + inset, right - 1, bottom - 1, dc_->brush->colour, dc_->rop2);
    }
    if (pen) {
        int r = right - 1, b = bottom - 1;
        Colour c = PenColourOf(dc_);
        sim::DrawLine(t, left, top, left, b, c, dc_->rop2);
        sim::DrawLine(t, left, b, r, b, c, dc_->rop2);
        sim::DrawLine(t, r, b, r, top, c, dc_->rop2);
        sim::DrawLine(t, r, top, left, top, c, dc_->rop2);
    }
}

void DeviceContext::Polygon(const Point *points, int count) {
    // Fewer than 2 points draw nothing; the outline closes from the last point back to the first.
    if (!Live(dc_) || !points || count < 2) return;
    std::vector<Point> p(points, points + count);
    for (Point &q : p) q = {Clamp27(q.x), Clamp27(q.y)};
    sim::Target t = sim::TargetOf(dc_);
    if (BrushFills(dc_)) sim::FillPolygon(t, p.data(), count, dc_->brush->colour, dc_->rop2);
    if (PenDraws(dc_)) {
        Colour c = PenColourOf(dc_);
        for (int i = 0; i < count; ++i) {
            const Point &a = p[std::size_t(i)];
            const Point &b = p[std::size_t((i + 1) % count)];
            sim::DrawLine(t, a.x, a.y, b.x, b.y, c, dc_->rop2);
        }
    }
}

void DeviceContext::FillSolidRect(const Rect &r, Colour colour) {
    if (!Live(dc_)) return;
    // Uses the given colour with a plain copy; the selected brush and rop2 are not used.
    sim::FillRectangle(sim::TargetOf(dc_), Clamp27(r.left), Clamp27(r.top), Clamp27(r.right), Clamp27(r.bottom),
                       colour, Rop2::kCopyPen);
}

void DeviceContext::FillRect(const Rect &r, Brush brush) {
    if (!Live(dc_) || !Live(brush) || brush->null) return;
    sim::FillRectangle(sim::TargetOf(dc_), Clamp27(r.left), Clamp27(r.top), Clamp27(r.right), Clamp27(r.bottom),
                       brush->colour, Rop2::kCopyPen);
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext &source, int sourceX,
                           int sourceY, Rop rop) {
    // False means a dead context, an empty size or a missing surface or source; a rectangle wholly
    // outside the clip returns true without drawing.
    if (!Live(dc_) || width <= 0 || height <= 0) return false;
    sim::Target dst = sim::TargetOf(dc_);
    if (!dst.surface) return false;
    Colour pattern = BrushFills(dc_) ? dc_->brush->colour : 0;
    const DcObject *src = UsesSource(rop) ? source.dc_ : nullptr;
    if (UsesSource(rop) && !Live(src)) return false;
    sim::Target from = src ? sim::TargetOf(src) : sim::Target();
    if (src && !from.surface) return false;
    // The clip is turned from surface into context coordinates, and only the visible part is
    // copied.
    Span cols = VisibleSpan(dst.clip.left - dst.originX, dst.clip.right - dst.originX, x, width);
    Span rows = VisibleSpan(dst.clip.top - dst.originY, dst.clip.bottom - dst.originY, y, height);
    if (cols.count <= 0 || rows.count <= 0) return true;
    // read the source first: source and destination may share a surface
    std::vector<Colour> buffer(std::size_t(cols.count) * std::size_t(rows.count));
    // valid marks the pixels that got a source colour; a pixel whose source lies off the source
    // surface keeps its destination colour. Operations without a source mark every pixel.
    std::vector<char> valid(buffer.size(), src ? 0 : 1);
    if (src) {
        for (int j = 0; j < rows.count; ++j)
            for (int i = 0; i < cols.count; ++i) {
                long long sx = (long long)sourceX + (cols.first - x) + i;
                long long sy = (long long)sourceY + (rows.first - y) + j;
                if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX) continue;
                if (!from.Visible(int(sx), int(sy))) continue;
                Colour c = from.surface->At(int(sx) + from.originX, int(sy) + from.originY);
                // Monochrome to colour turns set pixels into the destination's background colour
                // and clear ones into its text colour; colour to monochrome makes pixels equal to
                // the source's background white and all others black.
                if (from.surface->monochrome && !dst.surface->monochrome) {
                    c = c ? dc_->background : dc_->text;  // white is the background
                } else if (!from.surface->monochrome && dst.surface->monochrome) {
                    c = c == src->background ? 0xFFFFFFUL : 0;
                }
                std::size_t k = std::size_t(j) * std::size_t(cols.count) + std::size_t(i);
                buffer[k] = c;
                valid[k] = 1;
            }
    }
    for (int j = 0; j < rows.count; ++j)
        for (int i = 0; i < cols.count; ++i) {
            std::size_t k = std::size_t(j) * std::size_t(cols.count) + std::size_t(i);
            if (!valid[k]) continue;
            int px = cols.first + i + dst.originX, py = rows.first + j + dst.originY;
            if (!dst.surface->Inside(px, py)) continue;
            Colour c = ApplyRop(rop, buffer[k], dst.surface->At(px, py), pattern);
            // On a monochrome destination the result goes through NearestMono.
            dst.surface->Put(px, py, dst.surface->monochrome ? sim::NearestMono(c) : c);
        }
    return true;
}

Colour DeviceContext::SetPixel(int x, int y, Colour colour) {
    if (!Live(dc_)) return kInvalidColour;
    sim::Target t = sim::TargetOf(dc_);
    if (!t.Visible(x, y)) return kInvalidColour;
    t.Plot(x, y, colour, Rop2::kCopyPen);
    // Returns the colour read back after plotting, not the argument.
    return t.surface->At(x + t.originX, y + t.originY);
}

Colour DeviceContext::GetPixel(int x, int y) const {
    if (!Live(dc_)) return kInvalidColour;
    sim::Target t = sim::TargetOf(dc_);
    if (!t.Visible(x, y)) return kInvalidColour;
    return t.surface->At(x + t.originX, y + t.originY);
}

// Returns the number of scan lines in the band, even when clipping draws none of them, and 0 on
// any failure.
int DeviceContext::SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY, int startScan,
                                     int scanLines, const void *bits, const void *info, DibColours usage) {
    DibView v;
    if (!Live(dc_) || !bits || !ReadDibHeader(info, &v) || width <= 0 || height <= 0 || scanLines <= 0 ||
        startScan < 0)
        return 0;
    sim::Target t = sim::TargetOf(dc_);
    if (!t.surface) return 0;
    const uint8_t *data = static_cast<const uint8_t *>(bits);
    // the rows given are startScan .. startScan + scanLines - 1, counted
    // from the bottom of a bottom-up bitmap (from the top of a top-down one)
    int lines = std::min(scanLines, v.height - startScan);
    if (lines <= 0) return 0;
    DibView band = v;
    band.height = lines;
    Span cols = VisibleSpan(t.clip.left - t.originX, t.clip.right - t.originX, x, width);
    Span rows = VisibleSpan(t.clip.top - t.originY, t.clip.bottom - t.originY, y, height);
    for (int jj = 0; jj < rows.count; ++jj) {
        int j = rows.first - y + jj;
        // source row of destination row j, in the bitmap's own numbering
        long long row = v.topDown ? (long long)sourceY + j : (long long)sourceY + (height - 1 - j);
        long long inBand = row - startScan;
        if (inBand < 0 || inBand >= lines) continue;
        // bits holds only the band, so DibPixel is given band, whose height is lines; this
        // conversion makes it read stored row inBand.
        int rowFromTop = v.topDown ? int(inBand) : lines - 1 - int(inBand);
        for (int ii = 0; ii < cols.count; ++ii) {
            int i = cols.first - x + ii;
            long long sx = (long long)sourceX + i;
            if (sx < 0 || sx >= v.width) continue;
            Colour c = DibPixel(band, data, int(sx), rowFromTop, usage, dc_);
            t.Plot(x + i, y + j, c, Rop2::kCopyPen);
        }
    }
    return lines;
}

int DeviceContext::StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                                 int sourceHeight, const void *bits, const void *info, DibColours usage, Rop rop) {
    DibView v;
    // Sizes beyond these limits return 0.
    if (!Live(dc_) || !bits || !ReadDibHeader(info, &v) || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0 || width > 32767 || height > 32767 || sourceWidth > 65535 || sourceHeight > 65535)
        return 0;
    sim::Target t = sim::TargetOf(dc_);
    if (!t.surface) return 0;
    const uint8_t *data = static_cast<const uint8_t *>(bits);
    std::vector<int> mapX = StretchMap(sourceWidth, width);
    std::vector<int> mapY = StretchMap(sourceHeight, height);
    Colour pattern = BrushFills(dc_) ? dc_->brush->colour : 0;
    Span cols = VisibleSpan(t.clip.left - t.originX, t.clip.right - t.originX, x, width);
    Span rows = VisibleSpan(t.clip.top - t.originY, t.clip.bottom - t.originY, y, height);
    for (int jj = 0; jj < rows.count; ++jj) {
        int j = rows.first - y + jj;
        // the source rectangle's top row is its last from the bottom
        long long row = v.topDown ? (long long)sourceY + mapY[std::size_t(j)]
                                  : (long long)sourceY + (sourceHeight - 1 - mapY[std::size_t(j)]);
        // Rows outside the image are skipped; rowFromTop turns the image row back into the
        // top-based numbering DibPixel takes.
        if (row < 0 || row >= v.height) continue;
        int rowFromTop = v.topDown ? int(row) : v.height - 1 - int(row);
        for (int ii = 0; ii < cols.count; ++ii) {
            int i = cols.first - x + ii;
            long long sx = (long long)sourceX + mapX[std::size_t(i)];
            if (sx < 0 || sx >= v.width) continue;
            // Each pixel is checked against the clip, then combined with the destination by rop as
            // in BitBlt.
            if (!t.Visible(x + i, y + j)) continue;
            Colour src = DibPixel(v, data, int(sx), rowFromTop, usage, dc_);
            int px = x + i + t.originX, py = y + j + t.originY;
            Colour c = ApplyRop(rop, src, t.surface->At(px, py), pattern);
            t.surface->Put(px, py, t.surface->monochrome ? sim::NearestMono(c) : c);
        }
    }
    return sourceHeight;  // the scan lines taken from the bitmap
}

}  // namespace ui
