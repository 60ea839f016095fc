// Selection filters: the list that sds_ssget takes, tested against one
// object at a time.
//
// A filter is a list of groups. A plain group tests the object's group of the
// same code: strings by wildcard pattern (WcMatch, without regard to case),
// numbers and points by equality. Groups 1000 and above test the object's
// extended data. A group missing from the object takes its drawing-exchange
// default where there is one (62 colour 256, 6 linetype "BYLAYER", 67 space 0,
// 48 linetype scale 1, 60 visibility 0); otherwise the test fails. When the
// object holds several groups of the code (vertices), one passing is enough.
//
// Group -4 carries operators, compared without regard to case:
//   "<AND" ... "AND>"  all of the operands (none: true)
//   "<OR" ... "OR>"    any of the operands (none: false)
//   "<NOT" ... "NOT>"  exactly one operand, negated
//   "<XOR" ... "XOR>"  exactly two operands, one of them true
//   "=" "!=" "/=" "<>" "<" "<=" ">" ">=" "*" "&" "&="
//                      a test for the next group: "*" passes any value, "&"
//                      passes when value AND operand is not 0, "&=" when it
//                      equals the operand (integer groups only). For a point,
//                      one test per coordinate separated by commas
//                      ("<,>,*"); one test alone applies to every coordinate,
//                      a missing third one passes. Strings ordered by "<" and
//                      the like compare without regard to case.
// Group -3 followed by 1001 groups passes objects that carry extended data
// of every application named (names may be wildcard patterns).
// The top level is an implicit AND. Code 0 may also arrive as RTDXF0 (5020).
#pragma once

#include <string>
#include <vector>

#include "database/group.h"

namespace torvel {

class SelectionFilter {
public:
    // Reads a filter list. A malformed one (unbalanced or unknown operators,
    // NOT without exactly one operand, XOR without exactly two, a test
    // operator without a group to apply to, a bitwise test on a group that
    // is not an integer, -3 without an application name) gives false and a
    // message in *error (when error is not null).
    bool Compile(const GroupList &filter, std::string *error);

    // `entity`: the object's groups; `xdata`: its extended data, groups
    // beginning with 1001 application names (a leading -3 is allowed).
    bool Matches(const GroupList &entity, const GroupList &xdata) const;

private:
    enum class Kind { And, Or, Not, Xor, Test, Apps };
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, Any, BitAny, BitAll };
    struct Node {
        Kind kind = Kind::And;
        std::vector<int> children;
        Group value;                    // Test
        Op ops[3] = {Op::Eq, Op::Eq, Op::Eq};  // Test: one per coordinate
        std::vector<std::string> apps;  // Apps
    };
    bool Eval(int node, const GroupList &entity, const GroupList &xdata) const;
    bool EvalTest(const Node &node, const GroupList &entity, const GroupList &xdata) const;

    std::vector<Node> nodes_;  // nodes_[0] is the top-level AND
};

// Compiles `filter` and tests one object. False with *error set when the
// filter is malformed.
bool MatchesFilter(const GroupList &entity, const GroupList &xdata, const GroupList &filter, std::string *error);

// True when a type test of the filter (group 0, a comma-separated list of
// types) names `type` itself, without regard to case. A whole-drawing
// selection whose filter names "ATTRIB" also returns the inserts that own
// matching attributes, since attributes are not members of a space.
bool FilterNamesType(const GroupList &filter, const std::string &type);

}  // namespace torvel
