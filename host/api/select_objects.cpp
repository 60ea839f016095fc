/*
 * Runs the interactive object-selection loop over an abstract SelectionDialogue. Each answer (a
 * pick, a typed point, a ready list of ids or a keyword) becomes a list of candidate ids, which
 * the shared `take` step adds to or removes from one SelectionSet. Window, crossing, fence and
 * polygon keywords ask for their extra points through AskPoint, and every point is converted from
 * the user system to world coordinates before any geometric search. The Remove and Add keywords
 * switch a mode that lasts until switched back, and Enter ends the loop with the set's members.
 */
#include "api/select_objects.h"

#include <array>

#include "api/host.h"
#include "api/conversions.h"
#include "api/host_internal.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

// AskPoint returns this alongside the RT codes, and the fence and polygon loop takes it as a
// request to drop the last point.
constexpr int kUndoPoint = -1;   // "Undo" at a fence or polygon point

// A point for a corner or a fence: RTNORM, RTNONE on Enter, RTCAN,
// kUndoPoint (when `undo` allows it) or RTERROR when the dialogue gave up.
int AskPoint(SelectionDialogue &d, const std::string &prompt, bool undo, double out[3]) {
    // AskPoint loops only after a wrong answer that the dialogue allows to be asked again; each
    // accepted answer returns.
    for (;;) {
        SelectionAnswer a;
        if (!d.Next(prompt, &a)) return RTCAN;
        if (a.kind == SelectionAnswer::Point) {
            for (int i = 0; i < 3; ++i) out[i] = a.point[i];
        } else if (a.kind == SelectionAnswer::Text) {
            std::string t = Trim(a.text);
            // Blank text counts as Enter, which ends a fence or polygon point list.
            if (t.empty()) return RTNONE;
            std::string u = UpperAscii(t);
            // When `undo` is false, "U" is not a keyword here and goes on to ParsePoint like any
            // other text.
            if (undo && (u == "U" || u == "UNDO")) return kUndoPoint;
            if (!ParsePoint(t, out)) {
                d.Complain("\nInvalid point.");
                if (!d.MayAskAgain()) return RTERROR;
                continue;
            }
        } else {
            d.Complain("\nInvalid point.");
            if (!d.MayAskAgain()) return RTERROR;
            continue;
        }
        // Picked and typed points are both stored as the host's last point, still in user
        // coordinates.
        Host::Get().lastPoint = {out[0], out[1], out[2]};
        return RTNORM;
    }
}

}  // namespace

int SelectObjects(SelectionDialogue &d, const std::string &prompt, bool single, std::vector<ObjectId> *chosen,
                  const std::function<bool(ObjectId)> &accept) {
    Host &h = Host::Get();
    Database &db = h.Db();
    ObjectId space = CurrentSpace();
    SelectionSet set;
    bool removing = false;
    // `take` skips ids that are missing, erased or refused by `accept`, and reports all of them as
    // filtered out. For example, 5 found with 2 erased reports "3 found, 2 filtered out".
    auto take = [&](const std::vector<ObjectId> &found) {
        size_t taken = 0;
        for (ObjectId id : found) {
            const DbObject *o = db.Get(id);
            if (!o || o->erased || (accept && !accept(id))) continue;
            ++taken;
            if (removing) set.Remove(id);
            else set.Add(id);
        }
        std::string report = "\n" + std::to_string(taken) + " found";
        if (taken < found.size()) report += ", " + std::to_string(found.size() - taken) + " filtered out";
        d.Report(report);
    };
    for (;;) {
        SelectionAnswer a;
        if (!d.Next(removing ? "\nRemove objects: " : prompt, &a)) return RTCAN;
        double p[3], q[3];
        // Only Text answers give text. A Point answer skips ParsePoint through the short-circuit
        // below.
        std::string text = a.kind == SelectionAnswer::Text ? Trim(a.text) : "";
        if (a.kind == SelectionAnswer::Objects) {
            take(a.ids);
        } else if (a.kind == SelectionAnswer::Point || ParsePoint(text, p)) {
            if (a.kind == SelectionAnswer::Point)
                for (int i = 0; i < 3; ++i) p[i] = a.point[i];
            UcsToWorld(p, p);
            // PickEntity yields at most one entity; a miss still reports "0 found".
            ObjectId id = PickEntity(db, space, p, PickAperture(), SelectableFilter());
            take(id ? std::vector<ObjectId>{id} : std::vector<ObjectId>{});
        } else if (text.empty()) {
            break;
        } else {
            std::string u = UpperAscii(text);
            if (u == "W" || u == "C" || u == "WINDOW" || u == "CROSSING") {
                int r = AskPoint(d, "\nFirst corner: ", false, p);
                if (r == RTNORM) r = AskPoint(d, "\nOther corner: ", false, q);
                // Cancel and error abandon the whole selection. RTNONE (Enter at a corner) returns
                // to the main prompt with nothing taken.
                if (r == RTCAN || r == RTERROR) return r;
                if (r != RTNORM) continue;
                UcsToWorld(p, p);
                UcsToWorld(q, q);
                // A first letter of 'C' means crossing; otherwise the window selects as a plain
                // window.
                take(SelectWindow(db, space, p, q, u[0] == 'C', SelectableFilter()));
            } else if (u == "F" || u == "WP" || u == "CP" || u == "FENCE" || u == "WPOLYGON" || u == "CPOLYGON") {
                std::vector<std::array<double, 3>> pts;
                for (;;) {
                    // Undo is offered only once a point exists, so the pop_back below never runs
                    // on an empty list.
                    int r = AskPoint(d, pts.empty() ? "\nFirst point: " : "\nSpecify endpoint of line or [Undo]: ",
                                     !pts.empty(), p);
                    if (r == RTCAN || r == RTERROR) return r;
                    if (r == RTNONE) break;
                    if (r == kUndoPoint) {
                        pts.pop_back();
                        continue;
                    }
                    UcsToWorld(p, p);
                    pts.push_back({p[0], p[1], p[2]});
                }
                // Fewer than 2 fence points or 3 polygon points selects nothing and prints no
                // report.
                if (u[0] == 'F' && pts.size() >= 2) take(SelectFence(db, space, pts, SelectableFilter()));
                else if (u[0] != 'F' && pts.size() >= 3)
                    take(SelectPolygon(db, space, pts, u[0] == 'C', SelectableFilter()));
            } else if (u == "ALL") {
                take(AllInSpace(space));
            } else if (u == "P" || u == "PREVIOUS") {
                take(h.previousSelection);
            } else if (u == "L" || u == "LAST") {
                ObjectId last = db.LastEntity();
                take(last ? std::vector<ObjectId>{last} : std::vector<ObjectId>{});
            } else if (u == "R" || u == "REMOVE") {
                // R and A only switch the mode; the prompt text shows which mode is active.
                removing = true;
            } else if (u == "A" || u == "ADD") {
                removing = false;
            } else {
                d.Complain("\n*Invalid selection*\nExpects a point or "
                           "Window/Crossing/Fence/WPolygon/CPolygon/ALL/Previous/Last/Add/Remove");
                if (!d.MayAskAgain()) return RTERROR;
            }
        }
        // With `single`, the first answer that leaves the set non-empty ends the prompt; answers
        // that select nothing keep it asking.
        if (single && set.Size()) break;
    }
    *chosen = set.Members();
    return RTNORM;
}

}  // namespace torvel
