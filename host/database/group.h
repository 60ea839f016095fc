// One drawing-exchange group: a group code and its value. Objects, table
// records, filters and extended data are all kept as vectors of these, in the
// same shape the API hands out (a point is one group with three coordinates).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace torvel {

enum class ValueKind : uint8_t { String, Real, Point, Int16, Int32, Int64, Handle, Binary, None };

// What kind of value a group code carries, by the drawing-exchange ranges.
ValueKind KindOfCode(int code);

// True for the codes whose x coordinate stands for a whole point
// (10-18, 110-112, 210, 1010-1013).
bool IsPointCode(int code);

// A drawing holds millions of these: the numbers share their storage (the
// kind tells which one the group holds; a new group has them all 0), and a
// short text stays inside the string.
struct Group {
    int code = 0;
    ValueKind kind = ValueKind::None;
    uint8_t fileDims = 0;                   // Point read from a file: 2 or 3 coordinates it had there; 0 otherwise
    union {
        std::array<double, 3> point{0, 0, 0};   // Point
        double real;                            // Real (a point's x)
        int64_t integer;                        // Int16, Int32, Int64
    };
    std::string text;                       // String, Handle (hex), Binary (raw bytes)

    static Group Str(int code, std::string s) {
        Group g; g.code = code; g.kind = ValueKind::String; g.text = std::move(s); return g;
    }
    static Group Real(int code, double v) {
        Group g; g.code = code; g.kind = ValueKind::Real; g.real = v; return g;
    }
    static Group Pt(int code, double x, double y, double z = 0) {
        Group g; g.code = code; g.kind = ValueKind::Point; g.point = {x, y, z}; return g;
    }
    static Group Int(int code, int64_t v) {
        Group g; g.code = code; g.kind = KindOfCode(code); g.integer = v;
        if (g.kind != ValueKind::Int16 && g.kind != ValueKind::Int32 && g.kind != ValueKind::Int64)
            g.kind = ValueKind::Int16;
        return g;
    }
    static Group Hnd(int code, std::string hex) {
        Group g; g.code = code; g.kind = ValueKind::Handle; g.text = std::move(hex); return g;
    }
    bool operator==(const Group &o) const;
    bool operator!=(const Group &o) const { return !(*this == o); }
};

using GroupList = std::vector<Group>;

// ASCII letters to upper case; other bytes (double-byte text) unchanged.
std::string UpperAscii(std::string s);

// First group with this code, or null.
const Group *FindGroup(const GroupList &list, int code);
Group *FindGroup(GroupList &list, int code);
std::string GroupString(const GroupList &list, int code, const std::string &fallback = "");
int64_t GroupInt(const GroupList &list, int code, int64_t fallback = 0);
double GroupReal(const GroupList &list, int code, double fallback = 0);

}  // namespace torvel
