/*
 * Holds the process-wide host state and converts object data between the database's group lists
 * and the plug-in's linked result-buffer lists. The host state covers the open drawing, its undo
 * log, the system variables and the numbered selection sets. SetDrawing swaps in a new database
 * and resets all of that state, then snapshots it so Modified() starts false. GetVar computes a
 * few variables on demand, and SetVar records in-drawing changes in the undo log. GroupsToList
 * turns pointers into entity names and degree angles into radians. ListToGroups reverses this, and
 * KeepStoredForm keeps the object's original form for values the plug-in did not change.
 */
#include "api/host.h"
#include "api/angle_groups.h"
#include "api/host_internal.h"
#include "commands/engine.h"
#include "database/file_names.h"
#include "database/text_codec.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace torvel {

// ---------------------------------------------------------------- sets

bool SelectionSet::Add(ObjectId id) {
    // Zero ids and duplicates are rejected. index_ maps each id to its slot in order_, so members
    // keep their insertion order.
    if (!id || index_.count(id)) return false;
    index_[id] = order_.size();
    order_.push_back(id);
    return true;
}

bool SelectionSet::Remove(ObjectId id) {
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    // The slot is zeroed rather than erased, so later entries keep their slots and their index_
    // entries stay right until Compact runs.
    order_[it->second] = 0;
    index_.erase(it);
    ++holes_;
    return true;
}

void SelectionSet::Compact() {
    if (!holes_) return;
    // This is a stable squeeze. For example, order_ {5,0,7} with one hole becomes {5,7}, and
    // index_[7] is rewritten from 2 to 1.
    size_t w = 0;
    for (size_t r = 0; r < order_.size(); ++r) {
        if (!order_[r]) continue;
        order_[w] = order_[r];
        index_[order_[w]] = w;
        ++w;
    }
    order_.resize(w);
    holes_ = 0;
}

ObjectId SelectionSet::At(size_t i) {
    // Compacting first makes i count live members only, which is why At is not const.
    Compact();
    return i < order_.size() ? order_[i] : 0;
}

std::vector<ObjectId> SelectionSet::Members() const {
    std::vector<ObjectId> out;
    // index_ holds exactly the live ids, so this reserves the final size. Holes are skipped below
    // without compacting.
    out.reserve(index_.size());
    for (ObjectId id : order_)
        if (id) out.push_back(id);
    return out;
}

void SelectionSet::Clear() {
    order_.clear();
    index_.clear();
    holes_ = 0;
}

// ---------------------------------------------------------------- host

Host::Host() : db_(Database::CreateEmpty()) {
    db_->undo = &undo;
    // Strict memory is on when the variable is set to anything other than "0".
    strictMemory = std::getenv("TORVEL_STRICT_MEMORY") && std::strcmp(std::getenv("TORVEL_STRICT_MEMORY"), "0") != 0;
}

Host &Host::Get() {
    // This is a function-local static, so there is one Host per process, built on the first call.
    static Host host;
    return host;
}

void Host::SetDrawing(std::unique_ptr<Database> db) {
    db_ = std::move(db);
    undo = UndoLog();
    // The fresh undo log reads a variable's current value back as a one-group list, and reports
    // false for names vars does not know.
    undo.readVariable = [this](const std::string &name, GroupList *value) {
        Group g;
        if (!vars.Get(name, &g)) return false;
        *value = {g};
        return true;
    };
    // The new database must be given the undo log, because the pointer set in the constructor went
    // to the old one.
    db_->undo = &undo;
    vars = SysVars();
    vars.LoadFromHeader(*db_);
    sets.clear();
    previousSelection.clear();
    pickFirst.clear();
    gripped.clear();
    highlighted.clear();
    undrawn.clear();
    dragImage.clear();
    ShowOwnView();
    // Snapshotting last makes a freshly loaded drawing, header variables included, count as
    // unsaved-free.
    MarkSaved();
}

// A variable changed and set back (a command's scope guard) is no change.
bool Host::Modified() const {
    if (!db_) return false;
    if (db_->revision != savedRevision_) return true;
    for (const SysVarDef &def : SysVars::Table()) {
        if (!def.inDrawing) continue;
        Group now, then;
        // A variable that exists on only one side, or whose value differs from the snapshot,
        // counts as a change.
        if (vars.Get(def.name, &now) != savedVars_.Get(def.name, &then) || !(now == then)) return true;
    }
    return false;
}

void Host::MarkSaved() {
    if (db_) savedRevision_ = db_->revision;
    savedVars_ = vars;
}

void Host::NameOf(ObjectId id, sds_name out) const {
    out[0] = long(id);
    // Id 0 yields {0,0}, which IdOf maps back to 0.
    out[1] = id ? kEntityTag : 0;
}

ObjectId Host::IdOf(const sds_name name) const {
    // Names with the wrong tag, non-positive ids, and ids the database no longer holds all give 0.
    if (!name || name[1] != kEntityTag || name[0] <= 0) return 0;
    ObjectId id = ObjectId(name[0]);
    return db_->Get(id) ? id : 0;
}

SelectionSet *Host::Set(const sds_name name) {
    if (!name || name[1] != kSetTag) return nullptr;
    auto it = sets.find(name[0]);
    return it == sets.end() ? nullptr : &it->second;
}

long Host::NewSet() {
    long id = nextSetId++;
    // Indexing the map creates an empty set. Ids come from a counter that only grows, so a freed
    // id is not handed out again.
    sets[id];
    return id;
}

bool Host::FreeSet(const sds_name name) {
    if (!name || name[1] != kSetTag) return false;
    return sets.erase(name[0]) != 0;
}

bool Host::GetVar(const std::string &name, Group *value) const {
    std::string key = UpperAscii(name);
    if (key == "CMDACTIVE") {
        *value = Group::Int(70, (commandDepth > 0 ? 1 : 0) | (scriptRunning ? 4 : 0));
        value->code = RTSHORT;
        return true;
    }
    if (key == "CMDNAMES") {
        // the host command that is waiting for input, not the plug-in's
        *value = Group::Str(RTSTR, HostCommands::Get().ActiveName());
        return true;
    }
    if (key == "SYSCODEPAGE") {
        // the code page of every text the host hands over and takes (--codepage)
        *value = Group::Str(RTSTR, DrawingNameOfCodepage(DatabaseCodepage()));
        return true;
    }
    if (key == "HANDSEED") {
        *value = Group::Str(RTSTR, HandleToHex(db_->NextHandle()));
        return true;
    }
    if (key == "DWGPREFIX" || key == "DWGNAME") {
        // Both separators count. For example, "C:\d\a.dxf" gives the prefix "C:\d\" and the name
        // "a.dxf"; with no path, the prefix is empty.
        std::string path = drawingPath.empty() ? std::string("Drawing1.dxf") : drawingPath;
        size_t slash = path.find_last_of("/\\");
        std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        // the plug-in reads names in the host's code page
        *value = Group::Str(RTSTR, FileNameToText(key == "DWGPREFIX" ? prefix : file));
        return true;
    }
    if (key == "VIEWDIR") {
        // the view looks down the world Z axis; the variable gives that
        // direction in the current user system
        Group xd, yd;
        vars.Get("UCSXDIR", &xd);
        vars.Get("UCSYDIR", &yd);
        const auto &x = xd.point, &y = yd.point;
        // World Z in user coordinates is its dot product with each user axis: x[2], y[2], and the
        // Z part of x cross y. The world system x=(1,0,0), y=(0,1,0) gives (0,0,1).
        double zz = x[0] * y[1] - x[1] * y[0];
        *value = Group::Pt(RT3DPOINT, x[2], y[2], zz);
        return true;
    }
    return vars.Get(name, value);
}

SysVars::SetResult Host::SetVar(const std::string &name, const Group &value, bool force) {
    Group before;
    const SysVarDef *def = SysVars::Find(name);
    // Only in-drawing variables with a readable prior value go through undo; all others are set
    // directly.
    if (def && def->inDrawing && vars.Get(name, &before)) {
        SysVars::SetResult r = vars.Set(name, value, force);
        // A failed set, or one that writes the same value, leaves no undo record.
        if (r == SysVars::SetResult::Ok && !(before == value)) {
            undo.RecordVariable(def->name, {before});
            if (std::string(def->name) == "TILEMODE") {
                // into a layout: on its paper; back to the model: its viewport
                Group now, cvport = Group::Int(70, 1);
                vars.Get("TILEMODE", &now);
                cvport.code = RTSHORT;
                if (now.integer != before.integer) {
                    // Switching TILEMODE to 0 forces CVPORT to 1, and switching back to 1 forces
                    // it to 2. This goes straight to vars, so it makes no undo record of its own.
                    cvport.integer = now.integer == 0 ? 1 : 2;
                    vars.Set("CVPORT", cvport, true);
                }
            }
        }
        return r;
    }
    return vars.Set(name, value, force);
}

void Host::SetErrno(int code) {
    Group g = Group::Int(70, code);
    vars.Set("ERRNO", g, true);
}

void Host::Print(const std::string &bytes) {
    // With no io attached, the text is dropped.
    if (io) io->Write(bytes);
}

// ---------------------------------------------------------------- lists

// The type an object list names in its group 0, upper case; `fallback`
// when it has none.
static std::string ListType(const GroupList &groups, std::string_view fallback) {
    for (const Group &g : groups)
        if (g.code == 0 && g.HoldsText()) return UpperAscii(g.TextString());
    return UpperAscii(std::string(fallback));
}

sds_resbuf *GroupsToList(const GroupList &groups, bool enamesForPointers) {
    Host &h = Host::Get();
    // The type decides which real groups are degree angles.
    const std::string objectType = ListType(groups, "");
    bool objectGroups = true;   // before the extended data
    sds_resbuf *head = nullptr, *tail = nullptr;
    for (const Group &g : groups) {
        // Code -3 starts the extended data, so angles after it are left unconverted.
        if (g.code == -3) objectGroups = false;
        int type = g.code == 0 ? 0 : g.code;
        sds_resbuf *rb = sds_newrb(type);
        // If allocation fails, the list stops here and the groups converted so far are returned.
        if (!rb) break;
        if (g.code == -3) {
            // marker only
        } else if (IsPointerCode(g.code) && enamesForPointers) {
            uint64_t handle = 0;
            ObjectId id = 0;
            // A handle text is looked up in the database, and integers are taken as object ids.
            // Anything else, or an unknown handle, becomes the empty name {0,0}.
            if (g.kind == ValueKind::Handle && HexToHandle(g.Text(), &handle)) id = h.Db().ByHandle(handle);
            else if (g.kind == ValueKind::Int32 || g.kind == ValueKind::Int64) id = ObjectId(g.integer);
            h.NameOf(id, rb->resval.rlname);
        } else if (IsBinaryType(g.code)) {
            // the bytes themselves, as the database keeps them (a chunk of a
            // file is at most 127 bytes; a longer one is cut to what fits)
            std::string_view bytes = g.Text();
            // The length is capped at SHRT_MAX so it fits the short clen. The buffer gets one
            // extra byte.
            size_t n = std::min<size_t>(bytes.size(), SHRT_MAX);
            rb->resval.rbinary.clen = short(n);
            rb->resval.rbinary.buf = static_cast<char *>(sds_malloc(n + 1));
            if (rb->resval.rbinary.buf && n) std::memcpy(rb->resval.rbinary.buf, bytes.data(), n);
        } else {
            switch (g.kind) {
            case ValueKind::String:
            case ValueKind::Handle: rb->resval.rstring = DupString(g.TextString()); break;
            case ValueKind::Real:
                rb->resval.rreal =
                    objectGroups && IsDegreeAngleGroup(objectType, g.code) ? DegreesToRadians(g.real) : g.real;
                break;
            case ValueKind::Point:
                for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = g.point[i];
                break;
            case ValueKind::Int16: rb->resval.rint = short(g.integer); break;
            case ValueKind::Int32:
            case ValueKind::Int64: rb->resval.rlong = long(g.integer); break;
            default:
                // Other kinds under a string-type code are still handed over as text.
                if (IsStringType(type)) rb->resval.rstring = DupString(g.TextString());
                break;
            }
        }
        if (tail) tail->rbnext = rb;
        else head = rb;
        tail = rb;
    }
    return head;
}

// What a plug-in gives back unchanged keeps the form the object has: the
// exact degrees of an angle, the two or three coordinates a point had in its
// file, a pointer's handle as the file wrote it, and a pointer to an object
// the drawing lacks (which the list can only carry as no object). The n-th
// group of a code is matched with the object's n-th.
static void KeepStoredForm(const std::string &type, const GroupList &stored, GroupList *groups) {
    std::unordered_map<int, std::vector<const Group *>> byCode;
    // Stored groups are listed per code in file order, so the n-th group of a code can be paired
    // with the n-th incoming one.
    for (const Group &g : stored) byCode[g.code].push_back(&g);
    std::unordered_map<int, size_t> seen;
    for (Group &g : *groups) {
        if (g.code == -3) break;
        const auto it = byCode.find(g.code);
        // The counter advances even when no pairing happens, so later groups of the same code
        // still line up.
        const size_t n = seen[g.code]++;
        if (it == byCode.end() || n >= it->second.size()) continue;
        const Group &old = *it->second[n];
        // When the kinds differ, the plug-in's value is kept unchanged.
        if (old.kind != g.kind) continue;
        switch (g.kind) {
        case ValueKind::Real:
            // If the radians match, the stored degrees are restored exactly, so a
            // degrees-to-radians-to-degrees round trip leaves no rounding drift.
            if (IsDegreeAngleGroup(type, g.code) && SameRadians(old.real, g.real)) g.real = old.real;
            break;
        case ValueKind::Point:
            if (old.point == g.point) g.fileDims = old.fileDims;
            break;
        case ValueKind::Handle: {
            // the same object as written in the file ("00A1" for "A1"), or
            // a pointer that resolves to nothing
            if (!IsPointerCode(g.code) || g.Text() == old.Text()) break;
            uint64_t was = 0, now = 0;
            const bool parses = HexToHandle(old.TextString(), &was);
            HexToHandle(g.TextString(), &now);
            // The old text is kept when both parse to the same handle, or when the new handle is 0
            // and the old one either did not parse or no longer resolves.
            if ((parses && was == now) || (now == 0 && (!parses || !Host::Get().Db().ByHandle(was))))
                g.SetText(old.Text());
            break;
        }
        default: break;
        }
    }
}

// A plug-in's list back into groups. Group 0 may come as RTDXF0. Names in
// pointer groups turn back into handles, and the angles of an object list
// into degrees.
bool ListToGroups(const sds_resbuf *list, GroupList *out, std::string *error, ListAngles angles,
                  std::string_view type, const GroupList *stored) {
    Host &h = Host::Get();
    out->clear();
    int guard = 0;
    for (const sds_resbuf *rb = list; rb; rb = rb->rbnext) {
        // A circular list would loop forever, so more than ten million nodes is reported as an
        // error.
        if (++guard > 10000000) {
            if (error) *error = "list too long or circular";
            return false;
        }
        int code = rb->restype == RTDXF0 ? 0 : rb->restype;
        Group g;
        g.code = code;
        if (code == -3) {
            g.kind = ValueKind::None;
        } else if (IsPointerCode(code)) {
            g.kind = ValueKind::Handle;
            // IdOf gives 0 for a name that is not an entity, so such a pointer is written as the
            // handle "0".
            ObjectId id = h.IdOf(rb->resval.rlname);
            const DbObject *o = h.Db().Get(id);
            g.SetText(o ? HandleToHex(o->handle) : "0");
        } else if (IsBinaryType(code)) {
            g.kind = ValueKind::Binary;
            int n = rb->resval.rbinary.clen;
            // A negative length, or a positive length with no buffer, is rejected.
            if (n < 0 || (n > 0 && !rb->resval.rbinary.buf)) {
                if (error) *error = "bad binary group";
                return false;
            }
            g.SetText(std::string_view(rb->resval.rbinary.buf, size_t(n)));
        } else if (IsPointCode(code)) {
            g.kind = ValueKind::Point;
            for (int i = 0; i < 3; ++i) g.point[i] = rb->resval.rpoint[i];
        } else {
            switch (KindOfCode(code)) {
            case ValueKind::String:
            case ValueKind::Handle:
                if (!rb->resval.rstring) {
                    if (error) *error = "null string in group " + std::to_string(code);
                    return false;
                }
                g.kind = KindOfCode(code) == ValueKind::Handle ? ValueKind::Handle : ValueKind::String;
                g.SetText(rb->resval.rstring);
                break;
            case ValueKind::Real: g.kind = ValueKind::Real; g.real = rb->resval.rreal; break;
            case ValueKind::Int16: g.kind = ValueKind::Int16; g.integer = rb->resval.rint; break;
            case ValueKind::Int32:
            case ValueKind::Int64: g.kind = KindOfCode(code); g.integer = rb->resval.rlong; break;
            default:
                // On every failure return, out keeps the groups read so far, and error is set only
                // when the caller passed one.
                if (error) *error = "unknown group code " + std::to_string(code);
                return false;
            }
        }
        out->push_back(std::move(g));
    }
    if (angles == ListAngles::Object) {
        // Angles are converted only after the whole list is read, because group 0 may fix the
        // type; the caller's type is used when the list has none.
        const std::string objectType = ListType(*out, type);
        AnglesToDegrees(objectType, out);
        // With no stored groups, the degrees stay as AnglesToDegrees computed them.
        if (stored) KeepStoredForm(objectType, *stored, out);
    }
    return true;
}

}  // namespace torvel
