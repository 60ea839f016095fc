#include "api/host.h"
#include "commands/engine.h"
#include "database/text_codec.h"

#include <cstdlib>
#include <cstring>

namespace torvel {

// ---------------------------------------------------------------- sets

bool SelectionSet::Add(ObjectId id) {
    if (!id || index_.count(id)) return false;
    index_[id] = order_.size();
    order_.push_back(id);
    return true;
}

bool SelectionSet::Remove(ObjectId id) {
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    order_[it->second] = 0;
    index_.erase(it);
    ++holes_;
    return true;
}

void SelectionSet::Compact() {
    if (!holes_) return;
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
    Compact();
    return i < order_.size() ? order_[i] : 0;
}

std::vector<ObjectId> SelectionSet::Members() const {
    std::vector<ObjectId> out;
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
    strictMemory = std::getenv("TORVEL_STRICT_MEMORY") && std::strcmp(std::getenv("TORVEL_STRICT_MEMORY"), "0") != 0;
}

Host &Host::Get() {
    static Host host;
    return host;
}

void Host::SetDrawing(std::unique_ptr<Database> db) {
    db_ = std::move(db);
    undo = UndoLog();
    undo.readVariable = [this](const std::string &name, GroupList *value) {
        Group g;
        if (!vars.Get(name, &g)) return false;
        *value = {g};
        return true;
    };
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
}

void Host::NameOf(ObjectId id, sds_name out) const {
    out[0] = long(id);
    out[1] = id ? kEntityTag : 0;
}

ObjectId Host::IdOf(const sds_name name) const {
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
        std::string path = drawingPath.empty() ? std::string("Drawing1.dxf") : drawingPath;
        size_t slash = path.find_last_of("/\\");
        std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        *value = Group::Str(RTSTR, key == "DWGPREFIX" ? prefix : file);
        return true;
    }
    if (key == "VIEWDIR") {
        // the view looks down the world Z axis; the variable gives that
        // direction in the current user system
        Group xd, yd;
        vars.Get("UCSXDIR", &xd);
        vars.Get("UCSYDIR", &yd);
        const auto &x = xd.point, &y = yd.point;
        double zz = x[0] * y[1] - x[1] * y[0];
        *value = Group::Pt(RT3DPOINT, x[2], y[2], zz);
        return true;
    }
    return vars.Get(name, value);
}

SysVars::SetResult Host::SetVar(const std::string &name, const Group &value, bool force) {
    Group before;
    const SysVarDef *def = SysVars::Find(name);
    if (def && def->inDrawing && vars.Get(name, &before)) {
        SysVars::SetResult r = vars.Set(name, value, force);
        if (r == SysVars::SetResult::Ok && !(before == value)) {
            undo.RecordVariable(def->name, {before});
            if (std::string(def->name) == "TILEMODE") {
                // into a layout: on its paper; back to the model: its viewport
                Group now, cvport = Group::Int(70, 1);
                vars.Get("TILEMODE", &now);
                cvport.code = RTSHORT;
                if (now.integer != before.integer) {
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
    if (io) io->Write(bytes);
}

// ---------------------------------------------------------------- lists

static void HexToBytes(const std::string &hex, std::string *out) {
    out->clear();
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        auto nib = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return 0;
        };
        out->push_back(char(nib(hex[i]) * 16 + nib(hex[i + 1])));
    }
}

static std::string BytesToHex(const char *p, size_t n) {
    static const char *d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)p[i];
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

sds_resbuf *GroupsToList(const GroupList &groups, bool enamesForPointers) {
    Host &h = Host::Get();
    sds_resbuf *head = nullptr, *tail = nullptr;
    for (const Group &g : groups) {
        int type = g.code == 0 ? 0 : g.code;
        sds_resbuf *rb = sds_newrb(type);
        if (!rb) break;
        if (g.code == -3) {
            // marker only
        } else if (IsPointerCode(g.code) && enamesForPointers) {
            uint64_t handle = 0;
            ObjectId id = 0;
            if (g.kind == ValueKind::Handle && HexToHandle(g.Text(), &handle)) id = h.Db().ByHandle(handle);
            else if (g.kind == ValueKind::Int32 || g.kind == ValueKind::Int64) id = ObjectId(g.integer);
            h.NameOf(id, rb->resval.rlname);
        } else if (IsBinaryType(g.code)) {
            std::string bytes;
            HexToBytes(g.TextString(), &bytes);
            rb->resval.rbinary.clen = short(bytes.size());
            rb->resval.rbinary.buf = static_cast<char *>(sds_malloc(bytes.size() + 1));
            std::memcpy(rb->resval.rbinary.buf, bytes.data(), bytes.size());
        } else {
            switch (g.kind) {
            case ValueKind::String:
            case ValueKind::Handle: rb->resval.rstring = DupString(g.TextString()); break;
            case ValueKind::Real: rb->resval.rreal = g.real; break;
            case ValueKind::Point:
                for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = g.point[i];
                break;
            case ValueKind::Int16: rb->resval.rint = short(g.integer); break;
            case ValueKind::Int32:
            case ValueKind::Int64: rb->resval.rlong = long(g.integer); break;
            default:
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

// A plug-in's list back into groups. Group 0 may come as RTDXF0. Names in
// pointer groups turn back into handles.
bool ListToGroups(const sds_resbuf *list, GroupList *out, std::string *error) {
    Host &h = Host::Get();
    out->clear();
    int guard = 0;
    for (const sds_resbuf *rb = list; rb; rb = rb->rbnext) {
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
            ObjectId id = h.IdOf(rb->resval.rlname);
            const DbObject *o = h.Db().Get(id);
            g.SetText(o ? HandleToHex(o->handle) : "0");
        } else if (IsBinaryType(code)) {
            g.kind = ValueKind::Binary;
            int n = rb->resval.rbinary.clen;
            if (n < 0 || (n > 0 && !rb->resval.rbinary.buf)) {
                if (error) *error = "bad binary group";
                return false;
            }
            g.SetText(BytesToHex(rb->resval.rbinary.buf, size_t(n)));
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
                if (error) *error = "unknown group code " + std::to_string(code);
                return false;
            }
        }
        out->push_back(std::move(g));
    }
    return true;
}

}  // namespace torvel
