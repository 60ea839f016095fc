// ncopy, btrim and bextend: the user picks objects, nested in block inserts
// or not, and a host command (copy, trim, extend) then works on them.
// Nested objects become ordinary temporary objects first (nested_copy.h);
// they are deleted again when the host command has finished.
#include <string>
#include <vector>

#include "blocks/block_commands.h"
#include "blocks/block_support.h"
#include "blocks/nested_commands.h"
#include "blocks/nested_copy.h"
#include "frame/utilities.h"

using blocks::GroupText;
using blocks::HeldList;

namespace {

const char kNcopyPrompt[] = "\n選擇要復制的嵌套對象:";
const char kBtrimPrompt[] = "\n選擇剪切邊界: ";
const char kBextendPrompt[] = "\n選擇延伸邊界: ";
const char kNothingValid[] = "\n沒有為 %s 選中有效的對象。\n";
const char kInvalidCount[] = "\n%d 個對象對 %s 無效";
const char kBasePrompt[] = "\n指定基點:";
const char kSecondPrompt[] = "\n指定位移的第二點:";

// An errno value after a failed pick that makes PickNestedObjects prompt again instead of ending.
const int kErrnoMissedPick = 7;

// The point the drag starts from, for DragTranslate.
sds_point DragBasePoint = {0, 0, 0};

// Redraw mode 3 highlights. RunNestedCommand removes the highlight later with mode 4.
void Highlight(const sds_name entity) { sds_redraw(entity, 3); }

void AddTo(HeldSet &set, const sds_name entity) { set.Add(entity); }

// True while a host command that the plug-in started still waits for input.
bool HostCommandActive() {
    sds_resbuf value{};
    if (sds_getvar("cmdnames", &value) != RTNORM) return false;
    // The command counts as active only while cmdnames holds a non-empty string. The string is
    // freed only when the result really is one.
    bool active = value.restype == RTSTR && value.resval.rstring && value.resval.rstring[0] != '\0';
    if (value.restype == RTSTR) sds_free(value.resval.rstring);
    return active;
}

// Locks the layers again. A name holding a comma goes on its own, so that
// the host's name list does not split it.
void LockLayers(const std::vector<std::string> &names) {
    // For example, with names A, "B,C" and D, "B,C" is locked in its own call, and then "A,D" is
    // locked in a single call.
    std::string list;
    for (const std::string &name : names) {
        if (name.find(',') != std::string::npos) {
            sds_command(RTSTR, "-layer", RTSTR, "lock", RTSTR, name.c_str(), RTSTR, "", RTNONE);
            continue;
        }
        if (!list.empty()) list += ",";
        list += name;
    }
    if (!list.empty()) sds_command(RTSTR, "-layer", RTSTR, "lock", RTSTR, list.c_str(), RTSTR, "", RTNONE);
}

}  // namespace

// Fills the diagonal with 1 and the last column with the offset. For example, base (1,2,0) and
// cursor (4,6,0) give the translation (3,4,0).
int SDS_CALL DragTranslate(sds_point point, sds_matrix matrix) {
    for (int i = 0; i < 3; ++i) {
        matrix[i][i] = 1;
        matrix[i][3] = point[i] - DragBasePoint[i];
    }
    return RTNORM;
}

std::vector<std::string> UnlockAllLayers() {
    std::vector<std::string> locked;
    // Bit 4 of a layer's flags marks it locked. The bit is cleared through sds_entmod on the
    // layer's entity.
    for (sds_resbuf *record = sds_tblnext("layer", 1); record; record = sds_tblnext("layer", 0)) {
        // The HeldList takes over each record, so every record from the table walk is released at
        // the end of its iteration.
        HeldList held(record);
        if (!(blocks::GroupShort(record, 70, 0) & 4)) continue;
        std::string name = GroupText(record, 2);
        sds_name layer;
        if (sds_tblobjname("layer", name.c_str(), layer) != RTNORM) continue;
        sds_resbuf *list = sds_entget(layer);
        if (!list) continue;
        if (sds_resbuf *flags = FindGroupCode(list, 70)) flags->resval.rint = static_cast<short>(flags->resval.rint & ~4);
        // Only layers whose unlock succeeded are returned, so LockLayers locks again exactly those
        // and no others.
        if (sds_entmod(list) == RTNORM) locked.push_back(name);
        sds_relrb(list);
    }
    return locked;
}

int PickNestedObjects(const char *prompt, HeldSet &valid, HeldSet &toDelete) {
    // Picks go on until the user cancels (0) or gives any other input that is not a missed pick
    // (1). Objects already collected are kept either way.
    valid.MakeEmpty();
    toDelete.MakeEmpty();
    for (;;) {
        // Clears errno first, so that a value left from an earlier call cannot make a failed
        // prompt look like a missed pick.
        SetIntVar("errno", 0);
        sds_name picked;
        sds_point pick;
        sds_point xform[4];
        sds_resbuf *containers = nullptr;
        int status = sds_nentsel(prompt, picked, pick, xform, &containers);
        if (status == RTCAN) {
            if (containers) sds_relrb(containers);
            return 0;
        }
        if (status != RTNORM) {
            if (containers) sds_relrb(containers);
            int error = 0;
            GetIntVar("errno", &error);
            if (error == kErrnoMissedPick) continue;
            return 1;
        }
        // From here on, the chain owns the containers list and releases it on every path out of
        // the iteration.
        HeldList chain(containers);
        HeldList object(sds_entget(picked));
        if (!object) continue;
        std::string type = GroupText(object.get(), 0);
        // A top-level object other than an attribute or vertex goes into the set as it is. Nothing
        // is copied and nothing is deleted later.
        if (!containers && type != "ATTRIB" && type != "VERTEX") {
            AddTo(valid, picked);
            Highlight(picked);
        } else if (!containers && type == "VERTEX") {
            // a vertex of an ordinary polyline: the whole polyline
            sds_command(RTSTR, "select", RT3DPOINT, pick, RTSTR, "", RTNONE);
            // Selecting at the pick point makes the whole polyline the previous set. Its members
            // are then added, rather than the single vertex.
            HeldSet previous;
            if (previous.Get("P") == RTNORM) {
                for (long i = 0; i < previous.Length(); ++i) {
                    sds_name e;
                    if (sds_ssname(previous.Name(), i, e) != RTNORM) continue;
                    AddTo(valid, e);
                    Highlight(e);
                }
            }
        } else {
            // Nested objects, and attributes even at top level, are replaced by temporary copies.
            // The copies go into both sets so they can be deleted at the end.
            sds_name copies;
            CopyNestedObject(picked, containers, copies);
            long n = 0;
            sds_sslength(copies, &n);
            for (long i = 0; i < n; ++i) {
                sds_name e;
                if (sds_ssname(copies, i, e) != RTNORM) continue;
                AddTo(toDelete, e);
                AddTo(valid, e);
                Highlight(e);
            }
            sds_ssfree(copies);
        }
    }
}

void RunNestedCommand(const char *prompt, const char *hostCommand, const sds_resbuf *filter) {
    // The steps are: save variables, note the current layer, unlock layers, pick, filter, run the
    // host command, remove highlights, delete temporaries, lock layers again, and restore
    // variables.
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("highlight", 1);
    saved.Keep("ucsicon");
    saved.Set("osmode", 0);
    saved.Set("ucsfollow", 0);
    saved.Set("limcheck", 0);
    std::string currentLayer;
    {
        sds_resbuf clayer{};
        // The current layer's name is kept so that, if the layer is locked by the end, it can be
        // unlocked before the temporaries are deleted.
        if (sds_getvar("clayer", &clayer) == RTNORM && clayer.restype == RTSTR) {
            if (clayer.resval.rstring) currentLayer = clayer.resval.rstring;
            sds_free(clayer.resval.rstring);
        }
    }
    std::vector<std::string> locked = UnlockAllLayers();

    HeldSet valid, toDelete;
    // The return value is not checked. After a cancel, the host command still runs on whatever was
    // picked.
    PickNestedObjects(prompt, valid, toDelete);
    if (valid.Length() == 0) {
        sds_printf(kNothingValid, hostCommand);
    } else {
        bool any = true;
        if (filter) {
            long before = valid.Length();
            // Selecting the set makes it the previous set, which is then taken again through the
            // filter. For example, 5 picked and 3 passing gives "2 objects invalid".
            sds_command(RTSTR, "select", RTPICKS, valid.Name(), RTSTR, "", RTNONE);
            if (valid.Get("P", nullptr, nullptr, filter) != RTNORM) valid.MakeEmpty();
            long dropped = before - valid.Length();
            if (dropped > 0) sds_printf(kInvalidCount, static_cast<int>(dropped), hostCommand);
            any = valid.Length() > 0;
        }
        if (any) {
            // Echo and highlighting are turned on only while the host command runs. Echo goes back
            // off before the cleanup.
            SetIntVar("cmdecho", 1);
            SetIntVar("highlight", 1);
            if (std::string(hostCommand) == "copy") {
                sds_point base, second;
                if (sds_getpoint(nullptr, kBasePrompt, base) == RTNORM) {
                    for (int i = 0; i < 3; ++i) DragBasePoint[i] = base[i];
                    // The drag shows the set moving from the base point. The copy command runs
                    // only when a second point is given.
                    if (sds_draggen(valid.Name(), kSecondPrompt, 0, DragTranslate, second) == RTNORM)
                        sds_command(RTSTR, "copy", RTPICKS, valid.Name(), RTSTR, "", RT3DPOINT, base, RT3DPOINT,
                                    second, RTNONE);
                }
            } else {
                // The host command takes its edges from the set, then the
                // user's picks until the user ends it; only then does this
                // command go on, so nothing of ours lands in its prompts.
                int status = sds_command(RTSTR, hostCommand, RTPICKS, valid.Name(), RTSTR, "", RTSTR, "\\", RTNONE);
                while (status == RTNORM && HostCommandActive()) status = sds_command(RTSTR, "\\", RTNONE);
            }
        }
        // Mode 4 removes the highlight from every object still in the set.
        for (long i = 0; i < valid.Length(); ++i) {
            sds_name e;
            if (sds_ssname(valid.Name(), i, e) == RTNORM) sds_redraw(e, 4);
        }
        SetIntVar("cmdecho", 0);
    }
    if (toDelete.Length() > 0) {
        if (!currentLayer.empty() && IsLayerLocked(currentLayer.c_str()))
            sds_command(RTSTR, "layer", RTSTR, "unlock", RTSTR, currentLayer.c_str(), RTSTR, "", RTNONE);
        for (long i = 0; i < toDelete.Length(); ++i) {
            sds_name e;
            if (sds_ssname(toDelete.Name(), i, e) == RTNORM) sds_entdel(e);
        }
        // Mode 1 redraws the whole drawing after the temporaries are removed.
        sds_redraw(nullptr, 1);
    }
    valid.Free();
    toDelete.Free();
    // The layers unlocked at the start are locked again before the saved variables are restored.
    LockLayers(locked);
    saved.Restore();
}

// ncopy passes no filter, so every picked object is copied.
void NcopyCommand() { RunNestedCommand(kNcopyPrompt, "copy", nullptr); }

namespace {

// Text, paragraph text, tolerance, arc, circle, line, polylines that are no
// mesh, ellipse, spline, leader, region, image, hatch, multiline.
HeldList BoundaryFilter() {
    // A POLYLINE passes only when none of bits 16, 32 and 64 (112) of its flags are set. Every
    // other listed type passes as it is.
    return HeldList(sds_buildlist(
        -4, "<OR", RTDXF0, "TEXT", RTDXF0, "MTEXT", RTDXF0, "TOLERANCE", RTDXF0, "ARC", RTDXF0, "CIRCLE", RTDXF0,
        "LINE", RTDXF0, "LWPOLYLINE", -4, "<AND", RTDXF0, "POLYLINE", -4, "<NOT", -4, "&", 70, 112, -4, "NOT>", -4,
        "AND>", RTDXF0, "ELLIPSE", RTDXF0, "SPLINE", RTDXF0, "LEADER", RTDXF0, "REGION", RTDXF0, "IMAGE", RTDXF0,
        "HATCH", RTDXF0, "MLINE", -4, "OR>", 0));
}

}  // namespace

void BtrimCommand() {
    // Trim and extend use the same filter. The filter list stays alive until RunNestedCommand
    // returns.
    HeldList filter = BoundaryFilter();
    RunNestedCommand(kBtrimPrompt, "trim", filter.get());
}

void BextendCommand() {
    HeldList filter = BoundaryFilter();
    RunNestedCommand(kBextendPrompt, "extend", filter.get());
}
