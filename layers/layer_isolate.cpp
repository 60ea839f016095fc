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

// The layers that are not isolated, in table order. Most go into one list
// joined by commas; a name that the host's list rules would split or trim (a
// comma, a backquote, a blank at either end) is sent on its own, since the
// host takes an answer that is exactly a layer's name whole.
struct OtherLayers {
    std::string joined;
    std::vector<std::string> alone;
};

bool NeedsOwnAnswer(const std::string &name) {
    if (name.empty()) return false;
    if (name.front() == ' ' || name.back() == ' ') return true;
    for (const char *p = name.c_str(); *p; p = MbcsNext(p))
        if (MbcsNext(p) - p == 1 && (*p == ',' || *p == '`')) return true;
    return false;
}

OtherLayers CollectOtherLayers(const std::vector<std::string> &isolated) {
    OtherLayers others;
    for (sds_resbuf *record = sds_tblnext("layer", 1); record; record = sds_tblnext("layer", 0)) {
        if (LocateGroupCode(record, 2) == 0 && LastGroupNode->resval.rstring) {
            std::string name = LastGroupNode->resval.rstring;
            if (!Contains(isolated, name)) {
                if (NeedsOwnAnswer(name)) {
                    others.alone.push_back(name);
                } else {
                    others.joined += name;
                    others.joined += ',';
                }
            }
        }
        sds_relrb(record);
    }
    if (!others.joined.empty()) others.joined.pop_back();
    return others;
}

bool IsFrozenLayer(const std::string &name) {
    sds_resbuf *record = sds_tblsearch("layer", name.c_str(), 0);
    if (!record) return false;
    bool frozen = LocateGroupCode(record, 70) == 0 && (LastGroupNode->resval.rint & 1) != 0;
    sds_relrb(record);
    return frozen;
}

void SetCurrentLayer(const std::string &name) {
    sds_resbuf value{};
    value.restype = RTSTR;
    value.resval.rstring = const_cast<char *>(name.c_str());
    sds_setvar("clayer", &value);
}

// The layer to make current: the current layer when it is isolated, else
// the first isolated layer that is thawed (the host makes no frozen layer
// current). When every isolated layer is frozen the first one is thawed.
std::string ChooseTarget(const std::vector<std::string> &isolated) {
    std::string current = layers::CurrentLayer();
    if (Contains(isolated, current)) return current;
    for (const std::string &name : isolated)
        if (!IsFrozenLayer(name)) return name;
    sds_command(RTSTR, "-LAYER", RTSTR, "THAW", RTSTR, isolated.front().c_str(), RTSTR, "", RTNONE);
    return isolated.front();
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
    OtherLayers others = CollectOtherLayers(isolated);
    const int count = static_cast<int>(isolated.size());

    if (inViewport) {
        int status = sds_command(RTSTR, "vplayer", RTSTR, "freeze", RTSTR, others.joined.c_str(), RTNONE);
        // Enter takes the current viewport; with no layers VPLAYER asks for
        // its next option at once.
        if (status == RTNORM && !others.joined.empty()) status = sds_command(RTSTR, "", RTNONE);
        for (const std::string &name : others.alone)
            if (status == RTNORM) status = sds_command(RTSTR, "freeze", RTSTR, name.c_str(), RTSTR, "", RTNONE);
        if (status == RTNORM) sds_command(RTSTR, "", RTNONE);
        if (count == 1) sds_printf(kIsolatedOneInViewport, isolated.front().c_str());
        else sds_printf(kIsolatedManyInViewport, count);
        return;
    }

    std::string target = ChooseTarget(isolated);
    if (!MbcsEqualNoCase(target, layers::CurrentLayer())) SetCurrentLayer(target);
    // The current layer is isolated, so the host asks nothing about it.
    // One -LAYER command, so that one undo step takes the isolation back.
    int status = sds_command(RTSTR, "-LAYER", RTSTR, "OFF", RTSTR, others.joined.c_str(), RTNONE);
    for (const std::string &name : others.alone)
        if (status == RTNORM) status = sds_command(RTSTR, "OFF", RTSTR, name.c_str(), RTNONE);
    if (status == RTNORM) sds_command(RTSTR, "", RTNONE);
    if (count == 1) sds_printf(kIsolatedOne, isolated.front().c_str());
    else sds_printf(kIsolatedMany, count, target.c_str());
}

void LaylckCommand() { LockPickedLayer(true); }

void LayulkCommand() { LockPickedLayer(false); }

void LayonCommand() { AllLayers(false); }

void LaythwCommand() { AllLayers(true); }
