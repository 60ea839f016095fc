/*
 * Runs the layer-state command either as a modal dialog or as a keyword prompt on the command
 * line. The prompt dispatches to listing, import, export, save, restore, delete and rename. Each
 * option reads names through AskText, checks them against the saved names, calls the store's
 * operation and prints a message from the constants here only when that operation reports success.
 * Both paths register the application first and set system variables through a SavedVariables held
 * for the whole command. CurrentLayerState is read to show the current state and cleared when it
 * no longer describes the drawing.
 */
#include "layerstates/lman_command.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "layerstates/lay_file.h"
#include "layerstates/layer_state_store.h"
#include "layerstates/manager_dialog.h"
#include "layerstates/record_markers.h"
#include "layerstates/xref_linetypes.h"
#include "platform/ui/common.h"

namespace {

const char kCurrentState[] = "\n當前圖層狀態: %s";
const char kNoCurrentState[] = "\n當前圖層狀態: *未命名*";
const char kOptionKeywords[] = "? Import Export Save Restore Delete reName";
const char kOptionPrompt[] = "\n輸入圖層狀態選項 [?/輸入(I)/輸出(E)/保存(S)/恢復(R)/刪除(D)/重命名(N)]: ";
const char kImportedFrom[] = "輸入圖層狀態自 %s";
const char kListPrompt[] = "\n輸入圖層狀態以列表顯示 <*>:";
const char kNoneFound[] = "\n未找到保存的圖層狀態";
const char kSavePrompt[] = "\n輸入保存當前圖層狀態的名稱 [?]: ";
const char kInvalidName[] = "\n無效名稱。";
const char kOverwritePrompt[] = "圖層已經存在。覆蓋嗎？[是(Y)/否(N)] <是>: ";
const char kSaved[] = "\n圖層狀態: %s 被保存。";
const char kUnnamed[] = "*UNNAMED*";

const char kRestorePrompt[] = "\n輸入要恢復的圖層狀態名稱: ";
const char kRestored[] = "\n圖層狀態: %s 已恢復。";
const char kNoSuchState[] = "\n未找到圖層狀態: %s";
const char kDeletePrompt[] = "\n輸入要刪除的圖層狀態名稱: ";
const char kDeleted[] = "\n圖層狀態: %s 已刪除。";
const char kRenameOldPrompt[] = "\n輸入要重命名的圖層狀態名稱: ";
const char kRenameNewPrompt[] = "\n輸入新的圖層狀態名稱: ";
const char kRenamed[] = "\n圖層狀態: %s 已重命名為 %s。";
const char kNameTaken[] = "\n圖層狀態 %s 已經存在。";
const char kExportPrompt[] = "\n輸入輸出文件名 <%s>: ";
const char kExported[] = "\n圖層狀態已輸出到 %s";
const char kReplaceFilePrompt[] = "\n文件 %s 已經存在。覆蓋嗎？[是(Y)/否(N)] <否>: ";
const char kOwnDrawing[] = "\n%s 是當前圖形文件, 沒有輸出。";

const char kOkText[] = "ok!";
const char kOkCaption[] = "Marvan2005";

// Gives "" when the variable cannot be read or is not a string; the string the host hands back for
// an RTSTR result is freed once it has been copied.
std::string StringVar(const char *name) {
    sds_resbuf value = {};
    if (sds_getvar(name, &value) != RTNORM) return "";
    std::string text = value.restype == RTSTR && value.resval.rstring ? value.resval.rstring : "";
    if (value.restype == RTSTR) sds_free(value.resval.rstring);
    return text;
}

// Asks for a line of text (spaces allowed); false on cancel or error.
bool AskText(const char *prompt, std::string *answer) {
    // The first argument 1 to sds_getstring lets the answer contain spaces; the buffer is sized to
    // the host's longest string.
    char buffer[SDS_MAX_STRING] = {};
    if (sds_getstring(1, prompt, buffer) != RTNORM) return false;
    *answer = buffer;
    return true;
}

// Only spaces are stripped, not tabs: "  A B " gives "A B", and an all-space string gives "".
std::string Trimmed(const std::string &text) {
    std::size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    return a == std::string::npos ? "" : text.substr(a, b - a + 1);
}

// Asks for the name of a saved state; "" when cancelled, empty or unknown
// (the last with a message).
std::string AskSavedState(const char *prompt) {
    std::string answer;
    if (!AskText(prompt, &answer)) return "";
    answer = Trimmed(answer);
    if (answer.empty()) return "";
    // The stored spelling is returned rather than the typed one, so later calls and messages use
    // the name as the drawing holds it.
    std::string stored = FindLayerState(answer);
    if (stored.empty()) sds_printf(kNoSuchState, answer.c_str());
    return stored;
}

void RestoreOption() {
    std::string name = AskSavedState(kRestorePrompt);
    if (name.empty()) return;
    // A default-constructed LayerStateProperties has every member true, so the command-line
    // restore always takes every property.
    if (RestoreLayerState(name, LayerStateProperties())) sds_printf(kRestored, name.c_str());
}

void DeleteOption() {
    std::string name = AskSavedState(kDeletePrompt);
    if (name.empty()) return;
    if (DeleteLayerState(name)) sds_printf(kDeleted, name.c_str());
}

void RenameOption() {
    std::string from = AskSavedState(kRenameOldPrompt);
    if (from.empty()) return;
    std::string answer;
    if (!AskText(kRenameNewPrompt, &answer)) return;
    std::string to = NormalizeStateName(answer);
    if (!IsValidStateName(to)) {
        sds_printf(kInvalidName);
        return;
    }
    std::string other = FindLayerState(to);
    // A taken name is refused only when it belongs to another state; renaming "plan" to "PLAN"
    // passes because the match is the state itself.
    if (!other.empty() && !MbcsEqualNoCase(other, from)) {
        sds_printf(kNameTaken, other.c_str());
        return;
    }
    if (RenameLayerState(from, to)) sds_printf(kRenamed, from.c_str(), to.c_str());
}

// Whether the export may write `path`: never over the drawing's own file,
// and over another existing file only when the user says so, as the file
// dialog asks.
bool MayWriteExportFile(const std::string &path) {
    char found[SDS_MAX_STRING * 2] = {};
    // When the path cannot be found there is nothing to overwrite, so the export goes ahead
    // without asking.
    if (sds_findfile(path.c_str(), found) != RTNORM) return true;
    char drawing[SDS_MAX_STRING * 2] = {};
    std::string own = StringVar("dwgprefix") + StringVar("dwgname");
    // Both names are resolved by sds_findfile and compared without regard to case, so a
    // differently spelled path to the open drawing is still caught.
    if (!own.empty() && sds_findfile(own.c_str(), drawing) == RTNORM && MbcsEqualNoCase(found, drawing)) {
        sds_printf(kOwnDrawing, path.c_str());
        return false;
    }
    char prompt[SDS_MAX_STRING * 3];
    std::snprintf(prompt, sizeof prompt, kReplaceFilePrompt, path.c_str());
    sds_initget(0, "Yes No");
    char reply[SDS_MAX_STRING] = {};
    // Only an explicit "Yes" allows the write; Enter, cancel or "No" refuse it, matching the <No>
    // default shown in the prompt.
    return sds_getkword(prompt, reply) == RTNORM && MbcsEqualNoCase(reply, "Yes");
}

void ExportOption() {
    std::vector<std::string> names;
    ListLayerStates(names);
    if (names.empty()) {
        sds_printf(kNoneFound);
        return;
    }
    std::string fallback = DefaultLayerStateFile();
    char prompt[SDS_MAX_STRING * 2];
    std::snprintf(prompt, sizeof prompt, kExportPrompt, fallback.c_str());
    std::string path;
    if (!AskText(prompt, &path)) return;
    path = Trimmed(path);
    if (path.empty()) path = fallback;
    // a name without an extension gets the file type's own
    std::size_t slash = path.find_last_of("/\\");
    // The dot is looked for only after the last separator: "C:\a.b\plan" becomes
    // "C:\a.b\plan.lay", while "plan.txt" keeps its extension.
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".lay";
    if (!MayWriteExportFile(path)) return;
    if (ExportLayerStates(path, {})) sds_printf(kExported, path.c_str());
}

}  // namespace

// Upper-cases before trimming: "  ab " gives "AB".
std::string NormalizeStateName(const std::string &typed) { return Trimmed(MbcsUpper(typed)); }

bool IsValidStateName(const std::string &name) { return StorableLayerStateName(name); }

std::string DefaultLayerStateFile() { return StringVar("dwgprefix") + StringVar("dwgname") + ".lay"; }

void ListLayerStatesCommand() {
    std::string pattern;
    if (!AskText(kListPrompt, &pattern)) return;
    // Enter gives the pattern "*"; any other answer is upper-cased and must equal a saved name
    // exactly.
    pattern = pattern.empty() ? "*" : MbcsUpper(pattern);
    std::vector<std::string> names;
    ListLayerStates(names);
    bool any = false;
    for (const std::string &name : names) {
        // not a wildcard pattern: a lone "*" lists everything
        if (pattern == "*" || name == pattern) {
            sds_printf("%s\n", name.c_str());
            any = true;
        }
    }
    if (!any) sds_printf(kNoneFound);
}

void SaveLayerStateCommand() {
    // Registered before anything is written, so the records SaveLayerState adds find the
    // application in the appid table.
    RegisterLayerStateApp();
    std::string answer;
    if (!AskText(kSavePrompt, &answer)) return;
    answer = MbcsUpper(answer);
    // The check comes after upper-casing, so "?" lists the states instead of saving one under that
    // name.
    if (answer == "?") {
        ListLayerStatesCommand();
        return;
    }
    if (answer.empty()) return;
    std::string name = Trimmed(answer);
    if (!IsValidStateName(name)) {
        sds_printf(kInvalidName);
        return;
    }
    std::vector<std::string> names;
    ListLayerStates(names);
    // A missing current state becomes kUnnamed so the comparison below always has a name to test
    // against.
    std::string current = CurrentLayerStateName(names);
    if (current.empty()) current = kUnnamed;
    bool exists = false;
    // Compared exactly; the typed name is already upper-case at this point.
    for (const std::string &n : names) exists = exists || n == name;
    // Saving again under the current state's own name overwrites without asking; only another
    // existing state needs confirmation.
    if (exists && current != name) {
        sds_initget(0, "Yes No");
        char reply[SDS_MAX_STRING] = {};
        int status = sds_getkword(kOverwritePrompt, reply);
        // Enter (neither cancel, error nor "No") falls through and overwrites, matching the <Yes>
        // default of the prompt.
        if (status == RTCAN || status == RTERROR) return;
        if (status == RTNORM && MbcsEqualNoCase(reply, "No")) return;
    }
    // The viewport of a layout is looked up as the command has always done;
    // the records hold no per-viewport freeze state, so it adds nothing.
    int tilemode = 1, cvport = 0;
    GetIntVar("tilemode", &tilemode);
    GetIntVar("cvport", &cvport);
    if (tilemode == 0) {
        // The filter selects VIEWPORT entities in paper space (67 = 1) whose viewport number (69)
        // is the current one; it is released as soon as the selection is made.
        sds_resbuf *filter = sds_buildlist(RTDXF0, "VIEWPORT", 67, 1, 69, cvport, RTNONE);
        HeldSet viewports;
        viewports.Get("X", nullptr, nullptr, filter);
        sds_relrb(filter);
    }
    std::string refused;
    if (SaveLayerState(name, &refused)) sds_printf(kSaved, name.c_str());
    else sds_printf(kStateNotSaved, name.c_str(), refused.c_str());
}

void LmanTextCommand() {
    // Every Set here is held for the rest of the command, the same way the dialog path below keeps
    // its settings.
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("regenmode", 1);
    saved.Set("expert", 0);
    saved.Set("Ucsicon", 0);

    RegisterLayerStateApp();
    std::vector<std::string> names;
    ListLayerStates(names);
    std::string current = CurrentLayerStateName(names);
    if (!current.empty()) {
        sds_printf(kCurrentState, current.c_str());
    } else {
        sds_printf(kNoCurrentState);
        // The stale snapshot is cleared so a later save or restore does not start from a
        // description the drawing no longer matches.
        ClearCurrentLayerState(CurrentLayerState);
    }

    sds_initget(0, kOptionKeywords);
    char keyword[SDS_MAX_STRING] = {};
    // Any result other than a keyword, Enter or cancel among them, ends the command before
    // CopyXrefLinetypes touches the drawing.
    if (sds_getkword(kOptionPrompt, keyword) != RTNORM) return;
    // only once an option is chosen: a cancelled command changes nothing
    CopyXrefLinetypes();
    if (MbcsEqualNoCase(keyword, "?")) {
        ListLayerStatesCommand();
    } else if (MbcsEqualNoCase(keyword, "Import")) {
        std::string path;
        // The path is printed only when the import returns 1; ImportLayerStateFile fills it in.
        if (ImportLayerStateFile(path) == 1) sds_printf(kImportedFrom, path.c_str());
    } else if (MbcsEqualNoCase(keyword, "Export")) {
        ExportOption();
    } else if (MbcsEqualNoCase(keyword, "Save")) {
        SaveLayerStateCommand();
    } else if (MbcsEqualNoCase(keyword, "Restore")) {
        RestoreOption();
    } else if (MbcsEqualNoCase(keyword, "Delete")) {
        DeleteOption();
    } else if (MbcsEqualNoCase(keyword, "reName")) {
        RenameOption();
    }
}

void LmanCommand() {
    int cmddia = 1, cmdactive = 0;
    GetIntVar("CMDDIA", &cmddia);
    GetIntVar("CMDACTIVE", &cmdactive);
    // The text version runs when CMDDIA is 0 or bit 4 of CMDACTIVE is set; otherwise the dialog is
    // shown.
    if (cmddia == 0 || (cmdactive & 4)) {
        LmanTextCommand();
        return;
    }
    // the dialog's operations drive no host commands; what it sets for
    // them is put back when it closes
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("regenmode", 1);
    saved.Set("expert", 0);
    saved.Set("filedia", 1);
    RegisterLayerStateApp();
    {
        // The braces end the guard and the dialog before the message box appears.
        ResourceModuleGuard guard;
        LayerStateManagerDialog dialog;
        dialog.DoModal();
    }
    // Shown after every close of the dialog, whatever was done in it.
    ui::ShowMessageBox(HostMainWindow, kOkText, kOkCaption, ui::kMbOk);
}
