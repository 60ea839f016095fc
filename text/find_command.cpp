// The find command: the find-and-replace dialog, run again after the user
// selects objects, inside one undo group.
#include <cstdio>

#include "frame/utilities.h"
#include "text/find_dialog.h"
#include "text/text_commands.h"

namespace {

const char kSelectedFormat[] = "\nMarvan 已找到并選擇 %d 個包含\"%s\"的對象";

// Lets the user select texts, dimensions and attributes; the host keeps the
// selection as its previous selection, which the candidate list reads, and
// the dialog keeps it as its current selection.
bool SelectObjects(FindReplaceDialog &dialog) {
    sds_resbuf *filter = sds_buildlist(-4, "<or", RTDXF0, "MTEXT", RTDXF0, "TEXT", RTDXF0, "DIMENSION", RTDXF0,
                                       "ATTRIB", -4, "or>", RTNONE);
    sds_name set = {0, 0};
    int status = sds_ssget(nullptr, nullptr, nullptr, filter, set);
    if (filter) sds_relrb(filter);
    if (status != RTNORM) return false;
    dialog.TakeCurrentSelection(set);
    return true;
}

// Selects and highlights every object that matches, and reports them.
void SelectAllMatches(FindReplaceDialog &dialog) {
    sds_name set = {0, 0};
    if (sds_ssadd(nullptr, nullptr, set) != RTNORM) return;
    int index = 0;
    sds_name match = {0, 0};
    while (FindNextMatch(&index, dialog.findText, FindOptions.wholeWord, FindOptions.matchCase, dialog.candidates,
                         match))
        sds_ssadd(match, set, set);
    long length = 0;
    sds_sslength(set, &length);
    for (long i = 0; i < length; ++i) {
        sds_name member = {0, 0};
        if (sds_ssname(set, i, member) == RTNORM) sds_redraw(member, 3);
    }
    sds_printf(kSelectedFormat, int(length), dialog.findText.c_str());
    sds_ssfree(set);
}

}  // namespace

void FindCommand() {
    sds_resbuf cmdecho;
    bool kept = sds_getvar("cmdecho", &cmdecho) == RTNORM;
    SetIntVar("cmdecho", 0);

    int gripped = sds_SetGripSSToPreSS();
    {
        ResourceModuleGuard guard;
        FindReplaceDialog dialog;
        if (gripped > 0) dialog.scope = kScopeSelection;
        sds_name previous = {0, 0};
        if (sds_ssget("P", nullptr, nullptr, nullptr, previous) == RTNORM) dialog.TakeCurrentSelection(previous);
        bool grouped = false;
        for (;;) {
            int result = dialog.DoModal();
            // one group for the whole command, so that the End below closes it
            if (!grouped) sds_command(RTSTR, "UNDO", RTSTR, "G", RTNONE);
            grouped = true;
            if (result == kFindSelectObjects) {
                if (SelectObjects(dialog)) dialog.scope = kScopeSelection;
                continue;
            }
            if (result == kFindSelectAll) SelectAllMatches(dialog);
            break;
        }
        // the search of the whole drawing took the place of the user's
        // previous selection
        dialog.RestorePreviousSelection();
    }
    sds_command(RTSTR, "UNDO", RTSTR, "E", RTNONE);
    if (kept) sds_setvar("cmdecho", &cmdecho);
}
