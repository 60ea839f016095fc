// One drawing-exchange group: a group code and its value. Objects, table
// records, filters and extended data are all kept as vectors of these, in the
// same shape the API hands out (a point is one group with three coordinates).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace torvel {

enum class ValueKind : uint8_t { String, Real, Point, Int16, Int32, Int64, Handle, Binary, None };

// What kind of value a group code carries, by the drawing-exchange ranges.
ValueKind KindOfCode(int code);

// True for the codes whose x coordinate stands for a whole point
// (10-18, 110-112, 210, 1010-1013).
bool IsPointCode(int code);

// A drawing holds millions of these, so a group is 32 bytes: the code, the
// kind, and one 24-byte value that is either the numbers (the kind tells which
// one; a new group has them all 0) or the text. A text of up to 24 bytes sits
// in the value itself, a longer one in its own allocation. Text() of a group
// holding numbers is empty; a group that holds text reads its numbers as 0
// only through GroupInt and GroupReal, so assign numbers to groups built for
// numbers (a new group, or one from Real, Pt or Int).
struct Group {
    int code = 0;
    ValueKind kind = ValueKind::None;
    uint8_t fileDims = 0;                   // Point read from a file: 2 or 3 coordinates it had there; 0 otherwise
private:
    enum : uint8_t { NoText, InlineText, HeapText };
    uint8_t textStore_ = NoText;
    uint8_t inlineSize_ = 0;
    static constexpr size_t kInline = 24;
public:
    union {
        std::array<double, 3> point{0, 0, 0};   // Point
        double real;                            // Real (a point's x)
        int64_t integer;                        // Int16, Int32, Int64
        char inlineText_[kInline];
        struct { char *bytes; size_t size; } heapText_;
    };

    Group() = default;
    Group(const Group &o) : code(o.code), kind(o.kind), fileDims(o.fileDims) { CopyValue(o); }
    Group(Group &&o) noexcept : code(o.code), kind(o.kind), fileDims(o.fileDims) { StealValue(o); }
    Group &operator=(const Group &o) {
        if (this != &o) { ReleaseText(); code = o.code; kind = o.kind; fileDims = o.fileDims; CopyValue(o); }
        return *this;
    }
    Group &operator=(Group &&o) noexcept {
        if (this != &o) { ReleaseText(); code = o.code; kind = o.kind; fileDims = o.fileDims; StealValue(o); }
        return *this;
    }
    ~Group() { ReleaseText(); }

    // String, Handle (hex), Binary (raw bytes); empty for a group of numbers.
    std::string_view Text() const {
        if (textStore_ == InlineText) return {inlineText_, inlineSize_};
        if (textStore_ == HeapText) return {heapText_.bytes, heapText_.size};
        return {};
    }
    std::string TextString() const { return std::string(Text()); }
    bool HoldsText() const { return textStore_ != NoText; }
    // Replaces the value with this text (the numbers read 0 no more).
    void SetText(std::string_view s);
    // Bytes the text holds outside the group.
    size_t HeapTextBytes() const { return textStore_ == HeapText ? heapText_.size : 0; }

    static Group Str(int code, std::string_view s) {
        Group g; g.code = code; g.kind = ValueKind::String; g.SetText(s); return g;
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
    static Group Hnd(int code, std::string_view hex) {
        Group g; g.code = code; g.kind = ValueKind::Handle; g.SetText(hex); return g;
    }
    bool operator==(const Group &o) const;
    bool operator!=(const Group &o) const { return !(*this == o); }

private:
    void TakeText(std::string_view s);   // the group holds no text
    void ReleaseText() {
        if (textStore_ == HeapText) delete[] heapText_.bytes;
        if (textStore_ != NoText) { textStore_ = NoText; point = {0, 0, 0}; }
    }
    void CopyValue(const Group &o) {
        textStore_ = o.textStore_;
        inlineSize_ = o.inlineSize_;
        if (o.textStore_ == HeapText) {
            textStore_ = NoText;
            TakeText(o.Text());
        } else {
            point = o.point;
        }
    }
    void StealValue(Group &o) {
        textStore_ = o.textStore_;
        inlineSize_ = o.inlineSize_;
        point = o.point;   // the whole value: numbers, inline text or the text's pointer
        o.textStore_ = NoText;
        o.point = {0, 0, 0};
    }
};
static_assert(sizeof(Group) == 32, "a group is 32 bytes");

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
