/*
 * Stores layer states as extended data on each layer's table entry, under the application name in
 * LayerStateApp. Each state is one record per layer: a chain of nodes from an opening string
 * "{name" to a closing string "name}". LayerXData reads a layer's list, splits that application's
 * data into runs and writes it back with sds_entmod, and saving, renaming, deleting and reading
 * records all go through it. FieldsOfLayer and ApplyFields translate between a layer's groups and
 * LayerStateFields, while EncodeLayerStateRecord and DecodeLayerStateRecord translate between
 * those fields and a record. CurrentLayerState remembers the state last saved, restored or updated
 * together with a snapshot of the current layer and the layer list, so CurrentLayerStateName
 * reports it only while the drawing still matches.
 */
#include "layerstates/layer_state_store.h"

#include <algorithm>
#include <cstring>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "layerstates/record_markers.h"
#include "layerstates/table_names.h"
#include "layerstates/xdata_nodes.h"

// The application name every record is stored under. RegisterLayerStateApp registers it, and
// LayerXData reads and writes only its group.
const char LayerStateApp[] = "KVR";
const char kLinetypeMissing[] = "\n無法恢復線型 %s: 圖形和線型庫中都沒有該線型。";
const char kStateNotSaved[] = "\n圖層狀態: %s 未保存: 圖層 %s 的擴展數據已滿。";

// Shared by save, restore, update, delete and rename. An empty name means no state is marked
// current.
LayerStateSnapshot CurrentLayerState;

namespace {

const char kRegisterFailed[] = "\nCan't register XDATA for KVR. ";

bool IsOpening(const sds_resbuf *node) {
    // Accepts null. Only a 1000 string node can mark a record.
    return node && node->restype == 1000 && OpensLayerStateRecord(node->resval.rstring);
}

bool IsClosing(const sds_resbuf *node) {
    return node && node->restype == 1000 && ClosesLayerStateRecord(node->resval.rstring);
}

// A layer's entity list with its "KVR" data taken apart: the list without
// extended data, and the "KVR" nodes in runs, each run a record (opening to
// closing node) or a node that belongs to no record. Everything is owned
// here and released by the destructor.
class LayerXData {
public:
    explicit LayerXData(const sds_name layer) {
        sds_resbuf *apps = MakeStringNode(1001, LayerStateApp);
        // The application list asks sds_entgetx for this application's extended data after the
        // entity's own groups.
        sds_resbuf *list = sds_entgetx(layer, apps);
        sds_relrb(apps);
        if (!list) return;
        // cut the list at the extended-data marker
        sds_resbuf *marker = nullptr, *before = nullptr;
        for (sds_resbuf *n = list; n; before = n, n = n->rbnext)
            if (n->restype == -3) {
                marker = n;
                break;
            }
        entity_ = list;
        if (!marker) return;
        if (before) before->rbnext = nullptr;
        else entity_ = nullptr;
        sds_resbuf *xdata = marker->rbnext;
        marker->rbnext = nullptr;
        sds_relrb(marker);
        // the "KVR" group: from its 1001 node to the next 1001 node
        sds_resbuf *rest = nullptr;
        for (sds_resbuf *n = xdata, *prev = nullptr; n; prev = n, n = n->rbnext) {
            if (n->restype == 1001 && n->resval.rstring && MbcsEqualNoCase(n->resval.rstring, LayerStateApp)) {
                if (prev) prev->rbnext = nullptr;
                else xdata = nullptr;
                rest = n;
                break;
            }
        }
        sds_relrb(xdata);  // other applications' data: sds_entmod leaves it alone
        if (!rest) return;
        // Set as soon as the application's 1001 node is found, even when no nodes follow it.
        hadData_ = true;
        sds_resbuf *node = rest->rbnext;
        rest->rbnext = nullptr;
        sds_relrb(rest);
        // split into runs
        while (node && node->restype != 1001) {
            sds_resbuf *first = node, *last = node;
            if (IsOpening(node)) {
                while (!IsClosing(last) && last->rbnext && last->rbnext->restype != 1001 && !IsOpening(last->rbnext))
                    last = last->rbnext;
            }
            node = last->rbnext;
            last->rbnext = nullptr;
            runs.push_back(first);
        }
        // Whatever follows the next 1001 node belongs to another application and is released as
        // well.
        sds_relrb(node);
    }
    ~LayerXData() {
        sds_relrb(entity_);
        for (sds_resbuf *run : runs) sds_relrb(run);
    }
    LayerXData(const LayerXData &) = delete;
    LayerXData &operator=(const LayerXData &) = delete;

    bool Read() const { return entity_ != nullptr; }
    bool HadData() const { return hadData_; }
    const sds_resbuf *Entity() const { return entity_; }

    // The name of a run that is a record, or null.
    static const char *RecordName(const sds_resbuf *run) {
        // The name is the opening string without its first character.
        return IsOpening(run) ? run->resval.rstring + 1 : nullptr;
    }

    // Removes the records of `name` (any case); answers how many went.
    int RemoveRecords(const std::string &name) {
        int removed = 0;
        // i advances only when nothing was erased, so adjacent matching records are all removed.
        for (std::size_t i = 0; i < runs.size();) {
            const char *n = RecordName(runs[i]);
            if (n && MbcsEqualNoCase(n, name.c_str())) {
                sds_relrb(runs[i]);
                runs.erase(runs.begin() + long(i));
                ++removed;
            } else {
                ++i;
            }
        }
        return removed;
    }

    // Writes the layer back with its "KVR" data made of `runs` (no runs:
    // the application's data is removed). False when the host refuses.
    bool Write() {
        if (!entity_) return false;
        // A fresh marker and 1001 node head the data. The runs are linked behind them, and the
        // whole chain is hung off the entity list's last node for sds_entmod.
        sds_resbuf *marker = sds_newrb(-3);
        sds_resbuf *app = MakeStringNode(1001, LayerStateApp);
        if (!marker || !app) {
            sds_relrb(marker);
            sds_relrb(app);
            return false;
        }
        marker->rbnext = app;
        sds_resbuf *tail = app;
        std::vector<sds_resbuf *> tails;
        for (sds_resbuf *run : runs) {
            tail->rbnext = run;
            while (tail->rbnext) tail = tail->rbnext;
            // Each run's last node is remembered so the links can be cut again after the call.
            tails.push_back(tail);
        }
        sds_resbuf *last = entity_;
        while (last->rbnext) last = last->rbnext;
        last->rbnext = marker;
        int status = sds_entmod(entity_);
        // take the runs back out so that each is released once
        last->rbnext = nullptr;
        for (sds_resbuf *t : tails) t->rbnext = nullptr;
        app->rbnext = nullptr;
        sds_relrb(marker);
        return status == RTNORM;
    }

    // Public so callers can add, rename or take runs. Whatever is left here is released by the
    // destructor.
    std::vector<sds_resbuf *> runs;

private:
    sds_resbuf *entity_ = nullptr;
    bool hadData_ = false;
};

bool LayerEntity(const std::string &name, sds_name layer) { return sds_tblobjname("layer", name.c_str(), layer) == RTNORM; }

std::string LayerName(const sds_resbuf *entity) {
    const sds_resbuf *n = FindGroupCode(entity, 2);
    return n && n->resval.rstring ? n->resval.rstring : "";
}

int GroupInt(const sds_resbuf *list, int code, int fallback, bool *found = nullptr) {
    const sds_resbuf *n = FindGroupCode(list, code);
    // found lets a caller tell a missing group from one that holds the fallback value.
    if (found) *found = n != nullptr;
    return n ? n->resval.rint : fallback;
}

std::string CurrentLayerName() {
    sds_resbuf value = {};
    if (sds_getvar("clayer", &value) != RTNORM) return "";
    std::string name = value.restype == RTSTR && value.resval.rstring ? value.resval.rstring : "";
    if (value.restype == RTSTR) sds_free(value.resval.rstring);
    return name;
}

// The fields a layer has now.
LayerStateFields FieldsOfLayer(const sds_resbuf *entity, const std::string &currentLayerName) {
    LayerStateFields f;
    // A missing 70 gives 0 and a missing 62 gives 7.
    f.flags = GroupInt(entity, 70, 0);
    f.colour = GroupInt(entity, 62, 7);
    const sds_resbuf *ltype = FindGroupCode(entity, 6);
    f.linetype = ltype && ltype->resval.rstring ? ltype->resval.rstring : "Continuous";
    StripXrefPrefix(f.linetype);
    f.current = MbcsEqualNoCase(LayerName(entity), currentLayerName);
    // layers of older drawings without these groups: the defaults of the
    // drawing-exchange format (lineweight by default, plotted)
    f.hasLineweight = true;
    f.lineweight = GroupInt(entity, 370, -3);
    f.hasPlot = true;
    f.plot = GroupInt(entity, 290, 1);
    // Group 390 points at the plot-style object. The record keeps that object's handle (group 5)
    // rather than the entity name, since entity names do not persist between sessions.
    if (const sds_resbuf *style = FindGroupCode(entity, 390)) {
        sds_resbuf *object = sds_entget(style->resval.rlname);
        if (const sds_resbuf *handle = FindGroupCode(object, 5))
            if (handle->resval.rstring) f.plotStyleHandle = handle->resval.rstring;
        sds_relrb(object);
    }
    return f;
}

// Replaces (or appends) a 16-bit or string group of an entity list.
void SetIntGroup(sds_resbuf *entity, int code, int value) {
    sds_resbuf *n = FindGroupCode(entity, code);
    if (!n) {
        n = sds_newrb(code);
        if (!n) return;
        ListAppend(&entity, n);
    }
    // The value is narrowed to 16 bits: 70000 would be stored as 4464.
    n->resval.rint = short(value);
}

void SetStringGroup(sds_resbuf *entity, int code, const std::string &value) {
    sds_resbuf *n = FindGroupCode(entity, code);
    if (!n) {
        n = MakeStringNode(code, value);
        if (n) ListAppend(&entity, n);
        return;
    }
    // The new copy is made before the old string is freed, so a failed copy leaves the group as it
    // was.
    char *copy = DupHostString(value);
    if (!copy) return;
    sds_free(n->resval.rstring);
    n->resval.rstring = copy;
}

// Whether `object` is a plot-style name object (what a layer's 390 names).
bool IsPlotStyle(const sds_name object) {
    sds_resbuf *list = sds_entget(object);
    const sds_resbuf *type = FindGroupCode(list, 0);
    // Only an object whose group 0 is ACDBPLACEHOLDER, in any case, counts.
    bool yes = type && type->resval.rstring && MbcsEqualNoCase(type->resval.rstring, "ACDBPLACEHOLDER");
    sds_relrb(list);
    return yes;
}

// The linetype that a record's name (kept without an external reference's
// prefix) stands for here: the layer's own when that is the name's xref
// linetype, the linetype of that name, or an external reference's
// "XREF|NAME"; "" when the drawing has none of them.
std::string LinetypeForRecord(const std::string &recorded, const std::string &layerLinetype) {
    // Example: with DASHED recorded and the layer on the xref linetype XR|DASHED, XR|DASHED is
    // kept. Otherwise DASHED is taken if the table has it, and failing that an xref linetype whose
    // name stripped of its prefix is DASHED.
    if (!layerLinetype.empty()) {
        std::string stripped = layerLinetype;
        StripXrefPrefix(stripped);
        if (MbcsEqualNoCase(stripped, recorded)) return layerLinetype;
    }
    sds_name ltype;
    if (sds_tblobjname("ltype", recorded.c_str(), ltype) == RTNORM) return recorded;
    std::vector<std::string> names;
    CollectTableNames("ltype", names);
    for (const std::string &name : names) {
        if (!MbcsFindChar(name.c_str(), '|')) continue;
        std::string stripped = name;
        StripXrefPrefix(stripped);
        if (stripped != name && MbcsEqualNoCase(stripped, recorded)) return name;
    }
    return "";
}

// Applies a record's fields to a layer's entity list.
void ApplyFields(sds_resbuf *entity, const LayerStateFields &f, const LayerStateProperties &p, bool keepThawed) {
    int flags = GroupInt(entity, 70, 0);
    // In group 70, bit 1 is frozen and bit 4 is locked. Each bit is copied from the record only
    // when its property is chosen.
    if (p.freeze) flags = (flags & ~1) | (f.flags & 1);
    if (keepThawed) flags &= ~1;  // the current layer cannot be frozen
    if (p.lock) flags = (flags & ~4) | (f.flags & 4);
    SetIntGroup(entity, 70, flags);
    int colour = GroupInt(entity, 62, 7);
    // Group 62's sign is the on/off state and its magnitude the colour, so the two are taken
    // apart. Example: a layer at -5, a record of 3, onOff chosen and colour not chosen gives 5.
    int magnitude = colour < 0 ? -colour : colour;
    bool off = colour < 0;
    // A record colour of 0 leaves the colour as it is.
    if (p.colour && f.colour != 0) magnitude = f.colour < 0 ? -f.colour : f.colour;
    if (p.onOff) off = f.colour < 0;
    SetIntGroup(entity, 62, off ? -magnitude : magnitude);
    if (p.linetype && !f.linetype.empty()) {
        const sds_resbuf *now = FindGroupCode(entity, 6);
        // LinetypeForRecord maps the recorded name to one the drawing has. An empty answer keeps
        // the layer's linetype.
        std::string ltype = LinetypeForRecord(f.linetype, now && now->resval.rstring ? now->resval.rstring : "");
        if (!ltype.empty()) SetStringGroup(entity, 6, ltype);
    }
    if (p.lineweight && f.hasLineweight) SetIntGroup(entity, 370, f.lineweight);
    if (p.plot && f.hasPlot) SetIntGroup(entity, 290, f.plot ? 1 : 0);
    if (p.plotStyle && !f.plotStyleHandle.empty()) {
        sds_name style;
        // a record from another drawing's file may carry a handle that here
        // names some other object: only a plot style of this drawing is taken
        if (sds_handent(f.plotStyleHandle.c_str(), style) == RTNORM && IsPlotStyle(style)) {
            sds_resbuf *n = FindGroupCode(entity, 390);
            // The group is appended when the layer has none, and the entity name is then copied
            // into it.
            if (!n && (n = sds_newrb(390)) != nullptr) ListAppend(&entity, n);
            if (n) {
                n->resval.rlname[0] = style[0];
                n->resval.rlname[1] = style[1];
            }
        }
    }
}

// Calls `visit` with each layer's name and entity name, in table order.
template <class Visit>
void ForEachLayer(Visit visit) {
    std::vector<std::string> layers;
    CollectTableNames("layer", layers);
    for (const std::string &name : layers) {
        sds_name layer;
        if (LayerEntity(name, layer)) visit(name, layer);
    }
}

}  // namespace

void RegisterLayerStateApp() {
    // The appid table is searched first, so the name is registered only when it is not there.
    sds_resbuf *found = sds_tblsearch("appid", LayerStateApp, 0);
    if (found) {
        sds_relrb(found);
        return;
    }
    if (sds_regapp(LayerStateApp) == RTERROR) sds_printf(kRegisterFailed);
}

void ListLayerStates(std::vector<std::string> &names) {
    // Names are added in first-seen order across the layers, skipping any already present in any
    // case. Names the caller passed in are kept.
    ForEachLayer([&](const std::string &, const sds_name layer) {
        LayerXData data(layer);
        for (const sds_resbuf *run : data.runs)
            for (const sds_resbuf *n = run; n; n = n->rbnext) {
                // any "{" string of the data names a state
                if (!IsOpening(n)) continue;
                std::string name = n->resval.rstring + 1;
                bool known = false;
                for (const std::string &k : names) known = known || MbcsEqualNoCase(k, name);
                if (!known) names.push_back(name);
            }
    });
}

void CaptureLayerSnapshot(LayerStateSnapshot &snapshot) {
    snapshot.currentLayer = CurrentLayerName();
    std::vector<std::string> layers;
    CollectTableNames("layer", layers);
    std::string joined;
    // Example: layers 0, A and B give "0,A,B". The name field is left as it was.
    for (std::size_t i = 0; i < layers.size(); ++i) joined += (i ? "," : "") + layers[i];
    snapshot.layerList = joined;
}

int SameLayerSnapshot(const LayerStateSnapshot &a, const LayerStateSnapshot &b, int compareNames) {
    // The layer list is compared as one string, so the same layers in another table order do not
    // match. compareNames 1 also compares the names; any other value ignores them.
    if (!MbcsEqualNoCase(a.currentLayer, b.currentLayer) || !MbcsEqualNoCase(a.layerList, b.layerList)) return 0;
    if (compareNames == 1 && !MbcsEqualNoCase(a.name, b.name)) return 0;
    return 1;
}

void ClearCurrentLayerState(LayerStateSnapshot &state) {
    state.name.clear();
    state.currentLayer.clear();
    state.layerList.clear();
}

std::string CurrentLayerStateName(const std::vector<std::string> &savedNames) {
    if (CurrentLayerState.name.empty()) return "";
    bool saved = false;
    // The saved-name check is case-sensitive, unlike the snapshot comparison. The mark is answered
    // only while the current layer and the layer list match the snapshot, so adding a layer or
    // changing the current layer makes it answer "".
    for (const std::string &n : savedNames) saved = saved || n == CurrentLayerState.name;
    if (!saved) return "";
    LayerStateSnapshot now;
    CaptureLayerSnapshot(now);
    return SameLayerSnapshot(CurrentLayerState, now, 0) ? CurrentLayerState.name : "";
}

void MarkLayerStateCurrent(const std::string &name) {
    CurrentLayerState.name = name;
    CaptureLayerSnapshot(CurrentLayerState);
}

void StripXrefPrefix(std::string &linetypeName) {
    sds_name ltype;
    // The name is cut after its first "|" only for a linetype found in the table with the
    // xref-dependent bit 16 set: XR|DASHED becomes DASHED.
    if (sds_tblobjname("ltype", linetypeName.c_str(), ltype) != RTNORM) return;
    sds_resbuf *record = sds_entget(ltype);
    if (!record) return;
    const char *bar = MbcsFindChar(linetypeName.c_str(), '|');
    if ((GroupInt(record, 70, 0) & 16) && bar) linetypeName = std::string(bar + 1);
    sds_relrb(record);
}

bool WriteLayerStateRecord(const sds_name layer, std::string stateName, const char *currentLayerName,
                           const char *extra, const sds_resbuf *prebuilt) {
    // The layer's list and data are read before anything is built; an unreadable layer gives
    // false.
    LayerXData data(layer);
    if (!data.Read()) return false;
    sds_resbuf *record = nullptr;
    if (prebuilt) {
        // The caller keeps and releases prebuilt. What goes into runs is the chain
        // CopyRecordForXData answers.
        record = CopyRecordForXData(prebuilt);
    } else {
        LayerStateFields f = FieldsOfLayer(data.Entity(), currentLayerName ? currentLayerName : "");
        if (extra) {
            f.hasExtra = true;
            f.extra = extra;
        }
        record = EncodeLayerStateRecord(stateName, f);
    }
    if (!record) return false;
    if (prebuilt) {
        // the name the record carries is the one it is stored under
        if (const char *n = LayerXData::RecordName(record)) stateName = n;
    }
    // saving a state again replaces its record
    data.RemoveRecords(stateName);
    data.runs.push_back(record);
    return data.Write();  // a refusal leaves the layer as it was
}

bool DecodeLayerStateRecord(const sds_resbuf *record, std::string *stateName, LayerStateFields *fields) {
    if (!IsOpening(record)) return false;
    std::vector<const sds_resbuf *> inner;
    const sds_resbuf *n = record->rbnext;
    // Collects the nodes between the markers. A record without a closing node is refused.
    for (; n && !IsClosing(n); n = n->rbnext) inner.push_back(n);
    if (!n) return false;
    // The first three inner nodes must be flags, colour and linetype, in that order.
    if (inner.size() < 3 || inner[0]->restype != 1070 || inner[1]->restype != 1070 || inner[2]->restype != 1000 ||
        !inner[2]->resval.rstring)
        return false;
    LayerStateFields f;
    f.flags = inner[0]->resval.rint;
    f.colour = inner[1]->resval.rint;
    f.linetype = inner[2]->resval.rstring;
    std::vector<const sds_resbuf *> rest(inner.begin() + 3, inner.end());
    // A handle node at the end is taken as the plot style.
    if (!rest.empty() && (rest.back()->restype == 1005 || rest.back()->restype == 5)) {
        if (rest.back()->resval.rstring) f.plotStyleHandle = rest.back()->resval.rstring;
        rest.pop_back();
    }
    std::vector<const sds_resbuf *> shorts;
    for (const sds_resbuf *r : rest) {
        if (r->restype == 370) {
            f.hasLineweight = true;
            f.lineweight = r->resval.rint;
        } else if (r->restype == 290) {
            f.hasPlot = true;
            f.plot = r->resval.rint;
        } else if (r->restype == 1070) {
            shorts.push_back(r);
        } else if (r->restype == 1000 && r->resval.rstring) {
            f.hasExtra = true;
            f.extra = r->resval.rstring;
        }
    }
    // written with extended-data codes: [marker] lineweight plot
    if (!f.hasLineweight && !f.hasPlot && shorts.size() >= 2) {
        f.hasLineweight = true;
        f.lineweight = shorts[shorts.size() - 2]->resval.rint;
        f.hasPlot = true;
        f.plot = shorts.back()->resval.rint;
        shorts.resize(shorts.size() - 2);
    }
    f.current = !shorts.empty() && shorts.front()->resval.rint == 1;
    const char *closing = n->resval.rstring;
    *stateName = std::string(closing, std::strlen(closing) - 1);
    *fields = f;
    return true;
}

sds_resbuf *EncodeLayerStateRecord(const std::string &stateName, const LayerStateFields &f) {
    // Writes nodes in the order DecodeLayerStateRecord expects. Lineweight and plot are always
    // written, as -3 and 1 when absent.
    NodeChain chain;
    chain.String(1000, "{" + stateName);
    chain.Short(1070, f.flags);
    chain.Short(1070, f.colour);
    chain.String(1000, f.linetype);
    if (f.current) chain.Short(1070, 1);
    if (f.hasExtra) chain.String(1000, f.extra);
    chain.Short(1070, f.hasLineweight ? f.lineweight : -3);
    chain.Short(1070, f.hasPlot ? f.plot : 1);
    if (!f.plotStyleHandle.empty()) chain.String(1005, f.plotStyleHandle);
    chain.String(1000, stateName + "}");
    return chain.Release();
}

std::vector<sds_resbuf *> ReadLayerStateRecords(const sds_name layer) {
    LayerXData data(layer);
    std::vector<sds_resbuf *> records;
    // Record runs are moved out and their slots nulled, so the destructor releases only the other
    // runs. The caller owns each returned chain and must release it.
    for (sds_resbuf *&run : data.runs)
        if (LayerXData::RecordName(run)) {
            records.push_back(run);
            run = nullptr;
        }
    data.runs.erase(std::remove(data.runs.begin(), data.runs.end(), nullptr), data.runs.end());
    return records;
}

std::string FindLayerState(const std::string &name) {
    std::vector<std::string> names;
    // Answers the spelling the layers store, or "" when no layer has the name.
    ListLayerStates(names);
    for (const std::string &n : names)
        if (MbcsEqualNoCase(n, name)) return n;
    return "";
}

namespace {

// The record of `name` on a layer as it stands (a copy for the caller to
// release), or null.
sds_resbuf *TakeRecordOf(const sds_name layer, const std::string &name) {
    sds_resbuf *found = nullptr;
    for (sds_resbuf *record : ReadLayerStateRecords(layer)) {
        const char *n = LayerXData::RecordName(record);
        // Only the first match is kept; every other record read is released here.
        if (!found && n && MbcsEqualNoCase(n, name.c_str())) found = record;
        else sds_relrb(record);
    }
    return found;
}

}  // namespace

bool SaveLayerState(const std::string &name, std::string *refusedLayer) {
    RegisterLayerStateApp();
    // Read once, so every layer's record is written against the same current layer.
    std::string current = CurrentLayerName();
    // A state is whole or not saved: when one layer cannot hold its record
    // (its extended data is full), the layers written so far get back what
    // they had under that name.
    struct Written {
        sds_name layer;
        sds_resbuf *before;
    };
    std::vector<Written> written;
    bool refused = false;
    ForEachLayer([&](const std::string &layerName, const sds_name layer) {
        // After a refusal, the remaining layers are not touched.
        if (refused) return;
        // The layer's earlier record of this name, if any, is kept so it can be put back.
        Written w{{layer[0], layer[1]}, TakeRecordOf(layer, name)};
        if (WriteLayerStateRecord(layer, name, current.c_str(), nullptr, nullptr)) {
            written.push_back(w);
            return;
        }
        sds_relrb(w.before);
        refused = true;
        if (refusedLayer) *refusedLayer = layerName;
    });
    for (Written &w : written) {
        // On refusal, each written layer gets its old record back, or loses the new one when it
        // had none. The kept copy is released whether or not the save succeeded.
        if (refused) {
            if (w.before) {
                WriteLayerStateRecord(w.layer, name, nullptr, nullptr, w.before);
            } else {
                LayerXData data(w.layer);
                if (data.RemoveRecords(name) > 0) data.Write();
            }
        }
        sds_relrb(w.before);
    }
    if (refused) return false;
    // Marked current only when every layer took its record.
    MarkLayerStateCurrent(name);
    return true;
}

namespace {

// The record of `name` on one layer, decoded; false when it has none.
bool RecordOnLayer(const sds_name layer, const std::string &name, LayerStateFields *fields, std::string *stored) {
    bool found = false;
    for (sds_resbuf *record : ReadLayerStateRecords(layer)) {
        std::string recordName;
        LayerStateFields f;
        // The first record whose decoded name matches in any case wins, and every record is
        // released either way.
        if (!found && DecodeLayerStateRecord(record, &recordName, &f) && MbcsEqualNoCase(recordName, name)) {
            *fields = f;
            *stored = recordName;
            found = true;
        }
        sds_relrb(record);
    }
    return found;
}

}  // namespace

namespace {

struct Planned {
    std::string layer;
    LayerStateFields fields;
};

bool LinetypeLoaded(const std::string &name) {
    sds_name ltype;
    return sds_tblobjname("ltype", name.c_str(), ltype) == RTNORM;
}

// Linetypes the records name that the drawing has not loaded are loaded from
// the host's linetype library (its LAYER command does that); those it does
// not have are named, as their layers keep the linetype they have.
void LoadRecordedLinetypes(const std::vector<Planned> &plan) {
    std::vector<std::string> missing;
    for (const Planned &p : plan) {
        const std::string &ltype = p.fields.linetype;
        // A name that is empty or already resolvable is skipped, and each missing name is tried
        // only once.
        if (ltype.empty() || !LinetypeForRecord(ltype, "").empty()) continue;
        bool named = false;
        for (const std::string &m : missing) named = named || MbcsEqualNoCase(m, ltype);
        if (named) continue;
        sds_command(RTSTR, "-LAYER", RTSTR, "ltype", RTSTR, ltype.c_str(), RTSTR, p.layer.c_str(), RTSTR, "",
                    RTNONE);
        // A linetype still absent from the table after the -LAYER call is reported once, after the
        // loop.
        if (!LinetypeLoaded(ltype)) missing.push_back(ltype);
    }
    for (const std::string &m : missing) sds_printf(kLinetypeMissing, m.c_str());
}

}  // namespace

bool RestoreLayerState(const std::string &name, const LayerStateProperties &properties) {
    std::vector<Planned> plan;
    std::string stored, marked;
    ForEachLayer([&](const std::string &layerName, const sds_name layer) {
        // This pass only plans: each layer holding a record of the name gets its decoded fields,
        // and nothing is changed yet.
        Planned p{layerName, {}};
        std::string recordName;
        if (!RecordOnLayer(layer, name, &p.fields, &recordName)) return;
        stored = recordName;
        // The first layer whose record marks it current and not frozen is the one to make current.
        if (p.fields.current && marked.empty() && !(p.fields.flags & 1)) marked = layerName;
        plan.push_back(p);
    });
    // No layer holds the state, so nothing is changed.
    if (plan.empty()) return false;
    if (properties.linetype) LoadRecordedLinetypes(plan);
    // the layer that is current when the restore is done is never frozen
    std::string finalCurrent = marked.empty() ? CurrentLayerName() : marked;
    for (const Planned &p : plan) {
        sds_name layer;
        if (!LayerEntity(p.layer, layer)) continue;
        // Each layer is read again after the linetype loading, since -LAYER may have changed its
        // list.
        sds_resbuf *entity = sds_entget(layer);
        if (!entity) continue;
        ApplyFields(entity, p.fields, properties, MbcsEqualNoCase(p.layer, finalCurrent));
        sds_entmod(entity);
        sds_relrb(entity);
    }
    // clayer is set after the layers were changed, so the new current layer is already thawed. The
    // value points into marked, which outlives the call.
    if (!marked.empty() && !MbcsEqualNoCase(marked, CurrentLayerName())) {
        sds_resbuf value = {};
        value.restype = RTSTR;
        value.resval.rstring = const_cast<char *>(marked.c_str());
        sds_setvar("clayer", &value);
    }
    // The spelling found on the layers is marked, falling back to the name asked for.
    MarkLayerStateCurrent(stored.empty() ? name : stored);
    return true;
}

bool UpdateLayerState(const std::string &name, const LayerStateProperties &p) {
    // The stored spelling names every record written below.
    std::string stored = FindLayerState(name);
    if (stored.empty()) return false;
    std::string current = CurrentLayerName();
    ForEachLayer([&](const std::string &, const sds_name layer) {
        sds_resbuf *entity = sds_entget(layer);
        if (!entity) return;
        LayerStateFields now = FieldsOfLayer(entity, current);
        sds_relrb(entity);
        LayerStateFields f;
        std::string recordName;
        // A layer with a record keeps the fields not chosen and takes the chosen ones from the
        // layer as it stands. The current-layer mark stays as recorded.
        if (RecordOnLayer(layer, stored, &f, &recordName)) {
            if (p.freeze) f.flags = (f.flags & ~1) | (now.flags & 1);
            if (p.lock) f.flags = (f.flags & ~4) | (now.flags & 4);
            int magnitude = f.colour < 0 ? -f.colour : f.colour;
            bool off = f.colour < 0;
            if (p.colour) magnitude = now.colour < 0 ? -now.colour : now.colour;
            if (p.onOff) off = now.colour < 0;
            f.colour = off ? -magnitude : magnitude;
            if (p.linetype) f.linetype = now.linetype;
            if (p.lineweight) {
                f.hasLineweight = true;
                f.lineweight = now.lineweight;
            }
            if (p.plot) {
                f.hasPlot = true;
                f.plot = now.plot;
            }
            if (p.plotStyle) f.plotStyleHandle = now.plotStyleHandle;
            // the layer the state makes current is no property to take
        } else {
            // A layer without a record, such as one made after the save, gets a full record of its
            // present fields, including whether it is current.
            f = now;
        }
        sds_resbuf *record = EncodeLayerStateRecord(stored, f);
        if (!record) return;
        // A refused write is not reported here.
        WriteLayerStateRecord(layer, stored, nullptr, nullptr, record);
        sds_relrb(record);
    });
    MarkLayerStateCurrent(stored);
    return true;
}

bool DeleteLayerState(const std::string &name) {
    bool any = false;
    ForEachLayer([&](const std::string &, const sds_name layer) {
        LayerXData data(layer);
        if (data.RemoveRecords(name) > 0) {
            any = true;
            data.Write();
        }
    });
    // The mark is cleared only when some record was removed and the marked name matches in any
    // case.
    if (any && MbcsEqualNoCase(CurrentLayerState.name, name)) ClearCurrentLayerState(CurrentLayerState);
    return any;
}

bool RenameLayerState(const std::string &oldName, const std::string &newName) {
    bool any = false;
    ForEachLayer([&](const std::string &, const sds_name layer) {
        LayerXData data(layer);
        bool changed = false;
        for (sds_resbuf *run : data.runs) {
            const char *n = LayerXData::RecordName(run);
            if (!n || !MbcsEqualNoCase(n, oldName.c_str())) continue;
            // The closing node is the run's last node. It is renamed only when it is a closing
            // node distinct from the opening one.
            sds_resbuf *closing = run;
            while (closing->rbnext) closing = closing->rbnext;
            SetNodeString(run, "{" + newName);
            if (IsClosing(closing) && closing != run) SetNodeString(closing, newName + "}");
            changed = true;
        }
        if (changed) {
            any = true;
            data.Write();
        }
    });
    // The mark follows the rename.
    if (any && MbcsEqualNoCase(CurrentLayerState.name, oldName)) CurrentLayerState.name = newName;
    return any;
}
