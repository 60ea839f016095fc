/*
 * Gives each group code the kind of value it carries, and stores a group's text either inline or
 * on the heap. It also upper-cases ASCII without splitting double-byte characters, compares
 * groups, and looks up the first group of a code with typed accessors that fall back when the code
 * is absent.
 */
#include "database/group.h"

namespace torvel {

// Codes in no listed range, such as 80 to 89, 150 to 159 or 1072 and above, give None, which a
// selection filter refuses to test. Point codes give Real here; IsPointCode tells them apart.
ValueKind KindOfCode(int code) {
    if (code == -1 || code == -2) return ValueKind::Handle;  // entity names
    if (code == -3) return ValueKind::None;                   // extended-data marker
    if (code == -4 || code == -5 || code == -6) return ValueKind::String;
    if (code >= 0 && code <= 9) return (code == 5) ? ValueKind::Handle : ValueKind::String;
    if (code >= 10 && code <= 59) return ValueKind::Real;     // 10-18 points, see IsPointCode
    if (code >= 60 && code <= 79) return ValueKind::Int16;
    if (code >= 90 && code <= 99) return ValueKind::Int32;
    if (code == 100 || code == 101 || code == 102) return ValueKind::String;
    if (code == 105) return ValueKind::Handle;
    if (code >= 110 && code <= 149) return ValueKind::Real;
    if (code >= 160 && code <= 169) return ValueKind::Int64;
    if (code >= 170 && code <= 179) return ValueKind::Int16;
    if (code >= 210 && code <= 239) return ValueKind::Real;
    if (code >= 270 && code <= 289) return ValueKind::Int16;
    if (code >= 290 && code <= 299) return ValueKind::Int16;  // booleans
    if (code >= 300 && code <= 309) return ValueKind::String;
    if (code >= 310 && code <= 319) return ValueKind::Binary;
    if (code >= 320 && code <= 369) return ValueKind::Handle;
    if (code >= 370 && code <= 389) return ValueKind::Int16;
    if (code >= 390 && code <= 399) return ValueKind::Handle;
    if (code >= 400 && code <= 409) return ValueKind::Int16;
    if (code >= 410 && code <= 419) return ValueKind::String;
    if (code >= 420 && code <= 429) return ValueKind::Int32;
    if (code >= 430 && code <= 439) return ValueKind::String;
    if (code >= 440 && code <= 459) return ValueKind::Int32;
    if (code >= 460 && code <= 469) return ValueKind::Real;
    if (code >= 470 && code <= 479) return ValueKind::String;
    if (code >= 480 && code <= 481) return ValueKind::Handle;
    if (code == 999) return ValueKind::String;
    if (code >= 1000 && code <= 1003) return ValueKind::String;  // 1003 layer name
    if (code == 1004) return ValueKind::Binary;
    if (code == 1005) return ValueKind::Handle;
    if (code >= 1006 && code <= 1009) return ValueKind::String;
    if (code >= 1010 && code <= 1059) return ValueKind::Real;
    if (code >= 1060 && code <= 1070) return ValueKind::Int16;
    if (code == 1071) return ValueKind::Int32;
    return ValueKind::None;
}

std::string UpperAscii(std::string s) {
    // a double-byte character (lead byte 0x81-0xFE) is stepped over whole:
    // its trail byte may look like a lower-case letter
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = (unsigned char)s[i];
        // A lead byte that is the last byte of the string has no trail, so it is treated as a
        // single byte.
        if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) { ++i; continue; }
        if (c >= 'a' && c <= 'z') s[i] = char(c - 'a' + 'A');
    }
    return s;
}

bool IsPointCode(int code) {
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 ||
           (code >= 1010 && code <= 1013);
}

// TakeText chooses where the copy is stored.
void Group::SetText(std::string_view s) {
    if (textStore_ != NoText) {
        // s may lie in this group's own text: copy it before letting go
        std::string copy(s);
        ReleaseText();
        TakeText(copy);
        return;
    }
    TakeText(s);
}

// Expects the group to hold no text, since it overwrites the storage without releasing it. A text
// exactly kInline bytes long still fits inline.
void Group::TakeText(std::string_view s) {
    if (s.size() <= kInline) {
        std::memcpy(inlineText_, s.data(), s.size());
        inlineSize_ = uint8_t(s.size());
        textStore_ = InlineText;
    } else {
        heapText_.bytes = new char[s.size()];
        std::memcpy(heapText_.bytes, s.data(), s.size());
        heapText_.size = s.size();
        textStore_ = HeapText;
    }
}

// Reals are compared exactly here, unlike the filter's tolerance; binary data is compared by its
// bytes.
bool Group::operator==(const Group &o) const {
    if (code != o.code || kind != o.kind) return false;
    switch (kind) {
    case ValueKind::String:
    case ValueKind::Handle:
    case ValueKind::Binary: return Text() == o.Text();
    case ValueKind::Real: return real == o.real;
    case ValueKind::Point: return point == o.point;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64: return integer == o.integer;
    case ValueKind::None: return true;
    }
    return false;
}

// Only the first group of the code is returned, and later ones are ignored.
const Group *FindGroup(const GroupList &list, int code) {
    for (const Group &g : list)
        if (g.code == code) return &g;
    return nullptr;
}

Group *FindGroup(GroupList &list, int code) {
    for (Group &g : list)
        if (g.code == code) return &g;
    return nullptr;
}

std::string GroupString(const GroupList &list, int code, const std::string &fallback) {
    const Group *g = FindGroup(list, code);
    return g ? g->TextString() : fallback;
}

// A number of another kind, or a text, reads as 0.
int64_t GroupInt(const GroupList &list, int code, int64_t fallback) {
    const Group *g = FindGroup(list, code);
    if (!g) return fallback;
    // A group that is present but holds text gives 0, not the fallback.
    if (g->HoldsText()) return 0;
    return g->kind == ValueKind::Real || g->kind == ValueKind::Point ? 0 : g->integer;
}

double GroupReal(const GroupList &list, int code, double fallback) {
    const Group *g = FindGroup(list, code);
    if (!g) return fallback;
    if (g->HoldsText()) return 0;
    bool integer = g->kind == ValueKind::Int16 || g->kind == ValueKind::Int32 || g->kind == ValueKind::Int64;
    // An integer-kind group gives 0 rather than its value, so a group 40 stored as Int16 reads as
    // 0.
    return integer || g->kind == ValueKind::Point ? 0 : g->real;
}

}  // namespace torvel
