/*
 * Compiles a selection-filter group list into a flat tree of nodes and tests objects against it.
 * Compile walks the list once, keeping a stack of open -4 operators; each new node is appended to
 * nodes_ and linked by index into the children of the innermost open operator. Node 0 is the
 * implicit top-level AND. Matches then evaluates recursively from node 0. Strings are matched with
 * WcMatch, numbers with a relative tolerance, and missing groups fall back to drawing-exchange
 * defaults.
 */
#include "database/filter.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "api/wildcard.h"

namespace torvel {

namespace {

// Both the plain group and the group after an operator are rewritten from this code to 0 before
// being stored.
constexpr int kRtDxf0 = 5020;

bool IsInteger(ValueKind k) { return k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64; }
bool IsNumber(ValueKind k) { return IsInteger(k) || k == ValueKind::Real; }
// Handles count as text, so handle groups are compared by wildcard pattern like strings.
bool IsText(ValueKind k) { return k == ValueKind::String || k == ValueKind::Handle; }

// Integer kinds are widened to double so that mixed integer and real groups can be compared
// through one routine.
double NumberOf(const Group &g) { return IsInteger(g.kind) ? static_cast<double>(g.integer) : g.real; }

// Only spaces and tabs are removed; an all-blank string gives an empty one.
std::string Trim(const std::string &s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// The tolerance is relative and never smaller than 1e-10. For a=1e6 and b=1e6+1e-5 the scale is
// 1e6, so the tolerance is 1e-4 and they are equal; for a=0.5 and b=0.5+5e-11 the scale is 1 and
// they are also equal.
bool NearlyEqual(double a, double b) {
    double scale = std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= 1e-10 * scale;
}

// The drawing-exchange default of a group that an object may leave out.
bool DefaultGroup(int code, Group *out) {
    // EvalTest calls this only for codes below 1000 that are absent from the object.
    switch (code) {
    case 62: *out = Group::Int(62, 256); return true;
    case 6: *out = Group::Str(6, "BYLAYER"); return true;
    case 67: *out = Group::Int(67, 0); return true;
    case 48: *out = Group::Real(48, 1.0); return true;
    case 60: *out = Group::Int(60, 0); return true;
    default: return false;
    }
}

std::string Describe(const Group &g) { return "group " + std::to_string(g.code); }

}  // namespace

bool SelectionFilter::Compile(const GroupList &filter, std::string *error) {
    // On failure, fail empties nodes_ again, so Matches on a filter that failed to compile always
    // gives false.
    nodes_.clear();
    nodes_.emplace_back();  // top-level AND
    auto fail = [&](const std::string &message) {
        nodes_.clear();
        if (error) *error = message;
        return false;
    };
    struct Open {
        int node;
        std::string name;  // "AND", "OR", "NOT", "XOR"
    };
    // The stack always keeps the root entry; a size of 1 means no operator is open.
    std::vector<Open> open{{0, ""}};
    // Children are stored as indices rather than pointers, because push_back can reallocate
    // nodes_.
    auto add = [&](Node node) {
        nodes_.push_back(std::move(node));
        int index = static_cast<int>(nodes_.size()) - 1;
        nodes_[static_cast<std::size_t>(open.back().node)].children.push_back(index);
    };
    // Matching is exact against trimmed, upper-cased text; "/=" and "<>" are synonyms of "!=".
    auto parseOp = [](const std::string &text, Op *op) {
        static const std::pair<const char *, Op> table[] = {
            {"=", Op::Eq},  {"!=", Op::Ne}, {"/=", Op::Ne}, {"<>", Op::Ne}, {"<", Op::Lt},       {"<=", Op::Le},
            {">", Op::Gt},  {">=", Op::Ge}, {"*", Op::Any}, {"&", Op::BitAny}, {"&=", Op::BitAll}};
        for (const auto &entry : table)
            if (text == entry.first) {
                *op = entry.second;
                return true;
            }
        return false;
    };

    for (std::size_t i = 0; i < filter.size(); ++i) {
        // Taken as a copy so that code 5020 can be rewritten without touching the caller's list.
        Group g = filter[i];
        if (g.code == kRtDxf0) g.code = 0;

        if (g.code == -3) {
            Node node;
            node.kind = Kind::Apps;
            while (i + 1 < filter.size() && filter[i + 1].code == 1001) node.apps.push_back(filter[++i].TextString());
            if (node.apps.empty()) return fail("extended data test (-3) without an application name");
            add(std::move(node));
            continue;
        }

        // A bare group becomes a Test whose operators stay at their default Eq.
        if (g.code != -4) {
            if (g.kind == ValueKind::None || g.kind == ValueKind::Binary)
                return fail(Describe(g) + " cannot be tested");
            Node node;
            node.kind = Kind::Test;
            node.value = g;
            add(std::move(node));
            continue;
        }

        // Trimmed and upper-cased, so " <and " opens an AND.
        std::string text = UpperAscii(Trim(g.TextString()));
        if (text == "<AND" || text == "<OR" || text == "<NOT" || text == "<XOR") {
            Node node;
            node.kind = text == "<AND" ? Kind::And : text == "<OR" ? Kind::Or : text == "<NOT" ? Kind::Not : Kind::Xor;
            add(std::move(node));
            // The name is stored without '<', such as "OR" for "<OR", so that it compares with
            // "OR>" minus its '>'.
            open.push_back({static_cast<int>(nodes_.size()) - 1, text.substr(1)});
            continue;
        }
        if (text == "AND>" || text == "OR>" || text == "NOT>" || text == "XOR>") {
            std::string name = text.substr(0, text.size() - 1);
            if (open.size() == 1) return fail("\"" + g.TextString() + "\" without \"<" + name + "\"");
            if (open.back().name != name)
                return fail("\"" + g.TextString() + "\" closes \"<" + open.back().name + "\"");
            const Node &node = nodes_[static_cast<std::size_t>(open.back().node)];
            // Operand counts are checked only at the close; a nested operator counts as one
            // operand.
            if (node.kind == Kind::Not && node.children.size() != 1)
                return fail("\"<NOT\" needs exactly one operand");
            if (node.kind == Kind::Xor && node.children.size() != 2)
                return fail("\"<XOR\" needs exactly two operands");
            open.pop_back();
            continue;
        }

        // A test operator for the next group.
        std::vector<std::string> parts;
        // Splits on commas: "<,>,*" gives "<", ">" and "*". An empty part, from a trailing comma
        // or an empty text, later fails parseOp.
        for (std::size_t start = 0;;) {
            std::size_t comma = text.find(',', start);
            parts.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        Node node;
        node.kind = Kind::Test;
        if (parts.size() > 3) return fail("unknown operator \"" + g.TextString() + "\"");
        for (std::size_t k = 0; k < parts.size(); ++k)
            if (!parseOp(parts[k], &node.ops[k])) return fail("unknown operator \"" + g.TextString() + "\"");
        // The operand must exist and must not itself be an operator or an extended-data marker.
        if (i + 1 >= filter.size() || filter[i + 1].code == -4 || filter[i + 1].code == -3)
            return fail("operator \"" + g.TextString() + "\" is not followed by a group to test");
        // The operand group is consumed here, so the loop does not see it again as a plain test.
        node.value = filter[++i];
        if (node.value.code == kRtDxf0) node.value.code = 0;
        const ValueKind kind = node.value.kind;
        if (kind == ValueKind::None || kind == ValueKind::Binary)
            return fail(Describe(node.value) + " cannot be tested");
        if (parts.size() > 1 && kind != ValueKind::Point)
            return fail("operator \"" + g.TextString() + "\" needs a point");
        if (kind == ValueKind::Point) {
            // One operator is copied to all three coordinates (">" gives >,>,>); two leave the
            // third passing anything ("<,>" gives <,>,*).
            if (parts.size() == 1) node.ops[1] = node.ops[2] = node.ops[0];
            if (parts.size() == 2) node.ops[2] = Op::Any;
        }
        // For a non-point the last two operators stay Eq, so only the first can trigger this
        // check.
        for (Op op : node.ops)
            if ((op == Op::BitAny || op == Op::BitAll) && !IsInteger(kind))
                return fail("bitwise operator \"" + g.TextString() + "\" on " + Describe(node.value) + ", not an integer");
        add(std::move(node));
    }
    // The message names the innermost operator still open.
    if (open.size() != 1) return fail("\"<" + open.back().name + "\" is not closed");
    return true;
}

bool SelectionFilter::Matches(const GroupList &entity, const GroupList &xdata) const {
    return !nodes_.empty() && Eval(0, entity, xdata);
}

// An empty AND gives true and an empty OR gives false. Compile guarantees the child counts that
// NOT and XOR index.
bool SelectionFilter::Eval(int index, const GroupList &entity, const GroupList &xdata) const {
    const Node &node = nodes_[static_cast<std::size_t>(index)];
    switch (node.kind) {
    case Kind::And:
        for (int c : node.children)
            if (!Eval(c, entity, xdata)) return false;
        return true;
    case Kind::Or:
        for (int c : node.children)
            if (Eval(c, entity, xdata)) return true;
        return false;
    case Kind::Not: return !Eval(node.children[0], entity, xdata);
    case Kind::Xor: return Eval(node.children[0], entity, xdata) != Eval(node.children[1], entity, xdata);
    case Kind::Test: return EvalTest(node, entity, xdata);
    case Kind::Apps:
        // Every pattern must match at least one 1001 application name in xdata.
        for (const std::string &pattern : node.apps) {
            bool found = false;
            for (const Group &g : xdata)
                if (g.code == 1001 && WcMatch(g.TextString(), pattern)) {
                    found = true;
                    break;
                }
            if (!found) return false;
        }
        return true;
    }
    // Reached only for a kind that no case handles.
    return false;
}

namespace {

// After ASCII upper-casing the comparison is by bytes, so double-byte characters order by their
// raw bytes.
int CompareText(const std::string &a, const std::string &b) {
    std::string ua = UpperAscii(a), ub = UpperAscii(b);
    return ua < ub ? -1 : (ua == ub ? 0 : 1);
}

}  // namespace

bool SelectionFilter::EvalTest(const Node &node, const GroupList &entity, const GroupList &xdata) const {
    const Group &want = node.value;
    auto test = [&](const Group &have) -> bool {
        // A text test against a group that is not text fails whatever the operator, "*" included.
        if (IsText(want.kind)) {
            if (!IsText(have.kind)) return false;
            switch (node.ops[0]) {
            case Op::Eq: return WcMatch(have.TextString(), want.TextString());
            case Op::Ne: return !WcMatch(have.TextString(), want.TextString());
            case Op::Any: return true;
            case Op::Lt: return CompareText(have.TextString(), want.TextString()) < 0;
            case Op::Le: return CompareText(have.TextString(), want.TextString()) <= 0;
            case Op::Gt: return CompareText(have.TextString(), want.TextString()) > 0;
            case Op::Ge: return CompareText(have.TextString(), want.TextString()) >= 0;
            default: return false;
            }
        }
        // "<" and ">" are strict with no tolerance; "<=" and ">=" also accept values within
        // NearlyEqual, so 1.00000000000001 <= 1 holds.
        auto relate = [](Op op, double a, double b) {
            switch (op) {
            case Op::Eq: return NearlyEqual(a, b);
            case Op::Ne: return !NearlyEqual(a, b);
            case Op::Lt: return a < b;
            case Op::Le: return a <= b || NearlyEqual(a, b);
            case Op::Gt: return a > b;
            case Op::Ge: return a >= b || NearlyEqual(a, b);
            case Op::Any: return true;
            default: return false;
            }
        };
        if (want.kind == ValueKind::Point) {
            if (have.kind != ValueKind::Point) return false;
            for (int k = 0; k < 3; ++k)
                if (!relate(node.ops[k], have.point[static_cast<std::size_t>(k)], want.point[static_cast<std::size_t>(k)]))
                    return false;
            return true;
        }
        if (!IsNumber(have.kind)) return false;
        // With want 5 (binary 101): have 7 masks to 5, so both "&" and "&=" pass; have 4 masks to
        // 4, so "&" passes and "&=" fails.
        if (node.ops[0] == Op::BitAny || node.ops[0] == Op::BitAll) {
            if (!IsInteger(have.kind)) return false;
            std::int64_t masked = have.integer & want.integer;
            return node.ops[0] == Op::BitAny ? masked != 0 : masked == want.integer;
        }
        // Both integers are compared exactly as int64, which avoids losing precision beyond 2^53
        // through double. The default branch is "*".
        if (IsInteger(have.kind) && IsInteger(want.kind)) {
            std::int64_t a = have.integer, b = want.integer;
            switch (node.ops[0]) {
            case Op::Eq: return a == b;
            case Op::Ne: return a != b;
            case Op::Lt: return a < b;
            case Op::Le: return a <= b;
            case Op::Gt: return a > b;
            case Op::Ge: return a >= b;
            default: return true;
            }
        }
        return relate(node.ops[0], NumberOf(have), NumberOf(want));
    };

    // Codes 1000 and above are looked up in the extended data only.
    const GroupList &source = want.code >= 1000 ? xdata : entity;
    bool present = false;
    for (const Group &g : source) {
        if (g.code != want.code) continue;
        present = true;
        // One passing group among several of the same code, such as vertices, is enough.
        if (test(g)) return true;
    }
    Group fallback;
    // The default is used only when the code is absent altogether; a group that is present but
    // fails does not fall back.
    if (!present && want.code < 1000 && DefaultGroup(want.code, &fallback)) return test(fallback);
    return false;
}

// Each call compiles the filter again.
bool MatchesFilter(const GroupList &entity, const GroupList &xdata, const GroupList &filter, std::string *error) {
    SelectionFilter compiled;
    if (!compiled.Compile(filter, error)) return false;
    return compiled.Matches(entity, xdata);
}

// Operators are ignored, so a type named inside "<NOT" still counts. Names compare exactly,
// without wildcards: "LINE, attrib" names "ATTRIB".
bool FilterNamesType(const GroupList &filter, const std::string &type) {
    const std::string wanted = UpperAscii(type);
    for (const Group &g : filter) {
        if ((g.code != 0 && g.code != kRtDxf0) || !IsText(g.kind)) continue;
        std::size_t from = 0;
        for (;;) {
            std::size_t comma = g.Text().find(',', from);
            std::string item = Trim(g.TextString().substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (UpperAscii(item) == wanted) return true;
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    return false;
}

}  // namespace torvel
