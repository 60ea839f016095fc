// Windows and controls: the real ones, through their messages. Texts go in
// and out as UTF-16 and are converted from and to the plug-in's code page.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/ui/win32/text_win32.h"

namespace ui {

namespace {

using win32::AsWindow;
using win32::kTextCodePage;
using win32::Narrow;
using win32::Widen;

std::string ClassOf(HWND hwnd) {
    // Class names longer than 63 characters are cut short.
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return Narrow(name, CP_ACP);
}

bool Is(HWND hwnd, ControlKind kind) { return hwnd && Window(hwnd).Kind() == kind; }

// List boxes take LB_ messages, while both combo kinds take CB_ messages. Every list method below
// chooses between the two this way.
bool IsList(HWND hwnd) {
    ControlKind k = Window(hwnd).Kind();
    return k == ControlKind::kListBox || k == ControlKind::kComboBox || k == ControlKind::kDropList;
}

bool IsListBox(HWND hwnd) { return Is(hwnd, ControlKind::kListBox); }

std::wstring WindowTextW(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    if (n <= 0) return std::wstring();
    std::wstring text(std::size_t(n) + 1, L'\0');
    // The reported length may be larger than the text actually copied, so the buffer is trimmed to
    // what GetWindowTextW returned.
    int got = GetWindowTextW(hwnd, &text[0], n + 1);
    text.resize(std::size_t(std::max(got, 0)));
    return text;
}

// Characters (UTF-16 units) in the first `bytes` bytes of a text.
int UnitsOf(const std::string &text, int bytes) {
    // Turns a byte offset into a UTF-16 offset by widening the prefix. For example, in a code page
    // where two characters take two bytes each, a 4-byte prefix widens to 2 units. The offset is
    // clamped to the text first.
    bytes = std::max(0, std::min(bytes, int(text.size())));
    return int(Widen(text.substr(0, std::size_t(bytes)), kTextCodePage).size());
}

// Bytes of the first `units` characters of a text.
int BytesOf(const std::wstring &text, int units) {
    // The inverse of UnitsOf: a UTF-16 offset becomes the byte length of that prefix once
    // narrowed.
    units = std::max(0, std::min(units, int(text.size())));
    return int(Narrow(text.substr(0, std::size_t(units)), kTextCodePage).size());
}

}  // namespace

// Every method checks its handle through AsWindow, so a handle to a destroyed window behaves like
// null.
bool Window::IsValid() const { return AsWindow(handle_) != nullptr; }

int Window::Id() const {
    HWND h = AsWindow(handle_);
    return h ? int(short(GetDlgCtrlID(h))) : 0;
}

ControlKind Window::Kind() const {
    HWND h = AsWindow(handle_);
    if (!h) return ControlKind::kUnknown;
    std::string cls = ClassOf(h);
    // #32770 is the system's dialog class. Every other class is sorted by name and style.
    if (cls == "#32770") return ControlKind::kDialog;
    return ClassifyControl(cls, uint32_t(GetWindowLongW(h, GWL_STYLE)));
}

Window Window::Parent() const {
    HWND h = AsWindow(handle_);
    return Window(h ? GetParent(h) : nullptr);
}

void Window::SetText(const std::string &text) { SetText(text, int(kTextCodePage)); }

void Window::SetText(const std::string &text, int codePage) {
    HWND h = AsWindow(handle_);
    if (h) SetWindowTextW(h, Widen(text, unsigned(codePage)).c_str());
}

std::string Window::Text() const {
    HWND h = AsWindow(handle_);
    return h ? Narrow(WindowTextW(h), kTextCodePage) : std::string();
}

void Window::Enable(bool enable) {
    if (HWND h = AsWindow(handle_)) EnableWindow(h, enable);
}

bool Window::IsEnabled() const {
    HWND h = AsWindow(handle_);
    return h && IsWindowEnabled(h);
}

void Window::Show(bool show) {
    if (HWND h = AsWindow(handle_)) ShowWindow(h, show ? SW_SHOW : SW_HIDE);
}

bool Window::IsVisible() const {
    HWND h = AsWindow(handle_);
    return h && IsWindowVisible(h);
}

void Window::SetFocus() {
    if (HWND h = AsWindow(handle_)) ::SetFocus(h);
}

bool Window::HasFocus() const {
    HWND h = AsWindow(handle_);
    return h && GetFocus() == h;
}

Rect Window::ClientRect() const {
    HWND h = AsWindow(handle_);
    if (!h) {
        // the host's main window of a console host is no window: the screen
        return handle_ ? Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)} : Rect{};
    }
    RECT r;
    GetClientRect(h, &r);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

Rect Window::ScreenRect() const {
    HWND h = AsWindow(handle_);
    // Falls back to ClientRect, so the console host's handle gives the screen and a null handle
    // gives an empty rectangle.
    if (!h) return ClientRect();
    RECT r;
    GetWindowRect(h, &r);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

Rect Window::RectInParent() const {
    HWND h = AsWindow(handle_);
    if (!h) return Rect{};
    RECT r;
    GetWindowRect(h, &r);
    // Only child windows are mapped into their parent's coordinates. For a top-level window
    // GetParent can return the owner, so its rectangle stays in screen coordinates.
    HWND parent = (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
    if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

void Window::Move(const Rect &rect, bool repaint) {
    if (HWND h = AsWindow(handle_)) MoveWindow(h, rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

void Window::Invalidate() {
    // TRUE also erases the background on the next paint.
    if (HWND h = AsWindow(handle_)) InvalidateRect(h, nullptr, TRUE);
}

void Window::Update() {
    if (HWND h = AsWindow(handle_)) UpdateWindow(h);
}

void Window::SetCheck(int state) {
    if (HWND h = AsWindow(handle_)) SendMessageW(h, BM_SETCHECK, WPARAM(state), 0);
}

int Window::Check() const {
    HWND h = AsWindow(handle_);
    ControlKind k = Kind();
    // Only check boxes and radio buttons are asked for their state; every other kind reports 0.
    if (!h || (k != ControlKind::kCheckBox && k != ControlKind::kRadioButton)) return 0;
    return int(SendMessageW(h, BM_GETCHECK, 0, 0));
}

Bitmap Window::SetImage(Bitmap bitmap) {
    HWND h = AsWindow(handle_);
    if (!h) return nullptr;
    // Returns the image that was set before. The caller keeps ownership of both bitmaps.
    return reinterpret_cast<Bitmap>(SendMessageW(h, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

int Window::AddString(const std::string &text) {
    HWND h = AsWindow(handle_);
    if (!h || !IsList(h)) return -1;
    std::wstring w = Widen(text, kTextCodePage);
    // Returns the index of the new item, or a negative error value. A sorted list places the item
    // by its text.
    return int(SendMessageW(h, IsListBox(h) ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str())));
}

int Window::InsertString(int index, const std::string &text) {
    HWND h = AsWindow(handle_);
    if (!h || !IsList(h)) return -1;
    std::wstring w = Widen(text, kTextCodePage);
    return int(SendMessageW(h, IsListBox(h) ? LB_INSERTSTRING : CB_INSERTSTRING, WPARAM(index),
                            reinterpret_cast<LPARAM>(w.c_str())));
}

int Window::DeleteString(int index) {
    HWND h = AsWindow(handle_);
    if (!h || !IsList(h)) return -1;
    return int(SendMessageW(h, IsListBox(h) ? LB_DELETESTRING : CB_DELETESTRING, WPARAM(index), 0));
}

void Window::ResetContent() {
    HWND h = AsWindow(handle_);
    if (h && IsList(h)) SendMessageW(h, IsListBox(h) ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
}

int Window::Count() const {
    HWND h = AsWindow(handle_);
    if (!h || !IsList(h)) return 0;
    return int(SendMessageW(h, IsListBox(h) ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
}

int Window::CurrentSelection() const {
    HWND h = AsWindow(handle_);
    if (!h || !IsList(h)) return -1;
    return int(SendMessageW(h, IsListBox(h) ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
}

int Window::SetCurrentSelection(int index) {
    HWND h = AsWindow(handle_);
    if (!h || !IsList(h)) return -1;
    return int(SendMessageW(h, IsListBox(h) ? LB_SETCURSEL : CB_SETCURSEL, WPARAM(index), 0));
}

std::string Window::ItemText(int index) const {
    HWND h = AsWindow(handle_);
    if (!h || !IsList(h) || index < 0) return "";
    bool list = IsListBox(h);
    // The length is asked first so the buffer can hold the text plus the terminator that
    // LB_GETTEXT and CB_GETLBTEXT write. A negative length means the index is out of range.
    LRESULT n = SendMessageW(h, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (n < 0) return "";
    std::wstring text(std::size_t(n) + 1, L'\0');
    LRESULT got = SendMessageW(h, list ? LB_GETTEXT : CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(std::size_t(got < 0 ? 0 : got));
    return Narrow(text, kTextCodePage);
}

int Window::FindStringExact(const std::string &text) const {
    HWND h = AsWindow(handle_);
    if (!h || !IsList(h)) return -1;
    std::wstring w = Widen(text, kTextCodePage);
    // A start index of -1 searches the whole list from its beginning. The match is exact but
    // ignores case.
    return int(SendMessageW(h, IsListBox(h) ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, WPARAM(-1),
                            reinterpret_cast<LPARAM>(w.c_str())));
}

void Window::SetSelection(int start, int end) {
    HWND h = AsWindow(handle_);
    if (!h) return;
    std::string text = Text();
    // Takes byte offsets into Text() and converts them to UTF-16 offsets. A negative offset is
    // passed on as -1.
    int s = start < 0 ? -1 : UnitsOf(text, start);
    int e = end < 0 ? -1 : UnitsOf(text, end);
    // Only the editable combo kind uses CB_SETEDITSEL. Drop lists and all other kinds receive
    // EM_SETSEL.
    if (Kind() == ControlKind::kComboBox)
        SendMessageW(h, CB_SETEDITSEL, 0, MAKELPARAM(s, e));
    else
        SendMessageW(h, EM_SETSEL, WPARAM(s), LPARAM(e));
}

void Window::GetSelection(int *start, int *end) const {
    HWND h = AsWindow(handle_);
    DWORD s = 0, e = 0;
    if (h) {
        if (Kind() == ControlKind::kComboBox) {
            // CB_GETEDITSEL packs the start in the low word and the end in the high word.
            // EM_GETSEL fills the two DWORDs directly.
            DWORD both = DWORD(SendMessageW(h, CB_GETEDITSEL, 0, 0));
            s = LOWORD(both);
            e = HIWORD(both);
        } else {
            SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        }
    }
    std::wstring text = h ? WindowTextW(h) : std::wstring();
    // The UTF-16 offsets go back to byte offsets against the current text. Without a window, both
    // come out as 0.
    if (start) *start = BytesOf(text, int(s));
    if (end) *end = BytesOf(text, int(e));
}

void Window::ReplaceSelection(const std::string &text) {
    HWND h = AsWindow(handle_);
    if (!h) return;
    std::wstring w = Widen(text, kTextCodePage);
    // TRUE makes the replacement undoable.
    SendMessageW(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(w.c_str()));
}

void Window::ScrollCaret() {
    if (HWND h = AsWindow(handle_)) SendMessageW(h, EM_SCROLLCARET, 0, 0);
}

void Window::SetRange(int low, int high) {
    // The 32-bit messages take the full int range for both the range and the position.
    if (HWND h = AsWindow(handle_)) SendMessageW(h, UDM_SETRANGE32, WPARAM(low), LPARAM(high));
}

void Window::GetRange(int *low, int *high) const {
    HWND h = AsWindow(handle_);
    int lo = 0, hi = 0;
    if (h) SendMessageW(h, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    if (low) *low = lo;
    if (high) *high = hi;
}

int Window::SetPosition(int position) {
    HWND h = AsWindow(handle_);
    // Returns the previous position, or 0 without a window.
    return h ? int(SendMessageW(h, UDM_SETPOS32, 0, LPARAM(position))) : 0;
}

int Window::Position() const {
    HWND h = AsWindow(handle_);
    return h ? int(SendMessageW(h, UDM_GETPOS32, 0, 0)) : 0;
}

}  // namespace ui
