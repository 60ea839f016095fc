// pick_layer_loop.cpp - layoff, layfrz and their shared pick loop.
#include "layers/pick_layer_loop.h"

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "layers/layer_commands.h"
#include "layers/layer_support.h"

using layers::CurrentLayer;
using layers::EntityLayer;
using layers::EntityString;
using layers::Format;

namespace {

const char kOffPrompt[] = "\n選擇要關閉圖層中的對象或 [選項(O)/放棄(U)]: ";
const char kFreezePrompt[] = "\n選擇要凍結圖層中的對象進行凍結或 [選項(O)/放棄(U)]: ";
const char kNothingSelected[] = "\n未選中任何對象。";
const char kNothingToUndo[] = "\n所有操作都已放棄。";
const char kNestingNo[] = "\n輸入選項 [塊級別嵌套(B)/圖元級別嵌套(E)/] <不嵌套(N)>: ";
const char kNestingEntity[] = "\n輸入選項 [塊級別嵌套(B)/不嵌套(N)/] <圖元級別嵌套(E)>: ";
const char kNestingBlock[] = "\n輸入選項 [圖元級別嵌套(E)/不嵌套(N)/] <塊級別嵌套(B)>: ";
const char kConfirmCurrentOff[] = "\n確實要關閉圖層 %s (當前圖層) 嗎？[是(Y)/否(N)] <否>: ";
const char kCannotFreezeCurrent[] = "\n無法凍結圖層 %s。它是當前圖層。";
const char kTurnedOff[] = "\n圖層 %s 已被關閉。";
const char kFrozenInViewport[] = "\n圖層 %s 已經在本視口中被凍結。";
const char kFrozen[] = "\n圖層 %s 已經被凍結。";

// A pick that found nothing is reported and the loop asks again instead of ending.
const int kMissedPick = 7;  // "errno" after a pick that found nothing

// Asks for the nesting level, showing the current one as the default.
// False when the user cancels (the command then ends).
bool AskNestingLevel(NestingLevel *level) {
    // The prompt is chosen so that its default is the level in force, and Enter keeps that level.
    const char *prompt = *level == NestingLevel::Entity  ? kNestingEntity
                         : *level == NestingLevel::Block ? kNestingBlock
                                                         : kNestingNo;
    sds_initget(0, "No Block Entity");
    char answer[SDS_MAX_STRING] = {};
    int status = sds_getkword(prompt, answer);
    // Enter leaves the level unchanged. Any other status that is not RTNORM, such as a cancel,
    // answers false.
    if (status == RTNONE) return true;
    if (status != RTNORM) return false;
    // sds_initget restricts the answer to these three keywords, and the comparison ignores case.
    if (MbcsEqualNoCase(answer, "No")) *level = NestingLevel::No;
    else if (MbcsEqualNoCase(answer, "Entity")) *level = NestingLevel::Entity;
    else if (MbcsEqualNoCase(answer, "Block")) *level = NestingLevel::Block;
    return true;
}

// Asks whether to turn off the current layer; Enter means No.
bool ConfirmCurrentOff(const std::string &layer) {
    std::string prompt = Format(kConfirmCurrentOff, layer.c_str());
    sds_initget(0, "Yes No");
    char answer[SDS_MAX_STRING] = {};
    // Anything but an explicit Yes counts as No, including Enter and cancel. The pick is then
    // skipped.
    return sds_getkword(prompt.c_str(), answer) == RTNORM && MbcsEqualNoCase(answer, "Yes");
}

}  // namespace

// With Entity the innermost object decides. Otherwise the first node of containers is used, or the
// picked object itself when the pick is not nested.
std::string LayerOfPick(NestingLevel level, const sds_name entity, const sds_resbuf *containers) {
    if (level == NestingLevel::Entity) return EntityLayer(entity);
    const long *reference = containers ? containers->resval.rlname : entity;
    if (level == NestingLevel::Block) {
        // inside an external reference the picked object's own layer counts
        std::string block = EntityString(reference, 2);
        std::string path;
        if (!block.empty()) {
            sds_resbuf *record = sds_tblsearch("block", block.c_str(), 0);
            if (record) {
                if (LocateGroupCode(record, 1) == 0 && LastGroupNode->resval.rstring)
                    path = LastGroupNode->resval.rstring;
                sds_relrb(record);
            }
        }
        if (!path.empty()) return EntityLayer(entity);
    }
    return EntityLayer(reference);
}

void PickLayerLoop(const char *mode) {
    // Any mode other than "off" (ignoring case) freezes.
    const bool off = MbcsEqualNoCase(mode, "off");
    // This is read once, before the loop, so changing viewports during the loop does not change
    // whether freezing goes through VPLAYER.
    const bool inViewport = layers::InLayoutViewport();
    NestingLevel level = NestingLevel::No;
    // Counts the layer commands issued in this run. Undo is carried out only while the count is
    // above zero, so the loop issues no more undo commands than changes it made.
    int undoCount = 0;
    for (;;) {
        // Reset before each pick, so that a value left from an earlier pick is not taken for a
        // missed pick.
        SetIntVar("errno", 0);
        sds_initget(0, "Options Undo");
        sds_name entity;
        sds_point pick;
        sds_point xform[4];
        sds_resbuf *containers = nullptr;
        int status = sds_nentsel(off ? kOffPrompt : kFreezePrompt, entity, pick, xform, &containers);
        std::string layer;
        // The layer is worked out before containers is released, because LayerOfPick reads its
        // first node.
        if (status == RTNORM) layer = LayerOfPick(level, entity, containers);
        if (containers) sds_relrb(containers);

        int error = 0;
        GetIntVar("errno", &error);
        // Checked before the status: a missed pick continues the loop whatever status sds_nentsel
        // returned.
        if (error == kMissedPick) {
            sds_prompt(kNothingSelected);
            continue;
        }
        // The keyword is fetched with sds_getinput. After Options, Undo or any other word, the
        // loop prompts again.
        if (status == RTKWORD) {
            char word[SDS_MAX_STRING] = {};
            sds_getinput(word);
            if (MbcsEqualNoCase(word, "Options")) {
                // Cancelling the nesting question ends the whole command.
                if (!AskNestingLevel(&level)) return;
            } else if (MbcsEqualNoCase(word, "Undo")) {
                if (undoCount > 0) {
                    sds_command(RTSTR, "undo", RTSTR, "", RTNONE);
                    --undoCount;
                } else {
                    sds_prompt(kNothingToUndo);
                }
            }
            continue;
        }
        // Enter, a cancel or any other status ends the loop.
        if (status != RTNORM) return;

        // For the current layer, turning it off needs the user's confirmation. Freezing it is
        // refused outside a layout viewport, while inside one VPLAYER freezes it in the current
        // viewport.
        bool current = MbcsEqualNoCase(layer, CurrentLayer());
        if (current) {
            if (off) {
                if (!ConfirmCurrentOff(layer)) continue;
            } else if (!inViewport) {
                sds_printf(kCannotFreezeCurrent, layer.c_str());
                continue;
            }
        }
        if (off) {
            // the host asks before it turns off the current layer
            if (current) sds_command(RTSTR, "-LAYER", RTSTR, "OFF", RTSTR, layer.c_str(), RTSTR, "Yes", RTSTR, "", RTNONE);
            else sds_command(RTSTR, "-LAYER", RTSTR, "OFF", RTSTR, layer.c_str(), RTSTR, "", RTNONE);
            sds_printf(kTurnedOff, layer.c_str());
        } else if (inViewport) {
            sds_command(RTSTR, "VPLAYER", RTSTR, "FREEZE", RTSTR, layer.c_str(), RTSTR, "current", RTSTR, "", RTNONE);
            sds_printf(kFrozenInViewport, layer.c_str());
        } else {
            sds_command(RTSTR, "-LAYER", RTSTR, "FREEZE", RTSTR, layer.c_str(), RTSTR, "", RTNONE);
            sds_printf(kFrozen, layer.c_str());
        }
        // Counted only after a layer command was issued; skipped and refused picks add nothing to
        // undo.
        ++undoCount;
    }
}

namespace {

void RunPickLayerLoop(const char *mode) {
    // Both variables are set through `saved`, which lives until PickLayerLoop returns, including
    // its early returns.
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("expert", 0);
    PickLayerLoop(mode);
}

}  // namespace

void LayoffCommand() { RunPickLayerLoop("off"); }

void LayfrzCommand() { RunPickLayerLoop("frz"); }
