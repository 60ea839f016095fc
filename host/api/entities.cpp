// Entity and table functions of the API.
#include <algorithm>
#include <cstring>

#include "api/host.h"
#include "api/host_internal.h"
#include "api/wildcard.h"
#include "database/text_codec.h"
#include "dxf/entity_schema.h"
#include "geometry/geometry.h"

using namespace torvel;

namespace torvel {

static const char *const kTableRecordTypes[] = {"LAYER", "LTYPE", "STYLE", "VIEW", "UCS",
                                                "APPID", "DIMSTYLE", "VPORT", "BLOCK_RECORD"};

bool IsTableRecordType(const std::string &type) {
    std::string t = UpperAscii(type);
    for (const char *n : kTableRecordTypes)
        if (t == n) return true;
    return false;
}

bool IsLayerLockedId(ObjectId entity) {
    Database &db = Host::Get().Db();
    const DbObject *o = db.Get(entity);
    if (!o) return false;
    ObjectId layer = db.FindRecord("LAYER", GroupString(o->groups, 8, "0"));
    const DbObject *l = db.Get(layer);
    return l && (GroupInt(l->groups, 70) & 4);
}

bool ValidLayerName(const std::string &name) {
    if (name.empty() || name.size() > 255) return false;
    for (size_t i = 0; i < name.size();) {
        // a character the code page lacks is kept as its escape
        size_t n = EscapeLengthAt(name, i);
        if (!n) n = CharLengthAt(name, i);
        if (n == 1 && std::string("<>/\\\":;?*|,=`").find(name[i]) != std::string::npos) return false;
        i += n;
    }
    return true;
}

// Makes sure the layer named by group 8 exists, as hosts do for new objects.
bool EnsureLayer(const std::string &name) {
    Database &db = Host::Get().Db();
    if (name.empty() || db.FindRecord("LAYER", name)) return true;
    if (!ValidLayerName(name)) return false;
    db.AddRecord("LAYER", DefaultRecordGroups("LAYER", name, &db));
    return true;
}

// Extended data of the applications named in `apps` (wildcards allowed).
static GroupList SelectXData(const GroupList &xdata, const sds_resbuf *apps) {
    GroupList out;
    bool take = false;
    for (const Group &g : xdata) {
        if (g.code == 1001) {
            take = false;
            for (const sds_resbuf *a = apps; a; a = a->rbnext)
                if (IsStringType(a->restype) && a->resval.rstring && WcMatch(g.TextString(), a->resval.rstring)) take = true;
        }
        if (take) out.push_back(g);
    }
    return out;
}

sds_resbuf *EntityList(ObjectId id, const sds_resbuf *apps) {
    Host &h = Host::Get();
    const DbObject *o = h.Db().Get(id);
    if (!o || o->erased) return nullptr;
    GroupList groups;
    groups.reserve(o->groups.size() + 4);
    Group self;
    self.code = -1;
    self.kind = ValueKind::Int32;
    self.integer = id;
    groups.push_back(self);
    groups.push_back(Group::Str(0, o->type.str()));
    for (const Group &g : o->groups) groups.push_back(g);
    if (apps) {
        GroupList xd = SelectXData(o->xdata, apps);
        if (!xd.empty()) {
            Group marker;
            marker.code = -3;
            marker.kind = ValueKind::None;
            groups.push_back(marker);
            groups.insert(groups.end(), xd.begin(), xd.end());
        }
    }
    return GroupsToList(groups, true);
}

// Splits a plug-in list into its object groups and its extended data.
static void SplitXData(const GroupList &all, GroupList *groups, GroupList *xdata, bool *hasMarker) {
    *hasMarker = false;
    for (const Group &g : all) {
        if (g.code == -3) { *hasMarker = true; continue; }
        if (*hasMarker) xdata->push_back(g);
        else groups->push_back(g);
    }
}

// Replaces each application's data present in `incoming`; an application
// given with no data is removed.
static bool MergeXData(const GroupList &current, const GroupList &incoming, GroupList *out) {
    Database &db = Host::Get().Db();
    std::vector<std::pair<std::string, GroupList>> apps;
    auto split = [](const GroupList &x, std::vector<std::pair<std::string, GroupList>> *v) {
        for (const Group &g : x) {
            if (g.code == 1001) v->push_back({g.TextString(), {g}});
            else if (!v->empty()) v->back().second.push_back(g);
        }
    };
    split(current, &apps);
    std::vector<std::pair<std::string, GroupList>> in;
    if (!incoming.empty() && incoming.front().code != 1001) return false;
    split(incoming, &in);
    for (auto &app : in) {
        auto it = std::find_if(apps.begin(), apps.end(),
                               [&](const auto &p) { return UpperAscii(p.first) == UpperAscii(app.first); });
        // an application the object carries already (a file may lack its
        // registration) may keep its data; a new one must be registered
        if (it == apps.end() && !db.IsAppRegistered(app.first)) return false;
        if (it != apps.end()) it->second = app.second;
        else apps.push_back(app);
    }
    out->clear();
    for (auto &app : apps)
        if (app.second.size() > 1) out->insert(out->end(), app.second.begin(), app.second.end());
    return true;
}

long XDataSize(const GroupList &xdata) {
    long size = 0;
    for (const Group &g : xdata) {
        size += 2;  // the group code
        switch (g.kind) {
        case ValueKind::String: size += long(g.Text().size()) + 1; break;
        case ValueKind::Handle: size += 8; break;
        case ValueKind::Binary: size += long(g.Text().size()) + 1; break;
        case ValueKind::Point: size += 24; break;
        case ValueKind::Real: size += 8; break;
        case ValueKind::Int16: size += 2; break;
        case ValueKind::Int32:
        case ValueKind::Int64: size += 4; break;
        default: break;
        }
    }
    return size;
}

const long kXDataLimit = 16383;

// Pending block definition and complex entity of sds_entmake.
struct PendingBlock {
    bool open = false;
    GroupList header;        // the BLOCK list
    struct Item {
        std::string type;
        GroupList groups, xdata;
    };
    std::vector<Item> entities;
};
static PendingBlock pendingBlock;
static ObjectId openComplex = 0;        // INSERT/POLYLINE waiting for SEQEND (outside a block)

// An object made again from the list of one the drawing holds (the list's
// -1 names it) together with its parts, the way a plug-in rebuilds an object
// it cannot edit in place: make the new one, then delete the old. When the
// delete comes, the old object takes the new one's content and the new one
// goes: the object keeps its handle, layout, groups and place in the drawing
// order, and undo puts back what it was.
struct Remake {
    ObjectId source = 0, made = 0;
    std::vector<std::pair<ObjectId, ObjectId>> parts;   // (part it came from or 0, part made)
};
static Remake remake;

void ResetEntmakeState() {
    pendingBlock = PendingBlock();
    openComplex = 0;
    remake = Remake();
}

void ForgetRemake() { remake = Remake(); }

static bool IsPartType(const std::string &type) { return type == "ATTRIB" || type == "VERTEX" || type == "SEQEND"; }

static void NoteRemake(const std::string &type, ObjectId source, ObjectId made) {
    Database &db = Host::Get().Db();
    const DbObject *from = db.Get(source);
    if (!IsPartType(type)) {
        remake = Remake();
        if (from && !from->erased && from->section == Section::Entity && from->owner == from->block &&
            from->type == type && source != made) {
            remake.source = source;
            remake.made = made;
        }
        return;
    }
    if (!remake.made || db.Get(made)->owner != remake.made) return;
    bool fromPart = from && !from->erased && from->owner == remake.source && from->type == type;
    remake.parts.push_back({fromPart ? source : 0, made});
}

// The live parts (attributes, vertices, end marker) of a main entity.
static std::vector<ObjectId> PartsOf(const Database &db, const DbObject &parent) {
    std::vector<ObjectId> out;
    const BlockDef *def = db.Block(parent.block);
    if (!def) return out;
    for (size_t i = parent.order + 1; i < def->entities.size(); ++i) {
        const DbObject *p = db.Get(def->entities[i]);
        if (!p || p->owner != parent.id) break;
        if (!p->erased) out.push_back(p->id);
    }
    return out;
}

// Where an object's own groups end and its content begins: the handle, the
// 102 blocks and the owner come before the first subclass marker (in a list
// without markers, they are the handle, the 102 blocks and the first 330).
static void SplitOwnGroups(const GroupList &g, GroupList *own, GroupList *content) {
    bool markers = std::any_of(g.begin(), g.end(), [](const Group &x) { return x.code == 100; });
    bool inContent = false, in102 = false, ownerSeen = false;
    for (const Group &x : g) {
        if (markers) {
            inContent = inContent || x.code == 100;
            (inContent ? content : own)->push_back(x);
            continue;
        }
        bool mine = in102 || x.code == 5 || x.code == 102 || (x.code == 330 && !ownerSeen);
        if (x.code == 102) in102 = !x.Text().empty() && x.Text()[0] == '{';
        if (x.code == 330 && !in102) ownerSeen = true;
        (mine ? own : content)->push_back(x);
    }
}

// The old object takes the made one's content, keeping its own groups.
static void TakeContent(Database &db, ObjectId old, ObjectId made) {
    GroupList own, unused, content;
    SplitOwnGroups(db.Get(old)->groups, &own, &unused);
    SplitOwnGroups(db.Get(made)->groups, &unused, &content);
    own.insert(own.end(), content.begin(), content.end());
    db.SetGroups(old, std::move(own));
    db.SetXData(old, db.Get(made)->xdata.Groups());
}

// sds_entdel of the object just made again: true when the old object took
// the new one's place (see Remake); false leaves the delete as it is.
static bool TakeBackRemake(ObjectId id) {
    Database &db = Host::Get().Db();
    if (!remake.source || remake.source != id) return false;
    Remake r = remake;
    remake = Remake();
    const DbObject *made = db.Get(r.made);
    const DbObject *old = db.Get(id);
    if (!made || made->erased || !old || old->erased || openComplex == r.made) return false;
    // each part made comes from a part of the old object, in its order
    std::vector<ObjectId> oldParts = PartsOf(db, *old);
    if (PartsOf(db, *made).size() != r.parts.size()) return false;
    size_t next = 0;
    for (const auto &p : r.parts) {
        auto at = std::find(oldParts.begin() + long(next), oldParts.end(), p.first);
        if (!p.first || at == oldParts.end()) return false;
        next = size_t(at - oldParts.begin()) + 1;
    }
    TakeContent(db, id, r.made);
    for (ObjectId part : oldParts) {
        auto kept = std::find_if(r.parts.begin(), r.parts.end(), [&](const auto &p) { return p.first == part; });
        if (kept != r.parts.end()) TakeContent(db, part, kept->second);
        else db.SetErased(part, true);
    }
    db.SetErased(r.made, true);
    return true;
}

// Fills the groups a new entity takes from the current settings.
static void ApplyCurrentSettings(GroupList &g) {
    Host &h = Host::Get();
    if (!FindGroup(g, 8)) {
        Group v;
        h.GetVar("CLAYER", &v);
        g.push_back(Group::Str(8, v.TextString()));
    }
    if (!FindGroup(g, 62)) {
        Group v;
        h.GetVar("CECOLOR", &v);
        std::string c = UpperAscii(v.TextString());
        if (c == "BYBLOCK") g.push_back(Group::Int(62, 0));
        else if (c != "BYLAYER" && !c.empty()) g.push_back(Group::Int(62, std::atoi(c.c_str())));
    }
    if (!FindGroup(g, 6)) {
        Group v;
        h.GetVar("CELTYPE", &v);
        if (UpperAscii(v.TextString()) != "BYLAYER" && !v.Text().empty()) g.push_back(Group::Str(6, v.TextString()));
    }
}

// The subclass markers of a list, in order.
static std::vector<std::string> Markers(const GroupList &g) {
    std::vector<std::string> out;
    for (const Group &x : g)
        if (x.code == 100) out.push_back(x.TextString());
    return out;
}

// Whether some type's layout uses this subclass marker.
static bool IsKnownMarker(const std::string &marker) {
    static const std::vector<std::string> known = [] {
        std::vector<std::string> out;
        for (const char *type : {"LINE", "CIRCLE", "ARC", "TEXT", "ATTRIB", "ATTDEF", "MTEXT", "POINT", "INSERT",
                                 "LWPOLYLINE", "POLYLINE", "ELLIPSE", "SOLID", "3DFACE", "DIMENSION", "LEADER",
                                 "HATCH", "SPLINE", "VIEWPORT", "XLINE", "RAY", "SHAPE", "TOLERANCE"}) {
            GroupList g{Group::Str(8, "0")};
            NormalizeEntity(type, g);
            for (const std::string &m : Markers(g))
                if (m != "AcDbEntity") out.push_back(m);
        }
        return out;
    }();
    return std::find(known.begin(), known.end(), marker) != known.end();
}

// Puts an entity list a plug-in built into the shape the file format wants:
// AcDbEntity first, then the type's own subclass sections, each group in its
// section. A list without markers is laid out from scratch; so is one whose
// markers are not the type's (a list read from another type, markers lost or
// renamed), so that no group sits under a marker that does not own it. A list
// whose markers are right keeps its order; only common entity groups tacked
// on at its end (a colour, a linetype, the visibility a plug-in adds) move
// back into AcDbEntity. Groups `before` has stay where they are: an object's
// own unusual layout survives an unchanged entmod.
static void ShapeEntity(const std::string &type, GroupList &body, const GroupList *before = nullptr) {
    GroupList shaped;
    shaped.reserve(body.size() + 4);
    for (const Group &g : body)
        if (g.code != 100) shaped.push_back(g);
    NormalizeEntity(type, shaped);
    std::vector<std::string> want = Markers(shaped);
    if (want.empty()) return;   // a type whose layout is not known: as given
    std::vector<std::string> have = Markers(body);
    if (have != want) {
        // markers that are merely other than the layout knows (a subclass of
        // a newer format) stay; a list without the entity marker first, or
        // with a marker of another type, is laid out anew
        bool foreign = have.empty() || have.front() != "AcDbEntity";
        for (const std::string &m : have)
            foreign = foreign || (std::find(want.begin(), want.end(), m) == want.end() && IsKnownMarker(m));
        if (foreign) body = std::move(shaped);
        return;
    }
    // codes of the AcDbEntity section, as the layout places them
    std::vector<int> common;
    size_t marker = 0;
    for (const Group &g : shaped) {
        if (g.code == 100) ++marker;
        else if (marker == 1) common.push_back(g.code);
    }
    auto isCommon = [&](const Group &g) {
        return std::find(common.begin(), common.end(), g.code) != common.end() && !(before && FindGroup(*before, g.code));
    };
    size_t tail = body.size();
    while (tail > 0 && isCommon(body[tail - 1])) --tail;
    if (tail == body.size()) return;
    // the end of the AcDbEntity section: the second marker
    size_t at = body.size();
    marker = 0;
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i].code == 100 && ++marker == 2) { at = i; break; }
    if (at >= tail) return;
    std::rotate(body.begin() + long(at), body.begin() + long(tail), body.end());
}

// Groups every object of a type must have to be usable.
static bool HasRequiredGroups(const std::string &type, const GroupList &g) {
    auto has = [&](std::initializer_list<int> codes) {
        for (int c : codes)
            if (!FindGroup(g, c)) return false;
        return true;
    };
    if (type == "LINE") return has({10, 11});
    if (type == "CIRCLE") return has({10, 40});
    if (type == "ARC") return has({10, 40, 50, 51});
    if (type == "TEXT") return has({10, 1});
    if (type == "ATTRIB" || type == "ATTDEF") return has({10, 1, 2});
    if (type == "INSERT") return has({2, 10});
    if (type == "POINT") return has({10});
    if (type == "LWPOLYLINE") return has({10});
    if (type == "ELLIPSE") return has({10, 11, 40});
    if (type == "MTEXT") return has({10});
    return true;
}

static int MakeRecord(const std::string &type, GroupList groups, const GroupList &xdata) {
    Database &db = Host::Get().Db();
    std::string name = GroupString(groups, 2);
    if (name.empty() || db.FindRecord(type, name)) return RTREJ;
    if (type == "LAYER" && !ValidLayerName(name)) return RTREJ;
    CompleteRecordGroups(type, groups, &db);
    ObjectId id = db.AddRecord(type, std::move(groups));
    if (!xdata.empty()) db.Get(id)->xdata = xdata;
    return RTNORM;
}

static int FinishBlock() {
    Host &h = Host::Get();
    Database &db = h.Db();
    GroupList &hdr = pendingBlock.header;
    std::string name = GroupString(hdr, 2);
    int flags = int(GroupInt(hdr, 70));
    bool anonymous = (flags & 1) || (!name.empty() && name[0] == '*');
    // "*U" (a prefix alone) asks for a new anonymous block; the full name of
    // one the drawing has ("*U12", read back from its header) redefines it
    bool fullName = name.size() > 2 && name[0] == '*' &&
                    std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool redefine = db.BlockByName(name) && (!anonymous || fullName);
    if (anonymous && !redefine) {
        std::string prefix = "*U";
        if (name.size() >= 2 && name[0] == '*') prefix = std::string("*") + char(std::toupper((unsigned char)name[1]));
        if (prefix == "*") prefix = "*U";
        name = db.NewAnonymousBlockName(prefix);
        flags |= 1;
    } else if (redefine) {
        // redefinition: the old definition's objects are replaced
        ObjectId rec = db.BlockByName(name);
        BlockDef *def = db.Block(rec);
        for (ObjectId e : def->entities) db.SetErased(e, true);
        // the made header's layer replaces the old one, so that a layer that
        // only the old header used can be purged
        if (const Group *layer = FindGroup(hdr, 8); layer && def->begin) {
            GroupList begin = db.Get(def->begin)->groups;
            for (Group &g : begin)
                if (g.code == 8) g.SetText(layer->TextString());
            db.SetGroups(def->begin, std::move(begin));
        }
    }
    const Group *base = FindGroup(hdr, 10);
    std::array<double, 3> bp = base ? base->point : std::array<double, 3>{0, 0, 0};
    ObjectId rec = db.BlockByName(name);
    if (!rec) rec = db.CreateBlock(name, flags, bp);
    ObjectId parent = 0;
    for (auto &e : pendingBlock.entities) {
        const std::string &t = e.type;
        bool sub = (t == "ATTRIB" || t == "VERTEX" || t == "SEQEND") && parent;
        ObjectId id = db.AddEntity(t, e.groups, rec, sub ? parent : 0);
        if (!e.xdata.empty()) db.Get(id)->xdata = e.xdata;
        if (t == "INSERT" || t == "POLYLINE") parent = id;
        if (t == "SEQEND" || !sub) {
            if (t != "INSERT" && t != "POLYLINE") parent = 0;
        }
    }
    pendingBlock = PendingBlock();
    if (anonymous) {
        h.lastInput = name;
        return RTKWORD;
    }
    return RTNORM;
}

}  // namespace torvel

extern "C" {

struct sds_resbuf *SDS_CALL sds_entget(const sds_name ent) {
    return EntityList(Host::Get().IdOf(ent), nullptr);
}

struct sds_resbuf *SDS_CALL sds_entgetx(const sds_name ent, const struct sds_resbuf *apps) {
    return EntityList(Host::Get().IdOf(ent), apps);
}

int SDS_CALL sds_entmod(const struct sds_resbuf *elist) {
    Host &h = Host::Get();
    Database &db = h.Db();
    if (!elist || elist->restype != -1) return RTERROR;
    ObjectId id = h.IdOf(elist->resval.rlname);
    DbObject *o = db.Get(id);
    if (!o || o->erased) return RTERROR;
    GroupList all, groups, xdata;
    std::string err;
    if (!ListToGroups(elist->rbnext, &all, &err, ListAngles::Object, o->type.str(), &o->groups)) return RTERROR;
    bool marker = false;
    SplitXData(all, &groups, &xdata, &marker);
    // the type cannot change; -1 and the handle are the host's. The handle
    // is the object's first 5 (105 for a dimension style); later groups 5
    // are data (a sort table's handles, a style's arrow block) and stay
    const Group *ownHandle = nullptr;
    for (const Group &g : o->groups)
        if (g.code == 5 || g.code == 105) {
            ownHandle = &g;
            break;
        }
    bool handleSeen = false;
    for (auto it = groups.begin(); it != groups.end();) {
        if (it->code == 0) {
            if (UpperAscii(it->TextString()) != o->type) return RTERROR;
            it = groups.erase(it);
        } else if (it->code == -1 || (ownHandle && it->code == ownHandle->code && !handleSeen)) {
            if (it->code != -1) handleSeen = true;
            it = groups.erase(it);
        } else {
            ++it;
        }
    }
    if (o->section == Section::Entity && IsLayerLockedId(id)) return RTREJ;
    GroupList mergedX = o->xdata;
    if (marker && !MergeXData(o->xdata, xdata, &mergedX)) return RTERROR;
    if (XDataSize(mergedX) > kXDataLimit) return RTERROR;
    // keep the host's own groups: handle and owner
    GroupList result;
    if (ownHandle) result.push_back(*ownHandle);
    bool ownerKept = false;
    for (const Group &g : groups) {
        if (g.code == 330 && !ownerKept) {
            const Group *own = FindGroup(o->groups, 330);
            result.push_back(own ? *own : g);
            ownerKept = true;
            continue;
        }
        result.push_back(g);
    }
    if (!ownerKept)
        if (const Group *own = FindGroup(o->groups, 330)) result.insert(result.begin() + 1, *own);
    if (o->section == Section::Entity) {
        if (const Group *lay = FindGroup(result, 8); lay && !EnsureLayer(lay->TextString())) return RTERROR;
        ShapeEntity(o->type, result, &o->groups);
    } else if (o->section == Section::TableRecord) {
        std::string newName = GroupString(result, 2);
        ObjectId other = db.FindRecord(o->type, newName);
        // a record may keep the name it has, even none (a shape file's style)
        if (newName != db.RecordName(id) && (newName.empty() || (other && other != id))) return RTERROR;
        if (o->type == "LAYER" && newName != db.RecordName(id) && !ValidLayerName(newName)) return RTERROR;
    }
    // a dimension whose text or measurement changed shows the new text
    bool redraw = o->type == "DIMENSION" && (GroupString(o->groups, 1) != GroupString(result, 1) ||
                                             GroupReal(o->groups, 42) != GroupReal(result, 42));
    db.SetGroups(id, std::move(result));
    if (marker) db.SetXData(id, std::move(mergedX));
    if (redraw) RedrawDimensionText(id);
    return RTNORM;
}

int SDS_CALL sds_entupd(const sds_name ent) {
    Host &h = Host::Get();
    const DbObject *o = h.Db().Get(h.IdOf(ent));
    return (o && !o->erased) ? RTNORM : RTERROR;
}

int SDS_CALL sds_entmake(const struct sds_resbuf *elist) {
    Host &h = Host::Get();
    Database &db = h.Db();
    GroupList all, groups, xdata;
    std::string err;
    if (!elist || !ListToGroups(elist, &all, &err)) return RTERROR;
    bool marker = false;
    SplitXData(all, &groups, &xdata, &marker);
    std::string type;
    GroupList body;
    bool in102 = false, marked = false;
    for (const Group &g : groups) {
        marked = marked || g.code == 100;
        if (g.code == 0 && type.empty()) type = UpperAscii(g.TextString());
        else if (g.code == 360 && !marked) continue;   // the old object's extension dictionary
        else if (g.code == 102) {
            // reactors and extension dictionaries are the old object's: a new
            // one starts without them (a lone "}" of a list cut short too)
            in102 = !g.Text().empty() && g.Text()[0] == '{';
        } else if (in102) {
            continue;
        } else if (g.code != -1 && g.code != 5 && g.code != 105 && g.code != 330) {
            body.push_back(g);
        }
    }
    if (type.empty()) return RTERROR;
    for (const Group &x : xdata)
        if (x.code == 1001 && !db.IsAppRegistered(x.TextString())) return RTERROR;
    if (!xdata.empty() && xdata.front().code != 1001) return RTERROR;
    if (XDataSize(xdata) > kXDataLimit) return RTERROR;

    if (IsTableRecordType(type)) return MakeRecord(type, std::move(body), xdata);

    if (type == "BLOCK") {
        if (pendingBlock.open) return RTREJ;
        if (GroupString(body, 2).empty() && !(GroupInt(body, 70) & 1)) return RTREJ;
        pendingBlock = PendingBlock();
        pendingBlock.open = true;
        pendingBlock.header = body;
        return RTNORM;
    }
    if (type == "ENDBLK") {
        if (!pendingBlock.open) return RTREJ;
        return FinishBlock();
    }
    if (!HasRequiredGroups(type, body)) return RTREJ;
    if (pendingBlock.open) {
        // objects of a block definition: layer "0" unless given
        if (!FindGroup(body, 8)) body.push_back(Group::Str(8, "0"));
        if (!EnsureLayer(GroupString(body, 8))) return RTREJ;
        ShapeEntity(type, body);
        pendingBlock.entities.push_back({type, body, xdata});
        return RTNORM;
    }
    ApplyCurrentSettings(body);
    if (!EnsureLayer(GroupString(body, 8))) return RTREJ;
    if (type == "INSERT" && !db.BlockByName(GroupString(body, 2))) return RTREJ;
    ShapeEntity(type, body);
    ObjectId space = GroupInt(body, 67) == 1 ? db.PaperSpace() : db.ModelSpace();
    ObjectId id;
    if ((type == "ATTRIB" || type == "VERTEX" || type == "SEQEND") && openComplex &&
        GroupInt(db.Get(openComplex)->groups, 67) == 1 && !FindGroup(body, 67)) {
        // parts of a paper-space object are in paper space too
        auto at = std::find_if(body.begin(), body.end(),
                               [](const Group &g) { return g.code == 100 && g.Text() == "AcDbEntity"; });
        body.insert(at == body.end() ? body.begin() : at + 1, Group::Int(67, 1));
    }
    if ((type == "ATTRIB" || type == "VERTEX") && openComplex) {
        const DbObject *parent = db.Get(openComplex);
        id = db.AddEntity(type, std::move(body), parent->block, openComplex);
    } else if (type == "SEQEND") {
        if (!openComplex) return RTREJ;
        const DbObject *parent = db.Get(openComplex);
        id = db.AddEntity(type, std::move(body), parent->block, openComplex);
        openComplex = 0;
    } else if (type == "ATTRIB" || type == "VERTEX") {
        return RTREJ;
    } else {
        id = db.AddEntity(type, std::move(body), space);
        if (type == "POLYLINE" || (type == "INSERT" && GroupInt(db.Get(id)->groups, 66) == 1)) openComplex = id;
    }
    if (!xdata.empty()) db.Get(id)->xdata = xdata;
    ObjectId source = 0;
    for (const sds_resbuf *rb = elist; rb; rb = rb->rbnext)
        if (rb->restype == -1) { source = h.IdOf(rb->resval.rlname); break; }
    NoteRemake(type, source, id);
    return RTNORM;
}

int SDS_CALL sds_entdel(const sds_name ent) {
    Host &h = Host::Get();
    Database &db = h.Db();
    ObjectId id = h.IdOf(ent);
    DbObject *o = db.Get(id);
    if (!o || o->section != Section::Entity) return RTERROR;
    if (o->owner != o->block) return RTERROR;   // attributes and vertices go with their parent
    if (IsLayerLockedId(id)) return RTERROR;
    if (!o->erased && TakeBackRemake(id)) return RTNORM;
    db.SetErased(id, !o->erased);
    return RTNORM;
}

int SDS_CALL sds_entnext(const sds_name ent, sds_name next) {
    Host &h = Host::Get();
    ObjectId n;
    if (!ent || (ent[0] == 0 && ent[1] == 0)) n = h.Db().FirstEntity();
    else {
        ObjectId id = h.IdOf(ent);
        if (!id) return RTERROR;
        const DbObject *o = h.Db().Get(id);
        if (o->section == Section::BlockHeader) {
            // from a block's header entity into its definition
            const BlockDef *def = h.Db().Block(o->owner);
            n = 0;
            if (def)
                for (ObjectId e : def->entities)
                    if (!h.Db().Get(e)->erased) { n = e; break; }
        } else {
            n = h.Db().NextEntity(id);
        }
    }
    if (!n) return RTERROR;
    h.NameOf(n, next);
    return RTNORM;
}

int SDS_CALL sds_entlast(sds_name last) {
    Host &h = Host::Get();
    ObjectId id = h.Db().LastEntity();
    if (!id) return RTERROR;
    h.NameOf(id, last);
    return RTNORM;
}

int SDS_CALL sds_handent(const char *handle, sds_name ent) {
    Host &h = Host::Get();
    uint64_t v = 0;
    if (!handle || !HexToHandle(handle, &v)) return RTERROR;
    ObjectId id = h.Db().ByHandle(v);
    const DbObject *o = h.Db().Get(id);
    if (!o) return RTERROR;
    h.NameOf(id, ent);
    return RTNORM;
}

int SDS_CALL sds_EntType(const sds_name ent) {
    static const std::pair<const char *, int> codes[] = {
        {"3DFACE", SDS_ET_3DFACE}, {"3DSOLID", SDS_ET_3DSOLID}, {"ARC", SDS_ET_ARC},
        {"ATTDEF", SDS_ET_ATTDEF}, {"ATTRIB", SDS_ET_ATTRIB}, {"BODY", SDS_ET_BODY},
        {"CIRCLE", SDS_ET_CIRCLE}, {"DIMENSION", SDS_ET_DIMENSION}, {"ELLIPSE", SDS_ET_ELLIPSE},
        {"HATCH", SDS_ET_HATCH}, {"INSERT", SDS_ET_INSERT}, {"LEADER", SDS_ET_LEADER},
        {"LINE", SDS_ET_LINE}, {"MTEXT", SDS_ET_MTEXT}, {"POINT", SDS_ET_POINT},
        {"POLYLINE", SDS_ET_POLYLINE}, {"RAY", SDS_ET_RAY}, {"REGION", SDS_ET_REGION},
        {"SEQEND", SDS_ET_SEQEND}, {"SHAPE", SDS_ET_SHAPE}, {"SOLID", SDS_ET_SOLID},
        {"SPLINE", SDS_ET_SPLINE}, {"TEXT", SDS_ET_TEXT}, {"TOLERANCE", SDS_ET_TOLERANCE},
        {"TRACE", SDS_ET_TRACE}, {"VERTEX", SDS_ET_VERTEX}, {"VIEWPORT", SDS_ET_VIEWPORT},
        {"XLINE", SDS_ET_XLINE}, {"IMAGE", SDS_ET_IMAGE}, {"WIPEOUT", SDS_ET_WIPEOUT},
        {"MLINE", SDS_ET_MLINE}, {"LWPOLYLINE", SDS_ET_LWPOLYLINE}};
    Host &h = Host::Get();
    const DbObject *o = h.Db().Get(h.IdOf(ent));
    if (!o) return RTERROR;
    for (auto &c : codes)
        if (o->type == c.first) return c.second;
    return -1;
}

int SDS_CALL sds_getentext(const sds_name ent, sds_point lower, sds_point upper) {
    Host &h = Host::Get();
    ObjectId id = h.IdOf(ent);
    Extents e;
    if (!id || !EntityExtents(h.Db(), id, &e) || !e.valid) return RTERROR;
    for (int i = 0; i < 3; ++i) {
        lower[i] = e.min[i];
        upper[i] = e.max[i];
    }
    return RTNORM;
}

// The short form of a table record, as table searches return it.
static sds_resbuf *RecordList(ObjectId id) {
    Host &h = Host::Get();
    Database &db = h.Db();
    const DbObject *o = db.Get(id);
    if (!o || o->erased) return nullptr;
    GroupList g;
    if (o->type == "BLOCK_RECORD") {
        const BlockDef *def = db.Block(id);
        const DbObject *begin = def ? db.Get(def->begin) : nullptr;
        g.push_back(Group::Str(0, "BLOCK"));
        g.push_back(Group::Str(2, GroupString(o->groups, 2)));
        int flags = begin ? int(GroupInt(begin->groups, 70)) : 0;
        g.push_back(Group::Int(70, flags));
        const Group *base = begin ? FindGroup(begin->groups, 10) : nullptr;
        g.push_back(base ? *base : Group::Pt(10, 0, 0, 0));
        if (begin && !GroupString(begin->groups, 1).empty()) g.push_back(Group::Str(1, GroupString(begin->groups, 1)));
        ObjectId first = 0;
        if (def)
            for (ObjectId e : def->entities)
                if (!db.Get(e)->erased) { first = e; break; }
        Group f;
        f.code = -2;
        f.kind = ValueKind::Int32;
        f.integer = first;
        g.push_back(f);
        return GroupsToList(g, true);
    }
    g.push_back(Group::Str(0, o->type.str()));
    bool inReactors = false;
    for (const Group &x : o->groups) {
        if (x.code == 102) { inReactors = !inReactors; continue; }
        if (inReactors || x.code == 5 || x.code == 105 || x.code == 100 || x.code == 330 || x.code == 360) continue;
        g.push_back(x);
    }
    return GroupsToList(g, true);
}

static std::string TableKey(const char *table) {
    std::string t = UpperAscii(table ? table : "");
    if (t == "BLOCK") t = "BLOCK_RECORD";
    return t;
}

struct TableCursor {
    std::map<std::string, size_t> next;
};
static TableCursor cursors;

static bool IsHiddenBlockRecord(const Database &db, ObjectId id) {
    // the layout blocks are not blocks a user sees in the table
    std::string name = UpperAscii(db.RecordName(id));
    return name.rfind("*MODEL_SPACE", 0) == 0 || name.rfind("*PAPER_SPACE", 0) == 0;
}

struct sds_resbuf *SDS_CALL sds_tblsearch(const char *table, const char *name, int setnext) {
    Host &h = Host::Get();
    Database &db = h.Db();
    std::string key = TableKey(table);
    if (!name) return nullptr;
    ObjectId id = db.FindRecord(key, name);
    const DbObject *o = db.Get(id);
    if (!o || o->erased) return nullptr;
    if (key == "BLOCK_RECORD" && IsHiddenBlockRecord(db, id)) return nullptr;
    if (setnext) {
        const SymbolTable *t = db.Table(key);
        auto it = std::find(t->records.begin(), t->records.end(), id);
        cursors.next[key] = size_t(it - t->records.begin()) + 1;
    }
    return RecordList(id);
}

struct sds_resbuf *SDS_CALL sds_tblnext(const char *table, int first) {
    Host &h = Host::Get();
    Database &db = h.Db();
    std::string key = TableKey(table);
    const SymbolTable *t = db.Table(key);
    if (!t) return nullptr;
    size_t &pos = cursors.next[key];
    if (first) pos = 0;
    while (pos < t->records.size()) {
        ObjectId id = t->records[pos++];
        const DbObject *o = db.Get(id);
        if (!o || o->erased) continue;
        if (key == "BLOCK_RECORD" && IsHiddenBlockRecord(db, id)) continue;
        return RecordList(id);
    }
    return nullptr;
}

int SDS_CALL sds_tblobjname(const char *table, const char *name, sds_name result) {
    Host &h = Host::Get();
    Database &db = h.Db();
    std::string key = TableKey(table);
    if (!name) return RTERROR;
    ObjectId id = db.FindRecord(key, name);
    const DbObject *o = db.Get(id);
    if (!o || o->erased) return RTERROR;
    if (key == "BLOCK_RECORD" && UpperAscii(table) == "BLOCK") {
        // the block's header entity stands for the block
        const BlockDef *def = db.Block(id);
        if (def && def->begin) id = def->begin;
    }
    h.NameOf(id, result);
    return RTNORM;
}

int SDS_CALL sds_regapp(const char *application) {
    Database &db = Host::Get().Db();
    if (!application || !*application || std::strlen(application) > 255) return RTERROR;
    for (const char *p = application; *p; ++p)
        if (std::strchr("<>/\\\":;?*|,=`", *p)) return RTERROR;
    if (db.IsAppRegistered(application)) return RTERROR;   // already there
    db.RegisterApp(application);
    return RTNORM;
}

int SDS_CALL sds_xdroom(const sds_name ent, long *room) {
    Host &h = Host::Get();
    const DbObject *o = h.Db().Get(h.IdOf(ent));
    if (!o || !room) return RTERROR;
    *room = kXDataLimit - XDataSize(o->xdata);
    return RTNORM;
}

int SDS_CALL sds_xdsize(const struct sds_resbuf *xdata, long *size) {
    if (!size) return RTERROR;
    GroupList g;
    std::string err;
    if (!ListToGroups(xdata, &g, &err)) return RTERROR;
    GroupList data;
    for (const Group &x : g)
        if (x.code != -3) data.push_back(x);
    if (!data.empty() && data.front().code != 1001) return RTERROR;
    *size = XDataSize(data);
    return RTNORM;
}

int SDS_CALL sds_textbox(const struct sds_resbuf *elist, sds_point lower, sds_point upper) {
    GroupList g;
    std::string err;
    if (!elist || !ListToGroups(elist, &g, &err)) return RTERROR;
    double ll[3], ur[3];
    if (!TextBox(g, ll, ur)) return RTERROR;
    for (int i = 0; i < 3; ++i) {
        lower[i] = ll[i];
        upper[i] = ur[i];
    }
    return RTNORM;
}

}  // extern "C"
