// Reading and writing drawings: the sample, an R12 file, values that must
// survive a round trip exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <set>

#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "dxf/entity_schema.h"
#include "host/test_dxf_util.h"
#include "support/test_paths.h"

using namespace torvel;
using dxf_test::CompareDrawings;
using dxf_test::ReadText;
using dxf_test::WriteText;

namespace {

// Loads the sample drawing and records a non-fatal failure with the loader's message if that
// fails. Because EXPECT does not stop the test, callers still receive the null pointer and must
// ASSERT on it themselves.
std::unique_ptr<Database> Sample() {
    std::string error;
    auto db = LoadSampleDrawing(&error);
    EXPECT_TRUE(db) << error;
    return db;
}

// Returns the objects of the block record `space` in the order the block lists them, which is the
// order they were read. The tests below index into this list by position, such as model[3] being
// the first VERTEX. `space` must name a block, because the result of Block is used without a
// check.
std::vector<const DbObject *> SpaceEntities(const Database &db, ObjectId space) {
    std::vector<const DbObject *> list;
    for (ObjectId id : db.Block(space)->entities) list.push_back(db.Get(id));
    return list;
}

// A drawing of nothing but an ENTITIES section holding `body`.
std::unique_ptr<Database> ReadEntitiesSection(const std::string &body) {
    std::string error;
    // Wraps `body` so the reader sees a file with no HEADER or TABLES section. `body` must start
    // with a "0" code line and end with a newline, because the closing ENDSEC is appended directly
    // after it.
    auto db = ReadText("0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n", &error);
    EXPECT_TRUE(db) << error;
    return db;
}

}  // namespace

// The comparison is run in both argument orders, so the result does not depend on which drawing
// CompareDrawings walks. Equal NextHandle values mean that objects added after a reload receive
// the same handles they would have received in the first drawing.
TEST(DxfRoundTrip, SampleWrittenAndReadBackIsTheSameDrawing) {
    auto first = Sample();
    ASSERT_TRUE(first);
    std::string text = WriteText(*first);
    std::string error;
    auto second = ReadText(text, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(CompareDrawings(*first, *second), "");
    EXPECT_EQ(CompareDrawings(*second, *first), "");
    EXPECT_EQ(second->NextHandle(), first->NextHandle());
    // and the text itself is stable
    EXPECT_EQ(WriteText(*second), text);
    // the committed file is exactly what the writer makes of it
    EXPECT_TRUE(tollex_test::ReadFileBytes(tollex_test::SourcePath("samples/office.dxf")) == text)
        << "samples/office.dxf differs from what the writer makes of it: regenerate it with tools/make_sample";
}

// Checks what the sample contains rather than only its round trip: layer states, linetypes, entity
// kinds in both spaces, nested and dimension blocks, and extended data.
TEST(DxfRoundTrip, SampleIsAnOfficePlan) {
    auto db = Sample();
    ASSERT_TRUE(db);
    // Each lambda looks up the layer record on every call and reads a single integer group from
    // it. Group 70 holds the flag bits and group 62 holds the colour, whose sign marks an off
    // layer.
    auto layerFlags = [&](const char *name) { return GroupInt(db->Get(db->FindRecord("LAYER", name))->groups, 70); };
    auto layerColour = [&](const char *name) { return GroupInt(db->Get(db->FindRecord("LAYER", name))->groups, 62); };
    for (const char *name : {"0", "WALLS", "DOORS", "FURNITURE", "TEXT", "DIMS", "CENTER", "GRID", "HATCH", "TITLE",
                             "Defpoints"})
        EXPECT_TRUE(db->FindRecord("LAYER", name)) << name;
    EXPECT_EQ(layerFlags("TITLE") & 4, 4);      // locked
    EXPECT_EQ(layerFlags("HATCH") & 1, 1);      // frozen
    EXPECT_LT(layerColour("GRID"), 0);          // off
    // Group 6 of a layer names its linetype. Group 73 of the LTYPE record counts its dash
    // elements, so a value above zero shows that CENTER has a real pattern and is not just a bare
    // name.
    EXPECT_EQ(GroupString(db->Get(db->FindRecord("LAYER", "CENTER"))->groups, 6), "CENTER");
    EXPECT_GT(GroupInt(db->Get(db->FindRecord("LTYPE", "CENTER"))->groups, 73), 0);

    // A multiset lets the loop below count repeats of each entity type, although only whether a
    // type is present is checked.
    std::multiset<std::string> model;
    int bulged = 0, deskAttributes = 0;
    for (const DbObject *e : SpaceEntities(*db, db->ModelSpace())) {
        model.insert(e->type);
        // Group 42 on a light-weight polyline is a vertex bulge, so any polyline that has one
        // contains at least one arc segment.
        if (e->type == "LWPOLYLINE" && FindGroup(e->groups, 42)) ++bulged;
        if (e->type == "ATTRIB" && GroupString(e->groups, 2) == "NAME") ++deskAttributes;
        // ATTRIB and SEQEND objects appear in the model space list, but their owner must be the
        // INSERT they follow and not the space block.
        if (e->type == "ATTRIB" || e->type == "SEQEND") {
            EXPECT_EQ(db->Get(e->owner)->type, "INSERT");
        }
    }
    for (const char *type : {"LINE", "ARC", "CIRCLE", "LWPOLYLINE", "TEXT", "MTEXT", "DIMENSION", "INSERT", "HATCH"})
        EXPECT_TRUE(model.count(type)) << type;
    EXPECT_GE(bulged, 1);
    EXPECT_GE(deskAttributes, 3);  // the attributed block is inserted several times

    // a block nested in another; the dimension's own block
    ObjectId desk = db->BlockByName("DESK");
    ASSERT_TRUE(desk);
    bool nested = false, attdef = false;
    // An INSERT counts as nested only when the block named in its group 2 is defined in this
    // drawing.
    for (ObjectId id : db->Block(desk)->entities) {
        nested = nested || (db->Get(id)->type == "INSERT" && db->BlockByName(GroupString(db->Get(id)->groups, 2)));
        attdef = attdef || db->Get(id)->type == "ATTDEF";
    }
    EXPECT_TRUE(nested);
    EXPECT_TRUE(attdef);
    // Group 2 of each DIMENSION names the block that holds its drawn geometry, and that block must
    // exist after reading.
    for (const DbObject *e : SpaceEntities(*db, db->ModelSpace()))
        if (e->type == "DIMENSION") {
            EXPECT_TRUE(db->BlockByName(GroupString(e->groups, 2))) << "dimension block";
        }

    // paper space: a viewport showing the model, and the locked title block
    std::multiset<std::string> paper;
    // Group 67 set to 1 marks an entity as belonging to paper space, and every entity in the paper
    // space block must carry it.
    for (const DbObject *e : SpaceEntities(*db, db->PaperSpace())) {
        paper.insert(e->type);
        EXPECT_EQ(GroupInt(e->groups, 67), 1) << e->type;
    }
    EXPECT_GE(paper.count("VIEWPORT"), 2u);
    EXPECT_TRUE(paper.count("INSERT"));
    // extended data on the meeting table
    bool xdata = false;
    // Only the first extended-data group of each entity is examined, because it holds the
    // application name. That same name must also be registered as an application in the drawing.
    for (const DbObject *e : SpaceEntities(*db, db->ModelSpace()))
        xdata = xdata || (!e->xdata.empty() && e->xdata[0].Text() == "OFFICE_PLAN");
    EXPECT_TRUE(xdata);
    EXPECT_TRUE(db->IsAppRegistered("OFFICE_PLAN"));
}

// An R12 file is upgraded as it is read: the header reports AC1015, every object receives a
// handle, records and entities gain subclass markers, and the space blocks take their R2000 names
// and layouts.
TEST(DxfRoundTrip, R12DrawingTakesTheR2000Shape) {
    std::string error;
    auto db = LoadDxfFile(tollex_test::SourcePath("tests/host/fixtures/r12_plan.dxf"), &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(GroupString(*db->HeaderVar("$ACADVER"), 1), "AC1015");
    // The value of $CLAYER is stored under group code 8, not 1.
    EXPECT_EQ(GroupString(*db->HeaderVar("$CLAYER"), 8), "WALLS");

    // handles everywhere, unique; subclass markers on records and entities
    std::set<uint64_t> handles;
    // Object ids are walked densely from 1 to ObjectCount, so objects the reader created itself
    // are checked as well as those read from the file.
    for (ObjectId id = 1; id <= db->ObjectCount(); ++id) {
        const DbObject *o = db->Get(id);
        EXPECT_NE(o->handle, 0u);
        EXPECT_TRUE(handles.insert(o->handle).second);
        if (o->section == Section::TableRecord || o->section == Section::Entity) {
            EXPECT_TRUE(FindGroup(o->groups, 100)) << o->type;
        }
    }
    // std::set keeps its values ordered, so rbegin is the largest handle in use. NextHandle must
    // be above it so that new objects cannot reuse a handle.
    EXPECT_GT(db->NextHandle(), *handles.rbegin());

    // block records for every block; the R12 space blocks are the R2000 ones
    ASSERT_TRUE(db->ModelSpace());
    ASSERT_TRUE(db->PaperSpace());
    EXPECT_EQ(db->RecordName(db->ModelSpace()), "*Model_Space");
    // The R12 name for the model space must not survive beside *Model_Space.
    EXPECT_FALSE(db->BlockByName("$MODEL_SPACE"));
    ObjectId door = db->BlockByName("DOOR");
    ASSERT_TRUE(door);
    EXPECT_EQ(db->Block(door)->entities.size(), 3u);
    // layouts linked to the space blocks
    uint64_t layout = 0;
    // Group 340 of the paper space block record holds its layout's handle as hex text. It must
    // both parse and resolve to a LAYOUT object.
    ASSERT_TRUE(HexToHandle(GroupString(db->Get(db->PaperSpace())->groups, 340), &layout));
    EXPECT_EQ(db->Get(db->ByHandle(layout))->type, "LAYOUT");

    // complex entities hang under their parent; the 67 text is in paper space
    auto model = SpaceEntities(*db, db->ModelSpace());
    std::vector<std::string> types;
    for (const DbObject *e : model) types.push_back(e->type);
    // Complex entities keep their file order: three VERTEX objects and a SEQEND follow the
    // POLYLINE, and an ATTRIB and a SEQEND follow the INSERT.
    EXPECT_EQ(types, (std::vector<std::string>{"LINE", "CIRCLE", "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND",
                                               "INSERT", "ATTRIB", "SEQEND"}));
    // With the order above, model[2] is the POLYLINE, model[3] its first VERTEX, model[6] its
    // SEQEND, model[7] the INSERT and model[8] its ATTRIB. The owner field and the group 330
    // handle must agree with each other.
    EXPECT_EQ(model[3]->owner, model[2]->id);
    EXPECT_EQ(model[6]->owner, model[2]->id);
    EXPECT_EQ(model[8]->owner, model[7]->id);
    EXPECT_EQ(GroupString(model[3]->groups, 330), HandleToHex(model[2]->handle));
    auto paper = SpaceEntities(*db, db->PaperSpace());
    // The TEXT carrying group 67 went to paper space, which is why only ten entities remain in
    // model space.
    ASSERT_EQ(paper.size(), 1u);
    EXPECT_EQ(GroupString(paper[0]->groups, 1), "PLAN");

    // extended data kept, points combined
    ASSERT_EQ(model[1]->xdata.size(), 5u);
    EXPECT_EQ(model[1]->xdata[0].TextString(), "SURVEY");
    EXPECT_EQ(model[1]->xdata[4].kind, ValueKind::Point);
    EXPECT_EQ(model[1]->xdata[4].point[1], 2.0);

    // the R12 linetype dashes get their element types; dimension style keeps no 5/6/7
    const GroupList &dashed = db->Get(db->FindRecord("LTYPE", "DASHED"))->groups;
    // Every 49 dash length in the DASHED record must be followed directly by a 74 element type,
    // which the reader adds because R12 does not have it.
    for (size_t i = 0; i < dashed.size(); ++i)
        if (dashed[i].code == 49) {
            EXPECT_TRUE(i + 1 < dashed.size() && dashed[i + 1].code == 74);
        }
    const GroupList &dim = db->Get(db->FindRecord("DIMSTYLE", "STANDARD"))->groups;
    // Dimension style groups 5, 6 and 7 are dropped on reading, while the other values, such as
    // 41, keep their exact numbers.
    EXPECT_FALSE(FindGroup(dim, 6));
    EXPECT_EQ(GroupReal(dim, 41), 0.18);

    // written as R2000 and read back: the same drawing
    auto again = ReadText(WriteText(*db), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(CompareDrawings(*db, *again), "");
}

TEST(DxfRoundTrip, RealsAndPointsSurviveExactly) {
    auto db = Database::CreateEmpty();
    // The values are ones whose decimal text is easy to get wrong: 0.1 + 0.2 is not 0.3, 1/3 never
    // ends, and the list includes very large values and values near the bottom of the double
    // range, down to the smallest subnormal. CompareDrawings must find every one of them unchanged
    // after writing and reading.
    const double awkward[] = {0.1 + 0.2, 1e-300, 123456789.123456789, -2.5e17, 1.0 / 3, 4.9e-324, 1e20};
    GroupList line = {Group::Str(8, "0"), Group::Pt(10, awkward[0], awkward[1], awkward[2]),
                      Group::Pt(11, awkward[3], awkward[4], awkward[5]), Group::Real(39, awkward[6])};
    NormalizeEntity("LINE", line);
    ObjectId lineId = db->AddEntity("LINE", line, 0);
    // Group 90 gives the vertex count, which matches the two 10 points. The 42 bulge belongs to
    // the vertex before it.
    GroupList poly = {Group::Str(8, "0"), Group::Int(90, 2), Group::Int(70, 0), Group::Pt(10, 1.5, 2.5),
                      Group::Real(42, -0.41421356237309503), Group::Pt(10, 3, 4)};
    NormalizeEntity("LWPOLYLINE", poly);
    ObjectId polyId = db->AddEntity("LWPOLYLINE", poly, 0);
    // The extended data holds a three-coordinate 1010 point and a 1040 real, so both kinds have to
    // round-trip as well.
    db->SetXData(lineId, {Group::Str(1001, "ACAD"), Group::Pt(1010, 0.7, -0.3, 1e-9), Group::Real(1040, 2.0 / 7)});

    std::string text = WriteText(*db);
    std::string error;
    auto back = ReadText(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(CompareDrawings(*db, *back), "");
    // the light-weight polyline's vertices are written without a z
    std::string polyText = text.substr(text.find("AcDbPolyline"));
    polyText = polyText.substr(0, polyText.find("\n  0\n"));
    EXPECT_EQ(polyText.find("\n 30\n"), std::string::npos) << polyText;
    EXPECT_NE(polyText.find(" 42\n-0.41421356237309503\n"), std::string::npos) << polyText;
    (void)polyId;
}

TEST(DxfRoundTrip, NumbersAsOtherProgramsWriteThemReadExactly) {
    // each read as the C library reads it, to the last bit and the sign of zero
    const char *numbers[] = {"0.1", "0.3", "-0.00007", "-0.25", "123456.789012345", "1234567890.12345", "999999999999999",
                             "9007199254740993", "0.000000000000001", "0.30000000000000004", "5.", ".5", "-0",
                             "1e5", "-2.5E-3", "007.50", "  3.25  ", "+4.5", "0.1000000000000000055511151231257827"};
    std::string body;
    // Each number becomes the radius, group 40, of its own CIRCLE, so circle i is compared with
    // numbers[i].
    for (const char *n : numbers) body += std::string("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n") + n + "\n";
    auto db = ReadEntitiesSection(body);
    ASSERT_TRUE(db);
    std::vector<const DbObject *> circles = SpaceEntities(*db, db->ModelSpace());
    ASSERT_EQ(circles.size(), std::size(numbers));
    for (size_t i = 0; i < circles.size(); ++i) {
        const double expected = std::strtod(numbers[i], nullptr);
        const Group *radius = FindGroup(circles[i]->groups, 40);
        ASSERT_NE(radius, nullptr) << numbers[i];
        EXPECT_EQ(radius->real, expected) << numbers[i];
        EXPECT_EQ(std::signbit(radius->real), std::signbit(expected)) << numbers[i];
    }
}

TEST(DxfRoundTrip, TabsAndOtherControlBytesInsideLinesAreKept) {
    // the line-end search passes over bytes below CR that end no line
    const std::string values[] = {"a\tb", "\tcolumn one\tcolumn two\t\tthree", "bell\x07 and\x0B vertical tab\x0C",
                                  "\x01\x02\x03\x04\x05\x06\x08\x0E"};
    std::string body;
    for (const std::string &v : values)
        body += "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n\t40\t\n2.5\n1\n" + v + "\n";
    auto db = ReadEntitiesSection(body);
    ASSERT_TRUE(db);
    std::vector<const DbObject *> texts = SpaceEntities(*db, db->ModelSpace());
    ASSERT_EQ(texts.size(), std::size(values));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(GroupString(texts[i]->groups, 1), values[i]) << i;
        EXPECT_EQ(GroupReal(texts[i]->groups, 40), 2.5) << i;
    }
}

TEST(DxfRoundTrip, ReaderDetails) {
    // CR LF line ends, blanks around codes and names, comments, a reactor
    // block, extended data, a lone coordinate, a 2-D point, an unknown section
    std::string text =
        "999\r\nmade by hand\r\n  0 \r\nSECTION\r\n  2\r\nHEADER \r\n  9\r\n$ACADVER\r\n  1\r\nAC1032\r\n"
        "  9\r\n$LIMMAX\r\n 10\r\n420.0\r\n 20\r\n297.0\r\n  0\r\nENDSEC\r\n"
        "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
        "  0\r\nLINE \r\n  5\r\n2A\r\n102\r\n{ACAD_REACTORS\r\n330\r\n1F\r\n102\r\n}\r\n100\r\nAcDbEntity\r\n"
        "  8\r\nWALLS\r\n100\r\nAcDbLine\r\n 10\r\n1.5\r\n 20\r\n2.5\r\n 11\r\n7\r\n 21\r\n8\r\n 31\r\n9\r\n"
        " 40\r\n  3.25  \r\n 12\r\n4.0\r\n1001\r\nACAD\r\n1000\r\nnote with trailing blank \r\n"
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nACDSDATA\r\n 70\r\n2\r\n  0\r\nACDSSCHEMA\r\n 90\r\n0\r\n"
        "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    std::string error;
    auto db = ReadText(text, &error);
    ASSERT_TRUE(db) << error;
    const DbObject *line = db->Get(db->ByHandle(0x2A));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->type, "LINE");
    const GroupList &g = line->groups;
    // Groups keep their file order with the handle first: g[0] is code 5, g[1] opens the reactor
    // block, and g[2] is the handle inside that block.
    ASSERT_GE(g.size(), 12u);
    EXPECT_EQ(g[0].code, 5);
    EXPECT_EQ(g[1].TextString(), "{ACAD_REACTORS");
    EXPECT_EQ(g[2].TextString(), "1F");
    const Group *start = FindGroup(g, 10);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->kind, ValueKind::Point);
    // The start point has no 30 group, so its z value is 0.
    EXPECT_EQ(start->point, (std::array<double, 3>{1.5, 2.5, 0}));
    EXPECT_EQ(FindGroup(g, 11)->point, (std::array<double, 3>{7, 8, 9}));
    EXPECT_EQ(GroupReal(g, 40), 3.25);
    EXPECT_EQ(FindGroup(g, 12)->kind, ValueKind::Real);  // a lone coordinate stays as it is
    // The 1000 value keeps its trailing blank, even though code lines and the padded 40 value are
    // trimmed.
    ASSERT_EQ(line->xdata.size(), 2u);
    EXPECT_EQ(line->xdata[1].TextString(), "note with trailing blank ");
    EXPECT_EQ(FindGroup(*db->HeaderVar("$LIMMAX"), 10)->point[0], 420.0);

    // the version read is the version written, other sections go back as read
    std::string out = WriteText(*db);
    // The version is written back as it was read, AC1032, rather than being forced to the version
    // the writer produces for R12 input.
    EXPECT_NE(out.find("$ACADVER\n  1\nAC1032\n"), std::string::npos);
    EXPECT_NE(out.find("  2\nACDSDATA\n 70\n2\n  0\nACDSSCHEMA\n 90\n0\n  0\nENDSEC\n"), std::string::npos);
    EXPECT_NE(out.find("$LIMMAX\n 10\n420.0\n 20\n297.0\n  9\n"), std::string::npos);  // still 2-D
    auto back = ReadText(out, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(CompareDrawings(*db, *back), "");

    // lone CR line ends read the same; a line break inside a value is escaped
    std::string crOnly = out;
    // Every LF is replaced by CR, so the result has lone CR line ends.
    for (char &c : crOnly)
        if (c == '\n') c = '\r';
    auto mac = ReadText(crOnly, &error);
    ASSERT_TRUE(mac) << error;
    EXPECT_EQ(CompareDrawings(*db, *mac), "");
    // A value containing LF and CR would otherwise break the line structure, so the writer escapes
    // them in caret form as ^J and ^M.
    db->Get(db->ByHandle(0x2A))->xdata[1].SetText("two\nlines\r");
    out = WriteText(*db);
    EXPECT_NE(out.find("\ntwo^Jlines^M\n"), std::string::npos);
    ASSERT_TRUE(ReadText(out, &error)) << error;
}

TEST(DxfRoundTrip, ErasedObjectsAreNotWrittenAndPaperSpaceIsKept) {
    auto db = Database::CreateEmpty();
    GroupList a = {Group::Str(100, "AcDbEntity"), Group::Str(8, "0"), Group::Str(100, "AcDbPoint"), Group::Pt(10, 1, 1)};
    ObjectId keep = db->AddEntity("POINT", a, 0);
    ObjectId gone = db->AddEntity("POINT", a, 0);
    ObjectId paper = db->AddEntity("POINT", a, db->PaperSpace());  // made without the 67 flag
    // Ids differ between the two databases, so the objects are matched by handle, which the writer
    // preserves.
    db->SetErased(gone, true);
    std::string error;
    auto back = ReadText(WriteText(*db), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->ByHandle(db->Get(keep)->handle));
    EXPECT_FALSE(back->ByHandle(db->Get(gone)->handle));
    // The point was added without group 67, so the writer must add it for the point to read back
    // into paper space.
    const DbObject *p = back->Get(back->ByHandle(db->Get(paper)->handle));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->block, back->PaperSpace());
    EXPECT_EQ(GroupInt(p->groups, 67), 1);
}

TEST(DxfRoundTrip, MissingFileGivesAMessage) {
    std::string error;
    // MakeTempDir provides a fresh directory, so none.dxf cannot exist there.
    EXPECT_FALSE(LoadDxfFile(tollex_test::JoinPath(tollex_test::MakeTempDir("nofile"), "none.dxf"), &error));
    // the caller names the file; the message says what went wrong
    EXPECT_EQ(error, "the file cannot be read");
}

TEST(DxfRoundTrip, BlockRecordsWithoutDefinitionsGetEmptyOnes) {
    // Only *Model_Space and LONELY have records, and neither has a BLOCK definition, so the reader
    // must create both definitions and also the missing *Paper_Space record.
    std::string text =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n330\n0\n100\nAcDbSymbolTable\n70\n2\n"
        "0\nBLOCK_RECORD\n5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*Model_Space\n"
        "0\nBLOCK_RECORD\n5\n20\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\nLONELY\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nPOINT\n5\n30\n100\nAcDbEntity\n8\n0\n"
        "100\nAcDbPoint\n10\n1\n20\n2\n30\n0\n0\nENDSEC\n0\nEOF\n";
    std::string error;
    auto db = ReadText(text, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->Table("BLOCK_RECORD")->records.size(), 3u);  // + *Paper_Space
    EXPECT_EQ(db->Get(db->ModelSpace())->handle, 0x1Fu);
    ObjectId lonely = db->BlockByName("LONELY");
    ASSERT_TRUE(lonely);
    // The empty definition made for LONELY has a real BLOCK object as its begin.
    EXPECT_TRUE(db->Get(db->Block(lonely)->begin));
    EXPECT_EQ(db->Block(db->ModelSpace())->entities.size(), 1u);
    std::string out = WriteText(*db);
    EXPECT_NE(out.find("  0\nBLOCK\n"), std::string::npos);
    // When the first and last positions differ, the name appears at least twice: once in the
    // record and once in the BLOCK the writer produced.
    EXPECT_NE(out.find("  2\nLONELY\n"), out.rfind("  2\nLONELY\n"));  // the record and its BLOCK
    auto back = ReadText(out, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(CompareDrawings(*db, *back), "");
}

TEST(DxfRoundTrip, LayersObjectsUseButTheTableLacksAreMade) {
    // an R12 file without a LAYER table, a block object and a model-space
    // object each on a layer of their own
    std::string text =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
        "0\nCIRCLE\n8\nINSIDE\n10\n0\n20\n0\n30\n0\n40\n1\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nGhost\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
        "0\nPOINT\n8\nghost\n10\n5\n20\n5\n30\n0\n0\nENDSEC\n0\nEOF\n";
    std::string error;
    auto db = ReadText(text, &error);
    ASSERT_TRUE(db) << error;
    for (const char *name : {"Ghost", "INSIDE", "0"}) {
        const DbObject *layer = db->Get(db->FindRecord("LAYER", name));
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_EQ(GroupInt(layer->groups, 62), 7) << name;
        EXPECT_EQ(GroupInt(layer->groups, 70), 0) << name;
        // The case of the linetype name is not fixed, so it is compared in upper case.
        EXPECT_EQ(UpperAscii(GroupString(layer->groups, 6)), "CONTINUOUS") << name;
    }
    EXPECT_EQ(db->Table("LAYER")->records.size(), 3u) << "\"ghost\" is the same layer as \"Ghost\"";
    EXPECT_EQ(db->RecordName(db->FindRecord("LAYER", "GHOST")), "Ghost") << "named as first used";
    auto back = ReadText(WriteText(*db), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(CompareDrawings(*db, *back), "");
}

TEST(DxfRoundTrip, DrawingsLargerThanTheReadAndWriteBuffersComeBackWhole) {
    // 30,000 lines (several megabytes of text) on layers the R12 file's
    // table lacks, in runs: L0 L0 L0 L1 L1 L1 L2 ... L4 L0 ...
    // and a long note on every 1000th line
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    // Line i is on layer L(i/3 % 5). For example, i = 29999 gives 9999 % 5 = 4, so it is on L4.
    // Its start point is (29999.25, -29999).
    const int kLines = 30000;
    for (int i = 0; i < kLines; ++i) {
        std::string n = std::to_string(i);
        text += "0\nLINE\n8\nL" + std::to_string(i / 3 % 5) + "\n10\n" + n + ".25\n20\n-" + n + "\n30\n0\n11\n" + n +
                "\n21\n1e-7\n31\n0\n";
        // Every note is written as 1500 + i/1000 copies of one letter. For i = 999 that is 1500
        // 'a' characters.
        if (i % 1000 == 999) text += "1001\nNOTES\n1000\n" + std::string(1500 + i / 1000, char('a' + i / 1000 % 26)) + "\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    std::string error;
    auto db = ReadText(text, &error);
    ASSERT_TRUE(db) << error;
    // The five L layers plus layer 0, which is created as well, give six records.
    EXPECT_EQ(db->Table("LAYER")->records.size(), 6u) << "0 and L0 to L4";
    std::vector<const DbObject *> lines = SpaceEntities(*db, db->ModelSpace());
    ASSERT_EQ(lines.size(), size_t(kLines));
    const Group *start = FindGroup(lines.back()->groups, 10);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->point[0], 29999.25);
    EXPECT_EQ(start->point[1], -29999);
    EXPECT_EQ(GroupString(lines.back()->groups, 8), "L4");

    std::string written = WriteText(*db);
    // 3 << 20 is 3,145,728 bytes, which is over three of the one-megabyte buffers.
    ASSERT_GT(written.size(), size_t(3) << 20) << "the text must pass the one-megabyte buffers";
    auto back = ReadText(written, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(CompareDrawings(*db, *back), "");
    // Writing the read-back drawing again must give byte-identical text.
    EXPECT_EQ(WriteText(*back), written);

    // CR LF and lone CR line ends read the same
    for (const char *end : {"\r\n", "\r"}) {
        std::string other;
        for (char c : written) {
            if (c == '\n') other += end;
            else other += c;
        }
        auto again = ReadText(other, &error);
        ASSERT_TRUE(again) << error;
        // end[1] is nonzero only for "\r\n", which selects the label.
        EXPECT_EQ(CompareDrawings(*db, *again), "") << (end[1] ? "CR LF" : "CR");
    }
}
