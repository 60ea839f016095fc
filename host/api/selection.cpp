// Selection sets and sds_ssget.
#include <cstring>
#include <unordered_set>

#include "api/angle_groups.h"
#include "api/host.h"
#include "api/host_internal.h"
#include "database/filter.h"
#include "geometry/geometry.h"

using namespace torvel;

namespace torvel {

// Paper-space viewports of the current layout, the overall one (id 1) left out.
std::vector<ObjectId> LayoutViewports() {
    // Scans the paper-space block of the active layout; group 69 holds each viewport's number.
    Database &db = Host::Get().Db();
    std::vector<ObjectId> out;
    const BlockDef *def = db.Block(db.PaperSpace());
    if (!def) return out;
    for (ObjectId e : def->entities) {
        const DbObject *o = db.Get(e);
        if (!o || o->erased || o->type != "VIEWPORT") continue;
        if (GroupInt(o->groups, 69, 0) == 1) continue;
        out.push_back(e);
    }
    return out;
}

// The main entities of the layouts other than the active one: they belong
// to the drawing as much as those of the active layout, so "X" takes them.
static void AddOtherLayoutEntities(const Database &db, std::vector<ObjectId> *out) {
    // Keeps only block records whose upper-cased name starts with "*PAPER_SPACE", other than the
    // active paper space. Only entities owned directly by that record are taken, so attributes
    // owned by inserts are left out.
    for (ObjectId rec : db.BlockRecords()) {
        if (rec == db.ModelSpace() || rec == db.PaperSpace()) continue;
        const DbObject *r = db.Get(rec);
        if (!r || r->erased || UpperAscii(db.RecordName(rec)).rfind("*PAPER_SPACE", 0) != 0) continue;
        const BlockDef *def = db.Block(rec);
        if (!def) continue;
        for (ObjectId e : def->entities) {
            const DbObject *o = db.Get(e);
            if (o && !o->erased && o->owner == rec) out->push_back(e);
        }
    }
}

// Returns 0 on the model tab (TILEMODE non-zero) or when CVPORT is 1, the overall paper-space
// viewport. Otherwise it returns the layout viewport whose group 69 equals CVPORT: for example,
// CVPORT 2 finds the viewport numbered 2, and 0 is returned if there is none.
ObjectId CurrentViewport() {
    Host &h = Host::Get();
    Group tile, cvport;
    h.GetVar("TILEMODE", &tile);
    h.GetVar("CVPORT", &cvport);
    if (tile.integer != 0 || cvport.integer == 1) return 0;
    for (ObjectId vp : LayoutViewports())
        if (GroupInt(h.Db().Get(vp)->groups, 69, 0) == cvport.integer) return vp;
    return 0;
}

ObjectId CurrentSpace() {
    Host &h = Host::Get();
    Group tile;
    h.GetVar("TILEMODE", &tile);
    // Without a paper-space block, everything is taken to be model space.
    if (tile.integer != 0 || !h.Db().PaperSpace()) return h.Db().ModelSpace();
    // working through a layout viewport is working in model space
    return CurrentViewport() ? h.Db().ModelSpace() : h.Db().PaperSpace();
}

namespace {
// Handles of the layers frozen in the viewport the user works through;
// refreshed each time a selection asks for the filter.
std::unordered_set<uint64_t> frozenInViewport;
}  // namespace

// Rebuilds frozenInViewport from the current viewport's 331 groups (hex layer handles), then
// returns the same static filter every time. The filter reads that set when it runs, so it
// reflects the most recent call. Each search must therefore call SelectableFilter just before
// using the filter.
const std::function<bool(const DbObject &)> *SelectableFilter() {
    frozenInViewport.clear();
    Database &db = Host::Get().Db();
    if (ObjectId vp = CurrentViewport())
        for (const Group &g : db.Get(vp)->groups)
            if (uint64_t handle; g.code == 331 && HexToHandle(g.Text(), &handle)) frozenInViewport.insert(handle);
    static const std::function<bool(const DbObject &)> filter = [](const DbObject &o) {
        Database &db = Host::Get().Db();
        // An object without group 8 is taken to be on layer "0". An object whose layer record is
        // not found always passes.
        const DbObject *layer = db.Get(db.FindRecord("LAYER", GroupString(o.groups, 8, "0")));
        if (!layer) return true;
        int flags = int(GroupInt(layer->groups, 70));
        int colour = int(GroupInt(layer->groups, 62, 7));
        if (!frozenInViewport.empty() && frozenInViewport.count(layer->handle)) return false;
        // Layers with flag bit 1 set, or with a negative colour, are excluded.
        return !(flags & 1) && colour >= 0;
    };
    return &filter;
}

// Computes world = origin + X·px + Y·py + Z·pz, with Z = X × Y, using the axes exactly as stored.
// For example, origin (10,0,0), X (0,1,0), Y (-1,0,0) and input (1,2,0) give (8,1,0).
void UcsToWorld(const double in[3], double out[3]) {
    Host &h = Host::Get();
    Group org, xd, yd;
    h.GetVar("UCSORG", &org);
    h.GetVar("UCSXDIR", &xd);
    h.GetVar("UCSYDIR", &yd);
    const auto &o = org.point, &x = xd.point, &y = yd.point;
    double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    // Copying the input first lets callers pass the same array as `in` and `out`.
    double p[3] = {in[0], in[1], in[2]};
    for (int i = 0; i < 3; ++i) out[i] = o[i] + x[i] * p[0] + y[i] * p[1] + z[i] * p[2];
}

// Unlike SelectableFilter, only layer flag bit 1 excludes an entity here. Layers with a negative
// colour and layers frozen in the viewport still count, as do entities whose layer is unknown.
std::vector<ObjectId> AllInSpace(ObjectId space) {
    Database &db = Host::Get().Db();
    std::vector<ObjectId> all;
    db.ForEachSpaceEntity([&](const DbObject &o) {
        if (o.block != space) return;
        const DbObject *layer = db.Get(db.FindRecord("LAYER", GroupString(o.groups, 8, "0")));
        if (!layer || !(GroupInt(layer->groups, 70) & 1)) all.push_back(o.id);
    });
    return all;
}

// Stores `members` as the previous selection, minus entities on layers with flag bit 4. Layer
// names are compared in upper case. An entity without group 8, or an id with no object, counts as
// being on layer "0".
void RememberPrevious(const std::vector<ObjectId> &members) {
    Host &h = Host::Get();
    Database &db = h.Db();
    // locked layers by upper-case name, looked up once for the whole set
    std::unordered_set<std::string> locked;
    if (const SymbolTable *layers = db.Table("LAYER"))
        for (ObjectId rec : layers->records)
            if (const DbObject *r = db.Get(rec); r && !r->erased && (GroupInt(r->groups, 70) & 4))
                locked.insert(UpperAscii(GroupString(r->groups, 2)));
    // With no flagged layers, the list is copied as is.
    if (locked.empty()) {
        h.previousSelection = members;
        return;
    }
    h.previousSelection.clear();
    for (ObjectId id : members) {
        const DbObject *o = db.Get(id);
        const Group *layer = o ? FindGroup(o->groups, 8) : nullptr;
        if (!locked.count(UpperAscii(layer ? layer->TextString() : "0"))) h.previousSelection.push_back(id);
    }
}

// Accepts only live entities owned directly by the model-space or active paper-space block. This
// rejects entities inside other blocks, attributes owned by inserts, and entities of other
// layouts.
static bool LiveSpaceEntity(const Database &db, ObjectId id) {
    const DbObject *o = db.Get(id);
    return o && !o->erased && o->section == Section::Entity && o->owner == o->block &&
           (o->block == db.ModelSpace() || o->block == db.PaperSpace());
}

// Rejects the whole list if any node is not a point, if it has more than 100000 nodes, or if it is
// empty.
static bool PointsFromList(const void *p, std::vector<std::array<double, 3>> *pts) {
    const sds_resbuf *rb = static_cast<const sds_resbuf *>(p);
    int guard = 0;
    for (; rb; rb = rb->rbnext) {
        if (++guard > 100000) return false;
        if (rb->restype != RTPOINT && rb->restype != RT3DPOINT) return false;
        pts->push_back({rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]});
    }
    return !pts->empty();
}

// The filter is the plug-in's, angles in radians: the object is compared as
// sds_entget would give it.
static bool PassesFilter(const DbObject &o, const GroupList &filter, std::string *error) {
    // The copy lets angles be converted to radians without touching the stored groups. The type is
    // prepended as group 0 so that the filter can match on it.
    GroupList withType = o.groups;
    AnglesToRadians(o.type.str(), &withType);
    withType.insert(withType.begin(), Group::Str(0, o.type.str()));
    return MatchesFilter(withType, o.xdata, filter, error);
}

// Whether one of the attributes that follow an insert passes the filter.
static bool AnAttributePasses(const Database &db, const DbObject &insert, const GroupList &filter, std::string *error) {
    // Walks the entities that follow the insert and stops at the first one that is not an ATTRIB
    // owned by it. A filter error also stops the walk.
    for (ObjectId next = db.NextEntity(insert.id); next; next = db.NextEntity(next)) {
        const DbObject *a = db.Get(next);
        if (!a || a->owner != insert.id || a->type != "ATTRIB") break;
        if (PassesFilter(*a, filter, error)) return true;
        if (!error->empty()) return false;
    }
    return false;
}

}  // namespace torvel

extern "C" {

// The mode is upper-cased and stripped of leading '_' and '.', so "_x" means "X". Candidates are
// gathered according to the mode, then the filter is applied, and the set is created only for a
// non-empty result.
int SDS_CALL sds_ssget(const char *mode, const void *pt1, const void *pt2, const struct sds_resbuf *filter,
                       sds_name ss) {
    Host &h = Host::Get();
    Database &db = h.Db();
    GroupList filterGroups;
    std::string err;
    // The plug-in's filter is read with its angles as given; PassesFilter converts each object's
    // angles to radians to match.
    if (filter && !ListToGroups(filter, &filterGroups, &err, ListAngles::AsGiven)) return RTERROR;
    std::string m = UpperAscii(mode ? mode : "");
    while (!m.empty() && (m[0] == '_' || m[0] == '.')) m.erase(0, 1);
    std::vector<ObjectId> candidates;
    ObjectId space = CurrentSpace();
    // at the prompt, what the filter refuses is neither taken nor counted
    std::function<bool(ObjectId)> passes;
    if (!filterGroups.empty())
        passes = [&](ObjectId id) {
            const DbObject *o = db.Get(id);
            std::string ferr;
            // At the prompt, a filter error counts as passing. The final loop meets the same error
            // and fails the whole call.
            return o && (PassesFilter(*o, filterGroups, &ferr) || !ferr.empty());
        };
    if (!mode) {
        // A null mode asks the user interactively.
        int r = SelectObjectsInteractively(&candidates, false, passes);
        if (r == RTCAN) return RTCAN;
        if (r != RTNORM) return RTERROR;
    } else if (m == "X" || m == "A") {
        // Takes every space entity in the database, not only those of the current space, plus the
        // other layouts. SelectableFilter is not applied, so entities on frozen layers are
        // included.
        db.ForEachSpaceEntity([&](const DbObject &o) { candidates.push_back(o.id); });
        AddOtherLayoutEntities(db, &candidates);
    } else if (m == "P") {
        // Previous and pick-first ids are kept only while they are still live space entities.
        for (ObjectId id : h.previousSelection)
            if (LiveSpaceEntity(db, id)) candidates.push_back(id);
    } else if (m == "I") {
        for (ObjectId id : h.pickFirst)
            if (LiveSpaceEntity(db, id)) candidates.push_back(id);
    } else if (m == "L") {
        if (ObjectId id = db.LastEntity()) candidates.push_back(id);
    } else if (m == "W" || m == "C") {
        // Window and crossing need both points, and both points are in user coordinates.
        if (!pt1 || !pt2) return RTERROR;
        double a[3], b[3];
        UcsToWorld(static_cast<const double *>(pt1), a);
        UcsToWorld(static_cast<const double *>(pt2), b);
        candidates = SelectWindow(db, space, a, b, m == "C", SelectableFilter());
    } else if (m == "F" || m == "WP" || m == "CP") {
        std::vector<std::array<double, 3>> pts;
        // The fence and polygon points come as a result-buffer list in pt1, and pt2 is ignored. A
        // fence accepts any number of points, while polygons need at least 3.
        if (!PointsFromList(pt1, &pts)) return RTERROR;
        for (auto &p : pts) {
            double w[3];
            UcsToWorld(p.data(), w);
            p = {w[0], w[1], w[2]};
        }
        if (m == "F") candidates = SelectFence(db, space, pts, SelectableFilter());
        else {
            if (pts.size() < 3) return RTERROR;
            candidates = SelectPolygon(db, space, pts, m == "CP", SelectableFilter());
        }
    } else if (m.empty() && pt1) {
        // a point: the object under it
        double p[3];
        // An empty mode with a point selects the single entity under that point.
        UcsToWorld(static_cast<const double *>(pt1), p);
        if (ObjectId id = PickEntity(db, space, p, PickAperture(), SelectableFilter())) candidates.push_back(id);
    } else if (m == ":S" || m == "+.:S" || m == ":E") {
        // These modes end at the first answer that selects something.
        int r = SelectObjectsInteractively(&candidates, true, passes);
        if (r == RTCAN) return RTCAN;
        if (r != RTNORM) return RTERROR;
    } else {
        return RTERROR;
    }
    // On every failure from here on, the new set is erased so that no set is left behind.
    long id = h.NewSet();
    SelectionSet &set = h.sets[id];
    // attributes are reached through their inserts in a whole-drawing search
    const bool throughInserts = (m == "X" || m == "A") && FilterNamesType(filterGroups, "ATTRIB");
    for (ObjectId c : candidates) {
        const DbObject *o = db.Get(c);
        if (!o || o->erased) continue;
        if (!filterGroups.empty()) {
            std::string ferr;
            bool match = PassesFilter(*o, filterGroups, &ferr);
            if (!match && throughInserts && o->type == "INSERT") match = AnAttributePasses(db, *o, filterGroups, &ferr);
            if (!ferr.empty()) {
                h.sets.erase(id);
                return RTERROR;
            }
            if (!match) continue;
        }
        set.Add(c);
    }
    // An empty result is reported as RTERROR, not as an empty set.
    if (set.Size() == 0) {
        h.sets.erase(id);
        return RTERROR;
    }
    // The previous selection changes only when the call succeeds.
    RememberPrevious(set.Members());
    h.SetOf(id, ss);
    return RTNORM;
}

int SDS_CALL sds_sslength(const sds_name ss, long *length) {
    SelectionSet *s = Host::Get().Set(ss);
    if (!s || !length) return RTERROR;
    *length = long(s->Size());
    return RTNORM;
}

int SDS_CALL sds_ssname(const sds_name ss, long index, sds_name ent) {
    Host &h = Host::Get();
    SelectionSet *s = h.Set(ss);
    if (!s || index < 0) return RTERROR;
    ObjectId id = s->At(size_t(index));
    // An index that yields a zero id is reported as RTERROR.
    if (!id) return RTERROR;
    h.NameOf(id, ent);
    return RTNORM;
}

// No entity: a new empty set (or the given one unchanged). With a set: the
// entity is added to it. Without a set: a new set holding the entity.
int SDS_CALL sds_ssadd(const sds_name ent, const sds_name ss, sds_name result) {
    Host &h = Host::Get();
    ObjectId id = 0;
    // A name whose two words are both zero means "no entity".
    if (ent && (ent[0] || ent[1])) {
        id = h.IdOf(ent);
        const DbObject *o = h.Db().Get(id);
        // Only objects in the entity section may be added.
        if (!o || o->section != Section::Entity) return RTERROR;
    }
    if (ss && (ss[0] || ss[1])) {
        SelectionSet *s = h.Set(ss);
        if (!s) return RTERROR;
        if (id) s->Add(id);
        // The result names the given set itself, so no copy is made.
        result[0] = ss[0];
        result[1] = ss[1];
        return RTNORM;
    }
    long sid = h.NewSet();
    if (id) h.sets[sid].Add(id);
    h.SetOf(sid, result);
    return RTNORM;
}

int SDS_CALL sds_ssdel(const sds_name ent, const sds_name ss) {
    Host &h = Host::Get();
    SelectionSet *s = h.Set(ss);
    if (!s) return RTERROR;
    // RTERROR also covers an entity that is not a member of the set.
    return s->Remove(h.IdOf(ent)) ? RTNORM : RTERROR;
}

int SDS_CALL sds_ssmemb(const sds_name ent, const sds_name ss) {
    Host &h = Host::Get();
    SelectionSet *s = h.Set(ss);
    if (!s) return RTERROR;
    return s->Contains(h.IdOf(ent)) ? RTNORM : RTERROR;
}

int SDS_CALL sds_ssfree(const sds_name ss) { return Host::Get().FreeSet(ss) ? RTNORM : RTERROR; }

int SDS_CALL sds_sssetfirst(const sds_name gripset, const sds_name pickset) {
    Host &h = Host::Get();
    // Both lists are cleared before the names are checked, so a failing call leaves them empty.
    // The change counter is bumped even then.
    ++h.pickFirstChanges;
    h.gripped.clear();
    h.pickFirst.clear();
    if (gripset && (gripset[0] || gripset[1])) {
        SelectionSet *g = h.Set(gripset);
        if (!g) return RTERROR;
        h.gripped = g->Members();
    }
    if (pickset && (pickset[0] || pickset[1])) {
        SelectionSet *p = h.Set(pickset);
        if (!p) return RTERROR;
        h.pickFirst = p->Members();
    }
    return RTNORM;
}

// Makes the live gripped entities the previous selection (after the locked-layer filtering). It
// returns their count rather than an RT code. When none are live, the previous selection is left
// unchanged.
int SDS_CALL sds_SetGripSSToPreSS(void) {
    Host &h = Host::Get();
    std::vector<ObjectId> live;
    for (ObjectId id : h.gripped)
        if (LiveSpaceEntity(h.Db(), id)) live.push_back(id);
    if (!live.empty()) RememberPrevious(live);
    return int(live.size());
}

}  // extern "C"
