// Modal dialogs: DialogBoxParam on the template of the current resource
// module, and the dialog procedure that turns the window messages into the
// dialog's events.
#include <windows.h>
#include <commctrl.h>

#include "platform/ui/dialog.h"
#include "platform/ui/module_state.h"
#include "platform/ui/win32/text_win32.h"

namespace ui {

namespace {

// Reads the Dialog pointer that WM_INITDIALOG stores under DWLP_USER. Messages that arrive before
// WM_INITDIALOG find null here, and DialogProcedure passes them on without touching any dialog.
Dialog *DialogOf(HWND hwnd) { return reinterpret_cast<Dialog *>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

// Packs one event into an EventInfo and hands it to the dialog. Events that carry no point or
// value leave them at their zero defaults.
void Deliver(Dialog *d, Event event, int id, Point point = {}, int value = 0) {
    EventInfo info;
    info.event = event;
    info.id = id;
    info.point = point;
    info.value = value;
    d->DispatchEvent(info);
}

// The control whose rectangle holds a point of the dialog's client area
// (labels and frames included, which take no mouse input of their own).
int ControlAt(HWND dialog, POINT client) {
    // Walks the children in Z order, skipping hidden ones, and returns the first whose rectangle
    // holds the point. With overlapping controls the topmost one wins. The result is 0 when no
    // child holds the point.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r;
        GetWindowRect(child, &r);
        // Window rectangles come back in screen coordinates. Mapping both corners into the dialog
        // makes them comparable with the client point.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
        // Ids are cut to a signed 16-bit value here, as everywhere in this file. The same control
        // therefore reports the same id on every path that delivers it.
        if (PtInRect(&r, client)) return int(short(GetDlgCtrlID(child)));
    }
    return 0;
}

void Command(Dialog *d, WPARAM wp, LPARAM lp) {
    // WM_COMMAND carries the id in the low word of wp and the notification code in the high word.
    // lp holds the sending control, or null.
    int id = int(short(LOWORD(wp)));
    int code = HIWORD(wp);
    HWND control = reinterpret_cast<HWND>(lp);
    if (!control) {  // a key (Enter, Escape) or a menu
        Deliver(d, Event::kClicked, id);
        return;
    }
    // The control's kind decides what each notification code means. Kinds not listed here, and
    // codes not listed for a kind, produce no event.
    switch (Window(control).Kind()) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultButton:
    case ControlKind::kOwnerDrawButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
        if (code == BN_CLICKED) Deliver(d, Event::kClicked, id);
        // A button double click becomes kDoubleClicked only when the dialog handles that event for
        // this id. Otherwise it is delivered as a second kClicked, so a dialog that only handles
        // clicks still sees both presses.
        if (code == BN_DOUBLECLICKED)
            Deliver(d, d->Handles(Event::kDoubleClicked, id) ? Event::kDoubleClicked : Event::kClicked, id);
        break;
    case ControlKind::kEdit:
        if (code == EN_CHANGE) Deliver(d, Event::kEditChanged, id);
        break;
    case ControlKind::kComboBox:
    case ControlKind::kDropList:
        if (code == CBN_SELCHANGE) Deliver(d, Event::kSelectionChanged, id);
        if (code == CBN_EDITCHANGE) Deliver(d, Event::kEditChanged, id);
        if (code == CBN_DBLCLK) Deliver(d, Event::kDoubleClicked, id);
        break;
    case ControlKind::kListBox:
        if (code == LBN_SELCHANGE) Deliver(d, Event::kSelectionChanged, id);
        if (code == LBN_DBLCLK) Deliver(d, Event::kDoubleClicked, id);
        break;
    case ControlKind::kLabel:
    case ControlKind::kFrame:
    case ControlKind::kPicture:
        if (code == STN_CLICKED) Deliver(d, Event::kClicked, id);
        if (code == STN_DBLCLK) Deliver(d, Event::kDoubleClicked, id);
        break;
    default: break;
    }
}

INT_PTR CALLBACK DialogProcedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        // At WM_INITDIALOG, lp is the init parameter that RunModal passed, which is the Dialog
        // itself. Storing it before DispatchInit lets the init handlers and every later message
        // find the dialog.
        auto *d = reinterpret_cast<Dialog *>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        // The returned value tells Windows whether to give the default control the focus.
        // DispatchInit returns false when it has placed the focus itself.
        BOOL focus = d->DispatchInit(hwnd) ? TRUE : FALSE;
        // An end requested during init is carried out here, once the window exists. This lets a
        // dialog close before it is ever shown.
        if (d->EndRequested()) ::EndDialog(hwnd, d->EndResult());
        return focus;
    }
    Dialog *d = DialogOf(hwnd);
    if (!d) return FALSE;
    switch (message) {
    // Every WM_COMMAND is reported as handled, whether or not Command produced an event.
    case WM_COMMAND: Command(d, wp, lp); return TRUE;
    case WM_DRAWITEM: {
        auto *item = reinterpret_cast<DRAWITEMSTRUCT *>(lp);
        // The DC belongs to the control being drawn, so it is only borrowed. Reset on a kBorrowed
        // context neither releases nor deletes it.
        DeviceContext dc = DeviceContext::Borrow(reinterpret_cast<DcObject *>(item->hDC));
        DrawItemInfo info;
        info.id = int(short(item->CtlID));
        info.dc = &dc;
        info.rect = {int(item->rcItem.left), int(item->rcItem.top), int(item->rcItem.right), int(item->rcItem.bottom)};
        info.selected = (item->itemState & ODS_SELECTED) != 0;
        info.focused = (item->itemState & ODS_FOCUS) != 0;
        info.disabled = (item->itemState & ODS_DISABLED) != 0;
        d->DispatchDrawItem(info);
        return TRUE;
    }
    case WM_PAINT: {
        // the dialog's own background first; the frames it draws into are
        // transparent, so what it paints there stays
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint with nothing between them validate the update region, so
        // WM_PAINT stops repeating, and they erase the background. DispatchPaint then draws on top
        // of that background.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        d->DispatchPaint();
        return TRUE;
    }
    case WM_SETCURSOR: {
        HWND child = reinterpret_cast<HWND>(wp);
        // wp is the window under the cursor, and the high word of lp is the mouse message that
        // caused the cursor query. Only moves over a child become kMouseOver. Returning FALSE
        // leaves the cursor shape to default handling.
        if (child != hwnd && HIWORD(lp) == WM_MOUSEMOVE) Deliver(d, Event::kMouseOver, int(short(GetDlgCtrlID(child))));
        return FALSE;
    }
    case WM_CONTEXTMENU: {
        // The coordinates are read as signed 16-bit values, so points on monitors left of or above
        // the primary one stay negative.
        POINT screen{short(LOWORD(lp)), short(HIWORD(lp))};
        POINT client = screen;
        ScreenToClient(hwnd, &client);
        // The control is found from the client point, but the event carries the screen point,
        // which is where a menu would be placed.
        Deliver(d, Event::kContextMenu, ControlAt(hwnd, client), {int(screen.x), int(screen.y)});
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT client{short(LOWORD(lp)), short(HIWORD(lp))};
        // These clicks reach the dialog itself when no input-taking control is under the mouse.
        // ControlAt still names the label or frame under the point, or 0.
        Deliver(d, message == WM_LBUTTONDOWN ? Event::kLeftButtonDown : Event::kLeftButtonDoubleClick,
                ControlAt(hwnd, client), {int(client.x), int(client.y)});
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        HWND control = reinterpret_cast<HWND>(lp);
        // Only an up-down control's SB_THUMBPOSITION becomes kSpinChanged, with the new position
        // from the high word of wp as its value. Scroll bars and other codes are left to default
        // handling.
        if (control && Window(control).Kind() == ControlKind::kUpDown && LOWORD(wp) == SB_THUMBPOSITION)
            Deliver(d, Event::kSpinChanged, int(short(GetDlgCtrlID(control))), {}, int(short(HIWORD(wp))));
        return FALSE;
    }
    // DispatchDestroy runs while the window still exists. Returning FALSE lets default processing
    // continue.
    case WM_DESTROY: d->DispatchDestroy(); return FALSE;
    default: return FALSE;
    }
}

}  // namespace

namespace backend {

int RunModal(Dialog &dialog) {
    // A function-local static is initialised only once per process. The up-down and standard
    // control classes are therefore registered before the first dialog and never again. The result
    // is discarded.
    static bool controlsReady = [] {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    (void)controlsReady;
    HINSTANCE module = win32::AsModule(CurrentResourceModule());
    // A missing template in the current resource module gives a plain -1 before any window is
    // made. Type 5 is the same dialog resource type that LoadDialogTemplate uses.
    if (!FindResourceW(module, MAKEINTRESOURCEW(dialog.TemplateId()), MAKEINTRESOURCEW(5))) return -1;
    // The Dialog's address travels as the init parameter and comes back as lp in WM_INITDIALOG.
    // The call blocks until EndDialog, so the dialog must outlive it; its result is the value
    // given to EndDialog.
    INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(dialog.TemplateId()),
                                     win32::AsWindow(dialog.ParentHandle()), DialogProcedure,
                                     reinterpret_cast<LPARAM>(&dialog));
    return int(result);
}

void EndModal(Dialog &dialog, int result) {
    // EndModal acts only while the dialog's handle is a live window. Afterwards it does nothing.
    if (HWND h = win32::AsWindow(dialog.Handle())) ::EndDialog(h, result);
}

std::vector<int> RadioGroup(WindowHandle dialog, int firstId) {
    // from the first button to the next control that starts a group; other
    // controls in between are passed over
    std::vector<int> ids;
    HWND d = win32::AsWindow(dialog);
    // The result is empty when the dialog handle is not a live window, when the id names no
    // control, or when that control is not a radio button.
    HWND first = d ? GetDlgItem(d, firstId) : nullptr;
    if (!first || Window(first).Kind() != ControlKind::kRadioButton) return ids;
    ids.push_back(firstId);
    for (HWND w = GetWindow(first, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
        // A control with WS_GROUP ends the group. The first button's own WS_GROUP is never tested,
        // because the walk starts at the window after it.
        if (GetWindowLongW(w, GWL_STYLE) & WS_GROUP) break;
        if (Window(w).Kind() == ControlKind::kRadioButton) ids.push_back(int(short(GetDlgCtrlID(w))));
    }
    return ids;
}

WindowHandle DialogItem(WindowHandle dialog, int id) {
    HWND d = win32::AsWindow(dialog);
    return d ? GetDlgItem(d, id) : nullptr;
}

WindowHandle AddControl(WindowHandle dialog, const ControlTemplate &control) {
    HWND d = win32::AsWindow(dialog);
    if (!d) return nullptr;
    RECT r = {control.x, control.y, control.x + control.width, control.y + control.height};
    // Template coordinates are dialog units, and MapDialogRect turns them into pixels with the
    // dialog's font. For example, a width of 50 with a horizontal base unit of 8 pixels becomes
    // 50*8/4 = 100 pixels.
    MapDialogRect(d, &r);
    // The class name is widened from the ANSI code page and the text from kTextCodePage, mirroring
    // how LoadDialogTemplate narrowed them. The control id travels in the menu parameter, as
    // Windows expects for child windows.
    HWND child = CreateWindowExW(control.exStyle, win32::Widen(control.className, CP_ACP).c_str(),
                                 win32::Widen(control.text, win32::kTextCodePage).c_str(),
                                 control.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, d,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(d, GWLP_HINSTANCE)), nullptr);
    if (!child) return nullptr;
    // the dialog's own font, as the template's controls have it
    SendMessageW(child, WM_SETFONT, SendMessageW(d, WM_GETFONT, 0, 0), TRUE);
    return child;
}

}  // namespace backend
}  // namespace ui
