// layer_state_store.h - named layer states kept in the drawing as extended
// data of the application "KVR" on the layer records.
//
// Every layer carries, for every state saved on it, one record:
//   1000 "{NAME"      opens the record
//   1070 flags        group 70 of the layer (frozen 1, locked 4, xref bits)
//   1070 colour       group 62, negative when the layer is off
//   1000 linetype     group 6, an xref linetype without its "XREF|" prefix
//   1070 1            only on the layer that was current
//   1000 extra        only when a caller passes one
//   1070 lineweight   group 370
//   1070 plot flag    group 290
//   1005 handle       of the plot-style object group 390 points to
//   1000 "NAME}"      closes the record
// Lineweight, plot flag and plot style are written with extended-data group
// codes because extended data cannot hold 370, 290 or 5; records written with
// those codes (older files) are read as well.
//
// A state has no object of its own: it exists while one layer carries a
// record of its name. Names are matched without regard to case.
#pragma once

#include <string>
#include <vector>

#include "frame/sds.h"

extern const char LayerStateApp[];  // "KVR"

// Which state was saved or restored last, and how the drawing looked then:
// the state counts as current while the current layer and the list of layer
// names are unchanged.
struct LayerStateSnapshot {
    std::string name;
    std::string currentLayer;
    std::string layerList;  // layer names in table order, joined by ","
};

// Process-wide, from load to unload; never written to the drawing.
extern LayerStateSnapshot CurrentLayerState;

// Registers "KVR" in the appid table when it is missing.
void RegisterLayerStateApp();

// Every saved state name, in the order first met (layers in table order,
// records in their order); a name met again in another case is not repeated.
void ListLayerStates(std::vector<std::string> &names);

// Fills currentLayer and layerList from the drawing; name is left alone.
void CaptureLayerSnapshot(LayerStateSnapshot &snapshot);
// 1 when current layer and layer list match (and the names, with
// compareNames 1), ignoring case.
int SameLayerSnapshot(const LayerStateSnapshot &a, const LayerStateSnapshot &b, int compareNames);
void ClearCurrentLayerState(LayerStateSnapshot &state);

// The name of the current state, or "" when CurrentLayerState no longer
// describes the drawing (or names no saved state).
std::string CurrentLayerStateName(const std::vector<std::string> &savedNames);
// Makes `name` the current state with a snapshot of the drawing as it is now.
void MarkLayerStateCurrent(const std::string &name);

// An xref-dependent linetype "XREF|NAME" becomes "NAME"; any other name, or
// one that is no linetype of the drawing, is left as it is.
void StripXrefPrefix(std::string &linetypeName);

// Appends (or replaces) the record of `stateName` on the layer `layer`:
// built from the layer's own groups, or `prebuilt` (a chain from the opening
// to the closing 1000 node, left to the caller) when it is given. A record
// of the same name (any case) already on the layer is replaced.
// False when the host refuses the layer's new data (it would not fit).
bool WriteLayerStateRecord(const sds_name layer, std::string stateName, const char *currentLayerName,
                           const char *extra, const sds_resbuf *prebuilt);

// ---- the operations of the command line and the dialog ---------------------

// What a record says about its layer.
struct LayerStateFields {
    int flags = 0;
    int colour = 7;
    std::string linetype = "Continuous";
    bool current = false;   // the layer was the current layer
    bool hasExtra = false;
    std::string extra;
    bool hasLineweight = false;
    int lineweight = -3;
    bool hasPlot = false;
    int plot = 1;
    std::string plotStyleHandle;  // empty: none recorded
};

// Decodes one record (opening to closing node). False when it is not one.
bool DecodeLayerStateRecord(const sds_resbuf *record, std::string *stateName, LayerStateFields *fields);
// A new record chain (sds_relrb releases it).
sds_resbuf *EncodeLayerStateRecord(const std::string &stateName, const LayerStateFields &fields);

// The properties a restore (or an update of a state) takes.
struct LayerStateProperties {
    bool onOff = true;
    bool freeze = true;
    bool lock = true;
    bool colour = true;
    bool linetype = true;
    bool lineweight = true;
    bool plot = true;
    bool plotStyle = true;
};

// The saved name that equals `name` without regard to case ("" when none).
std::string FindLayerState(const std::string &name);

// Writes a record of every layer under `name` and makes it current. False
// (nothing changed, *refusedLayer named) when a layer cannot hold its record.
bool SaveLayerState(const std::string &name, std::string *refusedLayer);
// What a front end says when SaveLayerState refuses (state, layer).
extern const char kStateNotSaved[];
// Applies the state's records to their layers (the chosen properties), makes
// its current layer current again, and makes the state current. Layers the
// state has no record of keep their settings. False when no layer has a
// record of that name.
bool RestoreLayerState(const std::string &name, const LayerStateProperties &properties);
// Takes the chosen properties of every layer into the state (the others keep
// their recorded values; a layer without a record gets a whole one).
bool UpdateLayerState(const std::string &name, const LayerStateProperties &properties);
// Removes the state's records from every layer; false when there were none.
bool DeleteLayerState(const std::string &name);
// Renames the state's records on every layer; false when there were none.
bool RenameLayerState(const std::string &oldName, const std::string &newName);

// The layer's "KVR" records, each a separate chain (the caller releases
// them with sds_relrb).
std::vector<sds_resbuf *> ReadLayerStateRecords(const sds_name layer);
