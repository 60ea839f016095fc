/*
 * Runs modal dialogs and exchanges values between a dialog's controls and variables. DoModal hands
 * the dialog to the backend. DispatchInit stores the window handle, and the other Dispatch methods
 * do nothing without one. UpdateData builds a DataExchange that DoDataExchange drives. When
 * saving, the first field that fails shows a warning and takes the focus, and every later exchange
 * in that pass does nothing. Event handlers are kept per event and control id. Controls bound
 * through DataExchange::Control get owner-draw requests until DoModal returns and detaches them.
 */
#include "platform/ui/dialog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/common.h"

namespace ui {

void Control::DrawItem(DrawItemInfo &) {}

// ---- data exchange ---------------------------------------------------------

bool DataExchange::Fail(int id) {
    // Sets the failed flag so every later exchange in this pass returns at once, and puts the
    // focus on the item at fault.
    failed_ = true;
    dialog_.Item(id).SetFocus();
    return false;
}

void DataExchange::Text(int id, std::string &value) {
    if (failed_) return;
    Window item = dialog_.Item(id);
    // saving_ chooses the direction: read the control into value, or write value into the control.
    if (saving_)
        value = item.Text();
    else
        item.SetText(value);
}

namespace {
// The number in a text, blanks around it allowed; false for anything else.
bool ParseLong(const std::string &text, long *value) {
    const char *s = text.c_str();
    char *end = nullptr;
    // Cleared first, because strtol sets ERANGE only on overflow. Leading blanks are skipped by
    // strtol and trailing blanks or tabs here: " 42 " gives 42, while "42x" and "" fail.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    *value = v;
    return true;
}

bool ParseDouble(const std::string &text, double *value) {
    const char *s = text.c_str();
    char *end = nullptr;
    double v = std::strtod(s, &end);
    // Rejects infinities and NaN, whether typed as text or produced by overflow.
    if (end == s || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    *value = v;
    return true;
}
}  // namespace

void DataExchange::Int(int id, int &value) {
    if (failed_) return;
    Window item = dialog_.Item(id);
    if (!saving_) {
        item.SetText(std::to_string(value));
        return;
    }
    long v = 0;
    // Keeps the value within a 32-bit int even where long is wider: "3000000000" is refused.
    if (!ParseLong(item.Text(), &v) || v < -2147483647L - 1 || v > 2147483647L) {
        ShowMessageBox(dialog_.Handle(), "請輸入一個整數。", "", kMbOk | kMbIconWarning);
        Fail(id);
        return;
    }
    value = int(v);
}

void DataExchange::Double(int id, double &value) {
    if (failed_) return;
    Window item = dialog_.Item(id);
    if (!saving_) {
        char buffer[64];
        // 15 significant digits, so 0.1 is shown as "0.1".
        std::snprintf(buffer, sizeof buffer, "%.15g", value);
        item.SetText(buffer);
        return;
    }
    double v = 0;
    if (!ParseDouble(item.Text(), &v)) {
        ShowMessageBox(dialog_.Handle(), "請輸入一個數字。", "", kMbOk | kMbIconWarning);
        Fail(id);
        return;
    }
    value = v;
}

void DataExchange::Check(int id, int &value) {
    if (failed_) return;
    Window item = dialog_.Item(id);
    if (saving_)
        value = item.Check();
    else
        item.SetCheck(value);
}

void DataExchange::Radio(int firstId, int &index) {
    if (failed_) return;
    std::vector<int> group = dialog_.RadioGroup(firstId);
    if (saving_) {
        // The index of the first checked button in the group, or -1 when none is checked.
        index = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (dialog_.Item(group[i]).Check() == 1) {
                index = int(i);
                break;
            }
        return;
    }
    // Loading checks only the button at index and unchecks the rest; an index outside the group
    // unchecks all of them.
    for (std::size_t i = 0; i < group.size(); ++i) dialog_.Item(group[i]).SetCheck(int(i) == index ? 1 : 0);
}

void DataExchange::ListIndex(int id, int &index) {
    if (failed_) return;
    Window item = dialog_.Item(id);
    if (saving_)
        index = item.CurrentSelection();
    else
        item.SetCurrentSelection(index);
}

void DataExchange::Control(int id, ui::Control &control) {
    if (failed_) return;
    // Binds in either direction, so both the initial UpdateData(false) and OnOK's UpdateData(true)
    // attach the control. The second bind replaces the first entry.
    dialog_.Bind(id, control);
}

// ---- dialogs ---------------------------------------------------------------

Dialog::Dialog(int templateId, WindowHandle parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() = default;

int Dialog::DoModal() {
    // A handle means a run is in progress, so a nested call answers -1.
    if (handle_) return -1;  // already shown
    endRequested_ = false;
    endResult_ = 0;
    bound_.clear();
    int result = backend::RunModal(*this);
    // The handle is cleared first so the dispatchers stop. Bound controls are then detached, since
    // the dialog's window is gone.
    handle_ = nullptr;
    for (auto &b : bound_) b.second->Detach();
    bound_.clear();
    return result;
}

void Dialog::EndDialog(int result) {
    endRequested_ = true;
    endResult_ = result;
    // The result is always recorded, but the backend is asked to end the run only while the dialog
    // is shown.
    if (handle_) backend::EndModal(*this, result);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    // Without a window nothing is exchanged and the answer is false; otherwise it is true when no
    // field failed.
    if (!handle_) return false;
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

Window Dialog::AddControl(const ControlTemplate &control) {
    // Without a window these return an empty Window or an empty group.
    return Window(handle_ ? backend::AddControl(handle_, control) : nullptr);
}

Window Dialog::Item(int id) const { return Window(handle_ ? backend::DialogItem(handle_, id) : nullptr); }

std::vector<int> Dialog::RadioGroup(int firstId) const {
    return handle_ ? backend::RadioGroup(handle_, firstId) : std::vector<int>();
}

// A later registration for the same event and id replaces the earlier one.
void Dialog::On(Event event, int id, Handler handler) { handlers_[{int(event), id}] = std::move(handler); }

void Dialog::OnClicked(int id, std::function<void()> handler) {
    // Wraps a handler that takes no arguments, dropping the event details.
    On(Event::kClicked, id, [h = std::move(handler)](const EventInfo &) { h(); });
}

void Dialog::OnEditChanged(int id, std::function<void()> handler) {
    On(Event::kEditChanged, id, [h = std::move(handler)](const EventInfo &) { h(); });
}

void Dialog::OnSelectionChanged(int id, std::function<void()> handler) {
    On(Event::kSelectionChanged, id, [h = std::move(handler)](const EventInfo &) { h(); });
}

void Dialog::OnDoubleClicked(int id, std::function<void()> handler) {
    On(Event::kDoubleClicked, id, [h = std::move(handler)](const EventInfo &) { h(); });
}

bool Dialog::Handles(Event event, int id) const { return handlers_.count({int(event), id}) != 0; }

bool Dialog::DispatchInit(WindowHandle handle) {
    handle_ = handle;
    return OnInitDialog();
}

void Dialog::DispatchEvent(const EventInfo &info) {
    if (!handle_) return;
    auto it = handlers_.find({int(info.event), info.id});
    if (it != handlers_.end()) {
        // Registering a handler during the call could replace this very entry and destroy the
        // function while it runs.
        Handler handler = it->second;  // a handler may register others
        handler(info);
        return;
    }
    // The default OK and Cancel apply only when no handler is registered for that click. A
    // registered OK handler must end the dialog itself.
    if (info.event == Event::kClicked) {
        if (info.id == kIdOk)
            OnOK();
        else if (info.id == kIdCancel)
            OnCancel();
    }
}

void Dialog::DispatchDrawItem(DrawItemInfo &info) {
    if (handle_) OnDrawItem(info);
}

void Dialog::DispatchPaint() {
    if (handle_) OnPaint();
}

void Dialog::DispatchDestroy() {
    if (handle_) OnDestroy();
}

bool Dialog::OnInitDialog() {
    // By default this loads the variables into the controls when the dialog opens.
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange &) {}

void Dialog::OnOK() {
    // The dialog closes only when every field validates; otherwise it stays open with the focus on
    // the field at fault.
    if (!UpdateData(true)) return;
    EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

void Dialog::OnDrawItem(DrawItemInfo &info) {
    // Only controls bound through DataExchange::Control are drawn; other owner-drawn items are
    // left alone.
    auto it = bound_.find(info.id);
    if (it != bound_.end()) it->second->DrawItem(info);
}

void Dialog::OnDestroy() {}

void Dialog::OnPaint() {}

void Dialog::Bind(int id, Control &control) {
    control.Attach(backend::DialogItem(handle_, id));
    // Holds a raw pointer, so the control must outlive the run. DoModal detaches it and clears the
    // map when the run ends.
    bound_[id] = &control;
}

}  // namespace ui
