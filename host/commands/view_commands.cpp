// UCS, ZOOM, MSPACE and PSPACE.
//
// The current user coordinate system is kept in UCSORG, UCSXDIR and UCSYDIR
// (world terms), which sds_trans reads and the drawing's header saves. Points
// answered to these commands are in the user system current at that moment.
// The view looks straight down the world Z axis; ZOOM changes its centre
// (VIEWCTR, world coordinates) and height (VIEWSIZE) and keeps them in the
// drawing's active viewport record as well. Both commands remember the last
// ten systems or views for their Previous option.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/command_support.h"
#include "commands/engine.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

// How many earlier coordinate systems and views are kept for Previous; pushing an eleventh drops
// the oldest from the front.
const size_t kHistory = 10;

// ---------------------------------------------------------------- answers

enum class Reply { Point, Enter, Text, Objects, Cancel };

// A point (turned from the user system into the world), Enter, a text or
// objects.
Reply Ask(CommandRun &run, const std::string &prompt, Vec3 *world, std::string *text = nullptr,
          std::vector<ObjectId> *ids = nullptr) {
    // The world point is written only on the Point reply, and the text only on Text. A selection
    // is checked first, so it never reaches point parsing.
    Answer a;
    if (!run.Next(prompt, &a)) return Reply::Cancel;
    double v[3];
    if (a.kind == Answer::Objects) {
        if (ids) *ids = a.ids;
        return Reply::Objects;
    }
    if (a.kind == Answer::Point) {
        for (int i = 0; i < 3; ++i) v[i] = a.point[i];
    } else if (Trim(a.text).empty()) {
        return Reply::Enter;
    } else if (!ParsePoint(a.text, v)) {
        if (text) *text = Trim(a.text);
        return Reply::Text;
    }
    // Non-finite coordinates come back as Text with an empty word, so option matching in callers
    // finds nothing.
    if (!IsFinite(Vec3(v[0], v[1], v[2]))) {
        if (text) text->clear();
        return Reply::Text;   // not a usable point
    }
    // lastPoint keeps the answer as given, in user coordinates, before the conversion to world
    // below.
    Host::Get().lastPoint = {v[0], v[1], v[2]};
    *world = cmd::CurrentUcs().ToWorld(Vec3(v[0], v[1], v[2]));
    return Reply::Point;
}

// A point prompt with a default (given in world terms). False on cancel or
// when the answer is not a point.
bool AskPointOr(CommandRun &run, const std::string &prompt, const Vec3 &fallback, Vec3 *out) {
    // Repeats until it gets a point, Enter or a cancel. Enter returns the fallback unchanged in
    // world terms, and a non-point answer prints a message and asks again.
    for (;;) {
        std::string text;
        Reply r = Ask(run, prompt, out, &text);
        if (r == Reply::Cancel) return false;
        if (r == Reply::Enter) {
            *out = fallback;
            return true;
        }
        if (r == Reply::Point) return true;
        run.Print("\nInvalid point.");
        // A plugin feeding answers without echo cannot be asked again, so the run is marked failed
        // instead of looping.
        if (HostCommands::Get().feedingFromPlugin && !run.Echoing()) {
            run.failed = true;
            return false;
        }
    }
}

// Four decimals, comma separated; for example (1,2,0) gives "1.0000,2.0000,0.0000". Callers pass
// user coordinates, so prompt defaults read in the current system.
std::string FormatPoint(const Vec3 &p) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f", p.x, p.y, p.z);
    return buf;
}

// ---------------------------------------------------------------- UCS

std::deque<cmd::Ucs> &UcsHistory() {
    // A function-local static, so it outlives each command run; the newest entry is at the back.
    static std::deque<cmd::Ucs> history;
    return history;
}

// Both axes must have unit length and be perpendicular, each within an absolute 1e-9.
bool UsableAxes(const Vec3 &x, const Vec3 &y) {
    if (!IsFinite(x) || !IsFinite(y)) return false;
    return std::fabs(Length(x) - 1) < 1e-9 && std::fabs(Length(y) - 1) < 1e-9 && std::fabs(Dot(x, y)) < 1e-9;
}

// Only the origin, X and Y are written; the Z axis is not stored in any variable.
void SetUcsVariables(const cmd::Ucs &u) {
    Host &h = Host::Get();
    h.SetVar("UCSORG", Group::Pt(RT3DPOINT, u.origin.x, u.origin.y, u.origin.z), true);
    h.SetVar("UCSXDIR", Group::Pt(RT3DPOINT, u.x.x, u.x.y, u.x.z), true);
    h.SetVar("UCSYDIR", Group::Pt(RT3DPOINT, u.y.x, u.y.y, u.y.z), true);
}

// Makes `u` current, remembering the one it replaces.
bool ApplyUcs(CommandRun &run, cmd::Ucs u) {
    // Rebuilds an orthonormal frame: Z from X×Y, then Y as Z×X. For example X=(1,0,0), Y=(1,1,0)
    // gives Z=(0,0,1) and Y=(0,1,0), so a Y that is only roughly perpendicular is corrected.
    u.x = Normalized(u.x, Vec3(1, 0, 0));
    u.z = Normalized(Cross(u.x, u.y), Vec3(0, 0, 1));
    u.y = Normalized(Cross(u.z, u.x), Vec3(0, 1, 0));
    // A rejected system leaves both the history and the variables untouched, because nothing is
    // written before this check.
    if (!IsFinite(u.origin) || !UsableAxes(u.x, u.y)) {
        run.Print("\nInvalid coordinate system.");
        return false;
    }
    // near-zero components from the arithmetic are written as zero
    for (Vec3 *v : {&u.x, &u.y})
        for (double *c : {&v->x, &v->y, &v->z})
            if (std::fabs(*c) < 1e-15) *c = 0;
    // The replaced system is read before SetUcsVariables overwrites it; Previous pops it back
    // later.
    auto &history = UcsHistory();
    history.push_back(cmd::CurrentUcs());
    while (history.size() > kHistory) history.pop_front();
    SetUcsVariables(u);
    return true;
}

// A system with Z along `normal` and X, Y by the arbitrary-axis rule.
cmd::Ucs FromNormal(const Vec3 &origin, const Vec3 &normal) {
    // The Z that ArbitraryAxis returns is dropped, and ApplyUcs rebuilds Z from X and Y.
    cmd::Ucs u;
    Vec3 z;
    ArbitraryAxis(Normalized(normal), &u.x, &u.y, &z);
    u.origin = origin;
    return u;
}

// X axis at `degrees` in an object's own system.
cmd::Ucs FromObjectAngle(const Vec3 &origin, const Vec3 &normal, double degrees) {
    // Turns the object's own X axis by the angle inside its plane. At 90° X becomes the object's Y
    // and Y becomes minus its X.
    Vec3 ax, ay, az;
    ArbitraryAxis(Normalized(normal), &ax, &ay, &az);
    double a = Radians(degrees);
    cmd::Ucs u;
    u.origin = origin;
    u.x = ax * std::cos(a) + ay * std::sin(a);
    u.y = ax * -std::sin(a) + ay * std::cos(a);
    return u;
}

// The system an object defines: texts, inserts and shapes by their
// insertion point and rotation, lines along themselves, arcs towards their
// start, polylines along their first segment; anything else by its first
// point and the axes of its own system.
bool UcsOfEntity(const DbObject &o, cmd::Ucs *u) {
    // Every branch takes its plane from the object's extrusion direction n.
    const GroupList &g = o.groups;
    Vec3 n = ExtrusionOf(g);
    const std::string &t = o.type;
    // For these types point 10 is in object coordinates and is converted to world, and group 50 is
    // used as degrees.
    if (t == "TEXT" || t == "ATTRIB" || t == "ATTDEF" || t == "INSERT" || t == "SHAPE") {
        *u = FromObjectAngle(OcsToWcs(PointOf(g, 10), n), n, GroupReal(g, 50, 0));
        return true;
    }
    // Group 11 is projected into the plane normal to n. If that leaves a usable direction it
    // becomes X; otherwise group 50, converted from radians to degrees, sets the angle. The origin
    // is not passed through OcsToWcs.
    if (t == "MTEXT") {
        Vec3 origin = PointOf(g, 10);
        if (const Group *dir = FindGroup(g, 11)) {
            Vec3 x = Vec3(dir->point);
            x = x - n * Dot(x, n);
            if (Length(x) > 1e-12) {
                u->origin = origin;
                u->x = Normalized(x);
                // Y = n × X, so the resulting Z lies along n.
                u->y = Cross(Normalized(n), u->x);
                return true;
            }
        }
        *u = FromObjectAngle(origin, n, GroupReal(g, 50, 0) * 180.0 / kPi);
        return true;
    }
    // The endpoints are used as world points. The line's direction is flattened into the plane
    // normal to n; a line running along n falls back to arbitrary axes at its start.
    if (t == "LINE") {
        Vec3 a = PointOf(g, 10), b = PointOf(g, 11);
        Vec3 x = b - a;
        x = x - Normalized(n) * Dot(x, Normalized(n));
        if (Length(x) < 1e-12) {
            *u = FromNormal(a, n);
            return true;
        }
        u->origin = a;
        u->x = Normalized(x);
        u->y = Cross(Normalized(n), u->x);
        return true;
    }
    // Group 50 is the start angle, so X points from the centre towards the arc's start.
    if (t == "ARC") {
        *u = FromObjectAngle(OcsToWcs(PointOf(g, 10), n), n, GroupReal(g, 50, 0));
        return true;
    }
    // A circle has no angle of its own, so only the arbitrary-axis rule sets X and Y at its
    // centre.
    if (t == "CIRCLE") {
        *u = FromNormal(OcsToWcs(PointOf(g, 10), n), n);
        return true;
    }
    // Each vertex is taken from group 10, with the elevation (group 38) as Z. X follows the first
    // segment; for example vertices (0,0) and (1,1) give 45°.
    if (t == "LWPOLYLINE") {
        std::vector<Vec3> pts;
        for (const Group &x : g)
            if (x.code == 10) pts.push_back(Vec3(x.point[0], x.point[1], GroupReal(g, 38, 0)));
        // A polyline with no vertices cannot define a system.
        if (pts.empty()) return false;
        // Coincident first vertices give no direction, so arbitrary axes are used at the first
        // vertex.
        if (pts.size() > 1 && Length(pts[1] - pts[0]) > 1e-12) {
            double deg = std::atan2(pts[1].y - pts[0].y, pts[1].x - pts[0].x) * 180.0 / kPi;
            *u = FromObjectAngle(OcsToWcs(pts[0], n), n, deg);
        } else {
            *u = FromNormal(OcsToWcs(pts[0], n), n);
        }
        return true;
    }
    const Group *p = FindGroup(g, 10);
    if (!p || p->kind != ValueKind::Point) return false;
    // SOLID, TRACE, POLYLINE and HATCH convert point 10 from object to world coordinates.
    // Dimensions are named here but excluded from that conversion below, so their point is used as
    // stored.
    bool objectPoint = t == "SOLID" || t == "TRACE" || t == "POLYLINE" || t == "HATCH" || IsDimension(t);
    Vec3 origin = objectPoint && !IsDimension(t) ? OcsToWcs(Vec3(p->point), n) : Vec3(p->point);
    *u = FromNormal(origin, n);
    return true;
}

void UcsCommand(CommandRun &run) {
    Host &h = Host::Get();
    Database &db = h.Db();
    // Captured once before any prompt; every default, and the X/Y/Z rotations, are taken from this
    // system.
    cmd::Ucs current = cmd::CurrentUcs();
    std::string answer;
    Vec3 point;
    Reply r = Ask(run, "\nEnter an option [Origin/ZAxis/3point/Entity/OBject/View/X/Y/Z/Previous/World] <World>: ",
                  &point, &answer);
    if (r == Reply::Cancel) return;
    // Enter chooses the World default.
    if (r == Reply::Enter) {
        ApplyUcs(run, cmd::Ucs());
        return;
    }
    if (r == Reply::Point) {
        // a point alone is the new origin
        cmd::Ucs u = current;
        u.origin = point;
        ApplyUcs(run, u);
        return;
    }
    // An Objects reply keeps -1 and lands in default. MatchOption's result is the index of the
    // matched word in this list (ORIGIN 0 … WORLD 10), which the cases follow.
    int o = -1;
    if (r == Reply::Text)
        o = cmd::MatchOption(answer, {{"ORIGIN", 1},
                                      {"ZAXIS", 2},
                                      {"3POINT", 1},
                                      {"ENTITY", 1},
                                      {"OBJECT", 2},
                                      {"VIEW", 1},
                                      {"X", 1},
                                      {"Y", 1},
                                      {"Z", 1},
                                      {"PREVIOUS", 1},
                                      {"WORLD", 1}});
    switch (o) {
    // Enter keeps the current origin, whatever the prompt shows.
    case 0: {
        Vec3 origin;
        if (!AskPointOr(run, "\nSpecify new origin point <0,0,0>: ", current.origin, &origin)) return;
        cmd::Ucs u = current;
        u.origin = origin;
        ApplyUcs(run, u);
        return;
    }
    case 1: {
        Vec3 origin, zpoint;
        if (!AskPointOr(run, "\nSpecify new origin point <0,0,0>: ", current.origin, &origin)) return;
        // The default Z point is one unit along the current Z axis, shown in user coordinates.
        Vec3 fallback = origin + current.z;
        if (!AskPointOr(run, "\nSpecify point on positive portion of Z-axis <" + FormatPoint(current.FromWorld(fallback)) + ">: ",
                        fallback, &zpoint))
            return;
        Vec3 z = zpoint - origin;
        if (Length(z) < 1e-12) {
            run.Print("\nInvalid Z axis: the two points are the same.");
            return;
        }
        // X and Y come from the arbitrary-axis rule, so the current X direction is not kept.
        ApplyUcs(run, FromNormal(origin, z));
        return;
    }
    case 2: {
        Vec3 origin, px, py;
        if (!AskPointOr(run, "\nSpecify new origin point <0,0,0>: ", current.origin, &origin)) return;
        if (!AskPointOr(run, "\nSpecify point on positive portion of X-axis <" + FormatPoint(current.FromWorld(origin + current.x)) + ">: ",
                        origin + current.x, &px))
            return;
        if (!AskPointOr(run, "\nSpecify point on positive-Y portion of the UCS XY plane <" +
                                 FormatPoint(current.FromWorld(origin + current.y)) + ">: ",
                        origin + current.y, &py))
            return;
        Vec3 x = px - origin, y = py - origin;
        // Rejects a zero X or a Y point on the X line, which would give a zero cross product.
        if (Length(x) < 1e-12 || Length(Cross(x, y)) < 1e-12) {
            run.Print("\nInvalid coordinate system: the points are in one line.");
            return;
        }
        cmd::Ucs u;
        u.origin = origin;
        u.x = Normalized(x);
        // Removes Y's component along X. For example x=(2,0,0), y=(1,3,0) gives X=(1,0,0) and
        // Y=(0,1,0).
        u.y = Normalized(y - u.x * Dot(y, u.x));
        ApplyUcs(run, u);
        return;
    }
    case 3:
    case 4: {
        // The loop only leaves by return, so control never falls into case 5.
        for (;;) {
            Vec3 pick;
            std::vector<ObjectId> ids;
            Reply e = Ask(run, "\nSelect object to align UCS: ", &pick, nullptr, &ids);
            if (e == Reply::Cancel || e == Reply::Enter) return;
            ObjectId id = 0;
            // From a selection only the first object is used.
            if (e == Reply::Objects && !ids.empty()) id = ids.front();
            if (e == Reply::Point) id = PickEntity(db, CurrentSpace(), pick.Array().data(), PickAperture());
            const DbObject *obj = db.Get(id);
            cmd::Ucs u;
            // The object must exist, not be erased, lie in the entity section, and have a system
            // UcsOfEntity can build.
            if (obj && !obj->erased && obj->section == Section::Entity && UcsOfEntity(*obj, &u)) {
                ApplyUcs(run, u);
                return;
            }
            run.Print(obj ? "\nThis object cannot define a coordinate system." : "\nNo object found.");
            // Fed by a plugin without echo, it gives up here without marking the run failed.
            if (HostCommands::Get().feedingFromPlugin && !run.Echoing()) return;
        }
    }
    case 5: {
        // the view looks down the world Z axis
        cmd::Ucs u;
        // The world axes are kept, with only the current origin carried over.
        u.origin = current.origin;
        ApplyUcs(run, u);
        return;
    }
    case 6:
    case 7:
    case 8: {
        const char *axis = o == 6 ? "X" : o == 7 ? "Y" : "Z";
        std::string text;
        if (!run.Text(std::string("\nSpecify rotation angle about ") + axis + " axis <90>: ", &text)) return;
        double deg = 90;
        if (!Trim(text).empty()) {
            char *end = nullptr;
            std::string t = Trim(text);
            deg = std::strtod(t.c_str(), &end);
            // Trailing characters after the number, or a non-finite value, reject the angle.
            if (*end || !std::isfinite(deg)) {
                run.Print("\nRequires a valid angle.");
                return;
            }
        }
        // Each rotation changes only the axes that lie in the plane of rotation, and ApplyUcs
        // rebuilds the rest. For example 90° about Z makes X the old Y and Y the old −X.
        double a = Radians(deg), c = std::cos(a), s = std::sin(a);
        cmd::Ucs u = current;
        if (o == 6) {
            u.y = current.y * c + current.z * s;
        } else if (o == 7) {
            u.x = current.x * c - current.z * s;
        } else {
            u.x = current.x * c + current.y * s;
            u.y = current.y * c - current.x * s;
        }
        ApplyUcs(run, u);
        return;
    }
    case 9: {
        auto &history = UcsHistory();
        if (history.empty()) {
            run.Print("\nNo previous UCS.");
            return;
        }
        // Restored through SetUcsVariables rather than ApplyUcs, so going back pushes nothing.
        // Repeated Previous walks further back.
        cmd::Ucs u = history.back();
        history.pop_back();
        SetUcsVariables(u);
        return;
    }
    case 10:
        ApplyUcs(run, cmd::Ucs());
        return;
    // Unknown words and selections both end here, and the run is marked failed.
    default:
        run.Print("\nInvalid option keyword.");
        run.failed = true;
        return;
    }
}

// ---------------------------------------------------------------- ZOOM

struct View {
    // The centre is in world coordinates; the height is the visible height in drawing units.
    Vec3 center;
    // Zero is not a usable height: SetView refuses it.
    double height = 0;
};

std::deque<View> &ViewHistory() {
    static std::deque<View> history;
    return history;
}

// Reads the variables unchecked; SetView and CurrentViewWindow validate what they get.
View CurrentView() {
    Host &h = Host::Get();
    Group c, s;
    h.GetVar("VIEWCTR", &c);
    h.GetVar("VIEWSIZE", &s);
    return {Vec3(c.point), s.real};
}

// Width over height of the view, from the active viewport record.
double ViewAspect() {
    Database &db = Host::Get().Db();
    const DbObject *vport = db.Get(db.FindRecord("VPORT", "*Active"));
    double aspect = vport ? GroupReal(vport->groups, 41, 0) : 0;
    return aspect > 1e-9 && std::isfinite(aspect) ? aspect : 420.0 / 297.0;
}

void SetView(CommandRun &run, const View &v, bool remember) {
    Host &h = Host::Get();
    Database &db = h.Db();
    // A non-finite or non-positive view is refused before history or undo is touched.
    if (!IsFinite(v.center) || !std::isfinite(v.height) || v.height <= 0) {
        run.Print("\nInvalid view.");
        return;
    }
    // The view being replaced, pushed only when remember is set; Previous passes false so that
    // restoring does not push itself back.
    View old = CurrentView();
    if (remember) {
        auto &history = ViewHistory();
        history.push_back(old);
        while (history.size() > kHistory) history.pop_front();
    }
    // the view belongs to the command's undo step, although it is no
    // drawing variable
    Group before;
    // The old values go into the undo step before they are overwritten, so undo can put the view
    // back.
    h.GetVar("VIEWCTR", &before);
    h.undo.RecordVariable("VIEWCTR", {before});
    h.GetVar("VIEWSIZE", &before);
    h.undo.RecordVariable("VIEWSIZE", {before});
    h.vars.Set("VIEWCTR", Group::Pt(RT3DPOINT, v.center.x, v.center.y, v.center.z), true);
    Group size;
    size.code = RTREAL;
    size.kind = ValueKind::Real;
    size.real = v.height;
    h.vars.Set("VIEWSIZE", size, true);
    // The record's groups are copied, edited and written back whole. Centre goes to group 12 with
    // its Z dropped, height to group 40, and groups that are missing are appended.
    if (ObjectId vport = db.FindRecord("VPORT", "*Active")) {
        GroupList g = db.Get(vport)->groups;
        if (Group *c = FindGroup(g, 12)) c->point = {v.center.x, v.center.y, 0};
        else g.push_back(Group::Pt(12, v.center.x, v.center.y));
        if (Group *s = FindGroup(g, 40)) s->real = v.height;
        else g.push_back(Group::Real(40, v.height));
        db.SetGroups(vport, std::move(g));
    }
}

// The view that shows a box (world coordinates) whole.
View Fit(const Extents &e) {
    View v;
    v.center = Vec3((e.min[0] + e.max[0]) / 2, (e.min[1] + e.max[1]) / 2, 0);
    double w = e.max[0] - e.min[0], hgt = e.max[1] - e.min[1];
    v.height = std::max(hgt, w / ViewAspect());
    return v;
}

// Unions the extents of the current space's live entities, skipping any whose owner is another
// space. The result stays invalid when the space has no block or nothing measurable.
Extents DrawingExtents() {
    Database &db = Host::Get().Db();
    Extents all;
    ObjectId space = CurrentSpace();
    const BlockDef *def = db.Block(space);
    if (!def) return all;
    for (ObjectId id : def->entities) {
        const DbObject *o = db.Get(id);
        if (!o || o->erased || o->owner != space) continue;
        // The viewport with id 1 (the paper's own, by the CVPORT rule below) is left out.
        if (o->type == "VIEWPORT" && GroupInt(o->groups, 69, 0) == 1) continue;
        Extents e;
        if (EntityExtents(db, id, &e) && e.valid) all.Add(e);
    }
    return all;
}

// A box spanning the LIMMIN and LIMMAX corners, flattened to Z 0.
Extents Limits() {
    Host &h = Host::Get();
    Group lo, hi;
    h.GetVar("LIMMIN", &lo);
    h.GetVar("LIMMAX", &hi);
    Extents e;
    e.Add(Vec3(lo.point[0], lo.point[1], 0));
    e.Add(Vec3(hi.point[0], hi.point[1], 0));
    return e;
}

// "2", "0.5x": a scale relative to the limits or (with X) to the view.
bool ParseScale(const std::string &text, double *factor, bool *relative) {
    // relative is reset even when parsing fails. "0.5x" gives 0.5 relative and "2" gives 2
    // absolute; "x", "0" and "-1" are rejected.
    std::string t = UpperAscii(Trim(text));
    *relative = false;
    if (!t.empty() && t.back() == 'X') {
        *relative = true;
        t.pop_back();
    }
    char *end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end || !std::isfinite(v) || v <= 0) return false;
    *factor = v;
    return true;
}

// Any answer other than a point ends the zoom; only a cancel stays silent.
void ZoomWindow(CommandRun &run, const Vec3 &first) {
    Vec3 second;
    std::string text;
    Reply r = Ask(run, "\nSpecify opposite corner: ", &second, &text);
    if (r != Reply::Point) {
        if (r != Reply::Cancel) run.Print("\nInvalid point.");
        return;
    }
    // Only a window with no extent in both X and Y is refused. Corners (0,0) and (10,0) pass, and
    // Fit then sizes from the width alone.
    if (std::fabs(second.x - first.x) < 1e-12 && std::fabs(second.y - first.y) < 1e-12) {
        run.Print("\nInvalid window.");
        return;
    }
    Extents e;
    e.Add(first);
    e.Add(second);
    SetView(run, Fit(e), true);
}

// The centre is kept. Relative "2x" halves the current height. An absolute factor divides the
// limits' height, so a limits height of 297 at 2 gives 148.5.
void ApplyScale(CommandRun &run, double factor, bool relative) {
    View v = CurrentView();
    if (relative) {
        v.height /= factor;
    } else {
        Extents lim = Limits();
        v.height = (lim.max[1] - lim.min[1]) / factor;
    }
    SetView(run, v, true);
}

void ZoomCommand(CommandRun &run) {
    Vec3 point;
    std::string text;
    Reply r = Ask(run, "\nSpecify corner of window, enter a scale factor (nX), or\n[All/Center/Extents/Previous/Scale/Window]: ",
                  &point, &text);
    // Enter and a selection end the command without a message.
    if (r == Reply::Cancel || r == Reply::Enter || r == Reply::Objects) return;
    if (r == Reply::Point) {
        ZoomWindow(run, point);
        return;
    }
    double factor;
    bool relative;
    // Scales are tried before option words, so a bare number or nX needs no keyword.
    if (ParseScale(text, &factor, &relative)) {
        ApplyScale(run, factor, relative);
        return;
    }
    int o = cmd::MatchOption(text, {{"ALL", 1}, {"CENTER", 1}, {"EXTENTS", 1}, {"PREVIOUS", 1}, {"SCALE", 1}, {"WINDOW", 1}});
    switch (o) {
    // All shows the drawing and the limits together, even when nothing is drawn.
    case 0: {
        Extents e = DrawingExtents();
        e.Add(Limits());
        SetView(run, Fit(e), true);
        return;
    }
    case 1: {
        View v = CurrentView();
        Vec3 c;
        if (!AskPointOr(run, "\nSpecify center point: ", v.center, &c)) return;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f", v.height);
        if (!run.Text(std::string("\nEnter magnification or height <") + buf + ">: ", &text)) return;
        v.center = c;
        // Enter keeps the current height. A plain number is a new height and nX divides it: from
        // height 10, "2x" gives 5 and "2" gives 2.
        if (!Trim(text).empty()) {
            if (!ParseScale(text, &factor, &relative)) {
                run.Print("\nRequires a positive number.");
                return;
            }
            v.height = relative ? v.height / factor : factor;
        }
        SetView(run, v, true);
        return;
    }
    case 2: {
        Extents e = DrawingExtents();
        // Falls back to the limits when nothing is drawn.
        if (!e.valid) e = Limits();
        View v = Fit(e);
        // Extents with no size, such as a single point, give height 0; the current height is kept
        // then.
        if (v.height <= 0) v.height = CurrentView().height;
        SetView(run, v, true);
        return;
    }
    case 3: {
        auto &history = ViewHistory();
        if (history.empty()) {
            run.Print("\nNo previous view saved.");
            return;
        }
        View v = history.back();
        history.pop_back();
        // remember is false so that restoring does not push the view back onto the history.
        SetView(run, v, false);
        return;
    }
    case 4:
        if (!run.Text("\nEnter a scale factor (nX): ", &text)) return;
        if (!ParseScale(text, &factor, &relative)) {
            run.Print("\nRequires a positive number.");
            return;
        }
        ApplyScale(run, factor, relative);
        return;
    case 5: {
        Vec3 first;
        // Any answer other than a point to the first corner ends silently.
        if (Ask(run, "\nSpecify first corner: ", &first, &text) != Reply::Point) return;
        ZoomWindow(run, first);
        return;
    }
    default:
        run.Print("\nInvalid option keyword.");
        run.failed = true;
        return;
    }
}

// MSPACE and PSPACE: work through a layout viewport (model space) or on
// the layout's paper. CVPORT says which: 1 is the paper, a viewport's id
// (group 69) that viewport.
void SpaceCommand(CommandRun &run, bool model) {
    // Both commands are refused while TILEMODE is not 0.
    Host &h = Host::Get();
    Group tile;
    h.GetVar("TILEMODE", &tile);
    if (tile.integer != 0) {
        run.Print("\n** Command not allowed in the Model tab **");
        run.failed = true;
        return;
    }
    // Group 70 with value 1 is retyped to RTSHORT before it is stored in CVPORT. PSPACE stores it
    // as is.
    Group cvport = Group::Int(70, 1);
    cvport.code = RTSHORT;
    if (model) {
        std::vector<ObjectId> viewports = LayoutViewports();
        if (viewports.empty()) {
            run.Print("\nThere are no viewports in this layout.");
            run.failed = true;
            return;
        }
        // Nothing changes while CurrentViewport reports one already current.
        if (CurrentViewport()) return;
        // The first viewport's id from group 69 is used, or 2 when that group is missing.
        cvport.integer = GroupInt(h.Db().Get(viewports.front())->groups, 69, 2);
    }
    h.SetVar("CVPORT", cvport);
}

}  // namespace

// The view a drawing opens in: the view it was saved with (its active
// viewport record: centre 12, relative to the target 17, and height 40), as
// long as that looks straight down (direction 16) without a twist (51), the
// only views this host draws, and shows some of the drawing; else the
// extents of the space it opens in. A record that only holds the defaults
// the reader fills in for a drawing without one (the A3 sheet) is no view
// of its own. Picks are judged in view units, so a drawing opened without
// its own view would take picks at its coordinates with an aperture of the
// wrong size.
void ShowOwnView() {
    // Only model space is considered, and then only its *Active record.
    Host &h = Host::Get();
    Database &db = h.Db();
    View v;
    bool have = false;
    const DbObject *vport = db.Get(db.FindRecord("VPORT", "*Active"));
    if (vport && CurrentSpace() == db.ModelSpace()) {
        const GroupList &g = vport->groups;
        const Group *centre = FindGroup(g, 12);
        const Group *dir = FindGroup(g, 16);
        const Group *target = FindGroup(g, 17);
        double height = GroupReal(g, 40, 0), twist = GroupReal(g, 51, 0);
        Vec3 d = dir ? Vec3(dir->point) : Vec3(0, 0, 1);
        Vec3 t = target ? Vec3(target->point) : Vec3(0, 0, 0);
        // Plan means the direction's X and Y are negligible against a positive Z, and the twist is
        // a whole multiple of 360. A twist of 360 gives remainder 0 and passes.
        bool plan = std::fabs(d.x) < 1e-9 * std::fabs(d.z) && std::fabs(d.y) < 1e-9 * std::fabs(d.z) && d.z > 0 &&
                    std::fabs(std::remainder(twist, 360.0)) < 1e-9;
        // An exact compare to the filled-in defaults described above; any other value counts as a
        // saved view.
        bool filledIn = centre && centre->point[0] == 210 && centre->point[1] == 148.5 && height == 297 &&
                        GroupReal(g, 41, 0) == 1.414;
        if (centre && plan && !filledIn && std::isfinite(height) && height > 0) {
            // Group 12 is relative to the target, so the target's X and Y are added.
            v.center = Vec3(centre->point[0] + t.x, centre->point[1] + t.y, 0);
            v.height = height;
            have = IsFinite(v.center);
        }
    }
    Extents e = DrawingExtents();
    // A saved view that misses every drawn object is dropped: its width is height × aspect, and
    // the view window must overlap the extents on both axes.
    if (have && e.valid) {
        double w = v.height * ViewAspect();
        have = e.max[0] >= v.center.x - w / 2 && e.min[0] <= v.center.x + w / 2 &&
               e.max[1] >= v.center.y - v.height / 2 && e.min[1] <= v.center.y + v.height / 2;
    }
    if (!have) {
        if (!e.valid) return;   // nothing drawn: the view stays as it is
        v = Fit(e);
        // a margin, as a view zoomed to the extents shows at its edges
        v.height = v.height > 0 ? v.height * 1.05 : 1.0;
        have = IsFinite(v.center) && std::isfinite(v.height);
    }
    if (!have) return;
    // Set directly: no undo entry, no viewport record update. History is cleared so that Previous
    // cannot return to views from before the drawing opened.
    h.vars.Set("VIEWCTR", Group::Pt(RT3DPOINT, v.center.x, v.center.y, 0), true);
    Group size;
    size.code = RTREAL;
    size.kind = ValueKind::Real;
    size.real = v.height;
    h.vars.Set("VIEWSIZE", size, true);
    ViewHistory().clear();
}

// For example centre (0,0), height 10 and aspect 2 give lo (-10,-5) and hi (10,5). False when the
// view is unusable, and then lo and hi are left as they were.
bool CurrentViewWindow(double lo[2], double hi[2]) {
    View v = CurrentView();
    double w = v.height * ViewAspect();
    // !(v.height > 0) also catches a NaN height.
    if (!IsFinite(v.center) || !std::isfinite(w) || !(v.height > 0)) return false;
    lo[0] = v.center.x - w / 2, hi[0] = v.center.x + w / 2;
    lo[1] = v.center.y - v.height / 2, hi[1] = v.center.y + v.height / 2;
    return true;
}

// MSPACE and PSPACE share SpaceCommand and also answer to MS and PS.
static void RegisterViewCommands() {
    HostCommands &c = HostCommands::Get();
    c.Register({"UCS"}, UcsCommand);
    c.Register({"ZOOM"}, ZoomCommand);
    c.Register({"MSPACE", "MS"}, [](CommandRun &run) { SpaceCommand(run, true); });
    c.Register({"PSPACE", "PS"}, [](CommandRun &run) { SpaceCommand(run, false); });
}

// A namespace-scope static, so it is constructed with RegisterViewCommands during static
// initialisation.
static CommandRegistrar registrar(RegisterViewCommands);

}  // namespace torvel
