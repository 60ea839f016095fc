// -INSERT: a DXF drawing becomes a block (tables merged without overwriting,
// its own blocks along), attributes asked with their prompts or defaulted,
// existing blocks inserted directly; and a run through the console host.
#include "test_cmd_support.h"

#include <cmath>
#include <string>

using namespace cmd_test;

namespace {

// The groups are normalized for the entity type before they are stored. `block` is passed to
// `AddEntity` unchanged; `WriteDoor` leaves it at 0 for the entities that make up the drawing
// itself.
ObjectId AddTo(Database &db, const std::string &type, GroupList g, ObjectId block = 0) {
    NormalizeEntity(type, g);
    return db.AddEntity(type, std::move(g), block);
}

// The record starts from `DefaultRecordGroups`, and only its group 62 (colour) is then
// overwritten. `FindGroup` is dereferenced without a check, so the default LAYER groups must
// already hold a 62 group.
void AddLayer(Database &db, const std::string &name, int color) {
    GroupList g = DefaultRecordGroups("LAYER", name, &db);
    FindGroup(g, 62)->integer = color;
    db.AddRecord("LAYER", g);
}

// A drawing "door.dxf": a line on WALLS, an attribute definition, an insert
// of its own block INNER, a layer EXIST of colour 5; base point (5,5).
std::string WriteDoor() {
    auto db = Database::CreateEmpty();
    AddLayer(*db, "WALLS", 1);
    AddLayer(*db, "EXIST", 5);
    // $INSBASE (5,5) becomes the base point of the block the drawing turns into. The first test
    // checks x = 5, and the attribute position worked out there is measured from this point.
    db->SetHeaderVar("$INSBASE", {Group::Pt(10, 5, 5, 0)});
    // INNER is defined inside door.dxf so that inserting the drawing has to bring INNER along as a
    // block of the target. INNER's circle stays in INNER, not in "door".
    ObjectId inner = db->CreateBlock("INNER", 0, {0, 0, 0});
    AddTo(*db, "CIRCLE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Real(40, 1)}, inner);
    AddTo(*db, "LINE", {Group::Str(8, "WALLS"), Group::Pt(10, 5, 5), Group::Pt(11, 9, 5)});
    // Group 1 is the default "1", group 3 the prompt and group 2 the tag "NO". The first test
    // expects the question "Door number <1>: " built from the prompt and the default.
    AddTo(*db, "ATTDEF", {Group::Str(8, "0"), Group::Pt(10, 6, 7), Group::Real(40, 0.5), Group::Str(1, "1"),
                          Group::Str(3, "Door number"), Group::Str(2, "NO"), Group::Int(70, 0)});
    // The insert sits on EXIST (colour 5). The first test gives the target its own EXIST with
    // colour 3, so a merge that overwrote the record would show up.
    AddTo(*db, "INSERT", {Group::Str(8, "EXIST"), Group::Str(2, "INNER"), Group::Pt(10, 7, 5)});
    // The path ends in ".dxf". The second test cuts those four characters off to check that the
    // file is still found.
    std::string path = testing::TempDir() + "door.dxf";
    std::string error;
    EXPECT_TRUE(SaveDxfFile(*db, path, &error)) << error;
    return path;
}

class Insert : public CommandTest {
protected:
};

}  // namespace

TEST_F(Insert, ADxfDrawingBecomesABlock) {
    std::string path = WriteDoor();
    Database &db = Db();
    // The target's EXIST has colour 3, while door.dxf's has 5. The merge must keep 3.
    AddLayer(db, "EXIST", 3);
    auto &hc = HostCommands::Get();
    // The answers follow the prompt order: command, file, insertion point, X scale 2, Enter for Y
    // scale (which becomes 2, as groups 41 and 42 show), rotation 90, then the attribute value
    // A-12.
    ASSERT_EQ(hc.Feed({T("-INSERT"), T(path), P(100, 100), T("2"), T(""), T("90"), T("A-12")}), RTNORM);
    EXPECT_FALSE(hc.Active()) << line.written;
    EXPECT_NE(line.written.find("Door number <1>: "), std::string::npos) << "asked with its prompt and default";

    // The block takes its name from the file name without extension, in lower case ("door").
    ObjectId rec = db.BlockByName("door");
    ASSERT_NE(rec, 0u);
    const BlockDef *def = db.Block(rec);
    ASSERT_TRUE(def);
    std::vector<std::string> types;
    for (ObjectId id : def->entities) types.push_back(db.Get(id)->type);
    // The order is the order in which WriteDoor added the entities. CIRCLE is missing because it
    // belongs to INNER, not to the drawing's space.
    EXPECT_EQ(types, (std::vector<std::string>{"LINE", "ATTDEF", "INSERT"}));
    EXPECT_NEAR(BlockBasePoint(db, rec).x, 5, 1e-12);
    ASSERT_NE(db.BlockByName("INNER"), 0u) << "the drawing's own blocks come along";
    // tables merged without overwriting
    EXPECT_EQ(GroupInt(db.Get(db.FindRecord("LAYER", "EXIST"))->groups, 62, 0), 3);
    ASSERT_NE(db.FindRecord("LAYER", "WALLS"), 0u);
    EXPECT_EQ(GroupInt(db.Get(db.FindRecord("LAYER", "WALLS"))->groups, 62, 0), 1);

    // the insert and its attribute
    ObjectId ins = 0;
    // Only one INSERT exists in the target's space at this point, so keeping the last one found
    // picks it.
    db.ForEachSpaceEntity([&](const DbObject &o) {
        if (o.type == "INSERT") ins = o.id;
    });
    ASSERT_NE(ins, 0u);
    const DbObject &io = *db.Get(ins);
    EXPECT_EQ(GroupString(io.groups, 2), "door");
    EXPECT_EQ(GroupReal(io.groups, 41, 0), 2);
    EXPECT_EQ(GroupReal(io.groups, 42, 0), 2);
    EXPECT_EQ(GroupReal(io.groups, 50, 0), 90);
    // Group 66 set to 1 marks the insert as followed by attributes. That is why `SubEntities` is
    // expected to return an ATTRIB and then a SEQEND.
    EXPECT_EQ(GroupInt(io.groups, 66, 0), 1);
    std::vector<ObjectId> subs = SubEntities(db, io);
    ASSERT_EQ(subs.size(), 2u);
    const DbObject &att = *db.Get(subs[0]);
    EXPECT_EQ(att.type, "ATTRIB");
    EXPECT_EQ(db.Get(subs[1])->type, "SEQEND");
    EXPECT_EQ(GroupString(att.groups, 1), "A-12");
    EXPECT_EQ(GroupString(att.groups, 2), "NO");
    // (6,7) in the block: 2 * (1,2) turned by 90 degrees = (-4,2), from (100,100)
    Vec3 p = PointOf(att.groups, 10);
    EXPECT_NEAR(p.x, 96, 1e-9);
    EXPECT_NEAR(p.y, 102, 1e-9);
    // Text height 0.5 in the definition times scale 2 gives 1.
    EXPECT_NEAR(GroupReal(att.groups, 40, 0), 1, 1e-12);
    // The ATTDEF has no rotation, so the attribute takes the insert's 90 degrees.
    EXPECT_NEAR(GroupReal(att.groups, 50, 0), 90, 1e-9);
    EXPECT_EQ(GroupString(att.groups, 8), "0") << "an attribute defined on 0 takes the insert's layer (here 0)";

    // the same name again: the existing block, the default on Enter
    size_t blocks = db.BlockRecords().size();
    // The four Enters take the defaults for X scale, Y scale, rotation and the attribute. The
    // attribute therefore gets the default value "1".
    ASSERT_EQ(hc.Feed({T("-INSERT"), T("door"), P(0, 0), T(""), T(""), T(""), T("")}), RTNORM);
    EXPECT_FALSE(hc.Active());
    // `LastEntity` is expected to be the INSERT itself, not its ATTRIB or SEQEND.
    ObjectId last = db.LastEntity();
    ASSERT_EQ(db.Get(last)->type, "INSERT");
    std::vector<ObjectId> subs2 = SubEntities(db, *db.Get(last));
    ASSERT_FALSE(subs2.empty());
    EXPECT_EQ(GroupString(db.Get(subs2[0])->groups, 1), "1");
    EXPECT_EQ(db.BlockRecords().size(), blocks) << "no second block";
}

TEST_F(Insert, AttreqZeroUsesDefaultsAndBadNamesAreRefused) {
    std::string path = WriteDoor();
    // ATTREQ is set as a 16-bit integer group with code 70 and value 0.
    Group z;
    z.code = 70;
    z.kind = ValueKind::Int16;
    z.integer = 0;
    Host::Get().SetVar("ATTREQ", z);
    auto &hc = HostCommands::Get();
    // No answer is given for the attribute. If the command still asked for it, `hc.Active()` below
    // would be true.
    ASSERT_EQ(hc.Feed({T("-insert"), T(path.substr(0, path.size() - 4)), P(0, 0), T("1"), T("1"), T("0")}), RTNORM);
    EXPECT_FALSE(hc.Active()) << "no attribute prompts with ATTREQ 0; the .dxf is found without its extension";
    ObjectId last = Db().LastEntity();
    std::vector<ObjectId> subs = SubEntities(Db(), *Db().Get(last));
    ASSERT_FALSE(subs.empty());
    EXPECT_EQ(GroupString(Db().Get(subs[0])->groups, 1), "1");

    line.written.clear();
    // The count is taken before the failed lookup to prove that it adds no object.
    size_t before = Db().ObjectCount();
    hc.Feed({T("-INSERT"), T("/no/such/drawing.dxf")});
    EXPECT_FALSE(hc.Active());
    EXPECT_NE(line.written.find("cannot find"), std::string::npos) << line.written;
    EXPECT_EQ(Db().ObjectCount(), before);

    // a drawing that holds a block of its own name would insert itself
    auto loop = Database::CreateEmpty();
    loop->CreateBlock("LOOP", 0, {0, 0, 0});
    std::string error, loopPath = testing::TempDir() + "loop.dxf";
    ASSERT_TRUE(SaveDxfFile(*loop, loopPath, &error)) << error;
    line.written.clear();
    hc.Feed({T("-INSERT"), T(loopPath)});
    EXPECT_FALSE(hc.Active());
    EXPECT_NE(line.written.find("references itself"), std::string::npos) << line.written;
    // Nothing is left behind by the refusal: no "loop" block exists.
    EXPECT_EQ(Db().BlockByName("loop"), 0u);
}

TEST(InsertConsole, InsertsADrawingFromTheConsole) {
    std::string path = WriteDoor();
    tollex_test::HostOptions o;
    o.load_plugin = false;
    auto empty = Database::CreateEmpty();
    std::string error;
    // An empty drawing is saved first so that the host has a file to open and then save.
    o.drawing = testing::TempDir() + "insert_target.dxf";
    ASSERT_TRUE(SaveDxfFile(*empty, o.drawing, &error)) << error;
    // Each newline ends one answer. The two empty lines take the default X and Y scale, 45 is the
    // rotation and D7 the attribute value.
    o.script = "-INSERT\n" + path + "\n10,20\n\n\n45\nD7\n";
    tollex_test::HostRun r = tollex_test::RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    // The drawing is read back from the file the host wrote, not from memory.
    auto out = LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(out) << error;
    ASSERT_NE(out->BlockByName("door"), 0u);
    int found = 0;
    out->ForEachSpaceEntity([&](const DbObject &e) {
        if (e.type == "INSERT" && GroupString(e.groups, 2) == "door") {
            ++found;
            EXPECT_NEAR(GroupReal(e.groups, 50, 0), 45, 1e-9);
            std::vector<ObjectId> subs = SubEntities(*out, e);
            ASSERT_FALSE(subs.empty());
            EXPECT_EQ(GroupString(out->Get(subs[0])->groups, 1), "D7");
        }
    });
    // Exactly one insert of "door" must reach the saved drawing.
    EXPECT_EQ(found, 1);
}
