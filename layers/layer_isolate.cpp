// layer_isolate.cpp - layiso, laylck, layulk, layon and laythw: small layer
// commands that act through the host's own layer commands.
#include <string>
#include <vector>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "layers/layer_commands.h"
#include "layers/layer_support.h"


namespace {

const char kSelectToIsolate[] = "\n選擇要被隔離圖層上的對象: ";
const char kIsolatedOneInViewport[] = "\n圖層 %s 已經在本視口中被隔離。";
const char kIsolatedManyInViewport[] = "\n%d 個圖層已經在本視口中被隔離。";
const char kIsolatedOne[] = "\n圖層 %s 已經被隔離。";
const char kIsolatedMany[] = "\n%d 個圖層已經被隔離。圖層 %s 為當前圖層。";
const char kLockPrompt[] = "\n選擇要鎖定圖層中的對象: ";
const char kUnlockPrompt[] = "\n選擇要解鎖圖層中的對象: ";
const char kLocked[] = "\n圖層 %s 已經被鎖定。";
const char kUnlocked[] = "\n圖層 %s 已經被解鎖。";
const char kAllOn[] = "\n所有圖層都已經被打開。";
const char kAllThawed[] = "\n所有圖層都已經被解凍。";

bool Contains(const std::vector<std::string> &names, const std::string &name) {
    for (const std::string &n : names)
        if (MbcsEqualNoCase(n, name)) return true;
    return false;
}

// The layers of the set's objects, each once, in the order they first occur.
std::vector<std::string> LayersOf(const HeldSet &set) {
    std::vector<std::string> names;
    long count = set.Length();
    for (long i = 0; i < count; ++i) {
        sds_name entity;
        if (sds_ssname(set.Name(), i, entity) != RTNORM) continue;
        std::string layer = layers::EntityLayer(entity);
        if (!Contains(names, layer)) names.push_back(layer);
    }
    return names;
}

// Every other layer of the layer table, in table order, joined by commas.
std::string OtherLayers(const std::vector<std::string> &isolated) {
    std::string others;
    for (sds_resbuf *record = sds_tblnext("layer", 1); record; record = sds_tblnext("layer", 0)) {
        if (LocateGroupCode(record, 2) == 0 && LastGroupNode->resval.rstring) {
            std::string name = LastGroupNode->resval.rstring;
            if (!Contains(isolated, name)) {
                others += name;
                others += ',';
            }
        }
        sds_relrb(record);
    }
    if (!others.empty()) others.pop_back();
    return others;
}

void SetCurrentLayer(const std::string &name) {
    sds_resbuf value{};
    value.restype = RTSTR;
    value.resval.rstring = const_cast<char *>(name.c_str());
    sds_setvar("clayer", &value);
}

void LockPickedLayer(bool lock) {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("expert", 0);
    sds_name entity;
    sds_point pick;
    if (sds_entsel(lock ? kLockPrompt : kUnlockPrompt, entity, pick) != RTNORM) return;
    std::string layer = layers::EntityLayer(entity);
    sds_command(RTSTR, "-LAYER", RTSTR, lock ? "LOCK" : "UNLOCK", RTSTR, layer.c_str(), RTSTR, "", RTNONE);
    sds_printf(lock ? kLocked : kUnlocked, layer.c_str());
}

void AllLayers(bool thaw) {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    sds_command(RTSTR, "-LAYER", RTSTR, thaw ? "THAW" : "ON", RTSTR, "*", RTSTR, "", RTNONE);
    sds_prompt(thaw ? kAllThawed : kAllOn);
}

}  // namespace

void LayisoCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("expert", 0);
    const bool inViewport = layers::InLayoutViewport();

    HeldSet chosen;
    if (chosen.Get("I") == RTERROR) {
        sds_prompt(kSelectToIsolate);
        chosen.Get(nullptr);
    }
    if (chosen.Length() == 0) return;

    std::vector<std::string> isolated = LayersOf(chosen);
    std::string others = OtherLayers(isolated);
    const int count = static_cast<int>(isolated.size());

    if (inViewport) {
        if (others.empty()) {
            sds_command(RTSTR, "vplayer", RTSTR, "freeze", RTSTR, "", RTSTR, "", RTNONE);
        } else {
            // The second Enter ends VPLAYER, which asks for its next option
            // once the viewports are chosen.
            sds_command(RTSTR, "vplayer", RTSTR, "freeze", RTSTR, others.c_str(), RTSTR, "", RTSTR, "", RTNONE);
        }
        if (count == 1) sds_printf(kIsolatedOneInViewport, isolated.front().c_str());
        else sds_printf(kIsolatedManyInViewport, count);
        return;
    }

    std::string target = layers::CurrentLayer();
    if (!Contains(isolated, target)) {
        target = isolated.front();
        SetCurrentLayer(target);
    }
    // The current layer is isolated, so the host asks nothing about it.
    sds_command(RTSTR, "-LAYER", RTSTR, "OFF", RTSTR, others.c_str(), RTSTR, "", RTNONE);
    if (count == 1) sds_printf(kIsolatedOne, isolated.front().c_str());
    else sds_printf(kIsolatedMany, count, target.c_str());
}

void LaylckCommand() { LockPickedLayer(true); }

void LayulkCommand() { LockPickedLayer(false); }

void LayonCommand() { AllLayers(false); }

void LaythwCommand() { AllLayers(true); }
