// Windows and controls of the simulated window system.
#include "platform/ui/simulated/window_sim.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "platform/ui/simulated/objects.h"
#include "platform/text_convert.h"

namespace ui {
namespace sim {

namespace {

// This set holds the live windows. A window enters it through CreateDialogWindow or
// AddControlWindow and leaves it through ForgetWindow. FromHandle looks a handle up here before it
// is ever dereferenced.
std::set<const SimWindow *> &Registry() {
    static std::set<const SimWindow *> live;
    return live;
}

// Registers a window and then its whole subtree, depth first.
void RegisterTree(SimWindow *w) {
    Registry().insert(w);
    for (auto &c : w->children) RegisterTree(c.get());
}

// Compares byte by byte with tolower. The cast to unsigned char keeps bytes above 127 from
// reaching tolower as negative values.
bool SameAscii(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// These are the kinds that keep an item list and a selection; the list operations of Window do
// nothing for any other kind.
bool IsList(const SimWindow *w) {
    return w->kind == ControlKind::kListBox || w->kind == ControlKind::kComboBox || w->kind == ControlKind::kDropList;
}

bool IsButtonWithCheck(const SimWindow *w) {
    return w->kind == ControlKind::kCheckBox || w->kind == ControlKind::kRadioButton;
}

// A change the program makes to an edit control is reported to the dialog,
// as Windows does.
void NotifyEditChanged(SimWindow *w) {
    // Only an edit control whose parent has a dialog object reports a change; a dialog window or
    // an orphan control reports nothing.
    if (w->kind != ControlKind::kEdit || !w->parent || !w->parent->dialog) return;
    EventInfo info;
    info.event = Event::kEditChanged;
    info.id = w->id;
    w->parent->dialog->DispatchEvent(info);
}

}  // namespace

void UpdateBuddy(SimWindow *updown) {
    // an up-down control that takes the control before it as its buddy and
    // writes its position there
    const uint32_t autoBuddy = 0x10, setBuddyInt = 0x2;
    // Both the auto-buddy and set-buddy-int bits must be set; with either one alone, nothing is
    // written.
    if (!updown->parent || (updown->style & (autoBuddy | setBuddyInt)) != (autoBuddy | setBuddyInt)) return;
    SimWindow *previous = nullptr;
    // The buddy is the sibling just before the up-down in its parent's child order, so an up-down
    // that is the first child has no buddy.
    for (auto &c : updown->parent->children) {
        if (c.get() == updown) break;
        previous = c.get();
    }
    if (!previous) return;
    // The buddy's text is replaced by the decimal position, so 42 becomes "42", and the change is
    // reported as a program edit.
    previous->text = std::to_string(updown->position);
    NotifyEditChanged(previous);
}

int DialogUnitsToPixelsX(int units) { return (units * 6 + (units >= 0 ? 2 : -2)) / 4; }
// Same rounding at 12 pixels per 8 units: 5 units are 7.5 pixels and give (60 + 4) / 8 = 8.
int DialogUnitsToPixelsY(int units) { return (units * 12 + (units >= 0 ? 4 : -4)) / 8; }

SimWindow *FromHandle(WindowHandle handle) {
    auto *w = static_cast<SimWindow *>(handle);
    // The pointer is only compared against the registry before use, so any value may be passed. A
    // null handle short-circuits to null.
    return w && Registry().count(w) ? w : nullptr;
}

WindowHandle HandleOf(SimWindow *window) { return window; }

SimWindow *TopLevel(SimWindow *window) {
    while (window && window->parent) window = window->parent;
    return window;
}

Rect SurfaceRect(const SimWindow *window) {
    // A dialog's rect is in screen coordinates, so its surface rect starts at its own origin. A
    // control's rect is already relative to the dialog's client area, which is the surface.
    if (!window->parent) return {0, 0, window->rect.Width(), window->rect.Height()};
    return window->rect;
}

namespace {

std::unique_ptr<SimWindow> MakeControlWindow(SimWindow *dialog, const ControlTemplate &c) {
    auto child = std::make_unique<SimWindow>();
    child->parent = dialog;
    child->id = c.id;
    child->className = c.className;
    child->style = c.style;
    child->kind = ClassifyControl(c.className, c.style);
    child->text = c.text;
    // A control without the visible bit in its template style starts hidden, and one with the
    // disabled bit starts disabled.
    child->enabled = (c.style & kWsDisabled) == 0;
    child->visible = (c.style & kWsVisible) != 0;
    // Template values are dialog units. Position and size are rounded separately, so x 7 with
    // width 10 gives left 11 and right 11 + 15 = 26.
    int x = DialogUnitsToPixelsX(c.x), y = DialogUnitsToPixelsY(c.y);
    child->rect = {x, y, x + DialogUnitsToPixelsX(c.width), y + DialogUnitsToPixelsY(c.height)};
    // These kinds start with needsPaint false. The others start true and are cleared the first
    // time OwnerDraw visits them.
    if (child->kind == ControlKind::kListBox || child->kind == ControlKind::kComboBox ||
        child->kind == ControlKind::kDropList || child->kind == ControlKind::kLabel ||
        child->kind == ControlKind::kFrame || child->kind == ControlKind::kGroupBox ||
        child->kind == ControlKind::kPicture)
        child->needsPaint = false;
    return child;
}

}  // namespace

SimWindow *AddControlWindow(SimWindow *dialog, const ControlTemplate &control) {
    // The new control is registered together with any children, and the dialog is flagged, but
    // nothing is painted here.
    dialog->children.push_back(MakeControlWindow(dialog, control));
    SimWindow *added = dialog->children.back().get();
    RegisterTree(added);
    dialog->needsPaint = true;
    return added;
}

std::unique_ptr<SimWindow> CreateDialogWindow(const DialogTemplate &tpl, Dialog *dialog) {
    auto win = std::make_unique<SimWindow>();
    win->dialog = dialog;
    win->id = tpl.id;
    win->kind = ControlKind::kDialog;
    win->className = "#32770";
    win->style = tpl.style;
    win->text = tpl.caption;
    win->rect = {0, 0, DialogUnitsToPixelsX(tpl.width), DialogUnitsToPixelsY(tpl.height)};
    // The surface is sized and filled with the button-face colour at creation, so it has pixels
    // before the first PaintDialog.
    win->surface.Resize(win->rect.Width(), win->rect.Height(), SystemColour(kSysColourButtonFace));
    for (const ControlTemplate &c : tpl.controls) win->children.push_back(MakeControlWindow(win.get(), c));
    // All controls are built first, so this one call registers the dialog and every control
    // together.
    RegisterTree(win.get());
    return win;
}

// Children leave the registry before their parent. The objects stay alive with their owner; only
// lookups through FromHandle stop finding them.
void ForgetWindow(SimWindow *window) {
    if (!window) return;
    for (auto &c : window->children) ForgetWindow(c.get());
    Registry().erase(window);
}

namespace {

// Draws a control's outline and what it shows, as far as pixels go: the
// texts are on the console, not in the picture.
void PaintControl(SimWindow *dialog, SimWindow *c) {
    if (!c->visible) return;
    Target t;
    t.surface = &dialog->surface;
    // Drawing is clipped to the whole surface. The control's rect is used as it stands, because it
    // is already in surface coordinates.
    t.clip = {0, 0, dialog->surface.width, dialog->surface.height};
    const Rect &r = c->rect;
    const Colour dark = Rgb(160, 160, 160), light = 0xFFFFFF, black = 0;
    // Draws a one-pixel outline inside the rect. Right and bottom lie outside the rect, so the
    // lines run on right - 1 and bottom - 1. An empty or inverted rect draws nothing.
    auto frame = [&](Colour colour) {
        if (r.Width() <= 0 || r.Height() <= 0) return;
        DrawLine(t, r.left, r.top, r.right - 1, r.top, colour, Rop2::kCopyPen);
        DrawLine(t, r.right - 1, r.top, r.right - 1, r.bottom - 1, colour, Rop2::kCopyPen);
        DrawLine(t, r.right - 1, r.bottom - 1, r.left, r.bottom - 1, colour, Rop2::kCopyPen);
        DrawLine(t, r.left, r.bottom - 1, r.left, r.top, colour, Rop2::kCopyPen);
    };
    switch (c->kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultButton:
        // A default button gets a black outline; other push buttons get a grey one.
        frame(c->kind == ControlKind::kDefaultButton ? black : dark);
        if (c->image) {
            int w = 0, h = 0;
            BitmapSize(c->image, &w, &h);
            // The image is centred and not cut to the button's rect. For example, a 20 by 10 image
            // in a 30 by 30 button starts 5 pixels in from the left and 10 from the top.
            int x0 = r.left + (r.Width() - w) / 2, y0 = r.top + (r.Height() - h) / 2;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) t.Plot(x0 + x, y0 + y, c->image->surface.At(x, y), Rop2::kCopyPen);
        }
        break;
    case ControlKind::kEdit:
    case ControlKind::kListBox:
    case ControlKind::kComboBox:
    case ControlKind::kDropList:
        // A disabled input control is filled with the button-face colour instead of white.
        FillRectangle(t, r.left, r.top, r.right, r.bottom, c->enabled ? light : SystemColour(kSysColourButtonFace),
                      Rop2::kCopyPen);
        frame(dark);
        break;
    case ControlKind::kGroupBox:
    case ControlKind::kFrame:
    case ControlKind::kUpDown: frame(dark); break;
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton: {
        // The box is at most 10 pixels square and centred vertically. Any nonzero check state
        // fills the inner square, so indeterminate looks the same as on.
        int side = std::min(r.Height(), 10);
        int top = r.top + (r.Height() - side) / 2;
        FillRectangle(t, r.left, top, r.left + side, top + side, light, Rop2::kCopyPen);
        if (c->check) FillRectangle(t, r.left + 3, top + 3, r.left + side - 3, top + side - 3, black, Rop2::kCopyPen);
        break;
    }
    default: break;
    }
}

void OwnerDraw(SimWindow *dialog, SimWindow *c) {
    // The flag is cleared before any early return, so every control visited counts as painted even
    // when it draws nothing.
    c->needsPaint = false;
    if (!c->visible || c->kind != ControlKind::kOwnerDrawButton || !dialog->dialog) return;
    DeviceContext dc = DeviceContext::ForWindow(HandleOf(c));
    DrawItemInfo info;
    info.id = c->id;
    info.dc = &dc;
    // The owner is given a device context for the control itself, with a rect at the control's own
    // origin.
    info.rect = {0, 0, c->rect.Width(), c->rect.Height()};
    info.focused = c->focused;
    info.disabled = !c->enabled;
    dialog->dialog->DispatchDrawItem(info);
}

}  // namespace

// The order matters. The surface is cleared, the stock controls are drawn, owner-drawn buttons
// then draw over them, and the dialog's own paint handler runs last.
void PaintDialog(SimWindow *dialog) {
    dialog->surface.Resize(dialog->rect.Width(), dialog->rect.Height(), SystemColour(kSysColourButtonFace));
    for (auto &c : dialog->children) PaintControl(dialog, c.get());
    for (auto &c : dialog->children) OwnerDraw(dialog, c.get());
    if (dialog->dialog) dialog->dialog->DispatchPaint();
}

void PaintPending(SimWindow *dialog) {
    // Only controls flagged by Invalidate or SetFocus are redrawn. The registry check skips a
    // control that has been forgotten but is still in the list.
    for (auto &c : dialog->children)
        if (c->needsPaint && FromHandle(HandleOf(c.get()))) OwnerDraw(dialog, c.get());
}

namespace {
// Produces a one-line quoted form: carriage returns are dropped, newlines become backslash-n, and
// double quotes are escaped with a backslash.
std::string Quote(const std::string &text) {
    std::string q = "\"";
    for (char ch : text) {
        if (ch == '\r') continue;
        if (ch == '\n')
            q += "\\n";
        else if (ch == '"')
            q += "\\\"";
        else
            q += ch;
    }
    return q + "\"";
}
}  // namespace

std::string DescribeControl(const SimWindow *c) {
    char head[32];
    // The line starts with the id right-aligned in six columns, followed by a space.
    std::snprintf(head, sizeof head, "%6d ", c->id);
    std::string line = head;
    std::string kind = ControlKindName(c->kind);
    // The kind name is padded to 14 columns: a 4-letter name gets 10 spaces, and a name of 14 or
    // more letters gets a single space.
    line += kind + std::string(kind.size() < 14 ? 14 - kind.size() : 1, ' ');
    if (c->kind == ControlKind::kUpDown) {
        line += std::to_string(c->position) + " (" + std::to_string(c->low) + ".." + std::to_string(c->high) + ")";
    } else if (c->kind == ControlKind::kListBox || c->kind == ControlKind::kDropList) {
        line += "selected " + std::to_string(c->selection) + ":";
    } else {
        line += Quote(c->text);
    }
    // A combo box shows both its quoted text and its selection, so the selection follows the text.
    if (c->kind == ControlKind::kComboBox) line += " selected " + std::to_string(c->selection) + ":";
    if (IsList(c)) {
        const std::size_t shown = 50;
        // At most 50 items are listed; a longer list ends with its total count.
        for (std::size_t i = 0; i < c->items.size() && i < shown; ++i) line += (i ? ", " : " ") + Quote(c->items[i]);
        if (c->items.size() > shown) line += ", ... (" + std::to_string(c->items.size()) + " items)";
    }
    // A check of 1 is shown as on, 2 as indeterminate, and anything else as off.
    if (IsButtonWithCheck(c)) line += c->check == 1 ? " on" : (c->check == 2 ? " indeterminate" : " off");
    if (c->kind == ControlKind::kEdit && (c->style & 0x0800u)) line += " read-only";
    if (c->kind == ControlKind::kEdit && c->selEnd > c->selStart)
        line += " selection " + std::to_string(c->selStart) + ".." + std::to_string(c->selEnd);
    if (!c->enabled) line += " disabled";
    if (!c->visible) line += " hidden";
    return line;
}

}  // namespace sim

// ---- the Window operations ---------------------------------------------------

using sim::FromHandle;
using sim::SimWindow;

bool Window::IsValid() const { return FromHandle(handle_) != nullptr; }

int Window::Id() const {
    SimWindow *w = FromHandle(handle_);
    return w ? w->id : 0;
}

ControlKind Window::Kind() const {
    SimWindow *w = FromHandle(handle_);
    return w ? w->kind : ControlKind::kUnknown;
}

Window Window::Parent() const {
    SimWindow *w = FromHandle(handle_);
    return Window(w && w->parent ? sim::HandleOf(w->parent) : nullptr);
}

void Window::SetText(const std::string &text) {
    SimWindow *w = FromHandle(handle_);
    if (!w) return;
    w->text = text;
    // An edit control's selection collapses to position 0, and the change is reported; other kinds
    // only take the text.
    if (w->kind == ControlKind::kEdit) {
        w->selStart = w->selEnd = 0;
        sim::NotifyEditChanged(w);
    }
}

// The console shows texts in the host's code page: a text of another code
// page (the GBK captions) is stored converted, as the host would show it.
void Window::SetText(const std::string &text, int codePage) {
    SetText(ConvertCodePage(text, codePage, HostCodePage()));
}

// A drop list has no text of its own. Its text is the selected item, or empty when there is no
// valid selection.
std::string Window::Text() const {
    SimWindow *w = FromHandle(handle_);
    if (!w) return "";
    if (w->kind == ControlKind::kDropList)
        return w->selection >= 0 && std::size_t(w->selection) < w->items.size() ? w->items[std::size_t(w->selection)]
                                                                                  : "";
    return w->text;
}

void Window::Enable(bool enable) {
    if (SimWindow *w = FromHandle(handle_)) w->enabled = enable;
}

bool Window::IsEnabled() const {
    SimWindow *w = FromHandle(handle_);
    return w && w->enabled;
}

// Showing or hiding a control repaints its whole dialog at once; for a dialog, only its flag
// changes.
void Window::Show(bool show) {
    if (SimWindow *w = FromHandle(handle_)) {
        w->visible = show;
        if (w->parent) sim::PaintDialog(sim::TopLevel(w));
    }
}

bool Window::IsVisible() const {
    SimWindow *w = FromHandle(handle_);
    // A control counts as visible only while its dialog is visible too.
    return w && w->visible && (!w->parent || w->parent->visible);
}

void Window::SetFocus() {
    SimWindow *w = FromHandle(handle_);
    if (!w) return;
    SimWindow *top = sim::TopLevel(w);
    // Focus is exclusive among the dialog's controls. Any owner-drawn button that loses focus, or
    // this one if it gains it, is flagged to redraw.
    for (auto &c : top->children) {
        if (c->focused && c->kind == ControlKind::kOwnerDrawButton) c->needsPaint = true;
        c->focused = false;
    }
    w->focused = true;
    if (w->kind == ControlKind::kOwnerDrawButton) w->needsPaint = true;
}

bool Window::HasFocus() const {
    SimWindow *w = FromHandle(handle_);
    return w && w->focused;
}

Rect Window::ClientRect() const {
    SimWindow *w = FromHandle(handle_);
    // A non-null handle that is not in the registry is treated as a host window and measured as a
    // fixed 1280 by 1024 screen. A null handle gives an empty rect.
    if (!w) {
        // a window of the host (its main window): the simulated screen
        return handle_ ? Rect{0, 0, 1280, 1024} : Rect{};
    }
    return {0, 0, w->rect.Width(), w->rect.Height()};
}

Rect Window::ScreenRect() const {
    SimWindow *w = FromHandle(handle_);
    if (!w) return ClientRect();
    Rect r = w->rect;
    // A control's rect is shifted by its dialog's screen origin; a dialog's rect is already in
    // screen coordinates.
    if (w->parent) r.Offset(w->parent->rect.left, w->parent->rect.top);
    return r;
}

Rect Window::RectInParent() const {
    SimWindow *w = FromHandle(handle_);
    return w ? w->rect : Rect{};
}

void Window::Move(const Rect &rect, bool) {
    SimWindow *w = FromHandle(handle_);
    if (!w) return;
    // An inverted rect collapses to zero size, and sizes are capped at 32767 pixels, so {10, 10,
    // 5, 40} becomes {10, 10, 10, 40}. The whole dialog then repaints.
    Rect r = rect;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    const int limit = 32767;
    r.right = std::min(r.right, r.left + limit);
    r.bottom = std::min(r.bottom, r.top + limit);
    w->rect = r;
    SimWindow *top = sim::TopLevel(w);
    sim::PaintDialog(top);
}

void Window::Invalidate() {
    SimWindow *w = FromHandle(handle_);
    if (!w) return;
    // Only owner-drawn buttons are flagged, and invalidating a dialog flags all of its owner-drawn
    // buttons. Nothing is drawn until Update or PaintPending runs.
    if (w->kind == ControlKind::kOwnerDrawButton) w->needsPaint = true;
    if (!w->parent)
        for (auto &c : w->children)
            if (c->kind == ControlKind::kOwnerDrawButton) c->needsPaint = true;
}

void Window::Update() {
    SimWindow *w = FromHandle(handle_);
    if (w) sim::PaintPending(sim::TopLevel(w));
}

void Window::SetCheck(int state) {
    SimWindow *w = FromHandle(handle_);
    // The state is clamped to 0..2, so 5 is stored as 2; kinds other than check boxes and radio
    // buttons ignore it.
    if (w && sim::IsButtonWithCheck(w)) w->check = state < 0 ? 0 : (state > 2 ? 2 : state);
}

int Window::Check() const {
    SimWindow *w = FromHandle(handle_);
    return w && sim::IsButtonWithCheck(w) ? w->check : 0;
}

Bitmap Window::SetImage(Bitmap bitmap) {
    SimWindow *w = FromHandle(handle_);
    if (!w) return nullptr;
    Bitmap old = w->image;
    // The previous image is returned, not deleted here.
    w->image = bitmap;
    if (w->parent) sim::PaintDialog(sim::TopLevel(w));
    return old;
}

int Window::AddString(const std::string &text) {
    SimWindow *w = FromHandle(handle_);
    if (!w || !sim::IsList(w)) return -1;
    // Appends without sorting and returns the new index.
    w->items.push_back(text);
    return int(w->items.size()) - 1;
}

int Window::InsertString(int index, const std::string &text) {
    SimWindow *w = FromHandle(handle_);
    if (!w || !sim::IsList(w)) return -1;
    // An out-of-range index, including -1, appends at the end.
    if (index < 0 || std::size_t(index) > w->items.size()) index = int(w->items.size());
    w->items.insert(w->items.begin() + index, text);
    // The selection follows its item: with selection 2, inserting at 1 moves it to 3. A selection
    // of -1 is never moved.
    if (w->selection >= index) ++w->selection;
    return index;
}

int Window::DeleteString(int index) {
    SimWindow *w = FromHandle(handle_);
    if (!w || !sim::IsList(w) || index < 0 || std::size_t(index) >= w->items.size()) return -1;
    w->items.erase(w->items.begin() + index);
    // Deleting the selected item clears the selection, and deleting an item before it shifts it
    // down. The return value is the remaining count.
    if (w->selection == index)
        w->selection = -1;
    else if (w->selection > index)
        --w->selection;
    return int(w->items.size());
}

void Window::ResetContent() {
    SimWindow *w = FromHandle(handle_);
    if (!w || !sim::IsList(w)) return;
    w->items.clear();
    w->selection = -1;
    // A combo box's edit text is cleared along with its list.
    if (w->kind == ControlKind::kComboBox) w->text.clear();
}

int Window::Count() const {
    SimWindow *w = FromHandle(handle_);
    return w && sim::IsList(w) ? int(w->items.size()) : 0;
}

int Window::CurrentSelection() const {
    SimWindow *w = FromHandle(handle_);
    return w && sim::IsList(w) ? w->selection : -1;
}

int Window::SetCurrentSelection(int index) {
    SimWindow *w = FromHandle(handle_);
    if (!w || !sim::IsList(w)) return -1;
    // An out-of-range index, including -1, clears the selection and returns -1. For a combo box,
    // the chosen item is copied into its text.
    if (index < 0 || std::size_t(index) >= w->items.size()) {
        w->selection = -1;
        return -1;
    }
    w->selection = index;
    if (w->kind == ControlKind::kComboBox) w->text = w->items[std::size_t(index)];
    return index;
}

std::string Window::ItemText(int index) const {
    SimWindow *w = FromHandle(handle_);
    if (!w || !sim::IsList(w) || index < 0 || std::size_t(index) >= w->items.size()) return "";
    return w->items[std::size_t(index)];
}

int Window::FindStringExact(const std::string &text) const {
    SimWindow *w = FromHandle(handle_);
    if (!w || !sim::IsList(w)) return -1;
    // Returns the first match in list order, compared case-insensitively per byte, or -1 when
    // nothing matches.
    for (std::size_t i = 0; i < w->items.size(); ++i)
        if (sim::SameAscii(w->items[i], text)) return int(i);
    return -1;
}

void Window::SetSelection(int start, int end) {
    SimWindow *w = FromHandle(handle_);
    if (!w || (w->kind != ControlKind::kEdit && w->kind != ControlKind::kComboBox)) return;
    int length = int(w->text.size());
    if (start < 0) {
        w->selStart = w->selEnd = 0;  // -1 takes the selection away
        return;
    }
    // A negative or too-large end means the end of the text. Start is capped at the length and the
    // pair is swapped if reversed, so on "hello" the pair (5, 2) gives 2..5 and (1, -1) gives
    // 1..5.
    if (end < 0 || end > length) end = length;
    if (start > length) start = length;
    if (start > end) std::swap(start, end);
    w->selStart = start;
    w->selEnd = end;
}

void Window::GetSelection(int *start, int *end) const {
    SimWindow *w = FromHandle(handle_);
    if (start) *start = w ? w->selStart : 0;
    if (end) *end = w ? w->selEnd : 0;
}

void Window::ReplaceSelection(const std::string &text) {
    SimWindow *w = FromHandle(handle_);
    if (!w || (w->kind != ControlKind::kEdit && w->kind != ControlKind::kComboBox)) return;
    int length = int(w->text.size());
    // The stored selection is clamped to the current text. The caret then sits after the inserted
    // text: "hello" with 1..3 replaced by "XY" gives "hXYlo" with the caret at 3.
    int s = std::min(std::max(w->selStart, 0), length), e = std::min(std::max(w->selEnd, s), length);
    w->text.replace(std::size_t(s), std::size_t(e - s), text);
    w->selStart = w->selEnd = s + int(text.size());
    // Only an edit control reports the change; a combo box changes without a report.
    sim::NotifyEditChanged(w);
}

void Window::ScrollCaret() {}

void Window::SetRange(int low, int high) {
    SimWindow *w = FromHandle(handle_);
    if (!w || w->kind != ControlKind::kUpDown) return;
    // The bounds are stored as given, even when reversed; SetPosition orders them itself.
    w->low = low;
    w->high = high;
}

void Window::GetRange(int *low, int *high) const {
    SimWindow *w = FromHandle(handle_);
    if (low) *low = w ? w->low : 0;
    if (high) *high = w ? w->high : 0;
}

int Window::SetPosition(int position) {
    SimWindow *w = FromHandle(handle_);
    if (!w || w->kind != ControlKind::kUpDown) return 0;
    int old = w->position;
    // The position is clamped to the range in either order, so a range of 10..0 given 15 stores
    // 10. The buddy is then updated, and the old position is returned.
    int lo = std::min(w->low, w->high), hi = std::max(w->low, w->high);
    w->position = std::min(std::max(position, lo), hi);
    sim::UpdateBuddy(w);
    return old;
}

int Window::Position() const {
    SimWindow *w = FromHandle(handle_);
    return w && w->kind == ControlKind::kUpDown ? w->position : 0;
}

}  // namespace ui
