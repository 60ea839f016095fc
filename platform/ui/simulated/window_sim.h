// window_sim.h - the windows of the simulated window system: a dialog is a
// surface with its controls as rectangles on it, each control keeping the
// state its kind has (text, check, list items, selection, range and
// position). The console driver (dialog_sim.cpp) shows and changes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/simulated/raster.h"
#include "platform/ui/window.h"

namespace ui {
namespace sim {

struct SimWindow {
    SimWindow *parent = nullptr;   // the dialog of a control
    Dialog *dialog = nullptr;      // the dialog object of a dialog window
    std::vector<std::unique_ptr<SimWindow>> children;

    int id = 0;
    ControlKind kind = ControlKind::kUnknown;
    std::string className;
    uint32_t style = 0;
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool focused = false;
    Rect rect;  // pixels: in the dialog's client area; a dialog's in screen coordinates

    int check = 0;
    std::vector<std::string> items;
    int selection = -1;
    int selStart = 0, selEnd = 0;
    int low = 0, high = 100, position = 0;
    Bitmap image = nullptr;

    bool needsPaint = true;  // owner-drawn controls: draw before the next input
    Surface surface;         // dialogs only: the pixels of the client area
};

// Pixels of dialog units: 6 by 12 pixels per 4 by 8 units.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

// Live windows only: null for anything else (a host window, a stale handle).
SimWindow *FromHandle(WindowHandle handle);
WindowHandle HandleOf(SimWindow *window);

// Builds a dialog window and its controls from a template; registers them.
std::unique_ptr<SimWindow> CreateDialogWindow(const DialogTemplate &tpl, Dialog *dialog);
// Adds a control to a dialog window and registers it.
SimWindow *AddControlWindow(SimWindow *dialog, const ControlTemplate &control);
// Unregisters a dialog window and its controls (the object itself is freed
// by its owner).
void ForgetWindow(SimWindow *window);

// A control's rectangle on its dialog's surface.
Rect SurfaceRect(const SimWindow *window);
// The dialog that holds a window (itself for a dialog).
SimWindow *TopLevel(SimWindow *window);

// Clears a dialog's surface and draws its controls (frames, boxes,
// pictures); owner-drawn controls are asked to draw themselves.
void PaintDialog(SimWindow *dialog);
// Owner-drawn controls that were invalidated draw themselves again.
void PaintPending(SimWindow *dialog);

// Writes an up-down control's position into its buddy edit control.
void UpdateBuddy(SimWindow *updown);

// The text of a window as the console shows it, one line.
std::string DescribeControl(const SimWindow *control);

}  // namespace sim
}  // namespace ui
