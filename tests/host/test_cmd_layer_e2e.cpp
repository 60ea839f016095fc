// -LAYER, VPLAYER and PURGE typed at the torvel console on a drawing file;
// the saved drawing is read back.
#include "test_cmd_support.h"
#include "test_dxf_util.h"

using namespace cmd_test;

namespace {

// D2 carries a line so that it is in use, while D1 is unused. The two paper-space viewports have
// group 69 ids 1 and 2, and $TILEMODE 0 puts the drawing in paper space.
std::unique_ptr<Database> LayeredDrawing() {
    auto db = Database::CreateEmpty();
    for (const char *n : {"A1", "A2", "B", "C", "D1", "D2"}) db->AddRecord("LAYER", DefaultRecordGroups("LAYER", n, db.get()));
    AddEntity(*db, "LINE", {Group::Str(8, "D2"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)});
    for (int id : {1, 2})
        AddEntity(*db, "VIEWPORT",
                  {Group::Str(8, "0"), Group::Pt(10, 100, 100), Group::Real(40, 80), Group::Real(41, 60),
                   Group::Int(68, 1), Group::Int(69, id), Group::Pt(12, 0, 0), Group::Real(45, 60), Group::Int(72, 1000),
                   Group::Int(90, 32864)},
                  db->PaperSpace());
    db->SetHeaderVar("$TILEMODE", {Group::Int(70, 0)});
    return db;
}

// Both helpers assume the named layer exists. The record from `FindRecord` is dereferenced without
// a check.
int Flags(Database &db, const char *layer) { return int(GroupInt(db.Get(db.FindRecord("LAYER", layer))->groups, 70)); }
int Color(Database &db, const char *layer) { return int(GroupInt(db.Get(db.FindRecord("LAYER", layer))->groups, 62)); }

}  // namespace

TEST(LayerConsole, LayerCommandsChangeTheSavedDrawing) {
    auto in = LayeredDrawing();
    std::unique_ptr<Database> out;
    // In -LAYER, the empty line after colour 1 and after linetype CENTER applies the value to the
    // current layer CENTER. The empty line after "A*" ends the command. VPLAYER freezes A2 and C
    // in the current viewport, which comes out as viewport 2 in the saved drawing.
    auto r = RunConsole(*in,
                        "-LAYER\nFREEZE\nA1,B\nLO\nC\nM\nCENTER\nC\n1\n\nL\nCENTER\n\nOF\nA*\n\n"
                        "VPLAYER\nFREEZE\nA2,C\ncurrent\n\n"
                        "PURGE\nLA\nD*\nA\n",
                        &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(out) << r.Describe();
    Database &db = *out;
    EXPECT_EQ(Flags(db, "A1") & 1, 1);
    EXPECT_EQ(Flags(db, "B") & 1, 1);
    EXPECT_EQ(Flags(db, "C") & 4, 4);
    EXPECT_EQ(Color(db, "A1"), -7);
    EXPECT_EQ(Color(db, "A2"), -7);
    EXPECT_EQ(Color(db, "CENTER"), 1);
    EXPECT_EQ(GroupString(db.Get(db.FindRecord("LAYER", "CENTER"))->groups, 6), "CENTER");
    const GroupList *clayer = db.HeaderVar("$CLAYER");
    ASSERT_NE(clayer, nullptr);
    EXPECT_EQ(clayer->at(0).TextString(), "CENTER");
    // frozen in viewport 2 only, as handles of the layers
    std::vector<std::string> frozen[3];
    for (ObjectId e : db.Block(db.PaperSpace())->entities) {
        const DbObject *o = db.Get(e);
        if (o->type != "VIEWPORT") continue;
        int id = int(GroupInt(o->groups, 69));
        for (const Group &g : o->groups)
            if (g.code == 331) {
                uint64_t h = 0;
                HexToHandle(g.Text(), &h);
                frozen[id].push_back(db.RecordName(db.ByHandle(h)));
            }
    }
    EXPECT_TRUE(frozen[1].empty());
    EXPECT_EQ(frozen[2], (std::vector<std::string>{"A2", "C"}));
    // D1 was purged, D2 holds a line
    EXPECT_EQ(db.FindRecord("LAYER", "D1"), 0u);
    EXPECT_NE(db.FindRecord("LAYER", "D2"), 0u);
    // PURGE with D* deletes D1 but keeps D2 and says why.
    EXPECT_NE(r.transcript.find("Layer \"D2\" is in use"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("Enter an option [?/Make/Set/New"), std::string::npos);
}

TEST(LayerConsole, UndoAfterPurgeBringsTheLayerBack) {
    auto in = LayeredDrawing();
    std::unique_ptr<Database> out;
    auto r = RunConsole(*in, "PURGE\nLA\n*\nN\nUNDO\n\n", &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(out);
    auto original = dxf_test::ReadText(DxfText(*in));
    ASSERT_TRUE(original);
    // the objects are what this is about: the host writes its variables into
    // the header on saving
    out->header = original->header;
    EXPECT_EQ(dxf_test::CompareDrawings(*original, *out), "");
}
