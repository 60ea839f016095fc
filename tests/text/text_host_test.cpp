// What the text tools rely on in the host: a whole-drawing selection whose
// filter names attributes returns the inserts that own matching attributes,
// and long paragraph and dimension override texts travel whole through the
// API and the drawing file.
#include "host/test_cmd_support.h"

#include <cstring>
#include <sstream>
#include <string>

using namespace torvel;

namespace {

// Builds entities through CommandTest's Add and Block helpers and reads them back through the sds
// selection and entity calls.
class TextHost : public cmd_test::CommandTest {
protected:
    // An insert of a one-line block with attributes of these values.
    ObjectId InsertWith(double x, const std::vector<std::string> &values) {
        // Block TAG is created in each fixture's database only on the first insert.
        if (!Db().BlockByName("TAG"))
            Block("TAG", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}}});
        // Group 66 is 1 only when attributes follow; an insert without values gets neither ATTRIB
        // nor SEQEND.
        ObjectId ins = Add("INSERT", {Group::Str(8, "0"), Group::Str(2, "TAG"), Group::Pt(10, x, 0),
                                      Group::Int(66, values.empty() ? 0 : 1)});
        for (const std::string &v : values)
            Add("ATTRIB", {Group::Str(8, "0"), Group::Pt(10, x, 5), Group::Real(40, 2), Group::Str(1, v),
                           Group::Str(2, "T"), Group::Int(70, 0)},
                0, ins);
        if (!values.empty()) Add("SEQEND", {Group::Str(8, "0")}, 0, ins);
        return ins;
    }
    ObjectId Text(double x, const std::string &value) {
        return Add("TEXT", {Group::Str(8, "0"), Group::Pt(10, x, 0), Group::Real(40, 2), Group::Str(1, value)});
    }
    // The members of a selection, in order; empty when it failed.
    std::vector<ObjectId> Select(const char *mode, sds_resbuf *filter) {
        sds_name ss = {0, 0};
        std::vector<ObjectId> out;
        int status = sds_ssget(mode, nullptr, nullptr, filter, ss);
        // The filter is released whether or not the selection succeeds, so each call needs a
        // freshly built list.
        sds_relrb(filter);
        // A failed selection also gives an empty vector, so an empty result cannot tell failure
        // from no match.
        if (status != RTNORM) return out;
        long n = 0;
        sds_sslength(ss, &n);
        for (long i = 0; i < n; ++i) {
            sds_name e;
            sds_ssname(ss, i, e);
            // Only the first word of the entity name is kept, as the ObjectId.
            out.push_back(ObjectId(e[0]));
        }
        sds_ssfree(ss);
        return out;
    }
    static std::string Filled(std::size_t bytes, char c) { return std::string(bytes, c); }
};

}  // namespace

TEST_F(TextHost, WholeDrawingSelectionsNamingAttributesReturnTheirInserts) {
    ObjectId plain = InsertWith(0, {});
    ObjectId tagged = InsertWith(20, {"ONE", "KEEP"});
    ObjectId other = InsertWith(40, {"ONE"});
    ObjectId text = Text(60, "KEEP");

    // A lambda, because Select frees the list it is given and the filter is needed again.
    auto kinds = [] {
        return sds_buildlist(-4, "<or", RTDXF0, "ATTRIB", RTDXF0, "TEXT", -4, "or>", RTNONE);
    };
    // The insert without attributes is left out; the results follow the order of creation.
    EXPECT_EQ(Select("X", kinds()), (std::vector<ObjectId>{tagged, other, text}));
    // the attribute's own groups decide
    EXPECT_EQ(Select("X", sds_buildlist(RTDXF0, "ATTRIB", 1, "KEEP", RTNONE)), (std::vector<ObjectId>{tagged}));
    // The type list may be comma-separated and in lower case.
    EXPECT_EQ(Select("X", sds_buildlist(RTDXF0, "text,attrib", 1, "KEEP", RTNONE)),
              (std::vector<ObjectId>{tagged, text}));
    // a filter without attributes, or another mode, is not widened
    EXPECT_EQ(Select("X", sds_buildlist(RTDXF0, "TEXT", RTNONE)), (std::vector<ObjectId>{text}));
    // Naming INSERT alone gives every insert, the one without attributes included.
    EXPECT_EQ(Select("X", sds_buildlist(RTDXF0, "INSERT", RTNONE)), (std::vector<ObjectId>{plain, tagged, other}));
    sds_point a = {-5, -5, 0}, b = {100, 20, 0};
    sds_name ss;
    sds_resbuf *attribs = sds_buildlist(RTDXF0, "ATTRIB", RTNONE);
    // In window mode an ATTRIB filter is an error rather than widened to inserts.
    EXPECT_EQ(sds_ssget("W", a, b, attribs, ss), RTERROR);
    sds_relrb(attribs);
    // an empty alternative selects nothing
    EXPECT_TRUE(Select("X", sds_buildlist(-4, "<or", -4, "or>", RTNONE)).empty());
}

TEST_F(TextHost, LongParagraphAndOverrideTextsTravelWhole) {
    const std::string part1 = Filled(250, 'a'), part2 = Filled(250, 'b'), rest = Filled(100, 'c');
    sds_point at = {0, 0, 0};
    // Two 250-byte pieces in group 3, then a 100-byte remainder in group 1.
    sds_resbuf *make = sds_buildlist(RTDXF0, "MTEXT", 10, at, 40, 2.5, 3, part1.c_str(), 3, part2.c_str(), 1,
                                     rest.c_str(), RTNONE);
    ASSERT_EQ(sds_entmake(make), RTNORM);
    sds_relrb(make);
    sds_name mtext;
    ASSERT_EQ(sds_entlast(mtext), RTNORM);

    const std::string override300 = Filled(300, 'd');
    ObjectId dim = Add("DIMENSION", {Group::Str(8, "0"), Group::Str(2, "*D1"), Group::Pt(10, 0, 0),
                                     Group::Pt(11, 5, 5), Group::Int(70, 0), Group::Str(1, override300),
                                     Group::Str(3, "STANDARD"), Group::Pt(13, 0, 0), Group::Pt(14, 10, 0)});

    // read whole
    sds_resbuf *list = sds_entget(mtext);
    ASSERT_NE(list, nullptr);
    std::string joined;
    for (sds_resbuf *r = list; r; r = r->rbnext)
        if (r->restype == 3 || r->restype == 1) joined += r->resval.rstring;
    EXPECT_EQ(joined, part1 + part2 + rest);
    // written whole: a 400-byte remainder in group 1 stays as it is given
    for (sds_resbuf *r = list; r; r = r->rbnext)
        if (r->restype == 1) {
            sds_free(r->resval.rstring);
            // The new string comes from sds_malloc because sds_relrb later releases it with the
            // list; 400 bytes of 'e' plus the terminator.
            r->resval.rstring = static_cast<char *>(sds_malloc(401));
            std::memset(r->resval.rstring, 'e', 400);
            r->resval.rstring[400] = '\0';
        }
    ASSERT_EQ(sds_entmod(list), RTNORM);
    sds_relrb(list);
    // The stored group 1 must hold all 400 bytes in one group, not split into parts.
    EXPECT_EQ(GroupString(Db().Get(ObjectId(mtext[0]))->groups, 1), Filled(400, 'e'));

    // The dimension's name takes its id as the first word and the mtext name's second word.
    sds_name dimName = {long(dim), mtext[1]};
    sds_resbuf *dimList = sds_entget(dimName);
    ASSERT_NE(dimList, nullptr);
    for (sds_resbuf *r = dimList; r; r = r->rbnext)
        if (r->restype == 1) {
            // The 300-byte override comes back in one group 1, unsplit.
            EXPECT_EQ(std::string(r->resval.rstring), override300);
        }
    sds_relrb(dimList);

    // and through the drawing file
    std::string error;
    // A round trip through DXF text into a fresh database checks that the file keeps both long
    // texts.
    std::istringstream in(cmd_test::DxfText(Db()));
    Database back;
    ASSERT_TRUE(ReadDxf(in, back, &error)) << error;
    std::string mtextBack, dimBack;
    back.ForEachSpaceEntity([&](const DbObject &o) {
        if (o.type == "MTEXT") {
            for (const Group &g : o.groups)
                if (g.code == 3 || g.code == 1) mtextBack += g.TextString();
        }
        if (o.type == "DIMENSION") dimBack = GroupString(o.groups, 1);
    });
    // Groups 3 keep their original pieces, and the group 1 remainder is the 400 bytes written by
    // sds_entmod.
    EXPECT_EQ(mtextBack, part1 + part2 + Filled(400, 'e'));
    EXPECT_EQ(dimBack, override300);
}
