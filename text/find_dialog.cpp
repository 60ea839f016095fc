/*
 * The find-and-replace dialog and its options dialog. FindReplaceDialog builds a candidate list
 * for the chosen scope, either the current selection or the whole drawing. Find walks that list
 * through FindNextMatch with candidateIndex, shows each matching object's searchable text in the
 * context edit, and selects occurrences in it from position onward. Replace writes the selected
 * occurrence back with WriteEntityText and moves on; ReplaceAll rewrites every candidate and
 * clears the shown text. The options dialog copies the shared FindOptions into seven check states
 * and writes them back only on OK. The find and replace histories are process-wide lists that
 * outlive each dialog.
 */
#include "text/find_dialog.h"

#include <algorithm>
#include <cstdio>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "platform/ui/module_state.h"
#include "platform/ui/resources.h"
#include "text/text_search.h"

// Most recent first: Find and Replace push new strings to the front and insert them at combo index
// 0, and OnInitDialog refills the combos from these lists in the same order.
std::list<std::string> FindHistory;
std::list<std::string> ReplaceHistory;

namespace {

// Control ids of the dialog resource, except kSelectBitmap, which is a bitmap resource id passed
// to LoadResourceBitmap.
enum : int {
    kFindCombo = 4000,
    kReplaceCombo = 4001,
    kScopeList = 4002,
    kSelectButton = 4003,
    kOptionsButton = 4004,
    kFindButton = 4005,
    kReplaceButton = 4006,
    kReplaceAllButton = 4007,
    kSelectAllButton = 4008,
    kZoomButton = 4009,
    kStatusLine = 4012,
    kContextEdit = 4016,
    kSelectBitmap = 4002,
};

const char kFindCaption[] = "查找(&F)";
const char kFindNextCaption[] = "查找下一個(&F)";
const char kCurrentSelection[] = "當前選擇";
const char kWholeDrawing[] = "整個圖形";
const char kNoMatch[] = "未找到匹配項";
const char kEmptySelection[] = "當前選擇集為空";
const char kReplacedFormat[] = "Marvan 已將%d 個\"%s\"替換成\"%s\"";

}  // namespace

// ---- options ---------------------------------------------------------------

FindOptionsDialog::FindOptionsDialog() : Dialog(4001, HostMainWindow) {
    // The seven check boxes map in this order to control ids 4006 to 4012 in DoDataExchange, so
    // values and targets must keep the same order.
    const FindOptionSet &o = FindOptions;
    const bool values[7] = {o.attributes, o.dimensions, o.texts, o.hyperlinkDescriptions, o.hyperlinks,
                            o.matchCase, o.wholeWord};
    for (int i = 0; i < 7; ++i) checks_[i] = values[i] ? 1 : 0;
    // OK (id 1) copies the checks back into FindOptions only after UpdateData succeeds; closing
    // any other way leaves the shared options as they were.
    OnClicked(1, [this] {
        if (!UpdateData(true)) return;
        FindOptionSet &o = FindOptions;
        bool *targets[7] = {&o.attributes, &o.dimensions, &o.texts, &o.hyperlinkDescriptions, &o.hyperlinks,
                            &o.matchCase, &o.wholeWord};
        for (int i = 0; i < 7; ++i) *targets[i] = checks_[i] == 1;
        EndDialog(1);
    });
}

void FindOptionsDialog::DoDataExchange(ui::DataExchange &dx) {
    for (int i = 0; i < 7; ++i) dx.Check(4006 + i, checks_[i]);
}

// ---- find and replace ------------------------------------------------------

FindReplaceDialog::FindReplaceDialog() : Dialog(4000, HostMainWindow) {
    // Typing updates findText at once, so the Find, Replace and Replace All buttons follow whether
    // the text is empty.
    OnEditChanged(kFindCombo, [this] {
        findText = Item(kFindCombo).Text();
        EnableFindButtons();
    });
    OnSelectionChanged(kFindCombo, [this] {
        for (int id : {kFindButton, kReplaceButton, kReplaceAllButton}) Item(id).Enable(true);
    });
    OnSelectionChanged(kScopeList, [this] { ScopeChosen(); });
    // Select Objects and Select All store the field texts and close the dialog with their own
    // codes; FindCommand then lets the user select and reopens the dialog, or selects every match.
    OnClicked(kSelectButton, [this] {
        UpdateData(true);
        EndDialog(kFindSelectObjects);
    });
    OnClicked(kSelectAllButton, [this] {
        UpdateData(true);
        EndDialog(kFindSelectAll);
    });
    OnClicked(kOptionsButton, [this] { ShowOptions(); });
    OnClicked(kFindButton, [this] { Find(); });
    OnClicked(kReplaceButton, [this] { Replace(); });
    OnClicked(kReplaceAllButton, [this] { ReplaceAll(); });
    OnClicked(kZoomButton, [this] { ZoomTo(); });
    // Enter presses the default button, Find; it never closes the dialog
    OnClicked(1, [this] {
        if (Item(kFindButton).IsEnabled()) Find();
    });
}

// The dialog owns the set given to TakeCurrentSelection and frees it here.
FindReplaceDialog::~FindReplaceDialog() {
    if (hasCurrentSelection_) sds_ssfree(currentSelection_);
}

// Takes ownership of set and frees any set held before, so the caller must not free it.
void FindReplaceDialog::TakeCurrentSelection(const sds_name set) {
    if (hasCurrentSelection_) sds_ssfree(currentSelection_);
    currentSelection_[0] = set[0];
    currentSelection_[1] = set[1];
    hasCurrentSelection_ = true;
}

// Runs SELECT on the held set so that it becomes the host's previous selection again, which
// BuildCandidates(false, …) reads; returns false when no set is held.
bool FindReplaceDialog::RestorePreviousSelection() {
    if (!hasCurrentSelection_) return false;
    sds_command(RTSTR, "_.SELECT", RTPICKS, currentSelection_, RTSTR, "", RTNONE);
    return true;
}

// Returns the status of BuildCandidates, or RTERROR with an emptied list when the selection scope
// has no set to restore.
int FindReplaceDialog::BuildScopeCandidates(int forScope) {
    if (forScope == kScopeDrawing) return BuildCandidates(true, candidates);
    if (!RestorePreviousSelection()) {
        candidates.clear();
        return RTERROR;
    }
    return BuildCandidates(false, candidates);
}

void FindReplaceDialog::DoDataExchange(ui::DataExchange &dx) {
    dx.Text(kFindCombo, findText);
    dx.Text(kReplaceCombo, replaceText);
}

// The list index is used as the scope value (SetCurrentSelection(scope), CurrentSelection() ==
// kScopeSelection), so the entries must stay in this order.
bool FindReplaceDialog::OnInitDialog() {
    ui::Window scopeList = Item(kScopeList);
    scopeList.AddString(kCurrentSelection);
    scopeList.AddString(kWholeDrawing);
    scopeList.SetCurrentSelection(scope);
    BuildScopeCandidates(scope);
    Item(kSelectAllButton).Enable(scope == kScopeSelection);
    for (const std::string &s : FindHistory) Item(kFindCombo).AddString(s);
    for (const std::string &s : ReplaceHistory) Item(kReplaceCombo).AddString(s);
    bitmap_ = ui::LoadResourceBitmap(ui::CurrentResourceModule(), kSelectBitmap);
    if (bitmap_) Item(kSelectButton).SetImage(bitmap_);
    bool focus = Dialog::OnInitDialog();  // the members into the controls
    EnableFindButtons();
    if (!context.empty()) Item(kContextEdit).SetText(context);
    return focus;
}

// Deletes the bitmap loaded in OnInitDialog and clears the pointer, so a second destroy deletes
// nothing.
void FindReplaceDialog::OnDestroy() {
    if (bitmap_) ui::DeleteObject(bitmap_);
    bitmap_ = nullptr;
    Dialog::OnDestroy();
}

void FindReplaceDialog::EnableFindButtons() {
    for (int id : {kFindButton, kReplaceButton, kReplaceAllButton}) Item(id).Enable(!findText.empty());
}

void FindReplaceDialog::SetStatus(const std::string &text) { Item(kStatusLine).SetText(text); }

void FindReplaceDialog::ScopeChosen() {
    Item(kFindButton).SetText(kFindCaption);
    scope = Item(kScopeList).CurrentSelection() == kScopeSelection ? kScopeSelection : kScopeDrawing;
    int status = BuildScopeCandidates(scope);
    // a new list: the search starts over with its first candidate
    candidateIndex = 0;
    context.clear();
    position = 0;
    // An empty or unreadable selection falls back to the whole drawing: the list, the scope and
    // the candidates switch together, and the status reports the empty selection.
    if (scope == kScopeSelection && (status != RTNORM || candidates.empty())) {
        Item(kScopeList).SetCurrentSelection(kScopeDrawing);
        scope = kScopeDrawing;
        BuildScopeCandidates(kScopeDrawing);
        SetStatus(kEmptySelection);
    } else {
        SetStatus("");
    }
    Item(kSelectAllButton).Enable(scope == kScopeSelection);
}

void FindReplaceDialog::ShowOptions() {
    FindOptionsDialog options;
    options.DoModal();
}

// A find string already in the history in any letter case, compared with MbcsEqualNoCase, is not
// added again.
void FindReplaceDialog::Find() {
    if (!UpdateData(true)) return;
    bool known = std::any_of(FindHistory.begin(), FindHistory.end(),
                             [this](const std::string &s) { return MbcsEqualNoCase(s, findText); });
    if (!known) {
        FindHistory.push_front(findText);
        Item(kFindCombo).InsertString(0, findText);
    }
    FindNext();
    UpdateData(false);
}

// Selects the occurrence at byte offset at and records it for Replace; position moves past it, so
// "ab" found at 3 makes the next search start at 5. With refill set, the edit is reloaded first,
// as is needed when context was just read from a new object.
void FindReplaceDialog::SelectOccurrence(std::size_t at, bool refill) {
    ui::Window edit = Item(kContextEdit);
    if (refill) edit.SetText(context);
    edit.SetSelection(int(at), int(at + findText.size()));
    edit.ScrollCaret();
    position = at + findText.size();
    occurrenceStart_ = at;
    occurrenceLength_ = findText.size();
    occurrenceShown_ = true;
}

// Searches the shown object from position first, and only then asks FindNextMatch for the next
// candidate, which advances candidateIndex. Once the list is used up, the index goes back to 0 and
// the caption back to Find, so the next Find starts over with the first candidate.
void FindReplaceDialog::FindNext() {
    const bool matchCase = FindOptions.matchCase;
    occurrenceShown_ = false;
    // the next occurrence in the object already shown (an empty find string
    // has no further occurrence: it moves on to the next object)
    if (!findText.empty() && !context.empty()) {
        std::size_t at = FindInText(context, findText, position, matchCase);
        if (at != std::string::npos) {
            SelectOccurrence(at, false);
            return;
        }
    }
    sds_name match = {0, 0};
    if (!FindNextMatch(&candidateIndex, findText, FindOptions.wholeWord, matchCase, candidates, match)) {
        Item(kFindButton).SetText(kFindCaption);
        context.clear();
        position = 0;
        Item(kContextEdit).SetText("");
        SetStatus(kNoMatch);
        Item(kZoomButton).Enable(false);
        candidateIndex = 0;
        return;
    }
    Item(kFindButton).SetText(kFindNextCaption);
    SetStatus("");
    Item(kZoomButton).Enable(true);
    // matchName keeps the object shown, for Replace and ZoomTo.
    matchName[0] = match[0];
    matchName[1] = match[1];
    sds_resbuf *entity = sds_entget(matchName);
    context = entity ? SearchableText(entity) : std::string();
    if (entity) sds_relrb(entity);
    position = 0;
    std::size_t at = FindInText(context, findText, 0, matchCase);
    if (at != std::string::npos) {
        SelectOccurrence(at, true);
    } else {
        // a whole-word match of another letter case is found by the object
        // test only; show the object's text all the same
        Item(kContextEdit).SetText(context);
        // With position at the end, the next Find goes straight to the next object.
        position = context.size();
    }
}

void FindReplaceDialog::Replace() {
    if (!UpdateData(true)) return;
    // The replace history compares exact text, unlike the find history, which ignores letter case.
    if (std::find(ReplaceHistory.begin(), ReplaceHistory.end(), replaceText) == ReplaceHistory.end()) {
        ReplaceHistory.push_front(replaceText);
        Item(kReplaceCombo).InsertString(0, replaceText);
    }
    // the occurrence selected in the context, whatever the find string has
    // become since
    if (!context.empty() && occurrenceShown_ && occurrenceStart_ + occurrenceLength_ <= context.size()) {
        // The bounds check above keeps an occurrence recorded earlier from reaching past a context
        // that has since become shorter.
        std::size_t at = occurrenceStart_;
        ui::Window edit = Item(kContextEdit);
        edit.ReplaceSelection(replaceText);
        // the text is rebuilt here rather than read back from the edit, so
        // bytes the edit could not show survive the round trip
        context = context.substr(0, at) + replaceText + context.substr(at + occurrenceLength_);
        sds_resbuf *entity = sds_entget(matchName);
        if (entity) {
            WriteEntityText(entity, matchName, context);
            sds_relrb(entity);
        }
        // Resumes after the inserted text, so a replacement that contains the find string is not
        // found again: replacing "a" by "aa" at 0 continues at 2.
        position = at + replaceText.size();
    }
    FindNext();
}

// Calls WriteEntityText for every candidate, including those with no occurrence, while
// ReplaceAllInText adds each object's replacements to count. The loop stops at the first candidate
// CandidateName cannot name and skips any object entget cannot read.
void FindReplaceDialog::ReplaceAll() {
    if (!UpdateData(true)) return;
    int count = 0;
    for (long candidate : candidates) {
        sds_name name = {0, 0};
        if (!CandidateName(candidate, name)) break;
        sds_resbuf *entity = sds_entget(name);
        if (!entity) continue;
        std::string text = SearchableText(entity);
        std::string replaced = ReplaceAllInText(text, findText, replaceText, &count);
        WriteEntityText(entity, name, replaced);
        sds_relrb(entity);
    }
    // the text shown may have changed: the next Find reads the object anew,
    // and Replace has no stale occurrence to write back
    context.clear();
    position = 0;
    occurrenceShown_ = false;
    Item(kContextEdit).SetText("");
    // snprintf cuts a message longer than 1023 bytes instead of writing past the buffer.
    char message[1024];
    std::snprintf(message, sizeof message, kReplacedFormat, count, findText.c_str(), replaceText.c_str());
    SetStatus(message);
}

// Does nothing when the object's extents cannot be read. Otherwise it zooms to a window spanning
// the extents in x and, in y, from 15 heights below their middle to 0.7 heights above it: y from
// 10 to 12 gives h 2, c 11 and a window from -19 to 12.4. The dialog is then moved so its right
// and bottom edges meet the width and height of the main window's client area, and shown.
void FindReplaceDialog::ZoomTo() {
    UpdateData(true);
    sds_point lower = {0, 0, 0}, upper = {0, 0, 0};
    if (sds_getentext(matchName, lower, upper) != RTNORM) return;
    double h = upper[1] - lower[1];
    double c = (upper[1] + lower[1]) / 2;
    sds_point a = {lower[0], c - 15 * h, 0};
    sds_point b = {upper[0], c + 0.7 * h, 0};
    sds_command(RTSTR, "ZOOM", RTSTR, "W", RT3DPOINT, a, RT3DPOINT, b, RTNONE);
    ui::Rect client = ui::Window(HostMainWindow).ClientRect();
    ui::Rect own = ScreenRect();
    if (!client.IsEmpty()) {
        int left = client.Width() - own.Width();
        int top = client.Height() - own.Height();
        Move({left, top, left + own.Width(), top + own.Height()});
    }
    Show(true);
}
