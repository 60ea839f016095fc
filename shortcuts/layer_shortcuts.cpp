// layer_shortcuts.cpp - chent, chents, vb, bv, closelayer and onlayer: put
// objects on a named layer, or switch layers, with one prompt. They drive the
// host's -LAYER command and leave "cmdecho" as the user has it.
#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "platform/ostsds/ostsds.h"
#include "platform/text_convert.h"
#include "shortcuts/shortcut_commands.h"

namespace {

const char kNewLayerPrompt[] = "新层:";
const char kLayerCreated[] = "\n指定的图层%s不存在,系统自动创建";
const char kLockPickPrompt[] = "\n选择要所在图层要关闭的实体";
const char kUnlockPickPrompt[] = "\n选择要所在图层要打开的实体";
const char kCloseLayerPrompt[] = "要打开的图层:";
const char kOnLayerPrompt[] = "要解冻的图层:";

// A layer name typed at the prompt (a space ends it); false on cancel or an
// empty answer.
bool AskLayerName(const char *prompt, char (&name)[SDS_MAX_STRING]) {
    return sds_getstring(0, GbkForHost(prompt).c_str(), name) == RTNORM && name[0] != 0;
}

void MoveToLayer(bool copyInPlace) {
    HeldSet chosen;
    if (chosen.Get(nullptr) != RTNORM) return;
    char layer[SDS_MAX_STRING] = {};
    if (!AskLayerName(kNewLayerPrompt, layer)) return;

    if (sds_resbuf *record = sds_tblsearch("LAYER", layer, 0)) {
        sds_relrb(record);
    } else {
        sds_printf(GbkForHost(kLayerCreated).c_str(), layer);
        sds_command(RTSTR, "-LAYER", RTSTR, "M", RTSTR, layer, RTSTR, "", RTNONE);
    }
    if (copyInPlace) {
        // the copies stay where the chosen objects are, on their layers
        sds_point origin = {0, 0, 0};
        sds_command(RTSTR, "_copy", RTPICKS, chosen.Name(), RTSTR, "", RT3DPOINT, origin, RT3DPOINT, origin, RTNONE);
    }
    const long count = chosen.Length();
    for (long i = 0; i < count; ++i) {
        sds_name entity;
        if (sds_ssname(chosen.Name(), i, entity) == RTNORM) AdsFunc.SetEntString(entity, 8, layer);
    }
}

void LockPickedLayer(bool lock) {
    sds_name entity;
    sds_point pick;
    if (sds_entsel(GbkForHost(lock ? kLockPickPrompt : kUnlockPickPrompt).c_str(), entity, pick) != RTNORM) return;
    char layer[SDS_MAX_STRING] = {};
    if (AdsFunc.GetEntString(entity, 8, layer) != RTNORM) return;
    sds_command(RTSTR, "-LAYER", RTSTR, lock ? "LO" : "U", RTSTR, layer, RTSTR, "", RTNONE);
}

// The current layer's name (host memory, released with sds_free), or null.
char *CurrentLayer() {
    sds_resbuf value{};
    if (sds_getvar("CLAYER", &value) != RTNORM || value.restype != RTSTR) return nullptr;
    return value.resval.rstring;
}

}  // namespace

void ChentCommand() { MoveToLayer(false); }

void ChentsCommand() { MoveToLayer(true); }

void VbCommand() { LockPickedLayer(true); }

void BvCommand() { LockPickedLayer(false); }

void CloselayerCommand() {
    char layer[SDS_MAX_STRING] = {};
    if (!AskLayerName(kCloseLayerPrompt, layer)) return;
    if (MbcsEqualNoCase(layer, "*")) {
        sds_command(RTSTR, "-LAYER", RTSTR, "ON", RTSTR, "*", RTSTR, "", RTNONE);
        return;
    }
    char *current = CurrentLayer();
    if (!current) return;
    if (!MbcsEqualNoCase(layer, current))
        sds_command(RTSTR, "-LAYER", RTSTR, "M", RTSTR, layer, RTSTR, "ON", RTSTR, layer, RTSTR, "OF", RTSTR, current,
                    RTSTR, "", RTNONE);
    sds_free(current);
}

void OnlayerCommand() {
    char layer[SDS_MAX_STRING] = {};
    if (!AskLayerName(kOnLayerPrompt, layer)) return;
    if (MbcsEqualNoCase(layer, "*")) {
        sds_command(RTSTR, "-LAYER", RTSTR, "TH", RTSTR, "*", RTSTR, "", RTNONE);
        return;
    }
    char *current = CurrentLayer();
    if (!current) return;
    if (!MbcsEqualNoCase(layer, current))
        sds_command(RTSTR, "-LAYER", RTSTR, "M", RTSTR, layer, RTSTR, "TH", RTSTR, layer, RTSTR, "S", RTSTR, layer,
                    RTSTR, "", RTNONE);
    sds_free(current);
}
