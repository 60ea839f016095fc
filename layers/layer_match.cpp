// layer_match.cpp - laymch and laycur: move the chosen objects to the layer
// of a target object, to a typed layer (created on request) or to the
// current layer, by rewriting group 8 of each object.
//
// Objects on locked layers are counted through the host's previous
// selection, which leaves them out.
#include <cstring>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "layers/layer_commands.h"
#include "layers/layer_support.h"

using layers::CurrentLayer;

namespace {

const char kSelectForCurrent[] = "\n選擇要改變到當前圖層的對象: ";
const char kFound[] = "\n找到 %d 個。";
const char kOneLocked[] = "\n%d 在鎖定的圖層上";
const char kManyLocked[] = "\n%d 個在鎖定的圖層上";
const char kOneToCurrent[] = "\n一個對象被改變到圖層 %s 上 (當前圖層)。";
const char kManyToCurrent[] = "\n%d 個對象被改變到圖層 %s 上 (當前圖層)。";
const char kTargetPrompt[] = "\n選擇目標圖層上的對象或 [鍵入(T)]: ";
const char kTargetAgainPrompt[] = "\n在目標圖層上選擇圖元或 [鍵入(T)]: ";
const char kLayerNamePrompt[] = "\n輸入圖層名稱: ";
const char kCreateLayerPrompt[] = "\n該圖層不存在。你想創建該圖層嗎？[是(Y)/否(N)] <是>: ";
const char kInvalidLayerName[] = "\n無效的圖層名稱。";
const char kNothingSelected[] = "\n未選中任何對象。";
const char kUseCurrentPrompt[] = "\n使用當前層嗎？[是(Y)/否(N)] <是>: ";
const char kOneChanged[] = "\n一個對象被改變到圖層 %s";
const char kManyChanged[] = "\n%d 個對象被改變到圖層 %s";
const char kCurrentSuffix[] = " (當前圖層)。";
const char kPlainSuffix[] = ".";

// Takes the objects to change into `working`: the pick-first set, or what
// the user selects. Prints the count and the number of objects on locked
// layers, which the host's previous selection leaves out. False when the
// command has nothing to do.
bool ChooseObjects(HeldSet &working, bool toCurrent) {
    if (working.Get("I") == RTERROR) {
        if (toCurrent) sds_prompt(kSelectForCurrent);
        working.Get(nullptr);
    }
    long first = working.Length();
    if (first == 0) return false;
    sds_printf(kFound, static_cast<int>(first));

    int active = 0;
    GetIntVar("cmdactive", &active);
    if (active <= 0) return false;
    working.Get("P");
    long locked = first - working.Length();
    if (locked == 1) sds_printf(kOneLocked, static_cast<int>(locked));
    else if (locked > 1) sds_printf(kManyLocked, static_cast<int>(locked));
    return working.Length() > 0;
}

// Writes `layer` into group 8 of every object of the set. An object that
// cannot be read is skipped.
void MoveToLayer(const HeldSet &working, const std::string &layer) {
    long count = working.Length();
    for (long i = 0; i < count; ++i) {
        sds_name entity;
        if (sds_ssname(working.Name(), i, entity) != RTNORM) continue;
        sds_resbuf *list = sds_entget(entity);
        if (!list) continue;
        if (LocateGroupCode(list, 8) == 0) {
            sds_resbuf *node = LastGroupNode;
            char *text = ResizeString(node->resval.rstring, layer.size() + 1);
            if (text) {
                std::memcpy(text, layer.c_str(), layer.size() + 1);
                node->resval.rstring = text;
                sds_entmod(list);
            }
        }
        sds_relrb(list);
    }
}

// Makes a layer with the standard properties. False when the host refuses
// the name.
bool MakeLayer(const char *name) {
    sds_resbuf *record = sds_buildlist(RTDXF0, "LAYER", 100, "AcDbSymbolTableRecord", 100, "AcDbLayerTableRecord",
                                       6, "CONTINUOUS", 62, 7, 70, 0, 2, name, 0);
    if (!record) return false;
    bool made = sds_entmake(record) == RTNORM;
    sds_relrb(record);
    return made;
}

enum class Target { Chosen, Again, End };

// The layer's name as the layer table spells it, whatever case was typed:
// objects then name their layer the way the table does.
std::string TableSpelling(const char *typed) {
    std::string name = typed;
    sds_resbuf *record = sds_tblsearch("layer", typed, 0);
    if (!record) return name;
    if (LocateGroupCode(record, 2) == 0 && LastGroupNode->resval.rstring) name = LastGroupNode->resval.rstring;
    sds_relrb(record);
    return name;
}

// The "Type-it" answer: a typed layer name, or the offer to create it.
Target TypedLayer(std::string *target) {
    char name[SDS_MAX_STRING] = {};
    int status = sds_getstring(0, kLayerNamePrompt, name);
    if (status == RTCAN) return Target::Again;
    if (status != RTNORM || name[0] == '\0') return Target::End;
    sds_name record;
    if (sds_tblobjname("layer", name, record) == RTNORM) {
        *target = TableSpelling(name);
        return Target::Chosen;
    }
    sds_initget(0, "Yes No");
    char answer[SDS_MAX_STRING] = {};
    status = sds_getkword(kCreateLayerPrompt, answer);
    if (status == RTCAN || status == RTERROR) return Target::End;
    if (status == RTNONE || MbcsEqualNoCase(answer, "Yes")) {
        if (!MakeLayer(name)) sds_prompt(kInvalidLayerName);
    }
    return Target::Again;
}

// Asks for the target layer until one is chosen. False when the command ends.
bool AskTargetLayer(std::string *target) {
    const char *prompt = kTargetPrompt;
    for (;;) {
        sds_initget(0, "Type-it");
        sds_name entity;
        sds_point pick;
        int status = sds_entsel(prompt, entity, pick);
        prompt = kTargetAgainPrompt;
        Target outcome = Target::Again;
        if (status == RTNORM) {
            *target = layers::EntityLayer(entity);
            outcome = Target::Chosen;
        } else if (status == RTKWORD) {
            char word[SDS_MAX_STRING] = {};
            sds_getinput(word);
            if (MbcsEqualNoCase(word, "Type-it")) outcome = TypedLayer(target);
        } else if (status == RTERROR) {
            sds_prompt(kNothingSelected);
            sds_initget(0, "Yes No");
            char answer[SDS_MAX_STRING] = {};
            int asked = sds_getkword(kUseCurrentPrompt, answer);
            if (asked == RTCAN) {
                outcome = Target::End;
            } else if (asked == RTNONE || (asked == RTNORM && MbcsEqualNoCase(answer, "Yes"))) {
                *target = CurrentLayer();
                outcome = Target::Chosen;
            }
        } else if (status == RTCAN) {
            outcome = Target::End;
        }
        if (outcome == Target::Chosen) return true;
        if (outcome == Target::End) return false;
    }
}

}  // namespace

void LaymchCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    HeldSet working;
    if (!ChooseObjects(working, false)) return;
    std::string target;
    if (!AskTargetLayer(&target)) return;
    MoveToLayer(working, target);
    long count = working.Length();
    if (count == 1) sds_printf(kOneChanged, target.c_str());
    else sds_printf(kManyChanged, static_cast<int>(count), target.c_str());
    sds_prompt(MbcsEqualNoCase(target, CurrentLayer()) ? kCurrentSuffix : kPlainSuffix);
}

void LaycurCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    HeldSet working;
    if (!ChooseObjects(working, true)) return;
    std::string target = CurrentLayer();
    MoveToLayer(working, target);
    long count = working.Length();
    if (count == 1) sds_printf(kOneToCurrent, target.c_str());
    else sds_printf(kManyToCurrent, static_cast<int>(count), target.c_str());
}
