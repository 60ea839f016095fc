// The host's API in-process: entities, tables, selection sets and filters,
// variables, keywords and the memory contract, on a real host database.
#include "test_cmd_support.h"

#include <cstring>
#include <string>

using namespace torvel;

namespace {

// Adds three helpers to the command-test fixture for the tests below: making a line, feeding host
// commands as text, and reading a selection set's length.
class Api : public cmd_test::CommandTest {
protected:
    // A LINE on `layer` from (x,0) to (x+1,0).
    void Line(double x, const char *layer = "0") {
        sds_point a = {x, 0, 0}, b = {x + 1, 0, 0};
        // The list pairs group codes with values and ends at 0: RTDXF0 gives the type, 8 the
        // layer, and 10 and 11 the ends. For Line(2, "B") that is (2,0,0) to (3,0,0) on layer B.
        sds_resbuf *l = sds_buildlist(RTDXF0, "LINE", 8, layer, 10, a, 11, b, 0);
        // In a void helper a failed ASSERT ends only the helper. The calling test carries on
        // unless it checks for a fatal failure itself.
        ASSERT_EQ(sds_entmake(l), RTNORM);
        sds_relrb(l);
    }
    // Runs host commands with text items, as sds_command gives them.
    int run(const std::vector<std::string> &items) {
        // Each item becomes one Answer that carries only its text. Feed takes them in order, so
        // {"UNDO", "M"} starts UNDO and then answers its first prompt with M.
        std::vector<Answer> answers;
        for (auto &s : items) {
            Answer a;
            a.text = s;
            answers.push_back(a);
        }
        return HostCommands::Get().Feed(answers);
    }
    long Length(const sds_name ss) {
        // n starts at -1, so a failed sds_sslength, for example on a set already freed, shows as
        // -1 rather than as a count.
        long n = -1;
        sds_sslength(ss, &n);
        return n;
    }
};

// Returns the string of the first item with the given code, read as rstring whatever its type. It
// returns "<missing>" for a null list or an absent code, so a failed lookup shows up in the test's
// message.
std::string StringOf(sds_resbuf *list, int code) {
    for (sds_resbuf *r = list; r; r = r->rbnext)
        if (r->restype == code) return r->resval.rstring;
    return "<missing>";
}

}  // namespace

TEST_F(Api, EntmakeEntgetEntmodRoundTrip) {
    Line(0, "WALLS");
    sds_name e;
    ASSERT_EQ(sds_entlast(e), RTNORM);
    sds_resbuf *l = sds_entget(e);
    ASSERT_NE(l, nullptr);
    // The list from entget opens with the -1 item, the object's own name, ahead of the type (0)
    // and layer (8) items.
    EXPECT_EQ(l->restype, -1);
    EXPECT_EQ(StringOf(l, 0), "LINE");
    EXPECT_EQ(StringOf(l, 8), "WALLS");
    // The search uses lowercase "walls", but the layer came from the line's "WALLS". The test
    // expects entmake to have made the layer and the search to ignore case.
    sds_resbuf *layer = sds_tblsearch("LAYER", "walls", 0);
    EXPECT_NE(layer, nullptr) << "a new object's layer is created";
    sds_relrb(layer);
    // change the layer through the list, as commands do
    for (sds_resbuf *r = l; r; r = r->rbnext)
        if (r->restype == 8) {
            // The old string is freed and the new one comes from sds_malloc, 4 bytes for "DIM" and
            // its terminator. Later, sds_relrb frees memory the host gave out, and the badFrees
            // check at the end counts any mismatch.
            sds_free(r->resval.rstring);
            r->resval.rstring = static_cast<char *>(sds_malloc(4));
            std::strcpy(r->resval.rstring, "DIM");
        }
    EXPECT_EQ(sds_entmod(l), RTNORM);
    sds_relrb(l);
    l = sds_entget(e);
    EXPECT_EQ(StringOf(l, 8), "DIM");
    sds_relrb(l);
    EXPECT_EQ(Host::Get().badFrees, 0);
}

TEST_F(Api, EntdelTogglesAndLockedLayersRefuse) {
    Line(0);
    sds_name e;
    sds_entlast(e);
    EXPECT_EQ(sds_entdel(e), RTNORM);
    EXPECT_EQ(sds_entget(e), nullptr);
    // A second sds_entdel on the same name brings the deleted object back, so entget works on it
    // again.
    EXPECT_EQ(sds_entdel(e), RTNORM);
    sds_resbuf *l = sds_entget(e);
    EXPECT_NE(l, nullptr);
    sds_relrb(l);
    // lock layer 0: deleting is refused
    sds_name lay;
    ASSERT_EQ(sds_tblobjname("LAYER", "0", lay), RTNORM);
    l = sds_entget(lay);
    for (sds_resbuf *r = l; r; r = r->rbnext)
        if (r->restype == 70) r->resval.rint |= 4;
    ASSERT_EQ(sds_entmod(l), RTNORM);
    sds_relrb(l);
    // The line sits on layer 0, which is now locked, so deleting it is refused. The test checks
    // only that the result is not RTNORM.
    EXPECT_NE(sds_entdel(e), RTNORM);
}

TEST_F(Api, AnonymousBlockIsNamedThroughGetinput) {
    sds_point base = {0, 0, 0}, a = {0, 0, 0}, b = {1, 1, 0};
    // Name "*U" with flag 1 in group 70 asks for an anonymous block. The host completes the name
    // when the block ends.
    sds_resbuf *l = sds_buildlist(RTDXF0, "BLOCK", 2, "*U", 70, 1, 10, base, 0);
    ASSERT_EQ(sds_entmake(l), RTNORM);
    sds_relrb(l);
    l = sds_buildlist(RTDXF0, "LINE", 10, a, 11, b, 0);
    ASSERT_EQ(sds_entmake(l), RTNORM);
    sds_relrb(l);
    l = sds_buildlist(RTDXF0, "ENDBLK", 0);
    // Ending the anonymous definition gives RTKWORD, not RTNORM. The full name the host chose is
    // then read with sds_getinput, and only its first two characters are compared.
    ASSERT_EQ(sds_entmake(l), RTKWORD);
    sds_relrb(l);
    char name[SDS_MAX_STRING];
    sds_getinput(name);
    EXPECT_EQ(std::string(name, 2), "*U");
    sds_resbuf *blk = sds_tblsearch("BLOCK", name, 0);
    ASSERT_NE(blk, nullptr);
    // -2 leads to the definition's first object
    sds_name first = {0, 0};
    // Group -2 on the block record holds the name of the definition's first object. If no -2 item
    // is present, first stays {0,0} and the entget assert below fails.
    for (sds_resbuf *r = blk; r; r = r->rbnext)
        if (r->restype == -2) {
            first[0] = r->resval.rlname[0];
            first[1] = r->resval.rlname[1];
        }
    sds_relrb(blk);
    sds_resbuf *ent = sds_entget(first);
    ASSERT_NE(ent, nullptr);
    EXPECT_EQ(StringOf(ent, 0), "LINE");
    sds_relrb(ent);
}

TEST_F(Api, SsgetModesAndFilters) {
    Line(0, "A");
    Line(2, "B");
    Line(4, "B");
    sds_point c = {9, 9, 0};
    sds_resbuf *cl = sds_buildlist(RTDXF0, "CIRCLE", 8, "A", 10, c, 40, 1.0, 62, 1, 0);
    ASSERT_EQ(sds_entmake(cl), RTNORM);
    sds_relrb(cl);

    // The four objects are lines on A, B and B, and a circle on A with colour 1. "or" counts the
    // circle plus the two lines on B, 3 in all. The lines carry no 62, so they count as 256. That
    // gives 3 for "=256" and all 4 for ">0". Only the circle passes 0<62<256.
    struct Case {
        const char *name;
        sds_resbuf *filter;
        long expected;
    } cases[] = {
        {"all", nullptr, 4},
        {"type", sds_buildlist(RTDXF0, "LINE", 0), 3},
        {"layer wildcard", sds_buildlist(8, "b*", 0), 2},
        {"or", sds_buildlist(-4, "<OR", RTDXF0, "CIRCLE", 8, "B", -4, "OR>", 0), 3},
        {"not", sds_buildlist(-4, "<NOT", 8, "A", -4, "NOT>", 0), 2},
        {"colour default 256", sds_buildlist(62, 256, 0), 3},
        {"relational, missing colour is 256", sds_buildlist(-4, ">", 62, 0, 0), 4},
        {"relational range", sds_buildlist(-4, "<AND", -4, ">", 62, 0, -4, "<", 62, 256, -4, "AND>", 0), 1},
    };
    for (const Case &k : cases) {
        sds_name ss;
        // Mode "X" scans the whole database through the filter, and a null filter keeps every
        // object. Each filter list is released after its own case.
        int r = sds_ssget("X", nullptr, nullptr, k.filter, ss);
        ASSERT_EQ(r, RTNORM) << k.name;
        EXPECT_EQ(Length(ss), k.expected) << k.name;
        sds_ssfree(ss);
        sds_relrb(k.filter);
    }
    sds_name ss;
    sds_resbuf *none = sds_buildlist(8, "NOSUCH", 0);
    // A filter that matches nothing gives RTERROR, not an empty set, so there is nothing to free.
    EXPECT_EQ(sds_ssget("X", nullptr, nullptr, none, ss), RTERROR) << "an empty result is an error";
    sds_relrb(none);
    // NOT is given two operands here. That makes the filter malformed, and it is refused instead
    // of being read as an implied AND.
    sds_resbuf *bad = sds_buildlist(-4, "<NOT", 8, "A", 8, "B", -4, "NOT>", 0);
    EXPECT_EQ(sds_ssget("X", nullptr, nullptr, bad, ss), RTERROR) << "malformed filter";
    sds_relrb(bad);
}

TEST_F(Api, PreviousAndPickFirstSets) {
    Line(0, "OPEN");
    Line(2, "SHUT");
    sds_name lay;
    sds_tblobjname("LAYER", "SHUT", lay);
    sds_resbuf *l = sds_entget(lay);
    // SHUT is locked with the same OR on group 70, so only the line on OPEN is eligible for the
    // previous set.
    for (sds_resbuf *r = l; r; r = r->rbnext)
        if (r->restype == 70) r->resval.rint |= 4;
    sds_entmod(l);
    sds_relrb(l);

    sds_name all, prev, last, first;
    ASSERT_EQ(sds_ssget("X", nullptr, nullptr, nullptr, all), RTNORM);
    EXPECT_EQ(Length(all), 2);
    // the previous set leaves out objects on locked layers
    ASSERT_EQ(sds_ssget("P", nullptr, nullptr, nullptr, prev), RTNORM);
    EXPECT_EQ(Length(prev), 1);
    // Mode "L" gives the last object made, a set of one.
    ASSERT_EQ(sds_ssget("L", nullptr, nullptr, nullptr, last), RTNORM);
    EXPECT_EQ(Length(last), 1);
    // the set handed to sssetfirst is what mode I returns
    ASSERT_EQ(sds_sssetfirst(all, all), RTNORM);
    sds_ssfree(all);   // the host keeps its own copy
    ASSERT_EQ(sds_ssget("I", nullptr, nullptr, nullptr, first), RTNORM);
    EXPECT_EQ(Length(first), 2);
    // The test expects the pre-selection count, 2, which is the set handed to sds_sssetfirst
    // above.
    EXPECT_EQ(sds_SetGripSSToPreSS(), 2);
    sds_ssfree(prev);
    sds_ssfree(last);
    sds_ssfree(first);
}

TEST_F(Api, SetMembershipAndRemoval) {
    for (int i = 0; i < 5; ++i) Line(i * 2);
    sds_name all, e0, e2, copy;
    ASSERT_EQ(sds_ssget("X", nullptr, nullptr, nullptr, all), RTNORM);
    // The five lines sit at x = 0, 2, 4, 6 and 8. e0 and e2 are the members at indexes 0 and 2 of
    // the "X" set.
    sds_ssname(all, 0, e0);
    sds_ssname(all, 2, e2);
    EXPECT_EQ(sds_ssmemb(e2, all), RTNORM);
    EXPECT_EQ(sds_ssdel(e2, all), RTNORM);
    EXPECT_NE(sds_ssmemb(e2, all), RTNORM);
    // Removing a name that is no longer a member fails, just as the membership test just above it
    // does.
    EXPECT_NE(sds_ssdel(e2, all), RTNORM);
    EXPECT_EQ(Length(all), 4);
    sds_name third;
    ASSERT_EQ(sds_ssname(all, 2, third), RTNORM);
    // After index 2 is removed, the old index 3 moves into place, so the first part of its name
    // differs from e2's.
    EXPECT_NE(third[0], e2[0]) << "indexes close up after a removal";
    // ssadd: new empty set, then members
    ASSERT_EQ(sds_ssadd(nullptr, nullptr, copy), RTNORM);
    EXPECT_EQ(Length(copy), 0);
    // Passing copy as both the set and the result adds in place. Adding e0 a second time leaves
    // the count at 1.
    sds_ssadd(e0, copy, copy);
    sds_ssadd(e0, copy, copy);
    EXPECT_EQ(Length(copy), 1);
    EXPECT_EQ(sds_ssfree(copy), RTNORM);
    // Once freed, the set name is unknown, so a second free is refused instead of being counted as
    // a free of nothing.
    EXPECT_NE(sds_ssfree(copy), RTNORM) << "a freed set is gone";
    sds_ssfree(all);
}

TEST_F(Api, VariablesHaveTypesAndReadOnlyOnes) {
    sds_resbuf rb;
    ASSERT_EQ(sds_getvar("cmdecho", &rb), RTNORM);
    // Names match regardless of case, as "cmdecho" and "DimScale" show. Each variable reports a
    // fixed result type.
    EXPECT_EQ(rb.restype, RTSHORT);
    ASSERT_EQ(sds_getvar("DimScale", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTREAL);
    ASSERT_EQ(sds_getvar("clayer", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTSTR);
    EXPECT_STREQ(rb.resval.rstring, "0");
    // A string value from sds_getvar is the caller's to release with sds_free.
    sds_free(rb.resval.rstring);
    EXPECT_EQ(sds_getvar("NOSUCHVAR", &rb), RTERROR);
    // A near-miss spelling is refused just like a name that does not exist.
    EXPECT_EQ(sds_getvar("MEASUEMENT", &rb), RTERROR);
    // CMDACTIVE is the host's and read-only
    rb.restype = RTSHORT;
    rb.resval.rint = 1;
    EXPECT_EQ(sds_setvar("CMDACTIVE", &rb), RTERROR);
    rb.resval.rint = 0;
    EXPECT_EQ(sds_setvar("CMDECHO", &rb), RTNORM);
    // the current layer must exist
    sds_resbuf s;
    s.restype = RTSTR;
    s.resval.rstring = const_cast<char *>("NOSUCH");
    // CLAYER accepts only a layer that exists, so "NOSUCH" is refused.
    EXPECT_EQ(sds_setvar("CLAYER", &s), RTERROR);
}

TEST_F(Api, KeywordsAndInputStatuses) {
    // Inputs are used up in order. "o" abbreviates Options, "_Undo" uses the underscore form, and
    // "" is Enter (RTNONE). "^C" cancels, "3,4" is a point, and "x" is rejected with "Invalid
    // point" before the input runs out.
    line.lines = {"o", "_Undo", "", "^C", "3,4", "x"};
    char kw[SDS_MAX_STRING];
    sds_initget(0, "Options Undo");
    EXPECT_EQ(sds_getkword("\nOption: ", kw), RTNORM);
    EXPECT_STREQ(kw, "Options");
    sds_initget(0, "Options Undo");
    EXPECT_EQ(sds_getkword("\nOption: ", kw), RTNORM);
    EXPECT_STREQ(kw, "Undo");
    sds_point p;
    EXPECT_EQ(sds_getpoint(nullptr, "\nPoint: ", p), RTNONE);
    EXPECT_EQ(sds_getpoint(nullptr, "\nPoint: ", p), RTCAN);
    EXPECT_EQ(sds_getpoint(nullptr, "\nPoint: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p[0], 3);
    EXPECT_DOUBLE_EQ(p[1], 4);
    EXPECT_EQ(sds_getpoint(nullptr, "\nPoint: ", p), RTCAN) << "input ends: a cancel";
    EXPECT_NE(line.written.find("Invalid point"), std::string::npos);
}

TEST_F(Api, WildcardsThroughTheApi) {
    // # matches one digit and @ one letter, here letting "wall" match W@LL. A leading ~ negates
    // the pattern, so DOOR fails ~D*. A backquote makes the next character literal.
    EXPECT_EQ(sds_wcmatch("WALL-01", "WALL-##"), RTNORM);
    EXPECT_EQ(sds_wcmatch("wall", "W@LL"), RTNORM);
    EXPECT_EQ(sds_wcmatch("DOOR", "~D*"), RTERROR);
    EXPECT_EQ(sds_wcmatch("A*B", "A`*B"), RTNORM);
}

TEST_F(Api, ExtendedDataRoomAndApplications) {
    Line(0);
    sds_name e;
    sds_entlast(e);
    long room = 0;
    ASSERT_EQ(sds_xdroom(e, &room), RTNORM);
    // The test expects an object with no extended data to report 16383 bytes of room.
    EXPECT_EQ(room, 16383);
    EXPECT_EQ(sds_regapp("TOLLEX_TEST"), RTNORM);
    // An application name can be registered only once. The second call is refused.
    EXPECT_NE(sds_regapp("TOLLEX_TEST"), RTNORM) << "registered once";
    sds_resbuf *l = sds_entget(e);
    sds_resbuf *tail = l;
    while (tail->rbnext) tail = tail->rbnext;
    // The extended data goes at the end of the list: -3 opens it, 1001 names the application, then
    // a 1000 string and a 1070 integer follow.
    tail->rbnext = sds_buildlist(-3, 1001, "TOLLEX_TEST", 1000, "hello", 1070, 7, 0);
    ASSERT_EQ(sds_entmod(l), RTNORM);
    sds_relrb(l);
    // The lowercase wildcard "tollex_*" picks out TOLLEX_TEST, so sds_entgetx returns its extended
    // data.
    sds_resbuf *apps = sds_buildlist(RTSTR, "tollex_*", 0);
    l = sds_entgetx(e, apps);
    sds_relrb(apps);
    bool found = false;
    for (sds_resbuf *r = l; r; r = r->rbnext)
        if (r->restype == 1000) found = std::string(r->resval.rstring) == "hello";
    EXPECT_TRUE(found);
    sds_relrb(l);
    ASSERT_EQ(sds_xdroom(e, &room), RTNORM);
    // Stored extended data uses up room, so the figure drops below the empty-object value.
    EXPECT_LT(room, 16383);
    // data of an application nobody registered is refused
    l = sds_entget(e);
    tail = l;
    while (tail->rbnext) tail = tail->rbnext;
    tail->rbnext = sds_buildlist(-3, 1001, "UNREGISTERED", 1000, "x", 0);
    // Data under a name that was never passed to sds_regapp makes sds_entmod fail.
    EXPECT_EQ(sds_entmod(l), RTERROR);
    sds_relrb(l);
}

TEST_F(Api, DoubleAndForeignFreesAreCaught) {
    // badFrees counts frees the host's allocator did not expect. Here those are the second free of
    // p and the free of a stack address, 2 in all. The counter is then reset so later checks start
    // level.
    long before = Host::Get().badFrees;
    void *p = sds_malloc(8);
    sds_free(p);
    sds_free(p);
    int local = 0;
    sds_free(&local);
    EXPECT_EQ(Host::Get().badFrees, before + 2);
    Host::Get().badFrees = before;
}

TEST_F(Api, UndoStepsAndMarks) {
    // Returns 0 when nothing is selected, because "X" gives RTERROR on an empty result and no set
    // is made.
    auto count = [&]() {
        long n = 0;
        sds_name ss;
        if (sds_ssget("X", nullptr, nullptr, nullptr, ss) == RTNORM) {
            sds_sslength(ss, &n);
            sds_ssfree(ss);
        }
        return n;
    };
    // each host command is one step
    Host::Get().undo = UndoLog();
    Host::Get().Db().undo = &Host::Get().undo;
    // The steps are: step 1 makes the line at 0, then a mark is set; step 2 makes the lines at 2
    // and 4; step 3 makes the line at 6.
    Host::Get().undo.BeginStep("line");
    Line(0);
    Host::Get().undo.EndStep();
    ASSERT_EQ(run({"UNDO", "M"}), RTNORM);
    Host::Get().undo.BeginStep("line");
    Line(2);
    Line(4);
    Host::Get().undo.EndStep();
    Host::Get().undo.BeginStep("line");
    Line(6);
    Host::Get().undo.EndStep();
    EXPECT_EQ(count(), 4);
    ASSERT_EQ(run({"UNDO", ""}), RTNORM);
    EXPECT_EQ(count(), 3);
    ASSERT_EQ(run({"UNDO", "B"}), RTNORM);
    EXPECT_EQ(count(), 1) << "back to the mark";
    ASSERT_EQ(run({"UNDO", "1"}), RTNORM);
    EXPECT_EQ(count(), 0);
}

TEST_F(Api, ACommandThatChangesNothingIsStillAStep) {
    ASSERT_EQ(run({"LINE", "0,0", "5,0", ""}), RTNORM);
    // layer 0 is on already: the command changes nothing, and UNDO 1 undoes
    // it, not the line before it
    ASSERT_EQ(run({"-LAYER", "ON", "0", ""}), RTNORM);
    ASSERT_EQ(run({"UNDO", "1"}), RTNORM);
    sds_name last;
    // Only the -LAYER step was undone, so the line is still there to be found.
    ASSERT_EQ(sds_entlast(last), RTNORM) << "the line was undone";
    ASSERT_EQ(run({"UNDO", "1"}), RTNORM);
    EXPECT_NE(sds_entlast(last), RTNORM);
}

TEST_F(Api, EntnextWalksBothSpacesInTheOrderObjectsWereMade) {
    auto make = [](double x, bool paper) {
        sds_point a = {x, 0, 0}, b = {x + 1, 0, 0};
        // Group 67 set to 1 puts a line in paper space. The walk below shows both spaces
        // interleaved in the order the objects were made.
        sds_resbuf *l = paper ? sds_buildlist(RTDXF0, "LINE", 67, 1, 10, a, 11, b, 0)
                              : sds_buildlist(RTDXF0, "LINE", 10, a, 11, b, 0);
        EXPECT_EQ(sds_entmake(l), RTNORM);
        sds_relrb(l);
    };
    auto x = [](const sds_name e) {
        sds_resbuf *l = sds_entget(e);
        double v = -1;
        for (sds_resbuf *r = l; r; r = r->rbnext)
            if (r->restype == 10) v = r->resval.rpoint[0];
        sds_relrb(l);
        return v;
    };
    // a polyline in paper space: its vertices follow it
    sds_point origin = {0, 0, 0};
    sds_resbuf *pl = sds_buildlist(RTDXF0, "POLYLINE", 67, 1, 66, 1, 10, origin, 0);
    ASSERT_EQ(sds_entmake(pl), RTNORM);
    sds_relrb(pl);
    for (double v : {50.0, 51.0}) {
        sds_point p = {v, 0, 0};
        sds_resbuf *vx = sds_buildlist(RTDXF0, "VERTEX", 10, p, 0);
        ASSERT_EQ(sds_entmake(vx), RTNORM);
        sds_relrb(vx);
    }
    sds_resbuf *end = sds_buildlist(RTDXF0, "SEQEND", 0);
    ASSERT_EQ(sds_entmake(end), RTNORM);
    sds_relrb(end);
    make(1, false);
    make(2, true);
    make(3, false);
    std::vector<double> walk;
    sds_name e, next;
    // sds_entnext(nullptr, ...) gives the first object. Each later call steps from e, and the
    // comma expression then copies next into e before the condition tests the result.
    for (int r = sds_entnext(nullptr, e); r == RTNORM; r = sds_entnext(e, next), e[0] = next[0], e[1] = next[1]) {
        walk.push_back(x(e));
        // The cap of 20 stops the test if entnext never reports an end.
        if (walk.size() > 20) break;
    }
    EXPECT_EQ(walk, (std::vector<double>{0, 50, 51, -1, 1, 2, 3})) << "POLYLINE, VERTEX, VERTEX, SEQEND, lines";
    // from the newest object on to one made after it in the other space
    sds_name last;
    ASSERT_EQ(sds_entlast(last), RTNORM);
    EXPECT_EQ(x(last), 3);
    make(4, true);
    // The line at 3 is in model space and the line at 4 is in paper space. The step from the
    // former still reaches the latter.
    ASSERT_EQ(sds_entnext(last, next), RTNORM);
    EXPECT_EQ(x(next), 4);
}

TEST_F(Api, LayerNamesTheHostRefuses) {
    sds_point a = {0, 0, 0}, b = {1, 0, 0};
    for (const char *bad : {"A<B", "A|B", "A*", "x=y", "`q"}) {
        sds_resbuf *l = sds_buildlist(RTDXF0, "LINE", 8, bad, 10, a, 11, b, 0);
        // Each name has a character the host refuses in layer names: <, |, *, =, or a leading
        // backquote. Both the line and the layer record are refused with RTREJ, and no layer is
        // made.
        EXPECT_EQ(sds_entmake(l), RTREJ) << bad;
        sds_relrb(l);
        sds_resbuf *rec = sds_buildlist(RTDXF0, "LAYER", 2, bad, 70, 0, 62, 7, 6, "CONTINUOUS", 0);
        EXPECT_EQ(sds_entmake(rec), RTREJ) << bad;
        sds_relrb(rec);
        sds_name found;
        EXPECT_NE(sds_tblobjname("LAYER", bad, found), RTNORM) << bad;
    }
    // a double-byte name whose second byte is a backslash is a good name
    const char big5[] = "\xB3\x5C\xA5\x69";
    sds_resbuf *l = sds_buildlist(RTDXF0, "LINE", 8, big5, 10, a, 11, b, 0);
    EXPECT_EQ(sds_entmake(l), RTNORM);
    sds_relrb(l);
    sds_name found;
    EXPECT_EQ(sds_tblobjname("LAYER", big5, found), RTNORM);
    // entmod to a bad name changes nothing
    sds_name last;
    ASSERT_EQ(sds_entlast(last), RTNORM);
    sds_resbuf *list = sds_entget(last);
    for (sds_resbuf *r = list; r; r = r->rbnext)
        if (r->restype == 8) {
            sds_free(r->resval.rstring);
            r->resval.rstring = static_cast<char *>(sds_malloc(4));
            std::strcpy(r->resval.rstring, "N?");
        }
    // "N?" is refused, and the check just after it confirms the line keeps its earlier layer.
    EXPECT_EQ(sds_entmod(list), RTERROR);
    sds_relrb(list);
    list = sds_entget(last);
    EXPECT_EQ(StringOf(list, 8), big5);
    sds_relrb(list);
}

namespace {
// The drag callback of a move: from the base point to the cursor.
sds_point dragBase = {1, 1, 0};
// Sets only the translation column m[i][3], as cursor minus dragBase, and leaves the rest of m as
// passed. For cursor (11,21,0) that is (10,20,0).
int TranslateFromBase(sds_point cursor, sds_matrix m) {
    for (int i = 0; i < 3; ++i) m[i][3] = cursor[i] - dragBase[i];
    return RTNORM;
}
int RefuseDrag(sds_point, sds_matrix) { return RTERROR; }
}  // namespace

TEST_F(Api, DraggenDrawsTheSetThroughTheCallbacksMatrixAndRedrawKeepsHighlights) {
    Line(0);   // (0,0) to (1,0)
    sds_name ss, e;
    ASSERT_EQ(sds_ssget("X", nullptr, nullptr, nullptr, ss), RTNORM);
    line.lines = {"11,21"};
    sds_point to;
    ASSERT_EQ(sds_draggen(ss, "\nSecond point: ", 0, TranslateFromBase, to), RTNORM);
    EXPECT_EQ(to[0], 11);
    EXPECT_EQ(to[1], 21);
    const auto &image = Host::Get().dragImage;
    ASSERT_EQ(image.size(), 1u);
    // The line from (0,0) to (1,0), moved by (10,20,0), is drawn from (10,20,0) to (11,20,0).
    EXPECT_EQ(image[0].from, (std::array<double, 3>{10, 20, 0}));
    EXPECT_EQ(image[0].to, (std::array<double, 3>{11, 20, 0}));
    // a callback that refuses leaves no image; the point still comes back
    line.lines = {"5,5"};
    ASSERT_EQ(sds_draggen(ss, "\nSecond point: ", 0, RefuseDrag, to), RTNORM);
    EXPECT_TRUE(Host::Get().dragImage.empty());
    line.lines = {};
    // With no input left, sds_draggen returns RTCAN.
    EXPECT_EQ(sds_draggen(ss, "\nSecond point: ", 0, TranslateFromBase, to), RTCAN);

    ASSERT_EQ(sds_ssname(ss, 0, e), RTNORM);
    // Mode 3 adds the object to the host's highlight set, and mode 4 removes it. Mode 9 is outside
    // the accepted modes and gives RTERROR.
    EXPECT_EQ(sds_redraw(e, 3), RTNORM);
    EXPECT_EQ(Host::Get().highlighted.count(ObjectId(e[0])), 1u);
    EXPECT_EQ(sds_redraw(e, 4), RTNORM);
    EXPECT_TRUE(Host::Get().highlighted.empty());
    EXPECT_EQ(sds_redraw(e, 9), RTERROR);
    sds_ssfree(ss);
}

TEST_F(Api, PickPromptsAskAgainAfterTextThatIsNeitherPointNorKeyword) {
    Line(4);   // (4,0) to (5,0)
    sds_name e;
    sds_point p;
    char input[SDS_MAX_STRING];
    // "nonsense" is neither a point nor a keyword, so the prompt repeats with a message. "4.5,0"
    // then picks the line from (4,0) to (5,0).
    line.lines = {"nonsense", "4.5,0"};
    EXPECT_EQ(sds_entsel("\nPick: ", e, p), RTNORM);
    EXPECT_NE(line.written.find("Invalid point."), std::string::npos) << line.written;
    sds_initget(0, "Block");
    line.lines = {"tag", "b"};
    // "tag" is asked again, and "b" matches the keyword Block. The full keyword comes back through
    // sds_getinput.
    EXPECT_EQ(sds_nentsel("\nPick: ", e, p, nullptr, nullptr), RTKWORD);
    ASSERT_EQ(sds_getinput(input), RTNORM);
    EXPECT_STREQ(input, "Block");
    // arbitrary input comes back as typed
    sds_initget(128, "Block");
    line.lines = {"tag"};
    EXPECT_EQ(sds_entsel("\nPick: ", e, p), RTKWORD);
    ASSERT_EQ(sds_getinput(input), RTNORM);
    EXPECT_STREQ(input, "tag");
    // Enter and the end of input
    line.lines = {""};
    // Enter at a pick gives RTERROR. Text that is not a point, followed by the end of input, gives
    // RTCAN.
    EXPECT_EQ(sds_entsel("\nPick: ", e, p), RTERROR);
    line.lines = {"still not a point"};
    EXPECT_EQ(sds_entsel("\nPick: ", e, p), RTCAN);
}

TEST_F(Api, RedoPutsBackWhatTheLastUndoTookBack) {
    auto lines = [&]() {
        long n = 0;
        sds_name ss;
        if (sds_ssget("X", nullptr, nullptr, nullptr, ss) == RTNORM) {
            sds_sslength(ss, &n);
            sds_ssfree(ss);
        }
        return n;
    };
    auto clayer = [&]() {
        sds_resbuf v;
        sds_getvar("CLAYER", &v);
        std::string name = v.resval.rstring;
        sds_free(v.resval.rstring);
        return name;
    };
    ASSERT_EQ(run({"LINE", "0,0", "5,0", ""}), RTNORM);
    ASSERT_EQ(run({"-LAYER", "M", "NEW", ""}), RTNORM);
    // a group of two commands undone and redone as one
    ASSERT_EQ(run({"UNDO", "BE"}), RTNORM);
    ASSERT_EQ(run({"LINE", "0,1", "5,1", ""}), RTNORM);
    ASSERT_EQ(run({"ERASE", "L", ""}), RTNORM);
    ASSERT_EQ(run({"LINE", "0,2", "5,2", ""}), RTNORM);
    ASSERT_EQ(run({"UNDO", "E"}), RTNORM);
    EXPECT_EQ(lines(), 2);
    ASSERT_EQ(run({"U"}), RTNORM);
    EXPECT_EQ(lines(), 1);
    ASSERT_EQ(run({"REDO"}), RTNORM);
    EXPECT_EQ(lines(), 2);
    ASSERT_EQ(run({"U"}), RTNORM);
    EXPECT_EQ(lines(), 1) << "the group is still one step after a redo";
    // two steps back, a variable among them
    ASSERT_EQ(run({"UNDO", "2"}), RTNORM);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(clayer(), "0");
    ASSERT_EQ(run({"REDO"}), RTNORM);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(clayer(), "NEW");
    // only right after an undo: a new command, or a second REDO, has nothing
    line.written.clear();
    ASSERT_EQ(run({"REDO"}), RTNORM);
    EXPECT_NE(line.written.find("nothing to redo"), std::string::npos);
    // This U undoes only the redone -LAYER, so CLAYER goes back to 0 while the line stays.
    ASSERT_EQ(run({"U"}), RTNORM);
    EXPECT_EQ(clayer(), "0");
    ASSERT_EQ(run({"LINE", "0,3", "5,3", ""}), RTNORM);
    // A new command since the last undo leaves REDO nothing to do, so only the two lines remain.
    ASSERT_EQ(run({"REDO"}), RTNORM);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(clayer(), "0") << "the -LAYER undone before the LINE stays undone";
}
