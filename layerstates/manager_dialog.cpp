/*
 * Runs the layer state manager. The dialog lists the saved states from ListLayerStates and names
 * the one CurrentLayerStateName reports. Each button handler calls one store operation, then calls
 * Refresh to read the list again and reselect a state. Chosen guards the handlers that need a
 * selection. Restore and edit first show RestoreOptionsDialog on a copy of DialogRestoreChoices.
 * The options button edits that shared value in place, and only restore copies its accepted
 * choices back into it.
 */
#include "layerstates/manager_dialog.h"

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "layerstates/lay_file.h"
#include "layerstates/lman_command.h"
#include "platform/ui/common.h"

// The plot style's check box stays disabled, checked: the dialog restores it
// as the command line does.
LayerStateProperties DialogRestoreChoices;

namespace {

const char kCurrentState[] = "當前圖層狀態: ";
const char kUnnamed[] = "*未命名*";
const char kCaption[] = "圖層管理器";
const char kChooseFirst[] = "請先在列表中選擇一個圖層狀態。";
const char kInvalidName[] = "無效名稱。";
const char kOverwrite[] = "圖層已經存在。覆蓋嗎？";
const char kNameTaken[] = "圖層狀態已經存在: ";
const char kSaved[] = "\n圖層狀態: %s 被保存。";
const char kRestored[] = "\n圖層狀態: %s 已恢復。";
const char kDeleted[] = "\n圖層狀態: %s 已刪除。";
const char kRenamed[] = "\n圖層狀態: %s 已重命名為 %s。";
const char kImportedFrom[] = "\n輸入圖層狀態自 %s";
const char kExported[] = "\n圖層狀態已輸出到 %s";

enum : int {
    kSaveButton = 9003,
    kEditButton = 2002,
    kRenameButton = 2005,
    kDeleteButton = 2006,
    kImportButton = 2007,
    kExportButton = 2008,
    kOptionsButton = 2009,
    kRestoreButton = 2010,
    kCurrentText = 1304,
};

// The check boxes of template 2002, in order; 13035 (per-viewport freeze)
// has nothing in the records to restore.
const int kCheckIds[9] = {13033, 13034, 13035, 13036, 13037, 13038, 13039, 13040, 13041};

}  // namespace

// ---- the restore choices -----------------------------------------------------

RestoreOptionsDialog::RestoreOptionsDialog(LayerStateProperties &properties, ui::WindowHandle parent)
    : Dialog(2002, parent), properties_(properties) {}

// Fills the nine check states from the properties before the base class sets up the controls, so
// the boxes open showing the current choices.
bool RestoreOptionsDialog::OnInitDialog() {
    const LayerStateProperties &p = properties_;
    // The order follows kCheckIds. The third slot is always false, and the saving branch below
    // never reads it back.
    const bool values[9] = {p.onOff, p.freeze, false, p.lock, p.colour, p.linetype, p.lineweight, p.plot, p.plotStyle};
    for (int i = 0; i < 9; ++i) checks_[i] = values[i] ? 1 : 0;
    return Dialog::OnInitDialog();
}

void RestoreOptionsDialog::DoDataExchange(ui::DataExchange &dx) {
    for (int i = 0; i < 9; ++i) dx.Check(kCheckIds[i], checks_[i]);
    // Only when reading back from the controls are the choices written into the referenced
    // properties. A check state other than 1 counts as off.
    if (dx.Saving()) {
        LayerStateProperties &p = properties_;
        p.onOff = checks_[0] == 1;
        p.freeze = checks_[1] == 1;
        p.lock = checks_[3] == 1;
        p.colour = checks_[4] == 1;
        p.linetype = checks_[5] == 1;
        p.lineweight = checks_[6] == 1;
        p.plot = checks_[7] == 1;
        p.plotStyle = checks_[8] == 1;
    }
}

RenameStateDialog::RenameStateDialog(const std::string &oldName, ui::WindowHandle parent)
    : Dialog(2005, parent), oldName(oldName) {}

// ---- the manager ---------------------------------------------------------------

LayerStateManagerDialog::LayerStateManagerDialog() : Dialog(2001, HostMainWindow) {
    OnClicked(kSaveButton, [this] { OnSave(); });
    OnClicked(kEditButton, [this] { OnEdit(); });
    OnClicked(kRenameButton, [this] { OnRename(); });
    OnClicked(kDeleteButton, [this] { OnDelete(); });
    OnClicked(kImportButton, [this] { OnImport(); });
    OnClicked(kExportButton, [this] { OnExport(); });
    OnClicked(kOptionsButton, [this] { OnOptions(); });
    OnClicked(kRestoreButton, [this] { OnRestore(); });
    OnDoubleClicked(kLayerStateListId, [this] { OnRestore(); });
}

LayerStateManagerDialog::~LayerStateManagerDialog() = default;

bool LayerStateManagerDialog::OnInitDialog() {
    // the template has no list of its own: it goes inside the group box, to
    // the left of the buttons
    ui::ControlTemplate list;
    list.id = kLayerStateListId;
    list.className = "LISTBOX";
    // The notify style lets the list box report double clicks, which the constructor binds to
    // restore.
    list.style = ui::kWsChild | ui::kWsVisible | ui::kWsBorder | ui::kWsVScroll | ui::kWsTabStop | 0x1 /* notify */;
    list.x = 14;
    list.y = 14;
    list.width = 162;
    list.height = 130;
    // list_ must be set before Refresh, which fills it and sets its selection.
    list_ = AddControl(list);
    Refresh();
    return Dialog::OnInitDialog();
}

// Reads names_ from the store every time, so list indexes and names_ stay in step. A state is
// selected in this order: the first name equal to select ignoring case, else the name equal to the
// current state, else index 0. An empty list leaves -1. Example: with names A, B, C, current state
// B and select empty, index 1 is chosen.
void LayerStateManagerDialog::Refresh(const std::string &select) {
    names_.clear();
    ListLayerStates(names_);
    std::string current = CurrentLayerStateName(names_);
    list_.ResetContent();
    int chosen = -1;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        list_.AddString(names_[i]);
        if (chosen < 0 && !select.empty() && MbcsEqualNoCase(names_[i], select)) chosen = int(i);
    }
    for (std::size_t i = 0; chosen < 0 && i < names_.size(); ++i)
        if (!current.empty() && names_[i] == current) chosen = int(i);
    if (chosen < 0 && !names_.empty()) chosen = 0;
    list_.SetCurrentSelection(chosen);
    // With no current state, the label shows the unnamed text.
    Item(kCurrentText).SetText(std::string(kCurrentState) + (current.empty() ? kUnnamed : current));
}

std::string LayerStateManagerDialog::Chosen() {
    int index = list_.CurrentSelection();
    // Any index outside names_, including -1 for no selection, counts as no choice. The caller
    // then gets "" and stops.
    if (index < 0 || index >= int(names_.size())) {
        ui::ShowMessageBox(Handle(), kChooseFirst, kCaption, ui::kMbOk | ui::kMbIconInformation);
        return "";
    }
    return names_[std::size_t(index)];
}

void LayerStateManagerDialog::OnSave() {
    // a new state is named in 2003; with a state chosen, 2004 offers to save
    // the layers as that state (or under another name)
    int index = list_.CurrentSelection();
    bool chosen = index >= 0 && index < int(names_.size());
    // With a state chosen, template 2004 opens holding its name; otherwise template 2003 opens
    // empty.
    StateNameDialog ask(chosen ? 2004 : 2003, chosen ? names_[std::size_t(index)] : "", Handle());
    if (ask.DoModal() != ui::kIdOk) return;
    std::string name = NormalizeStateName(ask.name);
    if (!IsValidStateName(name)) {
        ui::ShowMessageBox(Handle(), kInvalidName, kCaption, ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    std::string existing = FindLayerState(name);
    std::string current = CurrentLayerStateName(names_);
    // Asks before overwriting only when a state of that name exists and is not the current one. A
    // new name, or the current state's name, saves without asking. Answering no leaves everything
    // unchanged.
    if (!existing.empty() && existing != current &&
        ui::ShowMessageBox(Handle(), kOverwrite, kCaption, ui::kMbYesNo | ui::kMbIconQuestion) != ui::kIdYes)
        return;
    std::string refused;
    // refused receives the reason SaveLayerState gives on failure, and it is printed with the
    // name.
    if (SaveLayerState(name, &refused)) sds_printf(kSaved, name.c_str());
    else sds_printf(kStateNotSaved, name.c_str(), refused.c_str());
    Refresh(name);
}

void LayerStateManagerDialog::OnEdit() {
    std::string name = Chosen();
    if (name.empty()) return;
    // Works on a copy, so the choices made here apply to this update only and DialogRestoreChoices
    // stays as it was.
    LayerStateProperties properties = DialogRestoreChoices;
    RestoreOptionsDialog ask(properties, Handle());
    if (ask.DoModal() != ui::kIdOk) return;
    if (UpdateLayerState(name, properties)) sds_printf(kSaved, name.c_str());
    Refresh(name);
}

void LayerStateManagerDialog::OnRename() {
    std::string name = Chosen();
    if (name.empty()) return;
    RenameStateDialog ask(name, Handle());
    if (ask.DoModal() != ui::kIdOk) return;
    std::string to = NormalizeStateName(ask.newName);
    if (!IsValidStateName(to)) {
        ui::ShowMessageBox(Handle(), kInvalidName, kCaption, ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    std::string other = FindLayerState(to);
    // The new name is refused only when another state holds it. A match with the old name,
    // ignoring case, lets a state be renamed to itself.
    if (!other.empty() && !MbcsEqualNoCase(other, name)) {
        ui::ShowMessageBox(Handle(), kNameTaken + other, kCaption, ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    if (RenameLayerState(name, to)) sds_printf(kRenamed, name.c_str(), to.c_str());
    Refresh(to);
}

void LayerStateManagerDialog::OnDelete() {
    std::string name = Chosen();
    if (name.empty()) return;
    if (DeleteLayerState(name)) sds_printf(kDeleted, name.c_str());
    // No name is passed, so the current state, or else the first, is selected after the delete.
    Refresh();
}

void LayerStateManagerDialog::OnImport() {
    std::string path;
    // The import fills path, and the message appears only when it returns 1.
    if (ImportLayerStateFile(path) == 1) sds_printf(kImportedFrom, path.c_str());
    // The selected name is taken from the old names_ before Refresh reads the list again, so the
    // same state stays selected.
    int index = list_.CurrentSelection();
    Refresh(index >= 0 && index < int(names_.size()) ? names_[std::size_t(index)] : "");
}

void LayerStateManagerDialog::OnExport() {
    std::string name = Chosen();
    if (name.empty()) return;
    std::string path;
    // Stops when no file is chosen; only the chosen state is written to the file.
    if (!AskExportFile(&path)) return;
    if (ExportLayerStates(path, {name})) sds_printf(kExported, path.c_str());
}

void LayerStateManagerDialog::OnOptions() {
    // Edits the shared choices in place, so accepted changes become the starting point for later
    // edits and restores.
    RestoreOptionsDialog ask(DialogRestoreChoices, Handle());
    ask.DoModal();
}

void LayerStateManagerDialog::OnRestore() {
    std::string name = Chosen();
    if (name.empty()) return;
    LayerStateProperties properties = DialogRestoreChoices;
    RestoreOptionsDialog ask(properties, Handle());
    if (ask.DoModal() != ui::kIdOk) return;
    // The accepted choices are kept for the session before the restore runs, so they stay even if
    // the restore fails.
    DialogRestoreChoices = properties;
    if (RestoreLayerState(name, properties)) sds_printf(kRestored, name.c_str());
    Refresh(name);
}
