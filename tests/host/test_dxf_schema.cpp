// Subclass layout of entities and records, record defaults, the empty drawing.
#include <gtest/gtest.h>

#include "database/database.h"
#include "dxf/entity_schema.h"

using namespace torvel;

namespace {

// The list as "100:AcDbEntity 8 62 100:AcDbLine 10 11" for comparison.
std::string Shape(const GroupList &g) {
    // Writes each group as its code only, except code 100 subclass markers, which also carry their
    // text after a colon, so a test compares subclass names and group order but never values.
    std::string s;
    for (const Group &x : g) {
        if (!s.empty()) s += ' ';
        s += std::to_string(x.code);
        if (x.code == 100) s += ":" + x.TextString();
    }
    return s;
}

// Builds groups that carry only a code and a kind. The kind comes from KindOfCode, is forced to
// Point for point codes, and falls back to String when the code has none. Values are left at their
// defaults, so every case below tests placement alone.
GroupList Codes(std::initializer_list<int> codes) {
    GroupList g;
    for (int c : codes) {
        Group x;
        x.code = c;
        x.kind = KindOfCode(c);
        if (IsPointCode(c)) x.kind = ValueKind::Point;
        if (x.kind == ValueKind::None) x.kind = ValueKind::String;
        g.push_back(x);
    }
    return g;
}

// Returns a copy in which each code-70 group holds the given flags. POLYLINE, VERTEX and DIMENSION
// choose their subclasses from this value: for a VERTEX, 32 gives AcDb3dPolylineVertex, 192 gives
// AcDbPolyFaceMeshVertex and 128 gives AcDbFaceRecord.
GroupList With70(GroupList g, int flags) {
    for (Group &x : g)
        if (x.code == 70) x.integer = flags;
    return g;
}

}  // namespace

// Within a subclass, groups keep their input order. For LINE, 8 62 6 come before the AcDbLine
// marker and 10 11 follow it. A marker is written even when its section is empty, as in TEXT
// without 8. A DIMENSION with flags 36 (4 | 32) gets the radial class, so bit 32 does not affect
// that choice.
TEST(EntitySchema, PutsGroupsIntoSubclasses) {
    struct Case {
        const char *type;
        GroupList in;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"LINE", Codes({8, 10, 62, 11, 6}), "100:AcDbEntity 8 62 6 100:AcDbLine 10 11"},
        {"CIRCLE", Codes({10, 40, 8}), "100:AcDbEntity 8 100:AcDbCircle 10 40"},
        {"ARC", Codes({8, 10, 40, 50, 51, 39}), "100:AcDbEntity 8 100:AcDbCircle 10 40 39 100:AcDbArc 50 51"},
        {"TEXT", Codes({8, 10, 40, 1, 72, 11, 73, 7}),
         "100:AcDbEntity 8 100:AcDbText 10 40 1 72 11 7 100:AcDbText 73"},
        {"TEXT", Codes({1, 10, 40}), "100:AcDbEntity 100:AcDbText 1 10 40 100:AcDbText"},
        {"ATTRIB", Codes({8, 10, 40, 1, 2, 70, 73, 74, 72, 11}),
         "100:AcDbEntity 8 100:AcDbText 10 40 1 72 11 100:AcDbAttribute 2 70 73 74"},
        {"ATTDEF", Codes({8, 10, 40, 1, 3, 2, 70}),
         "100:AcDbEntity 8 100:AcDbText 10 40 1 100:AcDbAttributeDefinition 3 2 70"},
        {"INSERT", Codes({66, 2, 10, 8, 41}), "100:AcDbEntity 8 100:AcDbBlockReference 66 2 10 41"},
        {"LWPOLYLINE", Codes({8, 90, 70, 10, 42, 10}), "100:AcDbEntity 8 100:AcDbPolyline 90 70 10 42 10"},
        {"POLYLINE", With70(Codes({8, 66, 70}), 8), "100:AcDbEntity 8 100:AcDb3dPolyline 66 70"},
        {"POLYLINE", Codes({8, 66, 70}), "100:AcDbEntity 8 100:AcDb2dPolyline 66 70"},
        {"VERTEX", Codes({8, 10, 70}), "100:AcDbEntity 8 100:AcDbVertex 100:AcDb2dVertex 10 70"},
        {"VERTEX", With70(Codes({8, 10, 70}), 32),
         "100:AcDbEntity 8 100:AcDbVertex 100:AcDb3dPolylineVertex 10 70"},
        {"VERTEX", With70(Codes({8, 10, 70, 71, 72}), 192),
         "100:AcDbEntity 8 100:AcDbVertex 100:AcDbPolyFaceMeshVertex 10 70 71 72"},
        {"VERTEX", With70(Codes({8, 10, 70, 71, 72}), 128), "100:AcDbEntity 8 100:AcDbFaceRecord 10 70 71 72"},
        {"SEQEND", Codes({8}), "100:AcDbEntity 8"},
        {"DIMENSION", Codes({8, 2, 10, 11, 70, 1, 13, 14, 50, 3}),
         "100:AcDbEntity 8 100:AcDbDimension 2 10 11 70 1 3 100:AcDbAlignedDimension 13 14 50 "
         "100:AcDbRotatedDimension"},
        {"DIMENSION", With70(Codes({8, 2, 10, 11, 70, 15, 40}), 4 | 32),
         "100:AcDbEntity 8 100:AcDbDimension 2 10 11 70 100:AcDbRadialDimension 15 40"},
        {"DIMENSION", With70(Codes({8, 2, 10, 70, 13, 14, 15, 16}), 2),
         "100:AcDbEntity 8 100:AcDbDimension 2 10 70 100:AcDb2LineAngularDimension 13 14 15 16"},
        {"HATCH", Codes({8, 10, 210, 2, 70, 91, 92, 10, 10}),
         "100:AcDbEntity 8 100:AcDbHatch 10 210 2 70 91 92 10 10"},
        {"VIEWPORT", Codes({67, 8, 10, 40, 41, 68, 69}), "100:AcDbEntity 67 8 100:AcDbViewport 10 40 41 68 69"},
        {"MTEXT", Codes({8, 10, 40, 1, 7}), "100:AcDbEntity 8 100:AcDbMText 10 40 1 7"},
        // handle, reactors and owner stay in front; extended data at the end
        {"POINT", Codes({8, 1001, 1000, 10}), "100:AcDbEntity 8 100:AcDbPoint 10 1001 1000"},
        // unknown types and lists that already have markers are left alone
        {"GADGET", Codes({8, 10}), "8 10"},
        {"LINE", Codes({100, 8, 10}), "100: 8 10"},
    };
    // The case's input is copied before normalizing, so that the failure message can still show
    // the original layout.
    for (const Case &c : cases) {
        GroupList g = c.in;
        NormalizeEntity(c.type, g);
        EXPECT_EQ(Shape(g), c.want) << c.type << " from " << Shape(c.in);
    }

    // The handle, the 102 reactor block with its inner 330, and the owner 330 all stay ahead of
    // the AcDbEntity marker. The lower-case type still gets AcDbPoint.
    GroupList framed = {Group::Hnd(5, "2A"), Group::Str(102, "{ACAD_REACTORS"), Group::Hnd(330, "1F"),
                        Group::Str(102, "}"), Group::Hnd(330, "1E"), Group::Str(8, "0"), Group::Pt(10, 1, 2)};
    NormalizeEntity("point", framed);
    EXPECT_EQ(Shape(framed), "5 102 330 102 330 100:AcDbEntity 8 100:AcDbPoint 10");
    // Index 4 must still hold the owner handle after the reactor block, so the two 330 groups were
    // not swapped or merged.
    EXPECT_EQ(framed[4].TextString(), "1E");
}

// The record handle stays in front of both markers. A record type the schema does not know is left
// unchanged.
TEST(EntitySchema, RecordsAndTheirDefaults) {
    GroupList layer = {Group::Hnd(5, "40"), Group::Str(2, "WALLS"), Group::Int(62, 1)};
    NormalizeRecord("LAYER", layer);
    EXPECT_EQ(Shape(layer), "5 100:AcDbSymbolTableRecord 100:AcDbLayerTableRecord 2 62");
    GroupList odd = {Group::Str(2, "X")};
    NormalizeRecord("GADGET", odd);
    EXPECT_EQ(Shape(odd), "2");

    // Given a drawing, the default LAYER record gets a 390 plot style handle that resolves in that
    // drawing to an ACDBPLACEHOLDER object. Without a drawing, no 390 group is written.
    auto db = Database::CreateEmpty();
    GroupList fresh = DefaultRecordGroups("LAYER", "NEW", db.get());
    EXPECT_EQ(Shape(fresh), "100:AcDbSymbolTableRecord 100:AcDbLayerTableRecord 2 70 62 6 370 390");
    EXPECT_EQ(GroupString(fresh, 2), "NEW");
    EXPECT_EQ(GroupInt(fresh, 62), 7);
    uint64_t normal = 0;
    ASSERT_TRUE(HexToHandle(GroupString(fresh, 390), &normal));
    EXPECT_EQ(db->Get(db->ByHandle(normal))->type, "ACDBPLACEHOLDER");
    EXPECT_FALSE(FindGroup(DefaultRecordGroups("LAYER", "NEW"), 390));  // no drawing, no plot style

    // completing keeps what is given and adds what is missing
    GroupList partial = {Group::Str(2, "RED"), Group::Int(62, 1), Group::Str(1001, "APP")};
    // Groups already present keep their values (62 stays 1), while missing ones get defaults (6
    // Continuous, 70 0). The 1001 extended data stays last, so added groups go in before it.
    CompleteRecordGroups("LAYER", partial, db.get());
    EXPECT_EQ(GroupInt(partial, 62), 1);
    EXPECT_EQ(GroupString(partial, 6), "Continuous");
    EXPECT_EQ(GroupInt(partial, 70), 0);
    EXPECT_EQ(partial.back().code, 1001);
    // For each table, g[0] is the AcDbSymbolTableRecord marker and g[1] is that table's own record
    // class.
    for (const char *table : {"LTYPE", "STYLE", "APPID", "BLOCK_RECORD", "DIMSTYLE", "UCS", "VIEW", "VPORT"}) {
        GroupList g = DefaultRecordGroups(table, "N", db.get());
        EXPECT_EQ(g[1].TextString(), RecordClassName(table)) << table;
        EXPECT_EQ(GroupString(g, 2), "N");
    }
}

TEST(EmptyDrawing, HasTheStandardParts) {
    auto db = Database::CreateEmpty();
    EXPECT_EQ(GroupString(*db->HeaderVar("$ACADVER"), 1), "AC1015");
    EXPECT_EQ(GroupInt(*db->HeaderVar("$INSUNITS"), 70), 4);
    EXPECT_EQ(GroupInt(*db->HeaderVar("$MEASUREMENT"), 70), 1);
    for (const std::string &t : Database::TableNames()) EXPECT_TRUE(db->Table(t)) << t;
    for (auto rec : {std::pair<const char *, const char *>{"VPORT", "*Active"}, {"LTYPE", "ByBlock"},
                     {"LTYPE", "ByLayer"}, {"LTYPE", "Continuous"}, {"LTYPE", "CENTER"}, {"LTYPE", "HIDDEN"},
                     {"LTYPE", "DASHED"}, {"LAYER", "0"}, {"STYLE", "Standard"}, {"APPID", "ACAD"},
                     {"DIMSTYLE", "Standard"}, {"BLOCK_RECORD", "*Model_Space"}, {"BLOCK_RECORD", "*Paper_Space"}})
        EXPECT_TRUE(db->FindRecord(rec.first, rec.second)) << rec.first << " " << rec.second;
    EXPECT_EQ(db->Table("LAYER")->records.size(), 1u);

    // In the CENTER pattern, each 49 dash length is followed by a 74 group. The number of dashes
    // must equal 73, and the sum of the absolute dash lengths must equal the pattern length 40.
    const GroupList &center = db->Get(db->FindRecord("LTYPE", "CENTER"))->groups;
    int dashes = 0;
    double total = 0;
    for (size_t i = 0; i < center.size(); ++i)
        if (center[i].code == 49) {
            ++dashes;
            total += std::abs(center[i].real);
            EXPECT_EQ(center[i + 1].code, 74);
        }
    EXPECT_EQ(dashes, GroupInt(center, 73));
    EXPECT_DOUBLE_EQ(total, GroupReal(center, 40));

    // each space block's record and its layout point at each other
    for (ObjectId space : {db->ModelSpace(), db->PaperSpace()}) {
        ASSERT_TRUE(space);
        uint64_t h = 0;
        // The space block record's 340 group holds its layout's handle in hex. The layout's last
        // group, a 330, must name that record again.
        ASSERT_TRUE(HexToHandle(GroupString(db->Get(space)->groups, 340), &h));
        const DbObject *layout = db->Get(db->ByHandle(h));
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->type, "LAYOUT");
        EXPECT_EQ(layout->groups.back().code, 330);
        EXPECT_EQ(layout->groups.back().TextString(), HandleToHex(db->Get(space)->handle));
    }
    // The root dictionary must come first in the OBJECTS section, and each required key must
    // appear among its code-3 entry names.
    const DbObject *root = db->Get(db->rootDictionary);
    ASSERT_TRUE(root);
    EXPECT_EQ(db->objectsSection.front(), db->rootDictionary);
    for (const char *key : {"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"}) {
        bool found = false;
        for (const Group &g : root->groups) found = found || (g.code == 3 && g.TextString() == key);
        EXPECT_TRUE(found) << key;
    }
    // handles unique and below the next one
    for (ObjectId id = 1; id <= db->ObjectCount(); ++id) EXPECT_LT(db->Get(id)->handle, db->NextHandle());
}
