// LAYER (and its command-line form -LAYER) and VPLAYER.
//
// -LAYER asks for an option again and again until Enter: each option asks for
// its own values (a name, a comma list of names and wildcard patterns, a
// colour, a linetype) and acts at once. A layer that is off keeps its colour
// negative, frozen and locked are bits 1 and 4 of group 70, as drawing files
// keep them. VPLAYER freezes layers in chosen paper-space viewports: the
// frozen layers of a viewport are soft pointers (group 331) in its VIEWPORT
// entity.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/command_support.h"
#include "commands/engine.h"
#include "commands/linetype_library.h"
#include "dxf/entity_schema.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

using cmd::MatchOption;
using cmd::MatchRecords;

// ---------------------------------------------------------------- layer records

int LayerFlags(const DbObject &layer) { return int(GroupInt(layer.groups, 70)); }
// Group 62 defaults to 7 when the record lacks it; the sign is returned unchanged, so callers must
// take the absolute value for the colour number itself.
int LayerColor(const DbObject &layer) { return int(GroupInt(layer.groups, 62, 7)); }

// Reads the CLAYER variable as text; every prompt default and current-layer test in this file goes
// through this name.
std::string CurrentLayerName() {
    Group g;
    Host::Get().GetVar("CLAYER", &g);
    return g.TextString();
}

// Looks the CLAYER name up again and compares ids, so the answer follows whatever record that name
// resolves to at the moment of the call.
bool IsCurrentLayer(ObjectId layer) {
    Database &db = Host::Get().Db();
    return db.FindRecord("LAYER", CurrentLayerName()) == layer;
}

// Changes a layer record's groups through the database (undo, index).
template <class F> void EditRecord(ObjectId id, F change) {
    // Works on a copy of the groups so the change function can edit freely; a missing id does
    // nothing.
    Database &db = Host::Get().Db();
    const DbObject *o = db.Get(id);
    if (!o) return;
    GroupList g = o->groups;
    change(g);
    // Writes back only when the copy differs, so an edit that changes nothing (thawing a thawed
    // layer, say) never reaches SetGroups.
    if (!(g == o->groups)) db.SetGroups(id, std::move(g));
}

// Overwrites the group FindGroup returns, else appends the group at the end of the list.
void SetIntGroup(GroupList &g, int code, int64_t value) {
    if (Group *p = FindGroup(g, code)) p->integer = value;
    else g.push_back(Group::Int(code, value));
}

// Same rule as SetIntGroup, for text groups.
void SetStringGroup(GroupList &g, int code, const std::string &value) {
    if (Group *p = FindGroup(g, code)) p->SetText(value);
    else g.push_back(Group::Str(code, value));
}

// The new record starts from the default LAYER groups for that name.
ObjectId CreateLayer(const std::string &name) {
    Database &db = Host::Get().Db();
    return db.AddRecord("LAYER", DefaultRecordGroups("LAYER", name, &db));
}

// Colour numbers and the seven colour names; 0 and 256 only when asked.
bool ParseColor(const std::string &text, bool byLayerBlock, int *out) {
    // Trimmed and upper-cased first, so " red" and "Red" both match RED.
    std::string u = UpperAscii(Trim(text));
    static const char *names[] = {"RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    for (int i = 0; i < 7; ++i)
        if (u == names[i]) {
            *out = i + 1;
            return true;
        }
    if (byLayerBlock && u == "BYLAYER") {
        *out = 256;
        return true;
    }
    if (byLayerBlock && u == "BYBLOCK") {
        *out = 0;
        return true;
    }
    // strtol must consume the whole string: "12a" leaves end on 'a' and is refused.
    char *end = nullptr;
    long v = std::strtol(u.c_str(), &end, 10);
    // The empty check is needed because strtol on "" leaves end at the terminator with v of 0,
    // which would otherwise pass as BYBLOCK.
    if (u.empty() || *end) return false;
    if (v >= 1 && v <= 255) {
        *out = int(v);
        return true;
    }
    // 0 and 256 fall outside 1–255 and are accepted only when byLayerBlock is set.
    if (byLayerBlock && (v == 0 || v == 256)) {
        *out = int(v);
        return true;
    }
    return false;
}

// The linetype record named `name`, loading it from the host's linetype
// library when the drawing lacks it; 0 when there is none.
ObjectId FindOrLoadLinetype(const std::string &name, CommandRun &run) {
    Host &h = Host::Get();
    Database &db = h.Db();
    if (ObjectId id = db.FindRecord("LTYPE", name)) return id;
    const LibraryLinetype *s = FindLibraryLinetype(name);
    if (!s) return 0;
    Group measurement;
    h.GetVar("MEASUREMENT", &measurement);
    // With MEASUREMENT 0 the library lengths are divided by 25.4 (a dash of 12.7 becomes 0.5); any
    // other value uses them as they are.
    double unit = measurement.integer == 0 ? 1.0 / 25.4 : 1.0;
    GroupList g;
    g.push_back(Group::Str(2, s->name));
    g.push_back(Group::Int(70, 0));
    g.push_back(Group::Str(3, s->description));
    g.push_back(Group::Int(72, 65));
    g.push_back(Group::Int(73, int64_t(s->dashes.size())));
    double total = 0;
    // Group 40 is the pattern length, so gaps (negative) count by size: dashes {12.7, -6.35} at
    // MEASUREMENT 0 give 0.5 + 0.25 = 0.75.
    for (double d : s->dashes) total += (d < 0 ? -d : d) * unit;
    g.push_back(Group::Real(40, total));
    for (double d : s->dashes) {
        // Each element keeps its sign and gets its own 49 group followed by a 74 group of 0, in
        // library order.
        g.push_back(Group::Real(49, d * unit));
        g.push_back(Group::Int(74, 0));
    }
    // Any further groups the LTYPE record needs are filled in before the record is added.
    CompleteRecordGroups("LTYPE", g, &db);
    ObjectId id = db.AddRecord("LTYPE", std::move(g));
    run.Print("\nLinetype " + s->name + " loaded.");
    return id;
}

// The layer an answer names when the answer, exactly as given, is the name
// of an existing layer: drawings from elsewhere may hold names with commas
// or blanks at either end, which the list rules would split or trim.
ObjectId LayerNamedWhole(const std::string &answer) {
    // An empty answer gives 0 without a lookup.
    return answer.empty() ? 0 : Host::Get().Db().FindRecord("LAYER", answer);
}

// Asks for a name list and gives the layers it names; Enter gives none.
// Elements that name no layer are reported.
bool AskLayers(CommandRun &run, const std::string &prompt, std::vector<ObjectId> *layers,
               const std::string &enterMeans = "") {
    std::string list;
    // False only when the prompt itself fails, which callers treat as ending the command; a blank
    // answer still returns true.
    if (!run.Text(prompt, &list)) return false;
    layers->clear();
    // Checked before trimming, so a layer literally named "A,B" is taken whole instead of being
    // split into A and B.
    if (ObjectId whole = LayerNamedWhole(list)) {
        layers->push_back(whole);
        return true;
    }
    list = Trim(list);
    // A blank answer falls back to enterMeans, which the COLOR, LTYPE and PLOT options set to the
    // current layer name; with no default, the list stays empty.
    if (list.empty()) list = enterMeans;
    if (list.empty()) return true;
    std::vector<std::string> unmatched;
    *layers = MatchRecords(Host::Get().Db(), "LAYER", list, &unmatched);
    for (const std::string &u : unmatched) {
        if (cmd::HasWildcard(u)) run.Print("\nNo matching layer names found for \"" + u + "\".");
        else run.Print("\nCannot find layer \"" + u + "\".");
    }
    return true;
}

// Refuses a frozen layer (bit 1 of group 70) and otherwise sets CLAYER to the record's own stored
// name, not to the user's spelling.
bool SetCurrentLayer(CommandRun &run, ObjectId layer) {
    Host &h = Host::Get();
    const DbObject *o = h.Db().Get(layer);
    if (!o) return false;
    if (LayerFlags(*o) & 1) {
        run.Print("\nCannot set a frozen layer current.");
        return false;
    }
    h.SetVar("CLAYER", Group::Str(RTSTR, GroupString(o->groups, 2)));
    return true;
}

void ListLayers(CommandRun &run) {
    Host &h = Host::Get();
    Database &db = h.Db();
    std::string list;
    if (!run.Text("\nEnter layer name(s) to list <*>: ", &list)) return;
    // A blank answer lists every layer.
    if (Trim(list).empty()) list = "*";
    std::vector<ObjectId> layers = MatchRecords(db, "LAYER", list);
    std::string current = CurrentLayerName();
    char line[512];
    run.Print("\n\nLayer name                        State          Color  Linetype");
    run.Print("\n--------------------------------  -------------  -----  ----------------");
    for (ObjectId id : layers) {
        const DbObject *o = db.Get(id);
        int flags = LayerFlags(*o), color = LayerColor(*o);
        // Off comes from a negative colour, frozen from bit 1 and locked (shown as L) from bit 4.
        std::string state = color < 0 ? "Off" : "On";
        state += (flags & 1) ? " Frozen" : " Thawed";
        if (flags & 4) state += " L";
        std::string name = GroupString(o->groups, 2);
        // The current layer is found by a case-insensitive name comparison with CLAYER.
        if (EqualNoCase(name, current)) name += " (current)";
        std::snprintf(line, sizeof line, "\n%-32s  %-13s  %5d  %s", name.c_str(), state.c_str(),
                      color < 0 ? -color : color, GroupString(o->groups, 6, "Continuous").c_str());
        run.Print(line);
    }
    std::snprintf(line, sizeof line, "\n%d layer(s) listed.", int(layers.size()));
    run.Print(line);
}

// Renaming changes every object that names the layer.
void RenameLayer(ObjectId id, const std::string &old, const std::string &to) {
    Host &h = Host::Get();
    Database &db = h.Db();
    // Taken before the record is renamed, because afterwards CLAYER still holds the old name and
    // would no longer find this layer.
    bool wasCurrent = IsCurrentLayer(id);
    EditRecord(id, [&](GroupList &g) { SetStringGroup(g, 2, to); });
    // Walks the entities of each block record plus its begin and end objects, retagging each whose
    // layer (group 8) equals the old name, ignoring case.
    for (ObjectId rec : db.BlockRecords()) {
        const BlockDef *def = db.Block(rec);
        if (!def) continue;
        std::vector<ObjectId> all = def->entities;
        all.push_back(def->begin);
        all.push_back(def->end);
        for (ObjectId e : all) {
            const DbObject *o = db.Get(e);
            if (!o || !EqualNoCase(GroupString(o->groups, 8), old)) continue;
            GroupList g = o->groups;
            FindGroup(g, 8)->SetText(to);
            db.SetGroups(e, std::move(g));
        }
    }
    // CLAYER follows the new name only when the renamed layer was current.
    if (wasCurrent) h.SetVar("CLAYER", Group::Str(RTSTR, to));
}

// ---------------------------------------------------------------- LAYER

void LayerCommand(CommandRun &run) {
    Host &h = Host::Get();
    Database &db = h.Db();
    // The switch below reads MatchOption's result as a position in the option list, so this enum
    // must keep the list's order; a negative result lands in default.
    enum { kList, kMake, kSet, kNew, kRename, kOn, kOff, kColor, kLtype, kFreeze, kThaw, kLock, kUnlock, kPlot };
    for (;;) {
        std::string answer;
        if (!run.Text("\nEnter an option [?/Make/Set/New/Rename/ON/OFF/Color/Ltype/Freeze/Thaw/LOck/Unlock/Plot]: ",
                      &answer))
            return;
        if (Trim(answer).empty()) return;
        int option = MatchOption(answer, {{"?", 1},
                                          {"MAKE", 1},
                                          {"SET", 1},
                                          {"NEW", 1},
                                          {"RENAME", 1},
                                          {"ON", 2},
                                          {"OFF", 2},
                                          {"COLOR", 1},
                                          {"LTYPE", 1},
                                          {"FREEZE", 1},
                                          {"THAW", 1},
                                          {"LOCK", 2},
                                          {"UNLOCK", 1},
                                          {"PLOT", 1}});
        std::vector<ObjectId> layers;
        switch (option) {
        case kList:
            ListLayers(run);
            break;
        case kMake: {
            std::string name;
            // The prompt shows the current layer, but a blank answer creates nothing and changes
            // nothing.
            if (!run.Text("\nEnter name for new layer (becomes the current layer) <" + CurrentLayerName() + ">: ",
                          &name))
                return;
            name = Trim(name);
            if (name.empty()) break;
            ObjectId id = db.FindRecord("LAYER", name);
            // A new name must pass ValidLayerName before it is created; an existing layer is
            // simply made current.
            if (!id) {
                if (!ValidLayerName(name)) {
                    run.Print("\nInvalid layer name \"" + name + "\".");
                    break;
                }
                id = CreateLayer(name);
            }
            // Can still refuse when the named layer exists and is frozen.
            SetCurrentLayer(run, id);
            break;
        }
        case kSet: {
            std::string name;
            if (!run.Text("\nEnter layer name to make current <" + CurrentLayerName() + ">: ", &name)) return;
            // The whole untrimmed answer is tried first, as in AskLayers, then the trimmed name.
            ObjectId id = LayerNamedWhole(name);
            name = Trim(name);
            if (name.empty()) break;
            if (!id) id = db.FindRecord("LAYER", name);
            if (!id) {
                run.Print("\nCannot find layer \"" + name + "\".");
                break;
            }
            SetCurrentLayer(run, id);
            break;
        }
        case kNew: {
            std::string list;
            if (!run.Text("\nEnter name list for new layer(s): ", &list)) return;
            for (const std::string &name : cmd::SplitNameList(list)) {
                // Names that already exist are skipped without a message; the others are validated
                // and created one by one.
                if (db.FindRecord("LAYER", name)) continue;
                if (!ValidLayerName(name)) {
                    run.Print("\nInvalid layer name \"" + name + "\".");
                    continue;
                }
                CreateLayer(name);
            }
            break;
        }
        case kRename: {
            std::string from, to;
            if (!run.Text("\nEnter old layer name: ", &from)) return;
            ObjectId id = LayerNamedWhole(from);
            if (!id) id = db.FindRecord("LAYER", Trim(from));
            if (!id) {
                run.Print("\nCannot find layer \"" + Trim(from) + "\".");
                break;
            }
            if (!run.Text("\nEnter new layer name: ", &to)) return;
            to = Trim(to);
            // The stored spelling is used, since RenameLayer matches entity layer names against
            // it.
            std::string old = db.RecordName(id);
            // Layers 0 and DEFPOINTS are protected from renaming.
            if (EqualNoCase(old, "0") || EqualNoCase(old, "DEFPOINTS")) {
                run.Print("\nLayer \"" + old + "\" cannot be renamed.");
                break;
            }
            ObjectId other = db.FindRecord("LAYER", to);
            // A new name that finds this same record is allowed through; only a name held by a
            // different layer counts as a duplicate.
            if (!ValidLayerName(to) || (other && other != id)) {
                run.Print("\nInvalid or duplicate layer name \"" + to + "\".");
                break;
            }
            RenameLayer(id, old, to);
            break;
        }
        case kOn:
        case kThaw:
        case kUnlock:
        case kLock: {
            const char *what = option == kOn ? "turn On" : option == kThaw ? "thaw" : option == kLock ? "lock" : "unlock";
            if (!AskLayers(run, std::string("\nEnter name list of layer(s) to ") + what + ": ", &layers)) return;
            for (ObjectId id : layers)
                EditRecord(id, [&](GroupList &g) {
                    // ON makes a negative colour positive, so -3 becomes 3; a positive colour is
                    // left alone.
                    if (option == kOn) {
                        int c = int(GroupInt(g, 62, 7));
                        if (c < 0) SetIntGroup(g, 62, -c);
                    } else {
                        int f = int(GroupInt(g, 70));
                        int bit = option == kThaw ? 1 : 4;
                        // Thaw clears bit 1, unlock clears bit 4, lock sets bit 4: flags 5 (frozen
                        // and locked) thawed become 4.
                        f = option == kLock ? (f | bit) : (f & ~bit);
                        SetIntGroup(g, 70, f);
                    }
                });
            break;
        }
        case kOff: {
            if (!AskLayers(run, "\nEnter name list of layer(s) to turn off: ", &layers)) return;
            Group expert;
            h.GetVar("EXPERT", &expert);
            for (ObjectId id : layers) {
                // With EXPERT at 0, turning off the current layer needs confirmation; any other
                // EXPERT value skips the question.
                if (IsCurrentLayer(id) && expert.integer == 0) {
                    std::string yes;
                    if (!run.Text("\nReally want layer " + db.RecordName(id) +
                                      " (the CURRENT layer) off? [Yes/No] <No>: ",
                                  &yes))
                        return;
                    // Only an answer matching Yes (index 0) goes on; No, a blank answer or
                    // anything unmatched leaves that layer on.
                    if (MatchOption(yes, {{"YES", 1}, {"NO", 1}}) != 0) continue;
                }
                EditRecord(id, [&](GroupList &g) {
                    int c = int(GroupInt(g, 62, 7));
                    // Only a positive colour is negated, so a layer already off keeps its value.
                    if (c > 0) SetIntGroup(g, 62, -c);
                });
            }
            break;
        }
        case kFreeze: {
            if (!AskLayers(run, "\nEnter name list of layer(s) to freeze: ", &layers)) return;
            for (ObjectId id : layers) {
                // The current layer is skipped with a message; the other layers in the same list
                // are still frozen.
                if (IsCurrentLayer(id)) {
                    run.Print("\nCannot freeze layer \"" + db.RecordName(id) + "\".  It is the CURRENT layer.");
                    continue;
                }
                EditRecord(id, [&](GroupList &g) { SetIntGroup(g, 70, GroupInt(g, 70) | 1); });
            }
            break;
        }
        case kColor: {
            std::string text;
            int color = 0;
            // Re-asks after an invalid colour; a blank answer is also reported invalid, then
            // leaves the loop with color still 0.
            for (;;) {
                if (!run.Text("\nEnter color name or number (1-255): ", &text)) return;
                if (ParseColor(text, false, &color)) break;
                run.Print("\nInvalid color.");
                if (Trim(text).empty()) break;
            }
            // ParseColor is called without BYLAYER/BYBLOCK here, so a valid answer is never 0 and
            // 0 can only mean the user gave up.
            if (!color) break;
            std::string current = CurrentLayerName();
            if (!AskLayers(run, "\nEnter name list of layer(s) for color " + std::to_string(color) + " <" + current + ">: ",
                           &layers, current))
                return;
            for (ObjectId id : layers)
                EditRecord(id, [&](GroupList &g) {
                    // The off state is kept: a layer at -3 given colour 5 becomes -5.
                    bool off = GroupInt(g, 62, 7) < 0;
                    SetIntGroup(g, 62, off ? -color : color);
                });
            break;
        }
        case kLtype: {
            std::string name;
            ObjectId ltype = 0;
            if (!run.Text("\nEnter a loaded linetype name or [?] <Continuous>: ", &name)) return;
            name = Trim(name);
            if (name.empty()) name = "Continuous";
            // The ? answer lists every linetype record that is not erased and returns to the
            // option prompt.
            if (name == "?") {
                const SymbolTable *t = db.Table("LTYPE");
                if (t)
                    for (ObjectId id : t->records)
                        if (!db.Get(id)->erased) run.Print("\n" + db.RecordName(id));
                break;
            }
            // A name missing from the drawing is loaded from the library here, before the layer
            // list is asked for.
            ltype = FindOrLoadLinetype(name, run);
            std::string upper = UpperAscii(name);
            // BYLAYER and BYBLOCK are refused even when a record of that name exists.
            if (!ltype || upper == "BYLAYER" || upper == "BYBLOCK") {
                run.Print("\nLinetype \"" + name + "\" not found.");
                break;
            }
            // Layers get the linetype record's own spelling in group 6, not the answer's.
            std::string spelled = db.RecordName(ltype);
            std::string current = CurrentLayerName();
            if (!AskLayers(run, "\nEnter name list of layer(s) for linetype \"" + spelled + "\" <" + current + ">: ",
                           &layers, current))
                return;
            for (ObjectId id : layers) EditRecord(id, [&](GroupList &g) { SetStringGroup(g, 6, spelled); });
            break;
        }
        case kPlot: {
            std::string mode;
            if (!run.Text("\nEnter a plotting preference [Plot/No plot] <Plot>: ", &mode)) return;
            // A blank answer means Plot (0), No gives 1; group 290 is then written as 1 for Plot
            // and 0 for No plot.
            int m = Trim(mode).empty() ? 0 : MatchOption(mode, {{"PLOT", 1}, {"NO", 1}});
            if (m < 0) {
                run.Print("\nInvalid option keyword.");
                break;
            }
            std::string current = CurrentLayerName();
            if (!AskLayers(run, "\nEnter layer name(s) for this plot preference <" + current + ">: ", &layers, current))
                return;
            for (ObjectId id : layers) EditRecord(id, [&](GroupList &g) { SetIntGroup(g, 290, m == 0 ? 1 : 0); });
            break;
        }
        default:
            run.Print("\nInvalid option keyword.");
            break;
        }
    }
}

// ---------------------------------------------------------------- VPLAYER

// Where a new 331 group goes: after the last one, else before the status
// flags (90) of AcDbViewport, else after the circle sides (72), else at the end.
size_t FrozenInsertPosition(const GroupList &g) {
    size_t last331 = 0, first90 = 0, after72 = 0;
    bool inViewport = false;
    for (size_t i = 0; i < g.size(); ++i) {
        // Each subclass marker (group 100) switches the 90 and 72 checks on or off, so only groups
        // inside AcDbViewport count for them.
        if (g[i].code == 100) inViewport = g[i].Text() == "AcDbViewport";
        // Positions are stored one past the index so that 0 can mean not found; first90 needs no
        // such offset because a subclass marker always comes before it.
        if (g[i].code == 331) last331 = i + 1;
        if (inViewport && g[i].code == 90 && !first90) first90 = i;
        if (inViewport && g[i].code == 72) after72 = i + 1;
    }
    if (last331) return last331;
    if (first90) return first90;
    if (after72) return after72;
    return g.size();
}

// Works on one copy of the viewport's groups for all the layers and writes once at the end, only
// if something changed.
void SetFrozenInViewport(ObjectId viewport, const std::vector<ObjectId> &layers, bool freeze) {
    Database &db = Host::Get().Db();
    const DbObject *vp = db.Get(viewport);
    if (!vp) return;
    GroupList g = vp->groups;
    for (ObjectId layer : layers) {
        // Layers are matched against 331 groups by their handle in hex, compared without regard to
        // case.
        std::string handle = HandleToHex(db.Get(layer)->handle);
        bool present = false;
        for (size_t i = 0; i < g.size();) {
            if (g[i].code == 331 && EqualNoCase(g[i].TextString(), handle)) {
                if (!freeze) {
                    // After an erase the index stays put so the next group is not skipped; thawing
                    // removes every copy of the handle.
                    g.erase(g.begin() + long(i));
                    continue;
                }
                present = true;
            }
            ++i;
        }
        // Freezing adds a handle only when it is absent, so freezing twice leaves one 331 group.
        if (freeze && !present) g.insert(g.begin() + long(FrozenInsertPosition(g)), Group::Hnd(331, handle));
    }
    if (!(g == vp->groups)) db.SetGroups(viewport, std::move(g));
}

// Asks which viewports an option applies to. False on cancel.
bool AskViewports(CommandRun &run, std::vector<ObjectId> *viewports) {
    Database &db = Host::Get().Db();
    viewports->clear();
    for (;;) {
        std::string answer;
        if (!run.Text("\nEnter an option [All/Select/Current/eXcept current] <Current>: ", &answer)) return false;
        // A blank answer means Current.
        int o = Trim(answer).empty()
                    ? 2
                    : MatchOption(answer, {{"ALL", 1}, {"SELECT", 1}, {"CURRENT", 1}, {"EXCEPT", 1}, {"X", 1}});
        ObjectId current = CurrentViewport();
        if (o == 0) {
            *viewports = LayoutViewports();
        } else if (o == 1) {
            std::vector<ObjectId> ids;
            if (!run.Objects(&ids, "\nSelect viewports: ")) return false;
            for (ObjectId id : ids) {
                const DbObject *e = db.Get(id);
                // Selected objects count only when they are VIEWPORT entities whose group 69 is
                // not 1; anything else in the selection is dropped silently.
                if (e && e->type == "VIEWPORT" && GroupInt(e->groups, 69, 0) != 1) viewports->push_back(id);
            }
        } else if (o == 2) {
            // With no current viewport the list stays empty, yet true is returned, so the caller
            // changes nothing.
            if (current) viewports->push_back(current);
            else run.Print("\nNo current viewport.");
        } else if (o == 3 || o == 4) {
            for (ObjectId vp : LayoutViewports())
                if (vp != current) viewports->push_back(vp);
        } else {
            run.Print("\nInvalid option keyword.");
            // An unmatched keyword asks again rather than returning.
            continue;
        }
        return true;
    }
}

// For each selected VIEWPORT, prints its group 69 number and then the names of the layers its 331
// handles resolve to, skipping handles that do not parse or whose layer is erased.
void ListViewportLayers(CommandRun &run) {
    Database &db = Host::Get().Db();
    std::vector<ObjectId> ids;
    if (!run.Objects(&ids, "\nSelect a viewport: ")) return;
    for (ObjectId id : ids) {
        const DbObject *vp = db.Get(id);
        if (!vp || vp->type != "VIEWPORT") continue;
        run.Print("\nLayers currently frozen in viewport " + std::to_string(GroupInt(vp->groups, 69, 0)) + ":");
        for (const Group &g : vp->groups) {
            if (g.code != 331) continue;
            uint64_t handle = 0;
            const DbObject *layer = HexToHandle(g.Text(), &handle) ? db.Get(db.ByHandle(handle)) : nullptr;
            if (layer && !layer->erased) run.Print("\n    " + GroupString(layer->groups, 2));
        }
    }
}

void VpLayerCommand(CommandRun &run) {
    for (;;) {
        std::string answer;
        if (!run.Text("\nEnter an option [?/Freeze/Thaw/Reset]: ", &answer)) return;
        if (Trim(answer).empty()) return;
        int o = MatchOption(answer, {{"?", 1}, {"FREEZE", 1}, {"THAW", 1}, {"RESET", 1}});
        if (o < 0) {
            run.Print("\nInvalid option keyword.");
            continue;
        }
        if (o == 0) {
            ListViewportLayers(run);
            // ListViewportLayers reports nothing back, so the run's cancelled flag is the only way
            // to see that its selection was cancelled.
            if (run.cancelled) return;
            continue;
        }
        // The verbs are indexed by the option number; Reset, like Thaw, removes the layers, since
        // only option 1 freezes.
        static const char *verbs[] = {"", "freeze", "thaw", "reset"};
        std::vector<ObjectId> layers;
        if (!AskLayers(run, std::string("\nEnter layer name(s) to ") + verbs[o] + ": ", &layers)) return;
        // An empty layer list goes straight back to the option prompt without asking for
        // viewports.
        if (layers.empty()) continue;
        std::vector<ObjectId> viewports;
        if (!AskViewports(run, &viewports)) return;
        for (ObjectId vp : viewports) SetFrozenInViewport(vp, layers, o == 1);
    }
}

}  // namespace

// Each command is registered under both spellings, with and without the leading dash, and both run
// the same function.
static void RegisterLayerCommands() {
    HostCommands &c = HostCommands::Get();
    c.Register({"-LAYER", "LAYER"}, LayerCommand);
    c.Register({"VPLAYER", "-VPLAYER"}, VpLayerCommand);
}

// Registration is handed to a static CommandRegistrar object, so no caller in this file invokes
// RegisterLayerCommands directly.
static CommandRegistrar registrar(RegisterLayerCommands);

}  // namespace torvel
