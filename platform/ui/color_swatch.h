// color_swatch.h - an owner-drawn push button that shows a colour swatch, or
// a picture drawn into its off-screen bitmap, and the lookup of colours by
// name against the host's colour scheme.
//
// A colour name is a dialog colour ("dialog_background", "dialog_foreground",
// "dialog_line"), the drawing area's background ("graphics_background" or
// "-2"), one of the eight basic colour names or their digits ("red", "1"
// ...), or another colour index, which the host converts. The host's
// "sds_getvar" and "sds_getrgbvalue" are looked up by name in the host's own
// module, so the button also works in a host that does not export them (it
// then falls back to fixed colours).
#pragma once

#include <cstdint>
#include <string>

#include "frame/sds.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"

namespace ui {

// The host's colour services as found in the host's module; null members
// when the host has none.
struct HostColourServices {
    int(SDS_CALL *getvar)(const char *name, struct sds_resbuf *result) = nullptr;
    long(SDS_CALL *getrgbvalue)(int colour) = nullptr;
};

// Looks both functions up in the module of the running program (the host).
HostColourServices LookupHostColourServices();
// Makes LookupHostColourServices answer `services` (a copy is kept) instead
// of asking the host's module; null asks the module again. For tests.
void OverrideHostColourServices(const HostColourServices *services);

class ColorSwatchButton : public Control {
public:
    // Mode value shared by every button: a button whose mode equals it
    // shows the drawing area's background.
    static int32_t GraphicsModeValue;
    // Set to 4 to have the next paint resolve the colour again, even for a
    // button that has the focus.
    static uint8_t ForceResolve;

    ColorSwatchButton() = default;
    ~ColorSwatchButton() override;
    ColorSwatchButton(const ColorSwatchButton &) = delete;
    ColorSwatchButton &operator=(const ColorSwatchButton &) = delete;

    void DrawItem(DrawItemInfo &info) override;

    // Makes the off-screen context and bitmap of the client size on first
    // use, then paints the swatch over the whole of it. Draw into
    // OffscreenDc() afterwards and invalidate the button to show it.
    void PrepareSwatchBitmap();
    DeviceContext &OffscreenDc() { return offscreenDc_; }
    bool HasOffscreenBitmap() const { return offscreenBitmap_ != nullptr; }

    // One Rectangle with a solid brush of the resolved colour, outlined by
    // the frame style.
    void PaintSwatch(DeviceContext &dc, const Rect &rect);

    Colour ResolveColorName(const std::string &name);
    // The complement of a basic colour (the colour name becomes the
    // complement's), the host's colour for another index.
    Colour ResolveInverseColorName(const std::string &name);
    static Colour ContrastDotColor(Colour pixel);

    // 0: frame in the fill colour; 1: black frame and a dotted focus frame;
    // other: the context's current pen.
    int32_t frameStyle = 1;
    std::string colourName;
    Colour resolvedColour = 0;
    int32_t mode = 0;
    Colour contrastColour = 0;

private:
    // The dialog colours, read from the parent window's context.
    bool DialogColour(const std::string &name, Colour *colour);
    void ReleaseOffscreen();

    DeviceContext offscreenDc_;
    Bitmap offscreenBitmap_ = nullptr;
    Bitmap firstBitmap_ = nullptr;
};

}  // namespace ui
