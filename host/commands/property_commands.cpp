// CHPROP, COPY, MOVE and SELECT.
//
// Points answered to COPY and MOVE are in the current user coordinate
// system; the displacement is turned into world terms before the objects
// move. Each entity type keeps some points in world coordinates and some in
// its object coordinate system (group 210); both are moved by the same
// displacement in space. Attributes, vertices and the end marker of inserts
// and polylines move and are copied with their parent; a dimension's block
// moves with it, and a copied dimension gets a block of its own.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/command_support.h"
#include "commands/engine.h"
#include "dxf/entity_schema.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

// ---------------------------------------------------------------- selection

// The top-level entity of an object (an attribute's insert, a vertex's
// polyline).
ObjectId TopLevel(const Database &db, ObjectId id) {
    // Climbs the owner chain while the object is an entity owned by something other than its
    // block. The guard caps the climb at 64 steps. A missing id gives 0, and an owner that is not
    // an entity stops the climb.
    const DbObject *o = db.Get(id);
    for (int guard = 0; o && o->section == Section::Entity && o->owner != o->block && guard < 64; ++guard) {
        const DbObject *parent = db.Get(o->owner);
        if (!parent || parent->section != Section::Entity) break;
        o = parent;
    }
    return o ? o->id : 0;
}

// Asks for objects; keeps live top-level entities once each, leaves out those
// on locked layers and says how many. False on cancel.
bool SelectEditable(CommandRun &run, std::vector<ObjectId> *out) {
    // Picks of an attribute and of its insert both lead to the insert, and `seen` keeps it once.
    // True is returned even when nothing is left over.
    Database &db = Host::Get().Db();
    std::vector<ObjectId> ids;
    if (!run.Objects(&ids)) return false;
    std::set<ObjectId> seen;
    int locked = 0;
    out->clear();
    for (ObjectId id : ids) {
        ObjectId top = TopLevel(db, id);
        const DbObject *o = db.Get(top);
        // Erased and non-entity objects are rejected before `seen.insert` is reached. A locked
        // entity is recorded in `seen`, so it is counted as locked once however often it was
        // picked.
        if (!o || o->erased || o->section != Section::Entity || !seen.insert(top).second) continue;
        if (IsLayerLockedId(top)) {
            ++locked;
            continue;
        }
        out->push_back(top);
    }
    if (locked) run.Print("\n" + std::to_string(locked) + (locked == 1 ? " was" : " were") + " on a locked layer.");
    return true;
}

// ---------------------------------------------------------------- moving points

void AddToPoint(Group &g, double dx, double dy, double dz) {
    g.point[0] += dx;
    g.point[1] += dy;
    g.point[2] += dz;
}

// Adds a displacement (given in the space the entity's list lives in: the
// world for drawing entities, block coordinates inside a block) to every
// point of one entity's list. `parentFlags` are the flags of a vertex's
// polyline. False when the type's geometry is unknown here; its list is then
// left as it was.
bool TranslateGroups(const std::string &type, GroupList &g, const Vec3 &d, int64_t parentFlags = 0) {
    // The axes come from the extrusion (group 210), and `o` is `d` projected onto them. With
    // extrusion 0,0,1 the axes are the world axes, so `o` equals `d`. `world` adds `d` and
    // `object` adds `o`. When `all` is false, only the first group with each code moves.
    Vec3 ax, ay, az;
    ArbitraryAxis(ExtrusionOf(g), &ax, &ay, &az);
    const Vec3 o(Dot(d, ax), Dot(d, ay), Dot(d, az));   // the same displacement in the object's system
    auto world = [&](std::initializer_list<int> codes, bool all = true) {
        for (int c : codes) {
            for (Group &x : g)
                if (x.code == c && x.kind == ValueKind::Point) {
                    AddToPoint(x, d.x, d.y, d.z);
                    if (!all) break;
                }
        }
    };
    auto object = [&](std::initializer_list<int> codes, bool all = true) {
        for (int c : codes) {
            for (Group &x : g)
                if (x.code == c && x.kind == ValueKind::Point) {
                    AddToPoint(x, o.x, o.y, o.z);
                    if (!all) break;
                }
        }
    };
    if (type == "LINE") world({10, 11});
    else if (type == "POINT" || type == "ELLIPSE" || type == "RAY" || type == "XLINE" || type == "MTEXT" ||
             type == "TOLERANCE" || type == "IMAGE" || type == "WIPEOUT" || type == "VIEWPORT" ||
             type == "ACAD_TABLE")
        world({10}, false);
    else if (type == "3DFACE") world({10, 11, 12, 13});
    else if (type == "SPLINE") world({10, 11});
    else if (type == "LEADER") world({10});
    else if (type == "MLINE") {
        world({10}, false);
        world({11});
    } else if (IsDimension(type)) {
        // A dimension's groups 10, 13, 14 and 15 move in world terms, and its groups 11 and 16 in
        // its object system. Only the first group with each code moves.
        world({10, 13, 14, 15}, false);
        object({11, 16}, false);
    } else if (type == "ARC" || type == "CIRCLE" || type == "SHAPE" || type == "INSERT") object({10}, false);
    else if (type == "TEXT" || type == "ATTRIB" || type == "ATTDEF") object({10, 11}, false);
    else if (type == "SOLID" || type == "TRACE") object({10, 11, 12, 13}, false);
    else if (type == "LWPOLYLINE") {
        for (Group &x : g)
            if (x.code == 10 && x.kind == ValueKind::Point) AddToPoint(x, o.x, o.y, 0);
        if (Group *e = FindGroup(g, 38)) {
            e->real += o.z;
        } else if (o.z != 0) {
            // the elevation stands before the vertices
            size_t at = g.size();
            // When there is no group 38, it is inserted before the first vertex, or at the end if
            // there is no vertex. Nothing is inserted for a zero Z shift.
            for (size_t i = 0; i < g.size(); ++i)
                if (g[i].code == 10) {
                    at = i;
                    break;
                }
            g.insert(g.begin() + long(at), Group::Real(38, o.z));
        }
    } else if (type == "POLYLINE") {
        // 3D polylines and meshes keep their points in the vertices; a 2D
        // polyline's point holds its elevation
        int64_t flags = GroupInt(g, 70);
        // With bit 8, 16 or 64 of group 70 set, the polyline's own point is left alone and its
        // vertices move in world terms.
        if (!(flags & (8 | 16 | 64))) object({10}, false);
    } else if (type == "VERTEX") {
        int64_t flags = GroupInt(g, 70);
        // `parentFlags` is the parent polyline's group 70. A vertex with bit 128 set and bit 64
        // clear is skipped when its parent has bit 8, 16 or 64 set.
        if (parentFlags & (8 | 16 | 64)) {
            if (!((flags & 128) && !(flags & 64))) world({10}, false);   // face records have no point
        } else {
            object({10}, false);
        }
    } else if (type == "HATCH") {
        // the elevation point first, then boundary and seed points (2D, in
        // the object's system); edge data tells points from vectors
        bool first = true, polyPath = false;
        int edge = 0;
        for (Group &x : g) {
            // Groups from 1000 on are not read as hatch geometry.
            if (x.code >= 1000) break;
            // Bit 2 of group 92 marks a polyline path. Inside such a path, group 72 is not read as
            // an edge type.
            if (x.code == 92) polyPath = (x.integer & 2) != 0;
            if (x.code == 72 && !polyPath) edge = int(x.integer);
            if (x.code == 10 && x.kind == ValueKind::Point) {
                // Only the first group 10 takes the Z shift, as the elevation point. Every later
                // group 10 takes the X and Y shift.
                if (first) AddToPoint(x, 0, 0, o.z);
                else AddToPoint(x, o.x, o.y, 0);
                first = false;
            } else if (x.code == 11 && x.kind == ValueKind::Point && !polyPath && (edge == 1 || edge == 4)) {
                AddToPoint(x, o.x, o.y, 0);
            } else if (x.code == 43 && x.kind == ValueKind::Real) {
                x.real += o.x;
            } else if (x.code == 44 && x.kind == ValueKind::Real) {
                x.real += o.y;
            }
        }
    } else if (type == "SEQEND") {
    } else {
        // An unknown type returns before any group has been changed.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- copies

// A list for a new object made from an existing one: no handle, no reactor
// or extension-dictionary blocks; a hatch loses its associativity.
GroupList GroupsForCopy(const DbObject &o) {
    // A group 102 whose text starts with '{' opens a block, and the next 102 closes it. Both
    // markers and everything between them are dropped, along with the handle (group 5).
    GroupList out;
    bool in102 = false;
    for (const Group &g : o.groups) {
        if (g.code == 102) {
            in102 = !g.Text().empty() && g.Text()[0] == '{';
            continue;
        }
        if (in102 || g.code == 5) continue;
        out.push_back(g);
    }
    if (o.type == "HATCH") {
        // In a hatch copy only the first group 330 is kept; later ones are erased. Groups 71 and
        // 97 are set to 0.
        bool seenOwner = false;
        for (size_t i = 0; i < out.size();) {
            if (out[i].code == 330) {
                if (!seenOwner) {
                    seenOwner = true;
                    ++i;
                } else {
                    out.erase(out.begin() + long(i));
                }
                continue;
            }
            if (out[i].code == 71 || out[i].code == 97) out[i].integer = 0;
            ++i;
        }
    }
    return out;
}

// Counts the live dimensions and inserts that use each block (upper-case name).
std::map<std::string, int> BlockUseCounts(const Database &db) {
    // Walks every block record, including the model and paper spaces, and counts group 2 names in
    // upper case. The whole database is scanned on each call.
    std::map<std::string, int> uses;
    for (ObjectId rec : db.BlockRecords()) {
        const BlockDef *def = db.Block(rec);
        const DbObject *r = db.Get(rec);
        if (!def || !r || r->erased) continue;
        for (ObjectId e : def->entities) {
            const DbObject *o = db.Get(e);
            if (o && !o->erased && (IsDimension(o->type) || IsBlockReference(o->type)))
                ++uses[UpperAscii(GroupString(o->groups, 2))];
        }
    }
    return uses;
}

// Copies a block definition under a new anonymous name; its objects are
// moved by `d` (block coordinates). Returns the new name, "" on failure.
std::string CloneBlock(Database &db, ObjectId record, const Vec3 &d) {
    const BlockDef *def = db.Block(record);
    if (!def) return "";
    const DbObject *begin = db.Get(def->begin);
    std::string name = db.RecordName(record);
    // An anonymous name keeps its two-character prefix, so "*D5" gives "*D". Any other name is
    // given "*U".
    std::string prefix = name.size() >= 2 && name[0] == '*' ? name.substr(0, 2) : "*U";
    std::string newName = db.NewAnonymousBlockName(prefix);
    Vec3 base = begin ? PointOf(begin->groups, 10) : Vec3();
    ObjectId copy = db.CreateBlock(newName, 1, base.Array());
    std::map<ObjectId, ObjectId> newIds;
    // The member ids are copied before entities are added, so the loop does not read `def` while
    // the database changes.
    std::vector<ObjectId> members = def->entities;
    for (ObjectId e : members) {
        const DbObject *o = db.Get(e);
        if (!o || o->erased) continue;
        GroupList g = GroupsForCopy(*o);
        // `parentFlags` reads group 70 of the owner, the same value `TranslateGroups` checks when
        // moving vertices.
        int64_t parentFlags = 0;
        if (o->owner != o->block)
            if (const DbObject *p = db.Get(o->owner)) parentFlags = GroupInt(p->groups, 70);
        TranslateGroups(o->type, g, d, parentFlags);
        ObjectId owner = 0;
        // An owner is remapped only if it was copied earlier in the loop; otherwise the copy gets
        // owner 0. Members must therefore come after their owners.
        auto it = newIds.find(o->owner);
        if (it != newIds.end()) owner = it->second;
        // The type and xdata are copied out before `AddEntity`, so nothing read through `o` is
        // needed after the database changes.
        GroupList xdata = o->xdata;
        std::string type = o->type;
        ObjectId n = db.AddEntity(type, std::move(g), copy, owner);
        if (!xdata.empty()) db.SetXData(n, std::move(xdata));
        newIds[e] = n;
    }
    return newName;
}

// Moves every object of a block by `d` (block coordinates).
void TranslateBlock(Database &db, ObjectId record, const Vec3 &d) {
    const BlockDef *def = db.Block(record);
    if (!def) return;
    std::vector<ObjectId> members = def->entities;
    for (ObjectId e : members) {
        const DbObject *o = db.Get(e);
        if (!o || o->erased) continue;
        GroupList g = o->groups;
        int64_t parentFlags = 0;
        if (o->owner != o->block)
            if (const DbObject *p = db.Get(o->owner)) parentFlags = GroupInt(p->groups, 70);
        // Only members whose type `TranslateGroups` handles are written back; others are left
        // where they were.
        if (TranslateGroups(o->type, g, d, parentFlags)) db.SetGroups(e, std::move(g));
    }
}

// The displacement in a dimension's block coordinates.
Vec3 InDimensionBlock(const GroupList &groups, const Vec3 &d) {
    // Uses the same projection as the object-system displacement in `TranslateGroups`.
    Vec3 ax, ay, az;
    ArbitraryAxis(ExtrusionOf(groups), &ax, &ay, &az);
    return Vec3(Dot(d, ax), Dot(d, ay), Dot(d, az));
}

int NextViewportId(const Database &db) {
    // Returns one more than the highest group 69 among viewports in the two spaces, with a floor
    // of 1. For example, ids 1, 2 and 5 give 6, and no viewports give 2.
    int64_t most = 1;
    for (ObjectId space : {db.ModelSpace(), db.PaperSpace()})
        if (const BlockDef *def = db.Block(space))
            for (ObjectId e : def->entities) {
                const DbObject *o = db.Get(e);
                if (o && o->type == "VIEWPORT") most = std::max(most, GroupInt(o->groups, 69, 0));
            }
    return int(most + 1);
}

// Moves one top-level entity and what belongs to it. False when its type
// cannot be moved here.
bool MoveEntity(Database &db, ObjectId id, const Vec3 &d, std::map<std::string, int> *blockUses, bool *counted) {
    // The use counts are built on the first dimension only and then shared through `blockUses` and
    // `counted` for the whole MOVE. For example, three dimensions on "*D1": the first brings 3
    // down to 2 and gets a moved clone, the second 2 to 1 and a clone, and the third moves "*D1"
    // itself.
    const DbObject *o = db.Get(id);
    if (!o) return false;
    GroupList g = o->groups;
    // An unknown type fails here before anything is written.
    if (!TranslateGroups(o->type, g, d)) return false;
    if (IsDimension(o->type)) {
        std::string name = GroupString(g, 2);
        ObjectId block = db.BlockByName(name);
        Vec3 local = InDimensionBlock(g, d);
        if (block) {
            if (!*counted) {
                *blockUses = BlockUseCounts(db);
                *counted = true;
            }
            int &uses = (*blockUses)[UpperAscii(name)];
            if (uses > 1) {
                // a block other dimensions share: this one gets its own
                --uses;
                std::string fresh = CloneBlock(db, block, local);
                if (Group *b = FindGroup(g, 2)) b->SetText(fresh);
                (*blockUses)[UpperAscii(fresh)] = 1;
            } else {
                TranslateBlock(db, block, local);
            }
        }
    }
    int64_t flags = GroupInt(g, 70);
    std::string type = o->type;
    db.SetGroups(id, std::move(g));
    // `o` is fetched again after `SetGroups` rather than used as it was before the write.
    o = db.Get(id);
    for (ObjectId sub : SubEntities(db, *o)) {
        const DbObject *s = db.Get(sub);
        GroupList sg = s->groups;
        // Only a POLYLINE passes its flags on, so its vertices can tell world points from
        // object-system points.
        if (TranslateGroups(s->type, sg, d, type == "POLYLINE" ? flags : 0)) db.SetGroups(sub, std::move(sg));
    }
    return true;
}

// Copies one top-level entity (with its attributes, vertices and end marker)
// into its own block, moved by `d`. Returns the copy, 0 when the type cannot
// be copied here.
ObjectId CopyEntity(Database &db, ObjectId id, const Vec3 &d) {
    // Unlike MOVE, every copied dimension gets a cloned block, whatever the block's use count.
    const DbObject *o = db.Get(id);
    if (!o) return 0;
    GroupList g = GroupsForCopy(*o);
    if (!TranslateGroups(o->type, g, d)) return 0;
    if (IsDimension(o->type)) {
        ObjectId block = db.BlockByName(GroupString(g, 2));
        if (block) {
            std::string fresh = CloneBlock(db, block, InDimensionBlock(g, d));
            if (Group *b = FindGroup(g, 2)) b->SetText(fresh);
        }
    }
    if (o->type == "VIEWPORT")
        if (Group *vid = FindGroup(g, 69)) vid->integer = NextViewportId(db);
    // `o` is fetched again because the clone added entities to the database.
    o = db.Get(id);
    std::string type = o->type;
    ObjectId block = o->block;
    GroupList xdata = o->xdata;
    int64_t flags = GroupInt(g, 70);
    // The sub-entities are collected before the copy is added, so the copy's own sub-entities are
    // not included.
    std::vector<ObjectId> subs = SubEntities(db, *o);
    ObjectId copy = db.AddEntity(type, std::move(g), block);
    if (!xdata.empty()) db.SetXData(copy, std::move(xdata));
    for (ObjectId sub : subs) {
        const DbObject *s = db.Get(sub);
        GroupList sg = GroupsForCopy(*s);
        // The result is ignored, so a sub-entity of an unknown type is copied without being moved.
        TranslateGroups(s->type, sg, d, type == "POLYLINE" ? flags : 0);
        std::string stype = s->type;
        GroupList sx = s->xdata;
        ObjectId n = db.AddEntity(stype, std::move(sg), block, copy);
        if (!sx.empty()) db.SetXData(n, std::move(sx));
    }
    return copy;
}

// ---------------------------------------------------------------- points

enum class PointAnswer { Point, Enter, Keyword, Cancel };

// A point (in the user system, as typed), Enter, or a keyword.
PointAnswer AskPoint(CommandRun &run, const std::string &prompt, Vec3 *p, std::string *keyword) {
    Answer a;
    // A cancelled prompt gives Cancel.
    if (!run.Next(prompt, &a)) return PointAnswer::Cancel;
    double v[3];
    if (a.kind == Answer::Point) {
        for (int i = 0; i < 3; ++i) v[i] = a.point[i];
    } else if (a.kind == Answer::Text && Trim(a.text).empty()) {
        return PointAnswer::Enter;
    } else if (a.kind != Answer::Text || !ParsePoint(a.text, v)) {
        *keyword = a.kind == Answer::Text ? a.text : std::string();
        return PointAnswer::Keyword;
    }
    if (!IsFinite(Vec3(v[0], v[1], v[2]))) {
        *keyword = "";
        return PointAnswer::Keyword;   // no point: asked again
    }
    // `lastPoint` is updated only for a finite point.
    Host::Get().lastPoint = {v[0], v[1], v[2]};
    *p = Vec3(v[0], v[1], v[2]);
    return PointAnswer::Point;
}

// Asks for the displacement of MOVE and COPY in world terms. `multiple`
// (COPY) may be switched on by the Multiple option; then `more` gives the
// further second points. False on cancel or when nothing is to move.
struct Displacements {
    std::vector<Vec3> list;
};

// MULTIPLE is accepted only once and only for COPY. After it, Displacement is refused and the base
// prompt drops its options.
bool AskDisplacements(CommandRun &run, bool allowMultiple, Displacements *out) {
    cmd::Ucs ucs = cmd::CurrentUcs();
    const std::string basePrompt = allowMultiple ? "\nSpecify base point or [Displacement/Multiple] <Displacement>: "
                                                 : "\nSpecify base point or [Displacement] <Displacement>: ";
    Vec3 base;
    bool multiple = false;
    for (;;) {
        std::string kw;
        PointAnswer r = AskPoint(run, multiple ? "\nSpecify base point: " : basePrompt, &base, &kw);
        if (r == PointAnswer::Cancel) return false;
        if (r == PointAnswer::Point) break;
        // Enter counts as the Displacement option (0), and MULTIPLE is option 1.
        int o = r == PointAnswer::Enter ? 0 : cmd::MatchOption(kw, {{"DISPLACEMENT", 1}, {"MULTIPLE", 1}});
        if (o == 1 && allowMultiple && !multiple) {
            multiple = true;
            continue;
        }
        if (o == 0 && !multiple) {
            Vec3 d;
            for (;;) {
                PointAnswer q = AskPoint(run, "\nSpecify displacement <0,0,0>: ", &d, &kw);
                if (q == PointAnswer::Cancel) return false;
                if (q == PointAnswer::Enter) d = Vec3();
                if (q != PointAnswer::Keyword) break;
                run.Print("\nInvalid point.");
            }
            // The typed displacement is a UCS vector and is turned into world terms.
            Vec3 w = ucs.VectorToWorld(d);
            if (!IsFinite(w)) return false;
            out->list.push_back(w);
            return true;
        }
        run.Print("\nInvalid point or option keyword.");
        // When a plugin feeds answers without echo, a bad answer fails the run rather than asking
        // again.
        if (HostCommands::Get().feedingFromPlugin && !run.Echoing()) {
            run.failed = true;
            return false;
        }
    }
    for (;;) {
        Vec3 second;
        std::string kw;
        const char *prompt = multiple ? (out->list.empty() ? "\nSpecify second point: " : "\nSpecify second point or <exit>: ")
                                      : "\nSpecify second point or <use first point as displacement>: ";
        PointAnswer r = AskPoint(run, prompt, &second, &kw);
        // With Multiple on, cancelling keeps the displacements gathered so far, so those copies
        // are still made.
        if (r == PointAnswer::Cancel) return multiple && !out->list.empty();   // the copies made so far stay
        if (r == PointAnswer::Enter) {
            if (multiple) return true;
            // the base point is the displacement
            Vec3 w = ucs.VectorToWorld(base);
            if (!IsFinite(w)) return false;
            out->list.push_back(w);
            return true;
        }
        if (r == PointAnswer::Keyword) {
            run.Print("\nInvalid point.");
            continue;
        }
        // The difference is taken in the UCS and then turned into a world vector.
        Vec3 w = ucs.VectorToWorld(second - base);
        if (!IsFinite(w)) {
            run.Print("\nInvalid point.");
            continue;
        }
        out->list.push_back(w);
        if (!multiple) return true;
    }
}

void ReportUnmovable(CommandRun &run, int n, const char *what) {
    if (n) run.Print("\n" + std::to_string(n) + (n == 1 ? " object" : " objects") + " could not be " + what + ".");
}

// ---------------------------------------------------------------- commands

void MoveCommand(CommandRun &run) {
    Database &db = Host::Get().Db();
    std::vector<ObjectId> ids;
    if (!SelectEditable(run, &ids)) return;
    if (ids.empty()) return;
    Displacements d;
    if (!AskDisplacements(run, false, &d) || d.list.empty()) return;
    const Vec3 &disp = d.list.front();
    // A zero displacement changes nothing and reports nothing.
    if (disp.x == 0 && disp.y == 0 && disp.z == 0) return;
    std::map<std::string, int> uses;   // counted when the first dimension moves
    bool counted = false;
    int failed = 0;
    for (ObjectId id : ids)
        if (!MoveEntity(db, id, disp, &uses, &counted)) ++failed;
    ReportUnmovable(run, failed, "moved");
}

void CopyCommand(CommandRun &run) {
    Database &db = Host::Get().Db();
    std::vector<ObjectId> ids;
    if (!SelectEditable(run, &ids)) return;
    if (ids.empty()) return;
    Displacements d;
    if (!AskDisplacements(run, true, &d)) return;
    int failed = 0;
    // Each displacement copies the whole selection. `failed` counts once per displacement, so one
    // uncopyable object with three displacements reports 3.
    for (const Vec3 &disp : d.list)
        for (ObjectId id : ids)
            if (!CopyEntity(db, id, disp)) ++failed;
    ReportUnmovable(run, failed, "copied");
}

void SelectCommand(CommandRun &run) {
    std::vector<ObjectId> ids;
    // The result is not used; only the side effect of selecting matters here.
    run.Objects(&ids);   // the selection loop makes the previous selection
}

// ---------------------------------------------------------------- CHPROP

bool ParseColorValue(const std::string &text, int *out) {
    // The seven names map to 1–7, BYLAYER to 256 and BYBLOCK to 0. Numbers 0–256 are also
    // accepted, but trailing text such as "12abc" is not.
    std::string u = UpperAscii(Trim(text));
    static const char *names[] = {"RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    for (int i = 0; i < 7; ++i)
        if (u == names[i]) {
            *out = i + 1;
            return true;
        }
    if (u == "BYLAYER") {
        *out = 256;
        return true;
    }
    if (u == "BYBLOCK") {
        *out = 0;
        return true;
    }
    char *end = nullptr;
    long v = std::strtol(u.c_str(), &end, 10);
    if (u.empty() || *end || v < 0 || v > 256) return false;
    *out = int(v);
    return true;
}

bool ParseReal(const std::string &text, double *out) {
    std::string t = Trim(text);
    char *end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Thickness lives in the type's own section: after its class marker.
void SetThickness(GroupList &g, double value) {
    // An existing group 39 is overwritten. Otherwise the new group goes right after the second
    // group 100, or at the end when there are fewer than two.
    for (Group &x : g)
        if (x.code == 39) {
            x.real = value;
            return;
        }
    int markers = 0;
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].code == 100 && ++markers == 2) {
            g.insert(g.begin() + long(i) + 1, Group::Real(39, value));
            return;
        }
    g.push_back(Group::Real(39, value));
}

// Writes only lists the change altered. The parent's layer after the change is copied to its
// sub-entities; for a POLYLINE, when `layerOnlyForSubs` is false, they get the whole change
// instead. An insert's attributes are left out of both.
void ChangeEach(Database &db, const std::vector<ObjectId> &ids, bool layerOnlyForSubs,
                const std::function<void(GroupList &)> &change) {
    for (ObjectId id : ids) {
        const DbObject *o = db.Get(id);
        if (!o) continue;
        GroupList g = o->groups;
        change(g);
        std::string type = o->type;
        std::string layer = GroupString(g, 8);
        if (!(g == o->groups)) db.SetGroups(id, std::move(g));
        o = db.Get(id);
        // a polyline's vertices take its properties; every end marker its layer
        for (ObjectId sub : SubEntities(db, *o)) {
            const DbObject *s = db.Get(sub);
            if (type == "INSERT" && s->type == "ATTRIB") continue;
            GroupList sg = s->groups;
            if (type == "POLYLINE" && !layerOnlyForSubs) change(sg);
            else if (Group *l = FindGroup(sg, 8)) l->SetText(layer);
            if (!(sg == s->groups)) db.SetGroups(sub, std::move(sg));
        }
    }
}

void ChPropCommand(CommandRun &run) {
    Host &h = Host::Get();
    Database &db = h.Db();
    std::vector<ObjectId> ids;
    if (!SelectEditable(run, &ids)) return;
    if (ids.empty()) return;
    for (;;) {
        std::string answer;
        if (!run.Text("\nEnter property to change [Color/LAyer/LType/ltScale/LWeight/Thickness]: ", &answer)) return;
        if (Trim(answer).empty()) return;
        // The returned value follows list order: 3 and 4 are both the linetype scale (LTSCALE or
        // S).
        int o = cmd::MatchOption(answer, {{"COLOR", 1},
                                          {"LAYER", 2},
                                          {"LTYPE", 2},
                                          {"LTSCALE", 3},
                                          {"S", 1},
                                          {"LWEIGHT", 2},
                                          {"THICKNESS", 1}});
        std::string value;
        switch (o) {
        case 0: {
            // Enter keeps the BYLAYER default of 256.
            int color = 256;
            if (!run.Text("\nEnter new color [BYLAYER/BYBLOCK] <BYLAYER>: ", &value)) return;
            if (!Trim(value).empty() && !ParseColorValue(value, &color)) {
                run.Print("\nInvalid color.");
                break;
            }
            ChangeEach(db, ids, false, [&](GroupList &g) {
                // Groups 420 and 430 are passed with the flag set, the same flag a BYLAYER colour
                // gets.
                for (int code : {420, 430}) cmd::SetEntityGroup(g, Group::Int(code, 0), true);
                cmd::SetEntityGroup(g, Group::Int(62, color), color == 256);
            });
            break;
        }
        case 1: {
            Group clayer;
            h.GetVar("CLAYER", &clayer);
            if (!run.Text("\nEnter new layer name <" + clayer.TextString() + ">: ", &value)) return;
            value = Trim(value);
            if (value.empty()) break;
            // double-byte names may hold "\\" or "|" as a second byte
            if (!EnsureLayer(value)) {
                run.Print("\nInvalid layer name \"" + value + "\".");
                break;
            }
            // Stores the layer record's own spelling of the name rather than the text as typed.
            std::string layer = db.RecordName(db.FindRecord("LAYER", value));
            ChangeEach(db, ids, true, [&](GroupList &g) { cmd::SetEntityGroup(g, Group::Str(8, layer)); });
            break;
        }
        case 2: {
            if (!run.Text("\nEnter new linetype name <BYLAYER>: ", &value)) return;
            value = Trim(value);
            if (value.empty()) value = "BYLAYER";
            std::string u = UpperAscii(value);
            ObjectId ltype = db.FindRecord("LTYPE", value);
            // A linetype must exist as a record, unless BYLAYER or BYBLOCK is asked for.
            if (!ltype && u != "BYLAYER" && u != "BYBLOCK") {
                run.Print("\nLinetype \"" + value + "\" not found.  Use the layer command to load it.");
                break;
            }
            std::string name = ltype ? db.RecordName(ltype) : value;
            // BYBLOCK without a record is stored as "ByBlock". BYLAYER keeps the typed spelling.
            if (u == "BYBLOCK" && !ltype) name = "ByBlock";
            ChangeEach(db, ids, false,
                       [&](GroupList &g) { cmd::SetEntityGroup(g, Group::Str(6, name), u == "BYLAYER"); });
            break;
        }
        case 3:
        case 4: {
            double scale = 1;
            if (!run.Text("\nSpecify new linetype scale <1.0000>: ", &value)) return;
            if (!Trim(value).empty() && (!ParseReal(value, &scale) || scale <= 0)) {
                run.Print("\nRequires a positive number.");
                break;
            }
            ChangeEach(db, ids, false, [&](GroupList &g) { cmd::SetEntityGroup(g, Group::Real(48, scale), scale == 1); });
            break;
        }
        case 5: {
            if (!run.Text("\nEnter new lineweight [BYLAYER/BYBLOCK/DEFAULT] <BYLAYER>: ", &value)) return;
            std::string u = UpperAscii(Trim(value));
            int weight = -1;
            double mm = 0;
            if (u.empty() || u == "BYLAYER") weight = -1;
            else if (u == "BYBLOCK") weight = -2;
            else if (u == "DEFAULT") weight = -3;
            else if (ParseReal(u, &mm) && mm >= 0 && mm <= 2.11) weight = int(std::lround(mm * 100));
            else {
                run.Print("\nInvalid lineweight.");
                break;
            }
            ChangeEach(db, ids, false,
                       [&](GroupList &g) { cmd::SetEntityGroup(g, Group::Int(370, weight), weight == -1); });
            break;
        }
        case 6: {
            double t = 0;
            if (!run.Text("\nSpecify new thickness <0.0000>: ", &value)) return;
            if (!Trim(value).empty() && !ParseReal(value, &t)) {
                run.Print("\nRequires a number.");
                break;
            }
            ChangeEach(db, ids, false, [&](GroupList &g) { SetThickness(g, t); });
            break;
        }
        default:
            // Bad options and invalid values return to the property prompt. The loop ends only on
            // Enter or cancel, and each change made before then stays.
            run.Print("\nInvalid option keyword.");
            break;
        }
    }
}

}  // namespace

// Registers CHPROP (also as -CHPROP), COPY, MOVE and SELECT.
static void RegisterPropertyCommands() {
    HostCommands &c = HostCommands::Get();
    c.Register({"CHPROP", "-CHPROP"}, ChPropCommand);
    c.Register({"COPY"}, CopyCommand);
    c.Register({"MOVE"}, MoveCommand);
    c.Register({"SELECT"}, SelectCommand);
}

static CommandRegistrar registrar(RegisterPropertyCommands);

}  // namespace torvel
