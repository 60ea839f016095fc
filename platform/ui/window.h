// window.h - a window or control of a dialog, by handle.
//
// One class serves every kind of control: the operations that do not apply
// to a control's kind do nothing and answer 0, -1 or an empty text. Texts are
// bytes in the plug-in's code page (Big5); a text in another code page is
// given with it (SetText with a code page); the simulated windows keep such
// a text in the host's code page, the way the host shows it.
#pragma once

#include <string>

#include "platform/ui/types.h"

namespace ui {

// What a control is, from its window class and style.
enum class ControlKind {
    kUnknown,
    kDialog,
    kPushButton,
    kDefaultButton,
    kOwnerDrawButton,
    kCheckBox,
    kRadioButton,
    kGroupBox,
    kLabel,
    kFrame,       // a static rectangle or frame (black, grey, etched, sunken)
    kPicture,     // a static bitmap or icon
    kEdit,
    kComboBox,    // editable: simple or drop-down
    kDropList,    // a drop-down list without an edit field
    kListBox,
    kUpDown,
};

// The name the console and tests use for a kind ("button", "edit" ...).
const char *ControlKindName(ControlKind kind);

class Window {
public:
    Window() = default;
    explicit Window(WindowHandle handle) : handle_(handle) {}
    virtual ~Window() = default;
    Window(const Window &) = default;
    Window &operator=(const Window &) = default;

    WindowHandle Handle() const { return handle_; }
    bool IsValid() const;
    // Binds this object to a window (used for controls of a dialog).
    void Attach(WindowHandle handle) { handle_ = handle; }
    void Detach() { handle_ = nullptr; }

    int Id() const;
    ControlKind Kind() const;
    Window Parent() const;

    void SetText(const std::string &text);
    // A text whose bytes are in another code page (GBK captions).
    void SetText(const std::string &text, int codePage);
    std::string Text() const;

    void Enable(bool enable);
    bool IsEnabled() const;
    void Show(bool show);
    bool IsVisible() const;
    void SetFocus();
    bool HasFocus() const;

    // The client area, from (0, 0).
    Rect ClientRect() const;
    // The window's rectangle in screen coordinates.
    Rect ScreenRect() const;
    // The rectangle in the client coordinates of the parent (in screen
    // coordinates for a window without parent).
    Rect RectInParent() const;
    void Move(const Rect &rect, bool repaint = true);
    void Invalidate();
    void Update();

    // Buttons: check state 0 (off), 1 (on), 2 (indeterminate).
    void SetCheck(int state);
    int Check() const;
    // The bitmap a push button shows; the previous one is returned.
    Bitmap SetImage(Bitmap bitmap);

    // List boxes and combo boxes. Indices from 0; -1 is "none".
    int AddString(const std::string &text);
    int InsertString(int index, const std::string &text);
    int DeleteString(int index);
    void ResetContent();
    int Count() const;
    int CurrentSelection() const;
    int SetCurrentSelection(int index);
    std::string ItemText(int index) const;
    // Index of the first item equal to `text` (ignoring ASCII case), or -1.
    int FindStringExact(const std::string &text) const;

    // Edit controls (and the edit field of a combo box).
    void SetSelection(int start, int end);
    void GetSelection(int *start, int *end) const;
    void ReplaceSelection(const std::string &text);
    void ScrollCaret();

    // Up-down controls.
    void SetRange(int low, int high);
    void GetRange(int *low, int *high) const;
    int SetPosition(int position);
    int Position() const;

protected:
    WindowHandle handle_ = nullptr;
};

}  // namespace ui
