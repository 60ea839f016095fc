// The colour swatch button and the colour names it knows. The host lookup
// itself lives in each backend (host_colours_*.cpp).
#include "platform/ui/color_swatch.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ui {

// Shared by every button. When mode equals it, PaintSwatch paints the drawing area's background
// and DrawItem copies the off-screen bitmap as it is instead of inverted.
int32_t ColorSwatchButton::GraphicsModeValue = 0x10000;
// Starts at 4, so the first PaintSwatch resolves the colour even for a focused button. PaintSwatch
// sets it back to 0, and after that a focused button keeps its resolvedColour until the value is
// set to 4 again.
uint8_t ColorSwatchButton::ForceResolve = 4;

namespace {

// A function-local static, so the override exists on first use whatever the static initialisation
// order. It owns the copy made by OverrideHostColourServices.
std::unique_ptr<HostColourServices> &Override() {
    static std::unique_ptr<HostColourServices> services;
    return services;
}

// Answers a copy: the override when one is set, otherwise a fresh lookup on every call. Either
// member may be null.
HostColourServices Services() {
    if (Override()) return *Override();
    return LookupHostColourServices();
}

// A name whose leading digits give a nonzero number is written as that
// number ("07" is "7").
std::string CanonicalName(const std::string &name) {
    // strtol reads only the leading digits, so "07" gives "7" and "12abc" gives "12". A name
    // without a leading number ("red") reads as 0 and is kept.
    long n = std::strtol(name.c_str(), nullptr, 10);
    // Zero is also kept as written, so "0" still matches the black entry's digit.
    if (n == 0 || n < -2147483647L || n > 2147483647L) return name;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", int(n));
    return buffer;
}

// A whole decimal number (a sign allowed).
bool IsNumber(const std::string &name, int *value) {
    if (name.empty()) return false;
    char *end = nullptr;
    long n = std::strtol(name.c_str(), &end, 10);
    // A nonzero *end means trailing characters ("12abc" fails, unlike in CanonicalName), and end
    // at the start means no digits. The range check keeps the value within int.
    if (*end || end == name.c_str() || n < -2147483647L || n > 2147483647L) return false;
    *value = int(n);
    return true;
}

// The host's background colour index "BKGCOLOR"; the host's default (7)
// when it cannot be read.
int BackgroundIndex(const HostColourServices &host) {
    int index = 7;
    sds_resbuf value{};
    // getvar is null when the host does not export it. Only RTNORM with a short or long result
    // replaces 7; any other result type keeps it.
    if (host.getvar && host.getvar("BKGCOLOR", &value) == RTNORM) {
        if (value.restype == RTSHORT) index = value.resval.rint;
        else if (value.restype == RTLONG) index = int(value.resval.rlong);
    }
    return index;
}

// Keeps the low 24 bits of the host's answer. Callers check that getrgbvalue is not null first.
Colour HostRgb(const HostColourServices &host, int index) { return Colour(host.getrgbvalue(index)) & 0xFFFFFFUL; }

// A basic colour by name and digit, with its own colour and contrast and its complement's colour,
// name and contrast. Red sits in the low byte: "red" is 0x0000FF and "blue" is 0xFF0000.
struct BasicColour {
    const char *name;
    const char *digit;
    Colour colour;
    Colour contrast;        // kInvalidColour: unchanged
    Colour inverse;
    const char *inverseName;
    Colour inverseContrast;  // kInvalidColour: unchanged
};

const BasicColour kBasicColours[] = {
    {"black", "0", 0x000000, 0xFFFFFF, 0xFFFFFF, "white", 0x000000},
    {"red", "1", 0x0000FF, 0x00FFFF, 0xFFFF00, "cyan", 0x00FFFF},
    {"yellow", "2", 0x00FFFF, 0xFFFFFF, 0xFF0000, "blue", 0xFFFFFF},
    {"green", "3", 0x00FF00, 0x000000, 0xFF00FF, "magenta", 0x000000},
    {"cyan", "4", 0xFFFF00, 0xFFFFFF, 0x0000FF, "red", 0xFFFFFF},
    {"blue", "5", 0xFF0000, 0xFFFFFF, 0x00FFFF, "yellow", 0xFFFFFF},
    {"magenta", "6", 0xFF00FF, 0xFF32FF, 0x00FF00, "green", 0xFF32FF},
    {"white", "7", 0xFFFFFF, kInvalidColour, 0x000000, "black", kInvalidColour},
};

// The match is exact and case-sensitive. "Red" is not found; IsNumber then rejects it, so
// ResolveColorName answers white.
const BasicColour *FindBasic(const std::string &name) {
    for (const BasicColour &b : kBasicColours)
        if (name == b.name || name == b.digit) return &b;
    return nullptr;
}

}  // namespace

void OverrideHostColourServices(const HostColourServices *services) {
    // Copies *services, so the caller's struct need not outlive the call.
    if (services) Override() = std::make_unique<HostColourServices>(*services);
    else Override().reset();
}

ColorSwatchButton::~ColorSwatchButton() { ReleaseOffscreen(); }

// Selects the original bitmap back in before deleting the off-screen one, so the bitmap is no
// longer selected into the context. Assigning an empty context then releases the old one through
// its Reset.
void ColorSwatchButton::ReleaseOffscreen() {
    if (offscreenBitmap_) {
        offscreenDc_.SelectBitmap(firstBitmap_);
        DeleteObject(offscreenBitmap_);
        offscreenBitmap_ = nullptr;
    }
    offscreenDc_ = DeviceContext();
}

bool ColorSwatchButton::DialogColour(const std::string &name, Colour *colour) {
    // Only these three names are dialog colours. The parent's context is a local, released on
    // return. An invalid context gives black, and each match sets the contrast to white.
    if (name != "dialog_line" && name != "dialog_foreground" && name != "dialog_background") return false;
    // the parent's context is released as soon as the colour is read
    DeviceContext dc = DeviceContext::ForWindow(Parent().Handle());
    if (!dc.IsValid()) *colour = 0;
    else if (name == "dialog_line") *colour = dc.PenColour();
    else if (name == "dialog_foreground") *colour = dc.TextColour();
    else *colour = dc.BackgroundColour();
    contrastColour = 0xFFFFFF;
    return true;
}

// Names are tried in order: dialog colours, the drawing area's background, basic colours, then a
// host colour index. For example, "07" becomes "7" and matches white, 0xFFFFFF, and the contrast
// is left as it was.
Colour ColorSwatchButton::ResolveColorName(const std::string &given) {
    std::string name = CanonicalName(given);
    Colour colour = 0;
    if (DialogColour(name, &colour)) return colour;
    HostColourServices host = Services();
    if (name == "graphics_background" || name == "-2") {
        contrastColour = 0xFFFFFF;
        if (!host.getrgbvalue) return 0;
        int b = BackgroundIndex(host);
        // When BKGCOLOR is not 256, the answer is the complement of that index's colour: a
        // background of 0x212121 gives 0xDEDEDE. Index 256 gives the host's colour for 256
        // unchanged.
        return b != 256 ? 0xFFFFFF - HostRgb(host, b) : HostRgb(host, 256);
    }
    if (const BasicColour *basic = FindBasic(name)) {
        if (basic->contrast != kInvalidColour) contrastColour = basic->contrast;
        return basic->colour;
    }
    int n;
    // An unknown name that is not a number, or a host without getrgbvalue, gives white.
    if (!IsNumber(name, &n)) return 0xFFFFFF;
    if (!host.getrgbvalue) return 0xFFFFFF;
    int b = BackgroundIndex(host);
    // Above 256 the answer is the complement of the background's colour. 256 gives black. The
    // background's own index is complemented, so it differs from the background.
    if (n > 256) return 0xFFFFFF - HostRgb(host, b);
    if (n == 256) return 0;
    if (n == b) return 0xFFFFFF - HostRgb(host, n);
    return HostRgb(host, n);
}

Colour ColorSwatchButton::ResolveInverseColorName(const std::string &given) {
    std::string name = CanonicalName(given);
    Colour colour = 0;
    if (DialogColour(name, &colour)) return colour;
    if (name == "graphics_background") return 0xFFFFFF;
    if (const BasicColour *basic = FindBasic(name)) {
        // colourName becomes the complement's name, so successive calls flip it: "red" gives cyan
        // and renames the swatch "cyan", and the next call returns red and renames it "red".
        colourName = basic->inverseName;
        if (basic->inverseContrast != kInvalidColour) contrastColour = basic->inverseContrast;
        return basic->inverse;
    }
    int n;
    HostColourServices host = Services();
    // Names that are neither basic nor numbers, and a host without getrgbvalue, give black.
    if (!IsNumber(name, &n) || !host.getrgbvalue) return 0;
    return HostRgb(host, n);
}

Colour ColorSwatchButton::ContrastDotColor(Colour pixel) {
    // Only the eight exact basic colours are mapped; any other pixel gets a black dot. For
    // example, blue 0xFF0000 gets white.
    switch (pixel) {
    case 0x0000FF: return 0x00FF00;
    case 0x00FFFF:
    case 0xFF0000: return 0xFFFFFF;
    case 0x00FF00: return 0x000000;
    case 0xFFFF00: return 0xFFFF0A;
    case 0xFF00FF: return 0xFF32FF;
    case 0xFFFFFF: return 0x0A0A0A;
    case 0x000000: return 0xFFFFFF;
    default: return 0x000000;
    }
}

void ColorSwatchButton::PaintSwatch(DeviceContext &dc, const Rect &rect) {
    // Saved because both resolve branches can change colourName. The dialog_background fill below
    // tests the name as it was on entry.
    const std::string nameOnEntry = colourName;
    Colour colour = resolvedColour;
    if (mode == GraphicsModeValue) {
        colourName = "graphics_background";
        colour = ResolveColorName(colourName);
    } else if (!HasFocus() || ForceResolve == 4) {
        colour = ResolveInverseColorName(colourName);
        ForceResolve = 0;
    }
    resolvedColour = colour;
    // A dialog_background swatch is filled with the system's active-border colour, not the
    // resolved colour.
    Colour fill = nameOnEntry == "dialog_background" ? SystemColour(kSysColourActiveBorder) : colour;

    Brush brush = CreateSolidBrush(fill);
    Pen pen = nullptr;
    if (frameStyle == 0) pen = CreatePen(PenStyle::kSolid, 1, fill);
    else if (frameStyle == 1) pen = CreatePen(PenStyle::kSolid, 1, 0x000000);
    Brush oldBrush = dc.SelectBrush(brush);
    Pen oldPen = pen ? dc.SelectPen(pen) : nullptr;
    dc.Rectangle(rect);
    // The old pen goes back in before the new one is deleted, so no deleted pen stays selected.
    // The brush is handled the same way below.
    if (pen) {
        dc.SelectPen(oldPen);
        DeleteObject(pen);
    }
    dc.SelectBrush(oldBrush);
    DeleteObject(brush);
}

void ColorSwatchButton::PrepareSwatchBitmap() {
    Rect client = ClientRect();
    if (!offscreenBitmap_) {
        DeviceContext window = DeviceContext::ForWindow(Handle());
        // On any failure offscreenBitmap_ stays null, so DrawItem paints straight into the item's
        // context.
        if (!window.IsValid()) return;
        offscreenDc_ = DeviceContext::CreateCompatible(&window);
        if (!offscreenDc_.IsValid()) return;
        offscreenBitmap_ = window.CreateCompatibleBitmap(client.Width(), client.Height());
        if (!offscreenBitmap_) {
            // Drops the context whose bitmap could not be made, so the next call starts over.
            offscreenDc_ = DeviceContext();
            return;
        }
        // The bitmap is made once per button, at the client size of that moment. firstBitmap_ is
        // kept for ReleaseOffscreen.
        firstBitmap_ = offscreenDc_.SelectBitmap(offscreenBitmap_);
    }
    PaintSwatch(offscreenDc_, client);
}

void ColorSwatchButton::DrawItem(DrawItemInfo &info) {
    if (!info.dc) return;
    DeviceContext &dc = *info.dc;
    const Rect &r = info.rect;
    if (offscreenBitmap_) {
        // The bitmap is inverted unless the button is in graphics mode. Together with the
        // complement from ResolveInverseColorName, the original colour shows: red resolves to cyan
        // 0xFFFF00, and inverting it gives 0x0000FF.
        dc.BitBlt(r.left, r.top, r.Width(), r.Height(), offscreenDc_, r.left, r.top,
                  mode == GraphicsModeValue ? Rop::kSrcCopy : Rop::kNotSrcCopy);
    } else if (mode != GraphicsModeValue) {
        // Without a bitmap, the same inversion comes from drawing pen and brush with kNotCopyPen.
        // The old mode is restored afterwards.
        Rop2 old = dc.SetRop2(Rop2::kNotCopyPen);
        PaintSwatch(dc, r);
        dc.SetRop2(old);
    } else {
        PaintSwatch(dc, r);
    }
    // The dotted frame is drawn only for a focused button with frame style 1.
    if (!info.focused || frameStyle != 1) return;
    // a dotted frame one pixel inside, each dot in contrast to what it covers
    auto dot = [&dc](int x, int y) { dc.SetPixel(x, y, ContrastDotColor(dc.GetPixel(x, y))); };
    // Dots go on every second pixel along each edge. The start and end of each run keep any pixel
    // from being dotted twice, which would recolour a dot against its own contrast.
    for (int x = r.left + 1; x < r.right - 1; x += 2) dot(x, r.top + 1);
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) dot(r.left + 1, y);
    for (int x = r.left + 2; x < r.right - 2; x += 2) dot(x, r.bottom - 2);
    for (int y = r.top + 2; y < r.bottom - 2; y += 2) dot(r.right - 2, y);
}

}  // namespace ui
