// resources.h - dialog templates, strings and bitmaps of a module's
// resources.
//
// A null module means the module that holds the running code's resources
// (on Windows the executable, elsewhere the compiled-in tables). Texts come
// back as Big5 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/types.h"
#include "platform/ui/window.h"

namespace ui {

// Window styles of templates (the Windows codes).
enum : uint32_t {
    kWsTabStop = 0x00010000u,
    kWsGroup = 0x00020000u,
    kWsHScroll = 0x00100000u,
    kWsVScroll = 0x00200000u,
    kWsBorder = 0x00800000u,
    kWsDisabled = 0x08000000u,
    kWsVisible = 0x10000000u,
    kWsChild = 0x40000000u,
};

struct ControlTemplate {
    int id = 0;
    std::string className;  // "BUTTON", "STATIC", "EDIT", "COMBOBOX", "LISTBOX", "msctls_updown32" ...
    std::string text;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    std::string fontName;
    int pointSize = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::vector<ControlTemplate> controls;    // in template (tab) order
};

// Reads a dialog template. False when the module has none with this id.
bool LoadDialogTemplate(ModuleHandle module, int id, DialogTemplate *result);

// A string of the string table; false (and `text` emptied) when missing.
bool LoadResourceString(ModuleHandle module, int id, std::string *text);
// The same, empty when missing.
std::string ResourceString(ModuleHandle module, int id);

// A bitmap of the resources as a device-dependent bitmap for the screen;
// null when missing. The caller deletes it with DeleteObject.
Bitmap LoadResourceBitmap(ModuleHandle module, int id);

// What kind of control a template entry makes.
ControlKind ClassifyControl(const std::string &className, uint32_t style);

}  // namespace ui
