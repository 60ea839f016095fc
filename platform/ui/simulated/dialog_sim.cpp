// The simulated window system's modal loop: a dialog is shown on the console
// as text (its title and, for every control, id, kind, text and state), the
// user's actions are read as lines:
//
//   click ID [x,y]        press a button (or the left button on a control, at
//                         x,y inside it)
//   dblclick ID [N|x,y]   double-click a list item N, a button or a point
//   set ID TEXT           type a text into an edit or combo box (a number
//                         into an up-down control)
//   select ID N           choose item N of a list or combo box
//   check ID on|off       set a check box or radio button
//   rclick ID x,y         the right button at x,y inside a control; the popup
//                         menu it opens takes "menu TEXT"
//   hover ID              move the mouse over a control
//   ok, cancel            the Enter and Escape keys
//   show                  print the whole dialog again
//   png ID PATH           save the pixels of the dialog (ID 0) or a control
//   ?  (or help)          list these actions and what each control takes
//
// After an action the controls that changed are printed again. When the
// input ends the dialog is cancelled.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frame/sds.h"
#include "platform/ui/dialog.h"
#include "platform/ui/png.h"
#include "platform/ui/resources.h"
#include "platform/ui/simulated/console.h"
#include "platform/ui/simulated/window_sim.h"
#include "platform/ui/module_state.h"

namespace ui {
namespace sim {

namespace {

// Console over the host's command line. Print passes the text through "%s", so percent signs in it
// are not read as format directives. ReadLine fails whenever sds_getstring does not return RTNORM.
class HostConsole : public Console {
public:
    void Print(const std::string &text) override { sds_printf("%s", text.c_str()); }
    bool ReadLine(const std::string &prompt, std::string *line) override {
        // One byte beyond SDS_MAX_STRING, zero-filled, with that last byte forced to zero, so the
        // copy into line always stops inside the buffer.
        char buffer[SDS_MAX_STRING + 1] = {};
        if (sds_getstring(1, prompt.c_str(), buffer) != RTNORM) return false;
        buffer[SDS_MAX_STRING] = '\0';
        *line = buffer;
        return true;
    }
};

// The console set by SetConsole, or null while the host's console is in use.
Console *customConsole = nullptr;

std::string Lower(std::string s) {
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string TrimBlanks(const std::string &s) {
    std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Splits off the first word of `rest`.
std::string NextWord(std::string *rest) {
    std::string s = TrimBlanks(*rest);
    std::size_t end = s.find_first_of(" \t");
    std::string word = s.substr(0, end);
    *rest = end == std::string::npos ? "" : TrimBlanks(s.substr(end));
    return word;
}

// Accepts only a whole decimal number. Empty text, trailing characters such as "12x" and values
// outside ±2147483647 fail, so callers can report the word as typed.
bool ParseInt(const std::string &s, int *value) {
    if (s.empty()) return false;
    char *end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end || v < -2147483647L || v > 2147483647L) return false;
    *value = int(v);
    return true;
}

// Splits at the first comma, so "3,4" and " 3 , 4 " both give (3,4); both halves must be whole
// numbers.
bool ParsePoint(const std::string &s, Point *p) {
    std::size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    return ParseInt(TrimBlanks(s.substr(0, comma)), &p->x) && ParseInt(TrimBlanks(s.substr(comma + 1)), &p->y);
}

std::string Title(const SimWindow *dialog) {
    return "Dialog " + std::to_string(dialog->id) + " \"" + dialog->text + "\"";
}

// One line for the title, then one per child in child order; PrintChanges compares two snapshots
// by index, so that order must not change between them.
std::vector<std::string> Snapshot(const SimWindow *dialog) {
    std::vector<std::string> lines;
    lines.push_back(Title(dialog));
    for (auto &c : dialog->children) lines.push_back(DescribeControl(c.get()));
    return lines;
}

void PrintWhole(const SimWindow *dialog) {
    std::string text = "\n" + Title(dialog);
    for (auto &c : dialog->children) text += "\n" + DescribeControl(c.get());
    CurrentConsole().Print(text);
}

// A line is printed when it differs from the old line at the same index, or lies past the end of
// the old snapshot; nothing is printed when nothing changed.
void PrintChanges(const std::vector<std::string> &before, const SimWindow *dialog) {
    std::vector<std::string> after = Snapshot(dialog);
    std::string text;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || before[i] != after[i]) text += "\n" + after[i];
    if (!text.empty()) CurrentConsole().Print(text);
}

// Turns one typed action into the control state changes and events it stands for, all delivered
// through the wrapped Dialog's DispatchEvent; controls are found by id among the dialog window's
// children.
class Driver {
public:
    Driver(Dialog &dialog, SimWindow *window) : dialog_(dialog), window_(window) {}

    // Runs one action line.
    void Run(const std::string &line) {
        std::string rest = line;
        std::string verb = Lower(NextWord(&rest));
        if (verb.empty()) return;
        // ok and cancel are sent as clicks on kIdOk and kIdCancel even when the dialog has no such
        // buttons, leaving the dialog's own handling to decide whether it ends.
        if (verb == "ok" || verb == "cancel") {
            Send(Event::kClicked, verb == "ok" ? kIdOk : kIdCancel);
            return;
        }
        if (verb == "show") {
            PrintWhole(window_);
            return;
        }
        if (verb == "?" || verb == "help") {
            PrintActions();
            return;
        }
        // Menu answers are read only by PopupMenu::Track while a menu is open, so one arriving
        // here is refused.
        if (verb == "menu") {
            Complain("\nNo menu is open.");
            return;
        }
        int id = 0;
        std::string idText = NextWord(&rest);
        if (!ParseInt(idText, &id)) {
            Complain("\nUnknown dialog action: " + line);
            return;
        }
        if (verb == "png") {
            // ID 0, or the dialog's own id, names the whole dialog; everything after the id,
            // spaces included, is taken as the path.
            SimWindow *target = id == 0 || id == window_->id ? window_ : Find(id);
            if (!target || rest.empty()) {
                Complain("\nUnknown dialog action: " + line);
                return;
            }
            // Pending paints run first so the file holds what the controls show now.
            PaintPending(window_);
            CurrentConsole().Print(SaveWindowPng(target, rest) ? "\nSaved " + rest : "\nCannot write " + rest);
            return;
        }
        SimWindow *c = Find(id);
        if (!c) {
            Complain("\nNo control " + idText + " in this dialog.");
            return;
        }
        // Hidden or disabled controls refuse every action before the verb is looked at, even an
        // unknown verb.
        if (!c->visible || !c->enabled) {
            Complain("\nControl " + idText + (c->visible ? " is disabled." : " is hidden."));
            return;
        }
        if (verb == "click")
            Click(c, rest);
        else if (verb == "dblclick")
            DoubleClick(c, rest);
        else if (verb == "set")
            SetText(c, rest);
        else if (verb == "select")
            Select(c, rest);
        else if (verb == "check")
            CheckBox(c, rest);
        else if (verb == "rclick")
            RightClick(c, rest);
        else if (verb == "hover")
            Send(Event::kMouseOver, c->id);
        else
            Complain("\nUnknown dialog action: " + line);
    }

private:
    // The actions, then each control with the action that works it.
    void PrintActions() {
        std::string text =
            "\nDialog actions (one a line; ID is a control's number):"
            "\n  click ID [x,y]        press a button, tick a box, or click a control (at x,y inside it)"
            "\n  dblclick ID [N|x,y]   double-click item N of a list, a button, or a point in a control"
            "\n  set ID TEXT           type TEXT into an edit or combo box (a number into an up-down)"
            "\n  select ID N           choose item N (counted from 0) of a list or combo box"
            "\n  check ID on|off       set a check box or radio button"
            "\n  rclick ID x,y         the right button inside a control; then menu TEXT picks from its menu"
            "\n  hover ID              move the mouse over a control"
            "\n  ok, cancel            the Enter and Escape keys"
            "\n  show                  print the whole dialog again"
            "\n  png ID PATH           save a picture of the dialog (ID 0) or of a control"
            "\n  ?                     this list"
            "\nControls:";
        // Hidden controls are left out; each listed line gives id, kind, caption and, when the
        // kind takes an action, the line to type with its arguments.
        for (auto &c : window_->children) {
            if (!c->visible) continue;
            const char *use = UseOf(c.get());
            // The id is padded to 6 columns and the kind name to 14; snprintf cuts anything beyond
            // the 48 bytes.
            char head[48];
            std::snprintf(head, sizeof head, "\n  %6d %-14s ", c->id, ControlKindName(c->kind));
            text += head;
            text += "\"" + Caption(c->text) + "\"";
            if (*use) text += std::string("  ") + use + " " + std::to_string(c->id) + Arguments(c.get());
            if (!c->enabled) text += "  (disabled)";
        }
        Complain(text);
    }

    // Line breaks become spaces and carriage returns are dropped, so each control stays on one
    // line of the list.
    static std::string Caption(const std::string &text) {
        std::string out;
        for (char ch : text)
            if (ch == '\n') out += ' ';
            else if (ch != '\r') out += ch;
        return out;
    }

    // The action a control of this kind answers to ("" for labels and frames).
    static const char *UseOf(const SimWindow *c) {
        switch (c->kind) {
        case ControlKind::kPushButton:
        case ControlKind::kDefaultButton:
        case ControlKind::kOwnerDrawButton: return "click";
        case ControlKind::kCheckBox:
        case ControlKind::kRadioButton: return "check";
        // An edit with style bit 0x0800 is refused by SetText as read-only, so no action is
        // offered for it.
        case ControlKind::kEdit: return c->style & 0x0800u ? "" : "set";
        case ControlKind::kComboBox:
        case ControlKind::kDropList:
        case ControlKind::kListBox: return "select";
        case ControlKind::kUpDown: return "set";
        default: return "";
        }
    }

    static std::string Arguments(const SimWindow *c) {
        switch (c->kind) {
        case ControlKind::kCheckBox:
        case ControlKind::kRadioButton: return " on|off";
        case ControlKind::kEdit: return " TEXT";
        case ControlKind::kUpDown: return " N";
        case ControlKind::kComboBox:
        case ControlKind::kDropList:
        case ControlKind::kListBox:
            // For three items this gives " N (0..2)".
            return c->items.empty() ? " N (no items yet)" : " N (0.." + std::to_string(c->items.size() - 1) + ")";
        default: return "";
        }
    }

    SimWindow *Find(int id) {
        for (auto &c : window_->children)
            if (c->id == id) return c.get();
        return nullptr;
    }

    void Complain(const std::string &text) { CurrentConsole().Print(text); }

    // Every action ends here; point and value stay zero unless the caller gives them.
    void Send(Event event, int id, Point point = {}, int value = 0) {
        EventInfo info;
        info.event = event;
        info.id = id;
        info.point = point;
        info.value = value;
        dialog_.DispatchEvent(info);
    }

    // A point inside a control in the dialog's client coordinates; the
    // control's centre when none is given.
    bool PointIn(SimWindow *c, const std::string &text, Point *p) {
        Point local{c->rect.Width() / 2, c->rect.Height() / 2};
        if (!text.empty() && !ParsePoint(text, &local)) return false;
        // For a control 80 by 20 at left 10, top 5: no text gives (50,15), "0,0" gives (10,5), and
        // "80,0" fails because the point must lie inside the control.
        if (local.x < 0 || local.y < 0 || local.x >= c->rect.Width() || local.y >= c->rect.Height()) return false;
        *p = {c->rect.left + local.x, c->rect.top + local.y};
        return true;
    }

    // Labels, frames, group boxes and pictures never take the focus; other controls get it before
    // their event is sent.
    void FocusOn(SimWindow *c) {
        if (c->kind != ControlKind::kLabel && c->kind != ControlKind::kFrame && c->kind != ControlKind::kGroupBox &&
            c->kind != ControlKind::kPicture)
            Window(c).SetFocus();
    }

    // Unchecks the buttons RadioGroup finds from the group's start, then checks this one.
    void CheckRadio(SimWindow *c) {
        for (int other : dialog_.RadioGroup(GroupStart(c)))
            if (SimWindow *o = Find(other)) o->check = 0;
        c->check = 1;
    }

    // The first control of the group that holds `c`.
    int GroupStart(SimWindow *c) {
        // Walks the children in order up to c, remembering the last one styled kWsGroup; with none
        // before it, c's own id is the start.
        int start = c->id;
        for (auto &w : window_->children) {
            if (w->style & kWsGroup) start = w->id;
            if (w.get() == c) break;
        }
        return start;
    }

    void Click(SimWindow *c, const std::string &rest) {
        switch (c->kind) {
        case ControlKind::kPushButton:
        case ControlKind::kDefaultButton:
        case ControlKind::kOwnerDrawButton:
            FocusOn(c);
            Send(Event::kClicked, c->id);
            return;
        case ControlKind::kCheckBox: {
            // Only type 0x3 toggles and type 0x6 cycles 0, 1, 2 here; check boxes of other types
            // keep their state and only the click is sent.
            uint32_t type = c->style & 0xF;
            if (type == 0x3) c->check = c->check ? 0 : 1;              // automatic
            if (type == 0x6) c->check = (c->check + 1) % 3;             // automatic three-state
            FocusOn(c);
            Send(Event::kClicked, c->id);
            return;
        }
        case ControlKind::kRadioButton:
            // Only type 0x9 checks itself and clears its group; other radio buttons only report
            // the click.
            if ((c->style & 0xF) == 0x9) CheckRadio(c);
            FocusOn(c);
            Send(Event::kClicked, c->id);
            return;
        // Other controls get a left-button press at the given point, or at their centre, in dialog
        // client coordinates.
        default: {
            Point p;
            if (!PointIn(c, rest, &p)) {
                Complain("\nNo such point in control " + std::to_string(c->id) + ".");
                return;
            }
            FocusOn(c);
            Send(Event::kLeftButtonDown, c->id, p);
        }
        }
    }

    void DoubleClick(SimWindow *c, const std::string &rest) {
        if (c->kind == ControlKind::kListBox || c->kind == ControlKind::kComboBox) {
            int n = c->selection;
            // Without a number the current selection is double-clicked; with one, it must be an
            // existing index.
            if (!rest.empty() && (!ParseInt(rest, &n) || n < 0 || std::size_t(n) >= c->items.size())) {
                Complain("\nNo item " + rest + " in control " + std::to_string(c->id) + ".");
                return;
            }
            FocusOn(c);
            // A different item is selected and announced first; when that handler ends the dialog,
            // the double-click is not sent.
            if (n != c->selection) {
                Window(c).SetCurrentSelection(n);
                Send(Event::kSelectionChanged, c->id);
            }
            if (dialog_.EndRequested()) return;
            Send(Event::kDoubleClicked, c->id);
            return;
        }
        if (c->kind == ControlKind::kPushButton || c->kind == ControlKind::kDefaultButton ||
            c->kind == ControlKind::kOwnerDrawButton) {
            FocusOn(c);
            // A button the dialog has no double-click handler for gets an ordinary click instead.
            Send(dialog_.Handles(Event::kDoubleClicked, c->id) ? Event::kDoubleClicked : Event::kClicked, c->id);
            return;
        }
        Point p;
        if (!PointIn(c, rest, &p)) {
            Complain("\nNo such point in control " + std::to_string(c->id) + ".");
            return;
        }
        Send(Event::kLeftButtonDown, c->id, p);
        // The press goes first; the double-click is skipped when the press already ended the
        // dialog.
        if (!dialog_.EndRequested()) Send(Event::kLeftButtonDoubleClick, c->id, p);
    }

    void SetText(SimWindow *c, const std::string &text) {
        if (c->kind == ControlKind::kEdit) {
            if (c->style & 0x0800u) {
                Complain("\nControl " + std::to_string(c->id) + " is read-only.");
                return;
            }
            FocusOn(c);
            c->text = text;
            // The caret is put at the end of the new text, with selStart and selEnd both at its
            // length.
            c->selStart = c->selEnd = int(text.size());
            Send(Event::kEditChanged, c->id);
            return;
        }
        if (c->kind == ControlKind::kComboBox) {
            FocusOn(c);
            c->text = text;
            // Typing into a combo box clears its selection to -1, even when the text equals an
            // item.
            c->selection = -1;
            Send(Event::kEditChanged, c->id);
            return;
        }
        if (c->kind == ControlKind::kUpDown) {
            Spin(c, text);
            return;
        }
        Complain("\nControl " + std::to_string(c->id) + " takes no text.");
    }

    void Spin(SimWindow *c, const std::string &text) {
        int n = 0;
        if (!ParseInt(text, &n)) {
            Complain("\nNot a number: " + text);
            return;
        }
        // The event carries c->position as read after SetPosition, not the typed n.
        Window(c).SetPosition(n);
        Send(Event::kSpinChanged, c->id, {}, c->position);
    }

    // select on an up-down control works like set.
    void Select(SimWindow *c, const std::string &text) {
        if (c->kind == ControlKind::kUpDown) {
            Spin(c, text);
            return;
        }
        if (c->kind != ControlKind::kListBox && c->kind != ControlKind::kComboBox &&
            c->kind != ControlKind::kDropList) {
            Complain("\nControl " + std::to_string(c->id) + " has no items.");
            return;
        }
        int n = 0;
        // Items count from 0; with three items "-1" and "3" are refused.
        if (!ParseInt(text, &n) || n < 0 || std::size_t(n) >= c->items.size()) {
            Complain("\nNo item " + text + " in control " + std::to_string(c->id) + ".");
            return;
        }
        FocusOn(c);
        Window(c).SetCurrentSelection(n);
        Send(Event::kSelectionChanged, c->id);
    }

    void CheckBox(SimWindow *c, const std::string &text) {
        std::string state = Lower(text);
        if (c->kind != ControlKind::kCheckBox && c->kind != ControlKind::kRadioButton) {
            Complain("\nControl " + std::to_string(c->id) + " cannot be checked.");
            return;
        }
        if (state != "on" && state != "off") {
            Complain("\nUse check ID on or check ID off.");
            return;
        }
        // Turning a radio button on clears the rest of its group; turning one off touches only
        // that button.
        if (c->kind == ControlKind::kRadioButton && state == "on")
            CheckRadio(c);
        else
            c->check = state == "on" ? 1 : 0;
        FocusOn(c);
        Send(Event::kClicked, c->id);
    }

    // The context-menu event gets a point shifted by the dialog's own position, unlike the client
    // points of clicks.
    void RightClick(SimWindow *c, const std::string &rest) {
        Point p;
        if (!PointIn(c, rest, &p)) {
            Complain("\nNo such point in control " + std::to_string(c->id) + ".");
            return;
        }
        // the dialog lies at the origin of the simulated screen
        p.x += window_->rect.left;
        p.y += window_->rect.top;
        Send(Event::kContextMenu, c->id, p);
    }

    Dialog &dialog_;
    SimWindow *window_;
};

}  // namespace

// The host console is built on first use and kept until the program ends.
Console &CurrentConsole() {
    static HostConsole host;
    return customConsole ? *customConsole : host;
}

// A test restores the earlier console by passing back the value returned here.
Console *SetConsole(Console *console) {
    Console *previous = customConsole;
    customConsole = console;
    return previous;
}

// Copies the window's rectangle out of its top-level window's surface row by row. Pixels outside
// the surface are written as 0, and a negative width or height gives an empty image.
bool SaveWindowPng(void *window, const std::string &path) {
    SimWindow *w = FromHandle(window);
    if (!w) return false;
    SimWindow *top = TopLevel(w);
    Rect r = SurfaceRect(w);
    std::vector<Colour> pixels;
    int width = std::max(0, r.Width()), height = std::max(0, r.Height());
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int y = r.top; y < r.top + height; ++y)
        for (int x = r.left; x < r.left + width; ++x)
            pixels.push_back(top->surface.Inside(x, y) ? top->surface.At(x, y) : 0);
    return WritePngFile(path, width, height, pixels);
}

}  // namespace sim

// ---- the backend interface ---------------------------------------------------

namespace backend {

// Returns -1 when the template cannot be loaded, otherwise EndResult. The order is: init, the
// first paint, one action per input line until an end is requested, then destroy and forgetting
// the window.
int RunModal(Dialog &dialog) {
    DialogTemplate tpl;
    if (!LoadDialogTemplate(CurrentResourceModule(), dialog.TemplateId(), &tpl)) return -1;
    std::unique_ptr<sim::SimWindow> window = sim::CreateDialogWindow(tpl, &dialog);
    sim::SimWindow *w = window.get();
    // When init returns true, the focus goes to the first visible, enabled tab-stop control in
    // child order.
    if (dialog.DispatchInit(sim::HandleOf(w))) {
        for (auto &c : w->children)
            if (c->visible && c->enabled && (c->style & kWsTabStop)) {
                Window(c.get()).SetFocus();
                break;
            }
    }
    sim::PaintDialog(w);  // the controls exist and hold their data: the first paint
    // A dialog whose init already ended it is never listed.
    if (!dialog.EndRequested()) sim::PrintWhole(w);
    sim::Driver driver(dialog, w);
    while (!dialog.EndRequested()) {
        // Paints queued by the last action are done before the next prompt.
        sim::PaintPending(w);
        std::string line;
        if (!sim::CurrentConsole().ReadLine("\nDialog action: ", &line)) {
            // no more input: the dialog is cancelled as Escape would, and
            // closed even when it refuses
            EventInfo cancel;
            cancel.id = kIdCancel;
            dialog.DispatchEvent(cancel);
            if (!dialog.EndRequested()) dialog.EndDialog(kIdCancel);
            break;
        }
        // The snapshot is taken before the action, so only the lines it changed are printed, and
        // nothing is printed once the dialog has ended.
        std::vector<std::string> before = sim::Snapshot(w);
        driver.Run(line);
        if (!dialog.EndRequested()) sim::PrintChanges(before, w);
    }
    dialog.DispatchDestroy();
    // The window object itself is freed when the unique_ptr goes out of scope, after it is
    // forgotten.
    sim::ForgetWindow(w);
    return dialog.EndResult();
}

// Nothing to do here: RunModal checks EndRequested after every action.
void EndModal(Dialog &, int) {}

std::vector<int> RadioGroup(WindowHandle dialog, int firstId) {
    // from the first button to the next control that starts a group; other
    // controls in between are passed over
    std::vector<int> ids;
    sim::SimWindow *d = sim::FromHandle(dialog);
    if (!d) return ids;
    bool in = false;
    for (auto &c : d->children) {
        if (!in) {
            // The group starts only when firstId names a radio button, else the result is empty.
            // With children 10 radio (group), 11 radio, 12 edit, 13 radio and 14 (group), firstId
            // 10 gives {10, 11, 13}.
            if (c->id == firstId && c->kind == ControlKind::kRadioButton) {
                in = true;
                ids.push_back(c->id);
            }
            continue;
        }
        if (c->style & kWsGroup) break;
        if (c->kind == ControlKind::kRadioButton) ids.push_back(c->id);
    }
    return ids;
}

// The first child with this id, or null for an unknown dialog or id.
WindowHandle DialogItem(WindowHandle dialog, int id) {
    sim::SimWindow *d = sim::FromHandle(dialog);
    if (!d) return nullptr;
    for (auto &c : d->children)
        if (c->id == id) return sim::HandleOf(c.get());
    return nullptr;
}

WindowHandle AddControl(WindowHandle dialog, const ControlTemplate &control) {
    sim::SimWindow *d = sim::FromHandle(dialog);
    // Null when the handle names no simulated window.
    return d ? sim::HandleOf(sim::AddControlWindow(d, control)) : nullptr;
}

}  // namespace backend
}  // namespace ui
