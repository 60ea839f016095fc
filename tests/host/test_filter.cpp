// Selection filters against a small set of objects.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/filter.h"

using namespace torvel;

namespace {

// Entity groups and extended data are kept apart because Matches takes them as two separate lists.
struct Object {
    std::string name;
    GroupList groups;
    GroupList xdata;
};

// Short group builders; Op makes a code -4 operator group.
Group S(int code, const char *s) { return Group::Str(code, s); }
Group I(int code, int64_t v) { return Group::Int(code, v); }
Group R(int code, double v) { return Group::Real(code, v); }
Group P(int code, double x, double y, double z = 0) { return Group::Pt(code, x, y, z); }
Group Op(const char *op) { return S(-4, op); }

// Only circle (1) and lwpoly (3) have a 62, only text has a 6, and none has a 67. The POLYLINE
// flags are 1, 9 and 64.
class FilterTest : public ::testing::Test {
protected:
    std::vector<Object> objects{
        {"line", {S(0, "LINE"), S(8, "Walls"), P(10, 0, 0), P(11, 10, 5)}, {S(1001, "ACAD"), S(1000, "y")}},
        {"circle", {S(0, "CIRCLE"), S(8, "Doors"), I(62, 1), P(10, 5, 5), R(40, 2.5)}, {S(1001, "KVR"), S(1000, "x")}},
        {"pline", {S(0, "POLYLINE"), S(8, "0"), I(70, 1)}, {}},
        {"pline3d", {S(0, "POLYLINE"), S(8, "0"), I(70, 9)}, {}},
        {"pface", {S(0, "POLYLINE"), S(8, "0"), I(70, 64)}, {}},
        {"text", {S(0, "TEXT"), S(8, "Notes"), S(1, "hello"), S(6, "DASHED"), P(10, 2, -3)}, {}},
        {"lwpoly", {S(0, "LWPOLYLINE"), S(8, "0"), I(62, 3), P(10, 0, 0), P(10, 20, 20)}, {}},
    };

    // Compiles once per call and reports a compile failure, with its error, as a test failure. The
    // result is the names of the matching objects.
    std::set<std::string> Select(const GroupList &filter) {
        SelectionFilter f;
        std::string error;
        EXPECT_TRUE(f.Compile(filter, &error)) << error;
        std::set<std::string> out;
        for (const Object &o : objects)
            if (f.Matches(o.groups, o.xdata)) out.insert(o.name);
        return out;
    }
};

using Names = std::set<std::string>;
const Names kAll{"line", "circle", "pline", "pline3d", "pface", "text", "lwpoly"};

}  // namespace

// Names and layers match regardless of case, with comma alternatives and wildcards. A group the
// object lacks takes its default: 67 counts as 0 on every object, and 62 256 matches everything
// except circle and lwpoly. An empty filter matches all.
TEST_F(FilterTest, PlainGroupsWildcardsAndDefaults) {
    EXPECT_EQ(Names({"line"}), Select({S(0, "LINE")}));
    EXPECT_EQ(Names({"line", "circle"}), Select({S(0, "line,circle")}));
    EXPECT_EQ(Names({"pline", "pline3d", "pface"}), Select({S(0, "POLYLINE")}));
    EXPECT_EQ(Names({"pline", "pline3d", "pface", "lwpoly"}), Select({S(0, "*POLY*")}));
    EXPECT_EQ(Names({"line"}), Select({S(0, "LINE"), S(8, "walls")}));
    EXPECT_EQ(Names(), Select({S(0, "LINE"), S(8, "Doors")}));
    // colour and linetype default to BYLAYER when the object leaves them out
    EXPECT_EQ(Names({"line", "pline", "pline3d", "pface", "text"}), Select({I(62, 256)}));
    EXPECT_EQ(Names({"line", "circle", "pline", "pline3d", "pface", "lwpoly"}), Select({S(6, "BYLAYER")}));
    EXPECT_EQ(kAll, Select({I(67, 0)}));
    EXPECT_EQ(kAll, Select({}));
    // a real given for an integer group compares by value
    EXPECT_EQ(Names({"circle"}), Select({R(62, 1.0)}));
    // one vertex of several is enough
    EXPECT_EQ(Names({"lwpoly"}), Select({P(10, 20, 20)}));
    // type given as RTDXF0
    EXPECT_EQ(Names({"text"}), Select({S(5020, "TEXT")}));
}

// Operator names ignore case. XOR keeps line, which matches the type but not 62 1, and drops
// circle, which matches both. An empty OR matches nothing, while an empty AND matches everything.
TEST_F(FilterTest, LogicalOperatorsNest) {
    EXPECT_EQ(Names({"circle", "text"}), Select({Op("<OR"), S(0, "TEXT"), S(8, "DOORS"), Op("OR>")}));
    EXPECT_EQ(Names({"circle", "text"}),
              Select({Op("<or"), Op("<and"), S(0, "CIRCLE"), S(8, "Doors"), Op("and>"), Op("<AND"), S(0, "TEXT"),
                      S(6, "DASH*"), Op("AND>"), Op("or>")}));
    EXPECT_EQ(Names({"line"}), Select({Op("<XOR"), S(0, "LINE,CIRCLE"), I(62, 1), Op("XOR>")}));
    EXPECT_EQ(Names({"pline", "pline3d", "pface", "text", "lwpoly"}),
              Select({Op("<NOT"), S(0, "LINE,CIRCLE"), Op("NOT>")}));
    EXPECT_EQ(Names(), Select({Op("<OR"), Op("OR>")}));
    EXPECT_EQ(kAll, Select({Op("<AND"), Op("AND>")}));
}

// 112 is 16 | 32 | 64. "&" passes when any of those bits is set, so pface (64) drops out, while
// pline3d (9 = 8 | 1) stays in.
TEST_F(FilterTest, BoundaryFilterOfNestedTrim) {
    // Everything a trim boundary may be, polylines only when they are not
    // 3D polylines, polygon meshes or polyface meshes (flags 16, 32, 64).
    GroupList filter{Op("<OR"),       S(0, "TEXT"),    S(0, "MTEXT"),  S(0, "TOLERANCE"), S(0, "ARC"),
                     S(0, "CIRCLE"),  S(0, "LINE"),    S(0, "LWPOLYLINE"), Op("<AND"),    S(0, "POLYLINE"),
                     Op("<NOT"),      Op("&"),         I(70, 112),     Op("NOT>"),        Op("AND>"),
                     S(0, "ELLIPSE"), S(0, "SPLINE"),  S(0, "LEADER"), S(0, "REGION"),    S(0, "IMAGE"),
                     S(0, "HATCH"),   S(0, "MLINE"),   Op("OR>")};
    EXPECT_EQ(Names({"line", "circle", "pline", "pline3d", "text", "lwpoly"}), Select(filter));
}

// "*" only needs the group to be present, so only circle has a 40. For "<" 3 only circle (1)
// qualifies, and "<=" adds lwpoly (3). "&=" 9 needs all bits of 9, which pline (1) lacks. Strings
// compare without case: Doors and 0 sort below "m", but Notes and Walls do not, although
// upper-case N and W would sort below "m" in byte order.
TEST_F(FilterTest, RelationalAndBitwiseTests) {
    EXPECT_EQ(Names({"circle"}), Select({Op(">="), R(40, 2.5)}));
    EXPECT_EQ(Names(), Select({Op("<"), R(40, 2.5)}));
    EXPECT_EQ(Names({"circle"}), Select({Op("*"), R(40, 0)}));
    EXPECT_EQ(Names({"circle", "lwpoly"}), Select({Op("!="), I(62, 256)}));
    EXPECT_EQ(Names({"circle", "lwpoly"}), Select({Op("/="), I(62, 256)}));
    EXPECT_EQ(Names({"circle", "lwpoly"}), Select({Op("<>"), I(62, 256)}));
    EXPECT_EQ(Names({"circle"}), Select({Op("<"), I(62, 3)}));
    EXPECT_EQ(Names({"circle", "lwpoly"}), Select({Op("<="), I(62, 3)}));
    EXPECT_EQ(Names({"pface"}), Select({Op(">"), I(70, 9)}));
    EXPECT_EQ(Names({"pline", "pline3d"}), Select({Op("&"), I(70, 1)}));
    EXPECT_EQ(Names({"pline3d"}), Select({Op("&="), I(70, 9)}));
    EXPECT_EQ(Names({"line", "circle", "pline", "pline3d", "pface", "lwpoly"}), Select({Op("!="), S(8, "notes")}));
    EXPECT_EQ(Names({"circle", "pline", "pline3d", "pface", "lwpoly"}), Select({Op("<"), S(8, "m")}));
}

// Each comma part tests one coordinate. With "<,<,*" and (1,1), line (0,0) and lwpoly's vertex
// (0,0) pass, while text (2,-3) fails on x. ">,>" leaves z untested. A single ">=" applies to all
// three coordinates, so text fails on y = -3.
TEST_F(FilterTest, PointsComparePerCoordinate) {
    EXPECT_EQ(Names({"line", "lwpoly"}), Select({Op("<,<,*"), P(10, 1, 1)}));
    EXPECT_EQ(Names({"circle", "lwpoly"}), Select({Op(">,>,*"), P(10, 1, 1)}));
    EXPECT_EQ(Names({"circle", "lwpoly"}), Select({Op(">,>"), P(10, 1, 1)}));
    EXPECT_EQ(Names({"line", "circle", "lwpoly"}), Select({Op(">="), P(10, 0, 0, -1)}));
    EXPECT_EQ(Names({"text"}), Select({Op("*,<,="), P(10, 0, 0, 0)}));
    EXPECT_EQ(Names({"circle"}), Select({P(10, 5, 5)}));
    EXPECT_EQ(Names(), Select({P(10, 5, 5, 1)}));
}

// After -3, each 1001 names an application and may use wildcards. Two 1001 groups require both
// applications, which no object has. A 1000 value matches regardless of case. A plain group placed
// after the extended data part is still tested against the entity.
TEST_F(FilterTest, ExtendedData) {
    EXPECT_EQ(Names({"circle"}), Select({S(-3, ""), S(1001, "KVR")}));
    EXPECT_EQ(Names({"circle"}), Select({S(-3, ""), S(1001, "kv*")}));
    EXPECT_EQ(Names({"line", "circle"}), Select({S(-3, ""), S(1001, "KVR,ACAD")}));
    EXPECT_EQ(Names(), Select({S(-3, ""), S(1001, "KVR"), S(1001, "ACAD")}));
    EXPECT_EQ(Names({"pline", "pline3d", "pface", "text", "lwpoly"}),
              Select({Op("<NOT"), S(-3, ""), S(1001, "*"), Op("NOT>")}));
    EXPECT_EQ(Names({"circle"}), Select({S(1000, "X")}));
    EXPECT_EQ(Names({"circle"}), Select({S(0, "CIRCLE"), S(-3, ""), S(1001, "KVR"), S(8, "Doors")}));
}

// The cases cover unbalanced or mismatched brackets, NOT with two operands, XOR without exactly
// two, relational operators with no operand or followed by a bracket, "&" on text or reals,
// unknown or NAND operators, a -3 without 1001, and point operators with the wrong count or a
// bitwise part. Both entry points must reject each one, and a filter that failed to compile must
// match nothing.
TEST(SelectionFilter, MalformedFiltersAreErrors) {
    Group marker = Group::Str(-3, "");
    const std::vector<GroupList> bad{
        {Op("<OR"), S(0, "LINE")},
        {S(0, "LINE"), Op("OR>")},
        {Op("<OR"), S(0, "LINE"), Op("AND>")},
        {Op("<NOT"), S(0, "LINE"), S(0, "ARC"), Op("NOT>")},
        {Op("<NOT"), Op("NOT>")},
        {Op("<XOR"), S(0, "LINE"), Op("XOR>")},
        {Op("<XOR"), S(0, "LINE"), S(0, "ARC"), S(0, "TEXT"), Op("XOR>")},
        {Op(">")},
        {Op(">"), Op("<OR"), S(0, "LINE"), Op("OR>")},
        {Op("&"), S(8, "x")},
        {Op("&"), R(40, 1)},
        {Op("~")},
        {Op("<NAND"), S(0, "LINE"), Op("NAND>")},
        {marker},
        {marker, S(0, "LINE")},
        {Op("<,>"), R(40, 1)},
        {Op("<,>,=,="), P(10, 1, 1)},
        {Op("<,&,*"), P(10, 1, 1)},
    };
    const GroupList entity{S(0, "LINE"), S(8, "0"), R(40, 1), P(10, 0, 0)};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        std::string error;
        EXPECT_FALSE(MatchesFilter(entity, {}, bad[i], &error)) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
        SelectionFilter f;
        EXPECT_FALSE(f.Compile(bad[i], nullptr)) << "case " << i;
        EXPECT_FALSE(f.Matches(entity, {})) << "case " << i;
    }
    std::string error;
    // The operator text is accepted with surrounding spaces and in lower case.
    EXPECT_TRUE(MatchesFilter(entity, {}, {Op(" <and "), S(0, "line"), Op("AND>")}, &error));
    EXPECT_TRUE(error.empty()) << error;
}
