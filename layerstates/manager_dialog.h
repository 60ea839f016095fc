// manager_dialog.h - the layer state manager (template 2001) and its small
// dialogs: the restore choices (2002), the name of a state to save (2003,
// 2004) and the new name of a state (2005).
#pragma once

#include <string>
#include <vector>

#include "layerstates/layer_state_store.h"
#include "platform/ui/dialog.h"

// The list of saved states the manager adds inside its group box.
constexpr int kLayerStateListId = 2011;

// The saved states in a list, the current one named under it, and a button
// for each operation: save, edit, rename, delete, import, export, restore
// choices and restore. Close (2) ends it.
class LayerStateManagerDialog : public ui::Dialog {
public:
    LayerStateManagerDialog();
    ~LayerStateManagerDialog() override;

protected:
    bool OnInitDialog() override;

private:
    // Lists the states again and selects `select` (else the current state,
    // else the first).
    void Refresh(const std::string &select = "");
    // The state chosen in the list; "" (after telling the user) when none.
    std::string Chosen();

    void OnSave();
    void OnEdit();
    void OnRename();
    void OnDelete();
    void OnImport();
    void OnExport();
    void OnOptions();
    void OnRestore();

    ui::Window list_;
    std::vector<std::string> names_;
};

// The restore choices (template 2002): the check boxes of the properties a
// restore or an update of a state takes. OK keeps the choices.
class RestoreOptionsDialog : public ui::Dialog {
public:
    RestoreOptionsDialog(LayerStateProperties &properties, ui::WindowHandle parent);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange &dx) override;

private:
    LayerStateProperties &properties_;
    int checks_[9] = {};
};

// A state's name (template 2003 for a new state, 2004 to save over a chosen
// one), edit box 9002.
class StateNameDialog : public ui::Dialog {
public:
    StateNameDialog(int templateId, const std::string &name, ui::WindowHandle parent)
        : Dialog(templateId, parent), name(name) {}
    std::string name;

protected:
    void DoDataExchange(ui::DataExchange &dx) override { dx.Text(9002, name); }
};

// The new name of a state (template 2005): the old name in 9002, the new
// one in 9003.
class RenameStateDialog : public ui::Dialog {
public:
    RenameStateDialog(const std::string &oldName, ui::WindowHandle parent);
    std::string oldName, newName;

protected:
    void DoDataExchange(ui::DataExchange &dx) override {
        dx.Text(9002, oldName);
        dx.Text(9003, newName);
    }
};

// The choices the manager's restore uses, kept for the session.
extern LayerStateProperties DialogRestoreChoices;
