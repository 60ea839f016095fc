// layer_merge_delete.cpp - laymrg and laydel: merge chosen layers into a
// target layer, or delete them with everything on them, then purge them.
//
// The user chooses layers by picking objects or typing names. While
// choosing, a layer to delete is frozen (its objects vanish) and the objects
// of a layer to merge are highlighted. An undo mark set at the start is what
// an aborted delete goes back to; an aborted merge only takes the
// highlighting off. Objects that selection sets do not reach (inside block
// definitions, attributes, end markers) are handled by layer_rewrite.cpp.
#include <cstring>
#include <string>
#include <vector>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "layers/layer_commands.h"
#include "layers/layer_rewrite.h"
#include "layers/layer_support.h"
#include "layerstates/table_names.h"

namespace {

const char kMergePartialOpen[] = "\nLAYMRG 無法使用在局部打開的圖形上。";
const char kDeletePartialOpen[] = "\nLAYDEL 無法使用在局部打開的圖形上。";

const char kTypeNamePrompt[] = "\n輸入圖層名或 [?]: ";
const char kListPrompt[] = "\n輸入要列表顯示的圖層名 <*>:";
const char kInvalidName[] = "\n無效圖層名。";
const char kNothingToUndo[] = "\n所有操作都已被放棄。";
const char kNothingSelected[] = "\n未選中任何對象。";
const char kChosen[] = "\n被選擇圖層: %s";
const char kDeletePromptMore[] = "\n選擇要刪除圖層上的對象或 [鍵入(T)/放棄(U)] <完成>: ";
const char kMergePromptMore[] = "\n選擇要合并圖層上的對象或 [鍵入(T)/放棄(U)] <完成>: ";
const char kDeletePromptFirst[] = "\n選擇要刪除圖層上的對象或 [鍵入(T)/放棄(U)]: ";
const char kMergePromptFirst[] = "\n選擇要合并圖層上的對象或 [鍵入(T)/放棄(U)]: ";

// (named: DEFPOINTS is refused as 0 is)
const char kCannotDelete0[] = "\n無法刪除圖層 %s。";
const char kCannotMerge0[] = "\n無法合并圖層 %s。";
const char kXrefDelete[] = "\n圖層 %s 外部依賴，不能被刪除。";
const char kXrefMerge[] = "\n圖層 %s 外部依賴，不能被合并。";
const char kCannotDeleteCurrent[] = "\n無法刪除當前層。";
const char kLockedDelete[] = "\n圖層 %s 被鎖定，無法被刪除。";
const char kLockedMerge[] = "\n圖層 %s 被鎖定，無法被合并。";

const char kWarning[] = "\n******** 警告 ********";
const char kConfirmPrompt[] = "\n你想繼續嗎? [是(Y)/否(N)] <否>:";

const char kDeleteBlocks[] = "\n有 %d 個塊定義參照了正刪除的圖層。";
const char kDeleteBlocksRedefined[] = "\n塊將被重新定義并且參照該圖層的圖元將被從塊定義中刪除。";
const char kDeleteOne[] = "\n你將從此圖形中永久刪除圖層 %s。";
const char kDeleteMany[] = "\n你將從此圖形中永久刪除下列圖層:\n";
const char kAborted[] = "\n操作中止。";
const char kDeleteLeftOne[] = "圖層 %s 無法被清理，因為它們正被本圖形中的其他對象參照。";
const char kDeleteLeftMany[] = "下列圖層無法被清理，因為它們正被本圖形中的其他對象參照:\n%s";

const char kTargetPrompt[] = "\r選擇目標圖層上的對象或 [鍵入(T)]: ";
const char kTargetNamePrompt[] = "\n輸入圖層名稱或 [?]: ";
const char kMergeIntoItself[] = "\n無法合并圖層自身。";
const char kXrefTarget[] = "\n圖層 %s 外部依賴，不能作為目標圖層。";
const char kEnded[] = "\n操作終止。";
const char kMergeBlocks[] = "\n有 %d 個塊定義參照了你正準備刪除的層。";
const char kMergeBlocksRedefined[] = "\n該塊將被重新定義并且參照該圖層的圖元將被改變為參照圖層 %s。";
const char kMergeOne[] = "\n你將永久地將圖層 %s 合并到圖層 %s 中。";
const char kMergeMany[] = "\n你將永久地將下列圖層合并到圖層 %s 中:\n";
const char kMerging[] = "\n正將圖層 %s 合并到圖層 %s 中。";
const char kMerged[] = "\n在圖層 %s 上的所有圖元已被移到圖層 %s 上。";
const char kMergeLeftOne[] = "圖層 %s 無法被清理因為它們正被本圖形中的其他對象參照。";
const char kMergeLeftMany[] = "下面的圖層無法被清理因為它們正被本圖形中的其他對象參照:\n%s";

const int kMissedPick = 7;

std::string Trim(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool ContainsNoCase(const std::vector<std::string> &names, const std::string &name) {
    for (const std::string &n : names)
        if (MbcsEqualNoCase(n, name)) return true;
    return false;
}

// The layer's name as the layer table spells it, or "" when there is none.
std::string TableSpelling(const char *name) {
    sds_resbuf *record = sds_tblsearch("LAYER", name, 0);
    if (!record) return std::string();
    std::string spelled;
    const sds_resbuf *node = FindGroupCode(record, 2);
    if (node && node->resval.rstring) spelled = node->resval.rstring;
    sds_relrb(record);
    return spelled;
}

bool LayerFrozen(const std::string &name) {
    sds_resbuf *record = sds_tblsearch("LAYER", name.c_str(), 0);
    if (!record) return false;
    const sds_resbuf *flags = FindGroupCode(record, 70);
    bool frozen = flags && (flags->resval.rint & 1);
    sds_relrb(record);
    return frozen;
}

bool LayerExists(const std::string &name) {
    sds_name record;
    return sds_tblobjname("LAYER", name.c_str(), record) == RTNORM;
}

void SetCurrentLayer(const std::string &name) {
    sds_resbuf value{};
    value.restype = RTSTR;
    value.resval.rstring = const_cast<char *>(name.c_str());
    sds_setvar("clayer", &value);
}

// Every object on any of the layers (the "X" selection).
bool SelectOnLayers(const std::vector<std::string> &names, HeldSet &set) {
    if (names.empty()) return false;
    sds_resbuf *filter = sds_buildlist(-4, "<or", 0);
    if (!filter) return false;
    sds_resbuf *tail = filter;
    for (const std::string &name : names) {
        // a name is a pattern in a filter: "P.1" would take "P-1" too
        tail->rbnext = sds_buildlist(8, WildcardLiteral(name).c_str(), 0);
        if (!tail->rbnext) break;
        tail = tail->rbnext;
    }
    tail->rbnext = sds_buildlist(-4, "or>", 0);
    int status = set.Get("X", nullptr, nullptr, filter);
    sds_relrb(filter);
    return status == RTNORM;
}

// Redraws every object on the layers with `mode` (3 highlights, 4 takes the
// highlighting off).
void RedrawLayers(const std::vector<std::string> &names, int mode) {
    HeldSet set;
    if (!SelectOnLayers(names, set)) return;
    long count = set.Length();
    for (long i = 0; i < count; ++i) {
        sds_name entity;
        if (sds_ssname(set.Name(), i, entity) == RTNORM) sds_redraw(entity, mode);
    }
}

// The host's listing of the layers that match what the user types.
bool ListLayers() {
    char pattern[SDS_MAX_STRING] = {};
    if (sds_getstring(0, kListPrompt, pattern) != RTNORM) return false;
    sds_textscr();
    sds_command(RTSTR, "layer", RTSTR, "?", RTSTR, pattern, RTSTR, "", RTNONE);
    return true;
}

std::string Join(const std::vector<std::string> &names, const char *separator) {
    std::string text;
    for (const std::string &name : names) {
        if (!text.empty()) text += separator;
        text += name;
    }
    return text;
}

// One run of laymrg or laydel.
class MergeDeleteRun {
public:
    explicit MergeDeleteRun(const char *mode) : merge_(MbcsEqualNoCase(mode, "MERGE")) {}

    void Run() {
        saved_.Set("cmdecho", 0);
        saved_.Set("cecolor", "bylayer");
        saved_.Set("pickstyle", 0);
        startLayer_ = layers::CurrentLayer();
        sds_command(RTSTR, "UNDO", RTSTR, "M", RTNONE);

        if (!ChooseLayers()) {
            AbortChoosing();
            return;
        }
        if (chosen_.empty()) {
            SetCurrentLayer(startLayer_);
            return;
        }
        BuildBlockMap();
        if (merge_) Merge();
        else Delete();
    }

private:
    enum class Outcome { Picked, Keyword, Done, Again, Cancel };

    // The choosing loop. False when the user cancelled.
    bool ChooseLayers() {
        state_ = "START";
        while (!state_.empty()) {
            if (state_ == "ENAME") candidate_ = layers::EntityLayer(picked_);
            if (state_ == "Type-it") {
                int status = TypedCandidate();
                if (status == RTCAN) return false;
            }
            if (state_ == "Undo") UndoLastChoice();
            if (!candidate_.empty()) Examine();
            if (!PromptForLayer()) return false;
        }
        return true;
    }

    // The typed-name answer of the choosing loop: a known layer becomes the
    // candidate. RTCAN when the user cancelled.
    int TypedCandidate() {
        char answer[SDS_MAX_STRING] = {};
        if (sds_getstring(1, kTypeNamePrompt, answer) != RTNORM) return RTCAN;
        std::string name = Trim(answer);
        if (name.empty()) return RTNORM;
        if (name == "?") return ListLayers() ? RTNORM : RTCAN;
        std::string spelled = LayerExists(name) ? TableSpelling(name.c_str()) : std::string();
        if (spelled.empty()) {
            sds_printf(kInvalidName);
            return RTNORM;
        }
        candidate_ = spelled;
        state_ = "T";
        return RTNORM;
    }

    void UndoLastChoice() {
        if (chosen_.empty()) {
            sds_printf(kNothingToUndo);
            return;
        }
        const std::string &last = chosen_.back();
        if (merge_) {
            RedrawLayers({last}, 4);
        } else if (!frozenBefore_.back()) {
            // Thawed by name: the undo history may hold other steps (a
            // listing) since the layer was frozen.
            sds_command(RTSTR, "-layer", RTSTR, "t", RTSTR, last.c_str(), RTSTR, "", RTNONE);
        }
        chosen_.pop_back();
        frozenBefore_.pop_back();
    }

    void Examine() {
        const std::string name = candidate_;
        candidate_.clear();
        if (MbcsEqualNoCase(name, "0") || MbcsEqualNoCase(name, "DEFPOINTS")) {
            sds_printf(merge_ ? kCannotMerge0 : kCannotDelete0, MbcsEqualNoCase(name, "0") ? "0" : name.c_str());
        } else if (MbcsFindChar(name.c_str(), '|')) {
            sds_printf(merge_ ? kXrefMerge : kXrefDelete, name.c_str());
        } else if (!merge_ && MbcsEqualNoCase(name, startLayer_)) {
            sds_printf(kCannotDeleteCurrent);
        } else if (IsLayerLocked(name.c_str())) {
            sds_printf(merge_ ? kLockedMerge : kLockedDelete, name.c_str());
        } else if (!ContainsNoCase(chosen_, name)) {
            chosen_.push_back(name);
            frozenBefore_.push_back(LayerFrozen(name));
            if (merge_) RedrawLayers({name}, 3);
            else sds_command(RTSTR, "-layer", RTSTR, "f", RTSTR, name.c_str(), RTSTR, "", RTNONE);
        }
    }

    // The selection prompt. False when the user cancelled.
    bool PromptForLayer() {
        for (;;) {
            const bool any = !chosen_.empty();
            if (any) sds_printf(kChosen, Join(chosen_, ",").c_str());
            SetIntVar("errno", 0);
            sds_initget(0, "Type-it Undo _Type-it Undo");
            const char *prompt = merge_ ? (any ? kMergePromptMore : kMergePromptFirst)
                                        : (any ? kDeletePromptMore : kDeletePromptFirst);
            sds_point pick;
            int status = sds_entsel(prompt, picked_, pick);
            if (status == RTCAN) return false;
            if (status == RTNORM) {
                state_ = "ENAME";
                return true;
            }
            if (status == RTKWORD) {
                char keyword[SDS_MAX_STRING] = {};
                sds_getinput(keyword);
                state_ = keyword;
                return true;
            }
            int error = 0;
            GetIntVar("errno", &error);
            if (status == RTERROR && error == kMissedPick) {
                sds_printf(kNothingSelected);
                continue;
            }
            // Enter: done once something is chosen; before that the last
            // action runs again
            if (any) state_.clear();
            return true;
        }
    }

    // Ends a run that was cancelled while choosing: what the choosing did
    // to the drawing is taken back.
    void AbortChoosing() {
        if (chosen_.empty()) return;
        if (merge_) RedrawLayers(chosen_, 4);
        else sds_command(RTSTR, "undo", RTSTR, "B", RTNONE);
    }

    void BuildBlockMap() {
        for (const std::string &layer : chosen_) {
            std::vector<std::string> blocks;
            FindBlocksUsingLayer(layer, blocks);
            for (const std::string &block : blocks) {
                bool found = false;
                for (std::string &entry : blockMap_) {
                    std::vector<std::string> parts;
                    SplitAtChar(entry.c_str(), parts, '|');
                    if (!parts.empty() && MbcsEqualNoCase(parts.front(), block)) {
                        entry += "|" + layer;
                        found = true;
                        break;
                    }
                }
                if (!found) blockMap_.push_back(block + "|" + layer);
            }
        }
    }

    // Yes, No (Enter) or cancel at the confirmation. RTNORM only for Yes.
    int Confirm() {
        sds_initget(0, "Yes No");
        char answer[SDS_MAX_STRING] = {};
        int status = sds_getkword(kConfirmPrompt, answer);
        if (status == RTCAN) return RTCAN;
        if (status == RTNORM && MbcsEqualNoCase(answer, "Yes")) return RTNORM;
        return RTREJ;
    }

    // The chosen layers that the purge left, named in an alert.
    void ReportSurvivors(const char *one, const char *many) {
        std::vector<std::string> left;
        for (const std::string &layer : chosen_)
            if (LayerExists(layer)) left.push_back(layer);
        if (left.empty()) return;
        std::string text;
        if (left.size() == 1) {
            text = layers::Format(one, left.front().c_str());
        } else {
            std::string names = "\n";
            for (const std::string &layer : left) names += layer + "\n";
            text = layers::Format(many, names.c_str());
        }
        sds_alert(text.c_str());
    }

    void Delete() {
        sds_printf(kWarning);
        if (!blockMap_.empty()) {
            sds_textscr();
            sds_printf("\n\n");
            sds_printf(kDeleteBlocks, static_cast<int>(blockMap_.size()));
            sds_printf(kDeleteBlocksRedefined);
        }
        if (chosen_.size() == 1) {
            sds_printf(kDeleteOne, chosen_.front().c_str());
        } else {
            sds_textscr();
            sds_printf(kDeleteMany);
            for (const std::string &layer : chosen_) sds_printf("\n%s", layer.c_str());
            sds_printf("\n");
        }
        int answer = Confirm();
        if (answer != RTNORM) {
            // Enter, No or cancel: the drawing goes back to the mark, which
            // thaws the layers frozen while choosing
            if (answer != RTCAN) sds_printf(kAborted);
            sds_command(RTSTR, "undo", RTSTR, "b", RTNONE);
            return;
        }

        const std::string none;
        for (const std::string &entry : blockMap_) {
            std::vector<std::string> parts;
            SplitAtChar(entry.c_str(), parts, '|');
            if (parts.size() < 2) continue;
            std::vector<std::string> blockLayers(parts.begin() + 1, parts.end());
            RewriteBlockDefinition(parts.front(), blockLayers, "DELETE", none);
        }
        {
            HeldSet doomed;
            if (SelectOnLayers(chosen_, doomed)) {
                long count = doomed.Length();
                for (long i = 0; i < count; ++i) {
                    sds_name entity;
                    if (sds_ssname(doomed.Name(), i, entity) != RTNORM) continue;
                    if (!KeepLayoutViewport(entity)) sds_entdel(entity);
                }
            }
        }
        for (const std::string &layer : chosen_) RewriteInsertAttributes(layer, "DELETE", none);
        // vertices on a deleted layer whose polyline stays go with their polyline
        MoveComplexParts(chosen_, none);

        std::vector<std::string> blocks;
        CollectTableNames("BLOCK", blocks);
        const char dimensionBlocks[] = "`*D*";
        for (const std::string &block : blocks) {
            if (sds_wcmatch(block.c_str(), dimensionBlocks) == RTNORM) {
                sds_command(RTSTR, "purge", RTSTR, "block", RTSTR, dimensionBlocks, RTSTR, "A", RTNONE);
                break;
            }
        }
        const std::string chosenText = Join(chosen_, ",");
        sds_command(RTSTR, "purge", RTSTR, "layer", RTSTR, chosenText.c_str(), RTSTR, "A", RTNONE);
        ReportSurvivors(kDeleteLeftOne, kDeleteLeftMany);
        ThawSurvivors();
    }

    // A layer that the purge left stays in the drawing as it was before the
    // command: the freezing was only for the choosing.
    void ThawSurvivors() {
        for (size_t i = 0; i < chosen_.size(); ++i)
            if (!frozenBefore_[i] && LayerExists(chosen_[i]))
                sds_command(RTSTR, "-layer", RTSTR, "t", RTSTR, chosen_[i].c_str(), RTSTR, "", RTNONE);
    }

    // The target loop. False when the user cancelled; an empty target when
    // the user ended it without one.
    bool ChooseTarget() {
        state_ = "T";
        target_.clear();
        while (target_.empty()) {
            if (state_ == "ENAME") {
                target_ = layers::EntityLayer(picked_);
                if (target_.empty()) state_ = "T";
            } else if (state_ == "Type-it") {
                if (!TypedTarget()) return false;
            } else {
                int outcome = PromptForTarget();
                if (outcome == RTCAN) return false;
                if (outcome == RTNONE) return true;
            }
            if (!target_.empty() && ContainsNoCase(chosen_, target_)) {
                // never merge a layer into itself: ask for another target
                sds_printf(kMergeIntoItself);
                target_.clear();
                state_ = "T";
            } else if (!target_.empty() && MbcsFindChar(target_.c_str(), '|')) {
                // an external reference's layer is refused as a target too
                sds_printf(kXrefTarget, target_.c_str());
                target_.clear();
                state_ = "T";
            }
        }
        return true;
    }

    // Asks for the target's name until a layer is named. False on cancel;
    // an empty answer empties the state and goes back to the target prompt.
    bool TypedTarget() {
        for (;;) {
            char answer[SDS_MAX_STRING] = {};
            if (sds_getstring(1, kTargetNamePrompt, answer) != RTNORM) return false;
            std::string name = Trim(answer);
            if (name.empty()) {
                state_.clear();
                return true;
            }
            if (name == "?") {
                if (!ListLayers()) return false;
                continue;
            }
            std::string spelled = LayerExists(name) ? TableSpelling(name.c_str()) : std::string();
            if (!spelled.empty()) {
                target_ = spelled;
                return true;
            }
            sds_printf(kInvalidName);
        }
    }

    // The target prompt. RTCAN on cancel, RTNONE when the choosing ends
    // without a target, RTNORM when the state was set.
    int PromptForTarget() {
        for (;;) {
            SetIntVar("errno", 0);
            sds_initget(0, "Type-it _Type-it");
            sds_point pick;
            int status = sds_entsel(kTargetPrompt, picked_, pick);
            if (status == RTCAN) return RTCAN;
            if (status == RTNORM) {
                state_ = "ENAME";
                return RTNORM;
            }
            if (status == RTKWORD) {
                char keyword[SDS_MAX_STRING] = {};
                sds_getinput(keyword);
                state_ = keyword;
                return RTNORM;
            }
            int error = 0;
            GetIntVar("errno", &error);
            if (status == RTERROR && error == kMissedPick) {
                sds_printf(kNothingSelected);
                continue;
            }
            // Enter (which the host's object prompt reports as an error)
            if ((status == RTNONE || status == RTERROR) && state_.empty()) return RTNONE;
        }
    }

    void Merge() {
        if (!ChooseTarget()) {
            RedrawLayers(chosen_, 4);
            return;
        }
        if (target_.empty()) {
            sds_printf(kEnded);
            RedrawLayers(chosen_, 4);
            return;
        }
        sds_printf(kWarning);
        if (!blockMap_.empty()) {
            sds_textscr();
            sds_printf(kMergeBlocks, static_cast<int>(blockMap_.size()));
            sds_printf(kMergeBlocksRedefined, target_.c_str());
        }
        if (chosen_.size() == 1) {
            sds_printf(kMergeOne, chosen_.front().c_str(), target_.c_str());
        } else {
            sds_textscr();
            sds_printf(kMergeMany, target_.c_str());
            for (const std::string &layer : chosen_) sds_printf("%s\n", layer.c_str());
        }
        int answer = Confirm();
        sds_graphscr();
        if (answer != RTNORM) {
            if (answer != RTCAN) sds_printf(kEnded);
            RedrawLayers(chosen_, 4);
            return;
        }

        for (const std::string &entry : blockMap_) {
            std::vector<std::string> parts;
            SplitAtChar(entry.c_str(), parts, '|');
            if (parts.size() < 2) continue;
            std::vector<std::string> blockLayers(parts.begin() + 1, parts.end());
            RewriteBlockDefinition(parts.front(), blockLayers, "MERGE", target_);
        }
        if (ContainsNoCase(chosen_, startLayer_)) {
            // the current layer's objects go to the target, which becomes
            // current: a frozen target is thawed, as no frozen layer can be
            if (LayerFrozen(target_))
                sds_command(RTSTR, "-layer", RTSTR, "t", RTSTR, target_.c_str(), RTSTR, "", RTNONE);
            SetCurrentLayer(target_);
        }
        for (const std::string &layer : chosen_) {
            sds_printf(kMerging, layer.c_str(), target_.c_str());
            MoveObjects(layer);
        }
        MoveComplexParts(chosen_, target_);
        for (const std::string &layer : chosen_) {
            RewriteInsertAttributes(layer, "MERGE", target_);
            sds_printf(kMerged, layer.c_str(), target_.c_str());
        }
        const std::string chosenText = Join(chosen_, ",");
        sds_command(RTSTR, "purge", RTSTR, "layer", RTSTR, chosenText.c_str(), RTSTR, "A", RTNONE);
        ReportSurvivors(kMergeLeftOne, kMergeLeftMany);
    }

    // Moves the selectable objects of `layer` to the target; the highlighting
    // of the choosing goes with the move.
    void MoveObjects(const std::string &layer) {
        sds_resbuf *filter = sds_buildlist(-4, "<AND", 8, WildcardLiteral(layer).c_str(), -4, "AND>", 0);
        if (!filter) return;
        HeldSet objects;
        objects.Get("X", nullptr, nullptr, filter);
        sds_relrb(filter);
        long count = objects.Length();
        for (long i = 0; i < count; ++i) {
            sds_name entity;
            if (sds_ssname(objects.Name(), i, entity) != RTNORM) continue;
            sds_redraw(entity, 4);
            sds_resbuf *list = sds_entget(entity);
            if (!list) continue;
            if (LocateGroupCode(list, 8) == 0) {
                sds_resbuf *node = LastGroupNode;
                char *text = ResizeString(node->resval.rstring, target_.size() + 1);
                if (text) {
                    std::memcpy(text, target_.c_str(), target_.size() + 1);
                    node->resval.rstring = text;
                    sds_entmod(list);
                }
            }
            sds_relrb(list);
        }
    }

    const bool merge_;
    SavedVariables saved_;
    std::string startLayer_;
    std::vector<std::string> chosen_;
    std::vector<bool> frozenBefore_;  // per chosen layer: frozen before it was chosen
    std::string state_;
    std::string candidate_;
    std::string target_;
    std::vector<std::string> blockMap_;
    sds_name picked_ = {0, 0};
};

void RunUnlessPartlyOpen(const char *mode, const char *refusal) {
    int fullOpen = 0;
    GetIntVar("fullopen", &fullOpen);
    if (fullOpen != 1) {
        sds_printf(refusal);
        return;
    }
    LayerMergeDelete(mode);
}

}  // namespace

void LayerMergeDelete(const char *mode) {
    MergeDeleteRun run(mode);
    run.Run();
}

void LaymrgCommand() { RunUnlessPartlyOpen("MERGE", kMergePartialOpen); }

void LaydelCommand() { RunUnlessPartlyOpen("DELETE", kDeletePartialOpen); }
