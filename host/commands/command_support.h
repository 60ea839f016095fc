// Small helpers shared by the layer, purge, property, view and dimension
// commands: option keywords as the command line abbreviates them, name lists
// with wildcards for table records, the current user coordinate system and
// changes of single groups in an entity's list.
#pragma once

#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "api/host.h"
#include "api/conversions.h"
#include "api/wildcard.h"
#include "database/database.h"
#include "geometry/transform.h"

namespace torvel {
namespace cmd {

// One option of a prompt: its full name and how many of its first letters
// must be typed at least ("LOck" is {"LOCK", 2}).
struct Option {
    const char *name;
    size_t least;
};

// Index of the option that `input` selects, or -1. Case and a leading "_"
// do not matter; an answer typed whole wins over an abbreviation.
inline int MatchOption(const std::string &input, std::initializer_list<Option> options) {
    std::string u = UpperAscii(input);
    while (!u.empty() && (u[0] == '_' || u[0] == ' ')) u.erase(0, 1);
    while (!u.empty() && u.back() == ' ') u.pop_back();
    if (u.empty()) return -1;
    int i = 0;
    for (const Option &o : options) {
        if (u == o.name) return i;
        ++i;
    }
    i = 0;
    for (const Option &o : options) {
        std::string full = o.name;
        if (u.size() >= o.least && u.size() <= full.size() && full.compare(0, u.size(), u) == 0) return i;
        ++i;
    }
    return -1;
}

// The elements of a comma list; a comma after the backquote escape and the
// bytes of double-byte characters do not split.
inline std::vector<std::string> SplitNameList(const std::string &list) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < list.size();) {
        size_t n = CharLengthAt(list, i);
        if (n == 1 && list[i] == '`' && i + 1 < list.size()) {
            size_t m = CharLengthAt(list, i + 1);
            cur.append(list, i, 1 + m);
            i += 1 + m;
            continue;
        }
        if (n == 1 && list[i] == ',') {
            out.push_back(Trim(cur));
            cur.clear();
            ++i;
            continue;
        }
        cur.append(list, i, n);
        i += n;
    }
    out.push_back(Trim(cur));
    std::vector<std::string> kept;
    for (auto &s : out)
        if (!s.empty()) kept.push_back(s);
    return kept;
}

inline bool HasWildcard(const std::string &s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = CharLengthAt(s, i);
        if (n == 1 && std::string("*?#@.[~`").find(s[i]) != std::string::npos) return true;
        i += n;
    }
    return false;
}

// The live records of `table` that a name list names: an element that is a
// record's name takes that record, any other element is a wildcard pattern.
// Elements that name nothing go to `unmatched`. Records in table order.
inline std::vector<ObjectId> MatchRecords(const Database &db, const std::string &table, const std::string &list,
                                          std::vector<std::string> *unmatched = nullptr) {
    std::vector<ObjectId> found;
    const SymbolTable *t = db.Table(table);
    if (!t) return found;
    std::unordered_set<ObjectId> chosen;   // `*` over 100,000 layers stays linear
    auto add = [&](ObjectId id) {
        if (chosen.insert(id).second) found.push_back(id);
    };
    for (const std::string &element : SplitNameList(list)) {
        if (ObjectId exact = db.FindRecord(table, element)) {
            add(exact);
            continue;
        }
        bool any = false;
        if (HasWildcard(element))
            for (ObjectId id : t->records) {
                const DbObject *r = db.Get(id);
                if (!r || r->erased) continue;
                if (WcMatch(GroupString(r->groups, 2), element)) {
                    add(id);
                    any = true;
                }
            }
        if (!any && unmatched) unmatched->push_back(element);
    }
    std::vector<ObjectId> ordered;
    for (ObjectId id : t->records)
        if (chosen.count(id)) ordered.push_back(id);
    return ordered;
}

// The current user coordinate system in world terms.
struct Ucs {
    Vec3 origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Vec3 ToWorld(const Vec3 &p) const { return origin + x * p.x + y * p.y + z * p.z; }
    Vec3 VectorToWorld(const Vec3 &v) const { return x * v.x + y * v.y + z * v.z; }
    Vec3 FromWorld(const Vec3 &w) const {
        Vec3 d = w - origin;
        return Vec3(Dot(d, x), Dot(d, y), Dot(d, z));
    }
    bool IsWorld() const {
        return origin.x == 0 && origin.y == 0 && origin.z == 0 && x.x == 1 && x.y == 0 && x.z == 0 && y.x == 0 &&
               y.y == 1 && y.z == 0;
    }
};

inline Ucs CurrentUcs() {
    Host &h = Host::Get();
    Group org, xd, yd;
    Ucs u;
    if (h.GetVar("UCSORG", &org)) u.origin = Vec3(org.point);
    if (h.GetVar("UCSXDIR", &xd)) u.x = Normalized(Vec3(xd.point), Vec3(1, 0, 0));
    if (h.GetVar("UCSYDIR", &yd)) u.y = Normalized(Vec3(yd.point), Vec3(0, 1, 0));
    u.z = Normalized(Cross(u.x, u.y));
    return u;
}

// Sets group `code` of an entity's list: the first such group takes the
// value; a missing one goes after the layer (group 8), where the common
// entity properties stand. `remove` takes the group out instead.
inline void SetEntityGroup(GroupList &groups, const Group &value, bool remove = false) {
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code == value.code) {
            if (remove) groups.erase(groups.begin() + long(i));
            else groups[i] = value;
            return;
        }
    }
    if (remove) return;
    size_t at = groups.size();
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].code == 8) {
            at = i + 1;
            break;
        }
    groups.insert(groups.begin() + long(at), value);
}

}  // namespace cmd
}  // namespace torvel
