// Empty resource tables for a build that has not made them from the
// resource script: dialogs then fail to open instead of the program failing
// to link. The tables the build makes (resources/Resources.cmake) replace
// these.
#include "platform/ui/simulated/resource_tables.h"

namespace ui {
namespace sim {

__attribute__((weak)) extern const DialogData kResourceDialogs[] = {
    {0, "", "", 0, 0u, 0u, 0, 0, 0, 0, nullptr, 0}};
__attribute__((weak)) extern const int kResourceDialogCount = 0;
__attribute__((weak)) extern const StringData kResourceStrings[] = {{0, ""}};
__attribute__((weak)) extern const int kResourceStringCount = 0;
__attribute__((weak)) extern const BitmapData kResourceBitmaps[] = {{0, nullptr, 0}};
__attribute__((weak)) extern const int kResourceBitmapCount = 0;

}  // namespace sim
}  // namespace ui
