// The control operations of the Windows backend on real controls: texts in
// the plug-in's code page, selections counted in its bytes, list items,
// check states and up-down ranges.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "platform/ui/window.h"
#include "ui/ui_test_support.h"

using ui_test::Big5;

namespace {

// A bare control of the given class as a popup with no parent, destroyed with the object; window()
// wraps its handle for the backend under test.
class RealControl {
public:
    RealControl(const wchar_t *cls, DWORD style) {
        // Registers the up-down class and the standard ones before a control of them is created.
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&init);
        hwnd_ = CreateWindowExW(0, cls, L"", WS_POPUP | style, 0, 0, 200, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~RealControl() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    ui::Window window() const { return ui::Window(hwnd_); }
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_;
};

}  // namespace

TEST(Win32Controls, EditTextsAndSelectionsInBig5Bytes) {
    RealControl edit(L"EDIT", ES_AUTOHSCROLL);
    ASSERT_NE(edit.hwnd(), nullptr);
    ui::Window w = edit.window();
    EXPECT_EQ(w.Kind(), ui::ControlKind::kEdit);
    std::string text = Big5("中文abc");
    w.SetText(text);
    EXPECT_EQ(w.Text(), text);
    // In Big5, 中 takes bytes 0-1, 文 bytes 2-3 and a byte 4, so offsets count bytes, not
    // characters.
    w.SetSelection(2, 5);  // 文 and a
    int start = -1, end = -1;
    w.GetSelection(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    w.ReplaceSelection("X");
    EXPECT_EQ(w.Text(), Big5("中Xbc"));
    w.GetSelection(&start, &end);
    // The caret lies after X: two bytes of 中 plus one for X give 3.
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    w.SetText("\xBC\xF2\xCC\xE5", 936);  // 简体 in GBK, shown as it is meant
    wchar_t buffer[8] = {};
    // Reading the wide text back shows the bytes were taken as code page 936, not the plug-in's
    // Big5.
    GetWindowTextW(edit.hwnd(), buffer, 8);
    EXPECT_EQ(std::wstring(buffer), L"\u7b80\u4f53");
}

TEST(Win32Controls, ListsChecksAndRanges) {
    RealControl list(L"LISTBOX", LBS_NOTIFY);
    ui::Window l = list.window();
    EXPECT_EQ(l.Kind(), ui::ControlKind::kListBox);
    EXPECT_EQ(l.AddString(Big5("大類")), 0);
    EXPECT_EQ(l.AddString("b"), 1);
    // Inserting at 0 moves 大類 to index 1 and b to 2.
    EXPECT_EQ(l.InsertString(0, "a"), 0);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.ItemText(1), Big5("大類"));
    // The exact search ignores case, so "B" finds "b" at 2.
    EXPECT_EQ(l.FindStringExact("B"), 2);
    EXPECT_EQ(l.SetCurrentSelection(1), 1);
    EXPECT_EQ(l.CurrentSelection(), 1);
    // DeleteString returns the number of items left, 2.
    EXPECT_EQ(l.DeleteString(0), 2);
    l.ResetContent();
    EXPECT_EQ(l.Count(), 0);

    RealControl combo(L"COMBOBOX", CBS_DROPDOWNLIST);
    ui::Window c = combo.window();
    EXPECT_EQ(c.Kind(), ui::ControlKind::kDropList);
    c.AddString("one");
    c.AddString("two");
    c.SetCurrentSelection(1);
    // For a drop-down list, Text gives the selected item's text.
    EXPECT_EQ(c.Text(), "two");

    RealControl check(L"BUTTON", BS_AUTOCHECKBOX);
    ui::Window b = check.window();
    EXPECT_EQ(b.Kind(), ui::ControlKind::kCheckBox);
    b.SetCheck(1);
    EXPECT_EQ(b.Check(), 1);

    RealControl spin(UPDOWN_CLASSW, UDS_HORZ);
    ui::Window s = spin.window();
    EXPECT_EQ(s.Kind(), ui::ControlKind::kUpDown);
    s.SetRange(1, 5);
    int low = 0, high = 0;
    s.GetRange(&low, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 5);
    s.SetPosition(9);
    // A position beyond the range is clamped to its top, 5.
    EXPECT_EQ(s.Position(), 5);
}
#endif
