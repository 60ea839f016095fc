// resource_tables.h - the resources compiled into the program for the
// simulated window system: made from the resource script at build time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ui {
namespace sim {

struct ControlData {
    int id;
    const char *className;
    const char *text;
    uint32_t style;
    uint32_t exStyle;
    int x, y, width, height;
};

struct DialogData {
    int id;
    const char *caption;
    const char *fontName;
    int pointSize;
    uint32_t style;
    uint32_t exStyle;
    int x, y, width, height;
    const ControlData *controls;
    int controlCount;
};

struct StringData {
    int id;
    const char *text;
};

struct BitmapData {
    int id;
    const unsigned char *bytes;  // the ".bmp" file
    std::size_t size;
};

extern const DialogData kResourceDialogs[];
extern const int kResourceDialogCount;
extern const StringData kResourceStrings[];
extern const int kResourceStringCount;
extern const BitmapData kResourceBitmaps[];
extern const int kResourceBitmapCount;

}  // namespace sim
}  // namespace ui
