// dialog.h - modal dialogs built from the templates in the resources.
//
// A dialog class derives from Dialog, names its template, exchanges data
// between its members and its controls in DoDataExchange and reacts to its
// controls through handlers registered in its constructor (its message map):
//
//     class NameDialog : public ui::Dialog {
//     public:
//         NameDialog() : Dialog(2003, HostMainWindow) {
//             OnClicked(4033, [this] { UpdateData(true); EndDialog(4033); });
//         }
//         std::string name;
//     protected:
//         void DoDataExchange(ui::DataExchange &dx) override { dx.Text(9002, name); }
//     };
//
// DoModal shows the dialog until a handler ends it and answers the result;
// the same object may be shown again, its members kept. Without handlers of
// their own, the OK button (id 1, also the Enter key) takes the data from the
// controls and ends with 1, the Cancel button (id 2, also Escape) ends with 2.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace ui {

class Dialog;

// What happened to a control, or to the dialog under the mouse.
enum class Event {
    kClicked,              // a button was pressed (check boxes and radio buttons too)
    kDoubleClicked,        // a list item or an owner-drawn button
    kEditChanged,          // the text of an edit or a combo box's edit field was changed
    kSelectionChanged,     // a list or combo box selection was changed by the user
    kSpinChanged,          // an up-down control was moved; `value` is its new position
    kMouseOver,            // the mouse moved over a control
    kContextMenu,          // the right button was released; `point` in screen coordinates
    kLeftButtonDown,       // the left button went down on the dialog; `point` in client coordinates
    kLeftButtonDoubleClick,
};

struct EventInfo {
    Event event = Event::kClicked;
    int id = 0;          // the control; 0 for the dialog itself
    Point point;
    int value = 0;
};

// An owner-draw request: draw the control into `dc` within `rect`.
struct DrawItemInfo {
    int id = 0;
    DeviceContext *dc = nullptr;
    Rect rect;
    bool selected = false;
    bool focused = false;
    bool disabled = false;
};

// A control with behaviour of its own, bound to a dialog's control by
// DataExchange::Control. An owner-drawn control draws itself here.
class Control : public Window {
public:
    Control() = default;
    virtual void DrawItem(DrawItemInfo &info);
};

// Moves values between a dialog's members and its controls: from the
// members to the controls (`saving` false), or back (`saving` true). A value
// that cannot be taken (a number that is none) marks the exchange failed:
// the control gets the focus and the remaining calls do nothing.
class DataExchange {
public:
    DataExchange(Dialog &dialog, bool saving) : dialog_(dialog), saving_(saving) {}
    bool Saving() const { return saving_; }
    bool Failed() const { return failed_; }

    void Text(int id, std::string &value);
    // A number in an edit control; an empty or malformed text fails.
    void Int(int id, int &value);
    void Double(int id, double &value);
    // A check box: 0, 1 or 2.
    void Check(int id, int &value);
    // A group of radio buttons that starts with `firstId` and runs to the
    // next control that starts a group: the index of the checked one, -1
    // when none is checked.
    void Radio(int firstId, int &index);
    // The selected item of a list box or combo box, -1 for none.
    void ListIndex(int id, int &index);
    // Binds a control object to the dialog's control (once per showing).
    void Control(int id, ui::Control &control);

private:
    bool Fail(int id);

    Dialog &dialog_;
    bool saving_;
    bool failed_ = false;
};

class Dialog : public Window {
public:
    using Handler = std::function<void(const EventInfo &)>;

    // `templateId` names the template in the current resource module;
    // `parent` owns the dialog while it is shown (may be null, or a handle
    // that is no window: the dialog then has no owner).
    Dialog(int templateId, WindowHandle parent);
    ~Dialog() override;
    Dialog(const Dialog &) = delete;
    Dialog &operator=(const Dialog &) = delete;

    // Shows the dialog modally and answers the result it ended with, or -1
    // when it could not be shown (no such template).
    int DoModal();
    // Ends the dialog once the current handler returns.
    void EndDialog(int result);
    bool IsOpen() const { return handle_ != nullptr; }

    // Runs DoDataExchange; false when a value could not be taken.
    bool UpdateData(bool saveAndValidate = true);

    int TemplateId() const { return templateId_; }
    WindowHandle ParentHandle() const { return parent_; }
    // A control of the open dialog (an invalid window when there is none).
    Window Item(int id) const;
    // Adds a control to the open dialog (from OnInitDialog), placed in
    // dialog units like a template's; it comes after the template's
    // controls. An invalid window when it cannot be made.
    Window AddControl(const ControlTemplate &control);
    // The ids of a radio group, from `firstId` to the end of its group.
    std::vector<int> RadioGroup(int firstId) const;

    // The message map: handlers by event and control id.
    void On(Event event, int id, Handler handler);
    void OnClicked(int id, std::function<void()> handler);
    void OnEditChanged(int id, std::function<void()> handler);
    void OnSelectionChanged(int id, std::function<void()> handler);
    void OnDoubleClicked(int id, std::function<void()> handler);

    // The backends deliver what happens in the open dialog through these.
    bool DispatchInit(WindowHandle handle);
    void DispatchEvent(const EventInfo &info);
    void DispatchDrawItem(DrawItemInfo &info);
    // After the dialog and its controls were painted.
    void DispatchPaint();
    void DispatchDestroy();
    // Whether a handler is registered for this event and control (the
    // simulated window system asks before it reports mouse movement).
    bool Handles(Event event, int id) const;
    bool EndRequested() const { return endRequested_; }
    int EndResult() const { return endResult_; }

protected:
    // After the controls exist: the default puts the members into the
    // controls. Answer true to let the first control take the focus.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange &dx);
    // The OK command (id 1, Enter): take the data and end with 1.
    virtual void OnOK();
    // The cancel command (id 2, Escape, the close box): end with 2.
    virtual void OnCancel();
    // Owner draw: the default lets a bound Control draw itself.
    virtual void OnDrawItem(DrawItemInfo &info);
    // Paints what the dialog draws itself into its controls' areas (a
    // picture in a frame), after the window system painted them.
    virtual void OnPaint();
    // Just before the dialog's windows go.
    virtual void OnDestroy();

private:
    friend class DataExchange;
    void Bind(int id, Control &control);

    int templateId_;
    WindowHandle parent_;
    std::map<std::pair<int, int>, Handler> handlers_;
    std::map<int, Control *> bound_;
    bool endRequested_ = false;
    int endResult_ = 0;
};

namespace backend {
// Implemented by the window system in use: shows `dialog` from its template
// and runs until it ends. -1 when the template cannot be loaded.
int RunModal(Dialog &dialog);
// Called by EndDialog while the dialog is open.
void EndModal(Dialog &dialog, int result);
std::vector<int> RadioGroup(WindowHandle dialog, int firstId);
WindowHandle DialogItem(WindowHandle dialog, int id);
WindowHandle AddControl(WindowHandle dialog, const ControlTemplate &control);
}  // namespace backend

}  // namespace ui
