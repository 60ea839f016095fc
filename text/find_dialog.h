// find_dialog.h - the find-and-replace dialog (template 4000) and its
// options dialog (template 4001), with the find and replace histories that
// fill their combo boxes for as long as the library stays loaded.
#pragma once

#include <list>
#include <string>

#include "frame/sds.h"
#include "platform/ui/dialog.h"
#include "text/find_engine.h"

// Newest first.
extern std::list<std::string> FindHistory;
extern std::list<std::string> ReplaceHistory;

// Result codes the dialog ends with besides Close (2).
enum : int {
    kFindSelectObjects = 4003,
    kFindSelectAll = 4008,
};

// Scope values.
enum : int {
    kScopeSelection = 0,
    kScopeDrawing = 1,
};

// Edits FindOptions: OK stores the check boxes, Cancel keeps the options.
class FindOptionsDialog : public ui::Dialog {
public:
    FindOptionsDialog();

protected:
    void DoDataExchange(ui::DataExchange &dx) override;

private:
    int checks_[7] = {};
};

class FindReplaceDialog : public ui::Dialog {
public:
    FindReplaceDialog();
    ~FindReplaceDialog() override;

    // The objects the scope "current selection" searches: the host's
    // previous selection when the command starts, then each selection the
    // user makes from the dialog. The dialog holds the set.
    void TakeCurrentSelection(const sds_name set);
    // Makes the current selection the host's previous selection again (the
    // whole-drawing search replaces it). False when there is none.
    bool RestorePreviousSelection();

    std::string findText;
    std::string replaceText;
    int scope = kScopeDrawing;
    CandidateList candidates;

    // the search cursor
    int candidateIndex = 0;
    sds_name matchName = {0, 0};
    std::string context;
    std::size_t position = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange &dx) override;
    void OnDestroy() override;

private:
    void EnableFindButtons();
    void ScopeChosen();
    void Find();
    void FindNext();
    void Replace();
    void ReplaceAll();
    void ZoomTo();
    void ShowOptions();
    // Shows the context with the occurrence at `at` selected.
    void SelectOccurrence(std::size_t at, bool refill);
    void SetStatus(const std::string &text);

    // Builds the candidate list of a scope; the host selection's status.
    int BuildScopeCandidates(int forScope);

    sds_name currentSelection_ = {0, 0};
    bool hasCurrentSelection_ = false;
    ui::Bitmap bitmap_ = nullptr;
    bool occurrenceShown_ = false;  // an occurrence is selected in the context
    std::size_t occurrenceStart_ = 0;
    std::size_t occurrenceLength_ = 0;
};
