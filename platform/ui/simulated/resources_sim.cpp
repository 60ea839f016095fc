// The resources of the simulated window system: the tables the build made
// from the resource script. There is one set of resources, whatever module
// is named.
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"
#include "platform/ui/simulated/objects.h"
#include "platform/ui/simulated/resource_tables.h"

namespace ui {

// Scans the dialog table in order and takes the first entry whose id matches, whatever module is
// passed. The copy is built in a local template and assigned to *result only on a match, so a
// missing id returns false and leaves *result untouched.
bool LoadDialogTemplate(ModuleHandle, int id, DialogTemplate *result) {
    for (int i = 0; i < sim::kResourceDialogCount; ++i) {
        const sim::DialogData &d = sim::kResourceDialogs[i];
        if (d.id != id) continue;
        DialogTemplate t;
        t.id = d.id;
        t.caption = d.caption;
        t.fontName = d.fontName;
        t.pointSize = d.pointSize;
        t.style = d.style;
        t.exStyle = d.exStyle;
        t.x = d.x;
        t.y = d.y;
        t.width = d.width;
        t.height = d.height;
        for (int k = 0; k < d.controlCount; ++k) {
            const sim::ControlData &c = d.controls[k];
            ControlTemplate ct;
            ct.id = c.id;
            ct.className = c.className;
            ct.text = c.text;
            ct.style = c.style;
            ct.exStyle = c.exStyle;
            ct.x = c.x;
            ct.y = c.y;
            ct.width = c.width;
            ct.height = c.height;
            // Controls keep the table's order, which is also the order in which CreateDialogWindow
            // builds and paints them.
            t.controls.push_back(ct);
        }
        *result = t;
        return true;
    }
    return false;
}

// The first matching id wins. On a miss the output is cleared, so a caller that ignores the result
// shows an empty text.
bool LoadResourceString(ModuleHandle, int id, std::string *text) {
    for (int i = 0; i < sim::kResourceStringCount; ++i)
        if (sim::kResourceStrings[i].id == id) {
            *text = sim::kResourceStrings[i].text;
            return true;
        }
    text->clear();
    return false;
}

Bitmap LoadResourceBitmap(ModuleHandle, int id) {
    for (int i = 0; i < sim::kResourceBitmapCount; ++i) {
        const sim::BitmapData &b = sim::kResourceBitmaps[i];
        if (b.id != id) continue;
        const std::size_t fileHeader = 14;
        // The 14-byte file header must be present and begin with "BM". Everything after it is
        // handed to ParsePackedDib, and the pixel offset it reports is counted from that point,
        // not from the file start.
        if (b.size < fileHeader || std::memcmp(b.bytes, "BM", 2) != 0) return nullptr;
        DibLayout layout;
        const unsigned char *packed = b.bytes + fileHeader;
        if (!ParsePackedDib(packed, b.size - fileHeader, &layout)) return nullptr;
        Bitmap bitmap = sim::CreateColourBitmap(layout.width, layout.height);
        if (!bitmap) return nullptr;
        // The pixels are written through a compatible device context: the new bitmap is selected,
        // the DIB rows are copied for the full width and height, and the earlier selection is
        // restored before the bitmap is returned.
        DeviceContext dc = DeviceContext::CreateCompatible(nullptr);
        Bitmap old = dc.SelectBitmap(bitmap);
        dc.SetDIBitsToDevice(0, 0, layout.width, layout.height, 0, 0, 0, layout.height, packed + layout.bitsOffset,
                             packed, DibColours::kRgb);
        dc.SelectBitmap(old);
        return bitmap;
    }
    return nullptr;
}

}  // namespace ui
