// common.h - the small standard windows: message boxes, the open-file
// dialog, the colour chooser, popup menus and the wait cursor.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace ui {

// Message box buttons and icons (the Windows MB_ codes).
enum : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
};

// Shows a modal message box and answers the button pressed (kIdOk,
// kIdCancel, kIdYes, kIdNo). Texts are Big5 bytes.
int ShowMessageBox(WindowHandle owner, const std::string &text, const std::string &caption, unsigned style);

struct OpenFileOptions {
    std::string title;             // empty: the system's own
    // Pairs of description and pattern, separated and ended by "|" as the
    // framework writes them: "Layer states (*.lay)|*.lay|All files (*.*)|*.*||".
    std::string filter;
    std::string defaultExtension;  // without the dot
    std::string initialFolder;
    std::string defaultFileName;   // the name the dialog offers; may hold a folder
};

// Lets the user choose an existing file. False when the user cancels.
bool ShowOpenFileDialog(WindowHandle owner, const OpenFileOptions &options, std::string *path);

// Lets the user name a file to write; an existing file is written over only
// when the user confirms it. False when the user cancels.
bool ShowSaveFileDialog(WindowHandle owner, const OpenFileOptions &options, std::string *path);

// Lets the user choose a colour, starting from `initial`. False on cancel.
bool ShowColourDialog(WindowHandle owner, Colour initial, Colour *chosen);

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    void *previous_ = nullptr;
};

// A right-button menu: items with command ids, shown at a screen point.
class PopupMenu {
public:
    struct Item {
        int id = 0;
        std::string text;
        bool separator = false;
    };

    void AppendItem(int id, const std::string &text) { items_.push_back({id, text, false}); }
    void AppendSeparator() { items_.push_back({0, "", true}); }
    const std::vector<Item> &Items() const { return items_; }
    // The text of the item with this command id ("" when there is none).
    std::string ItemText(int id) const;
    // Shows the menu and waits for a choice: the command id chosen, 0 when
    // the menu was dismissed.
    int Track(WindowHandle owner, Point screen) const;

private:
    std::vector<Item> items_;
};

}  // namespace ui
