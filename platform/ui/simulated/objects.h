// objects.h - what the handles of the simulated window system point to.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/simulated/raster.h"

namespace ui {

struct PenObject {
    PenStyle style = PenStyle::kSolid;
    int width = 1;
    Colour colour = 0;
    bool stock = false;
    int selections = 0;  // contexts it is selected in
};

struct BrushObject {
    Colour colour = 0;
    bool null = false;
    bool stock = false;
    int selections = 0;
};

struct BitmapObject {
    sim::Surface surface;
    bool stock = false;
    int selections = 0;
};

struct PaletteObject {
    std::vector<PaletteEntry> entries;
    bool stock = false;
    int selections = 0;
};

namespace sim {
struct SimWindow;
}

struct DcObject {
    // A memory context draws into its bitmap; a window context into the
    // surface of its top-level window, at the window's place.
    bool memory = false;
    Bitmap bitmap = nullptr;
    sim::SimWindow *window = nullptr;
    Pen pen = nullptr;
    Brush brush = nullptr;
    Palette palette = nullptr;
    Rop2 rop2 = Rop2::kCopyPen;
    StretchMode stretch = StretchMode::kBlackOnWhite;
    Colour text = 0;
    Colour background = 0xFFFFFF;
    Point position;
};

namespace sim {
// The surface, origin and clip of a context now.
Target TargetOf(const DcObject *dc);
// Whether a handle is a live object of this kind.
bool IsLiveDc(const DcObject *dc);
// A new colour bitmap (for pictures read from the resources).
Bitmap CreateColourBitmap(int width, int height);
}  // namespace sim

}  // namespace ui
