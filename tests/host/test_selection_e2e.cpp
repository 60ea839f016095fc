// Where the user's picks land, typed at the torvel console: through a layout
// viewport into model space, past layers frozen in that viewport, and the
// objects selected before a command (noun then verb).
#include "test_cmd_support.h"

using namespace cmd_test;

namespace {

// A layout (TILEMODE 0) with viewport 2, in which layer HIDDEN is frozen;
// model space and paper space each hold a line from (0,0) to (10,0), model
// space also one on HIDDEN from (0,20) to (10,20).
std::unique_ptr<Database> LayoutDrawing() {
    auto db = Database::CreateEmpty();
    // The layer's id is kept so its handle can be written as hex into the viewport below, which
    // names this layer by that handle.
    ObjectId hidden = db->AddRecord("LAYER", DefaultRecordGroups("LAYER", "HIDDEN", db.get()));
    AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)});
    AddEntity(*db, "LINE", {Group::Str(8, "HIDDEN"), Group::Pt(10, 0, 20), Group::Pt(11, 10, 20)});
    // This paper-space line lies at the same coordinates as the first model-space line, so a pick
    // at 5,0 can hit either one, depending on which space is current.
    AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}, db->PaperSpace());
    AddEntity(*db, "VIEWPORT",
              {Group::Str(8, "0"), Group::Pt(10, 100, 100), Group::Real(40, 80), Group::Real(41, 60),
               Group::Int(68, 1), Group::Int(69, 2), Group::Pt(12, 0, 0), Group::Real(45, 60),
               Group::Int(72, 1000), Group::Hnd(331, HandleToHex(db->Get(hidden)->handle)), Group::Int(90, 32864)},
              db->PaperSpace());
    // TILEMODE 0 means the console starts on the layout, not on the model tab.
    db->SetHeaderVar("$TILEMODE", {Group::Int(70, 0)});
    return db;
}

struct Lines {
    std::vector<const DbObject *> model, paper;
};

// ForEachSpaceEntity visits the entities of both spaces. A LINE whose block is not model space is
// counted as paper, and other types such as the viewport are left out.
Lines LiveLines(const Database &db) {
    Lines l;
    db.ForEachSpaceEntity([&](const DbObject &o) {
        if (o.type != "LINE") return;
        (o.block == db.ModelSpace() ? l.model : l.paper).push_back(&o);
    });
    return l;
}

}  // namespace

// Every script runs on the same unchanged input, which has two model lines and one paper line.
// Each row's counts are what remains after its single command: an ERASE at 5,0 through viewport 2
// leaves 1 model and 1 paper line, and a LINE drawn there raises model to 3. The window row spans
// both model lines, yet only one goes, because HIDDEN is frozen in that viewport.
TEST(SelectionConsole, ThroughALayoutViewportPicksAndDrawsInModelSpace) {
    auto in = LayoutDrawing();
    struct Case {
        const char *name;
        const char *script;
        size_t model, paper;
    } cases[] = {
        {"a pick in viewport 2 finds the model-space line", "CVPORT\n2\nERASE\n5,0\n\n", 1, 1},
        {"a layer frozen in the viewport cannot be picked", "CVPORT\n2\nERASE\n5,20\n\n", 2, 1},
        {"a window there skips it too", "CVPORT\n2\nERASE\nW\n-1,-1\n11,21\n\n", 1, 1},
        {"on the paper itself the paper-space line", "CVPORT\n1\nERASE\n5,0\n\n", 2, 0},
        {"a line drawn in the viewport goes to model space", "CVPORT\n2\nLINE\n0,40\n10,40\n\n", 3, 1},
        {"a line drawn on the paper goes to paper space", "CVPORT\n1\nLINE\n0,40\n10,40\n\n", 2, 2},
        {"PSPACE goes to the paper", "PSPACE\nERASE\n5,0\n\n", 2, 0},
        {"MSPACE back into the viewport", "PSPACE\nMSPACE\nERASE\n5,0\n\n", 1, 1},
        {"switched to the model and back: on the paper", "TILEMODE\n1\nTILEMODE\n0\nERASE\n5,0\n\n", 2, 0},
        {"in the model tab picks are in model space", "TILEMODE\n1\nERASE\n5,0\n\n", 1, 1},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Database> out;
        auto r = RunConsole(*in, c.script, &out);
        // ASSERT stops the whole test at the first failing row; the row's name and the run's
        // description say which row it was.
        ASSERT_TRUE(r.ok()) << c.name << "\n" << r.Describe();
        ASSERT_TRUE(out) << c.name;
        Lines lines = LiveLines(*out);
        EXPECT_EQ(lines.model.size(), c.model) << c.name << "\n" << r.transcript;
        EXPECT_EQ(lines.paper.size(), c.paper) << c.name << "\n" << r.transcript;
    }
}

// Runs the full host with the drawing passed as DXF text, then reads the saved DXF back. The
// window from -1,-1 to 20,20 encloses the first line and the circle at 5,5 with radius 1, so the
// command leaves the far line at x 100..110 selected. The first ERASE removes it, and the second
// ERASE removes the line picked at 5,0, leaving only the circle.
TEST(SelectionConsole, ACommandActsOnTheObjectsSelectedBeforeIt) {
    auto in = Database::CreateEmpty();
    AddEntity(*in, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)});
    AddEntity(*in, "CIRCLE", {Group::Str(8, "0"), Group::Pt(10, 5, 5), Group::Real(40, 1)});
    AddEntity(*in, "LINE", {Group::Str(8, "0"), Group::Pt(10, 100, 0), Group::Pt(11, 110, 0)});
    tollex_test::HostOptions o;
    o.drawing_dxf = DxfText(*in);
    // the plug-in's "all but this window" leaves the far line selected;
    // ERASE takes it without asking, the next ERASE asks again
    o.script = "exw\n-1,-1\n20,20\nERASE\nERASE\n5,0\n\n";
    tollex_test::HostRun r = tollex_test::RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string error;
    auto out = LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(out) << error;
    std::vector<std::string> left;
    out->ForEachSpaceEntity([&](const DbObject &e) { left.push_back(e.type); });
    EXPECT_EQ(left, std::vector<std::string>{"CIRCLE"}) << r.transcript;
    // the first ERASE asked nothing
    EXPECT_NE(r.transcript.find("Command: ERASE\nCommand: ERASE\nSelect objects:"), std::string::npos)
        << r.transcript;

    // a plug-in command that leaves the selection alone ends it: ERASE asks
    o.script = "exw\n-1,-1\n20,20\n-xlist\n5,0\n^C\nERASE\n5,0\n\n";
    // Here -xlist takes the pick at 5,0 and ^C cancels it. ERASE then prompts, and its own pick at
    // 5,0 removes only the near line. The circle and the far line remain, in the order
    // ForEachSpaceEntity visits them.
    r = tollex_test::RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    out = LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(out) << error;
    left.clear();
    out->ForEachSpaceEntity([&](const DbObject &e) { left.push_back(e.type); });
    EXPECT_EQ(left, (std::vector<std::string>{"CIRCLE", "LINE"})) << r.transcript;
}

// Three lines from x 0 to 10 at y 0, 10 and 20. In the fence row, U takes back the point 5,5, so
// the fence runs from 5,-5 to 5,15, crosses y 0 and y 10, and leaves 20. The first empty line ends
// the fence and the second ends the selection. In the last row, "XYZ" is refused and the pick at
// 5,0 still erases y 0.
TEST(SelectionConsole, RemoveAddAndFenceUndoAtSelectObjects) {
    auto in = Database::CreateEmpty();
    for (double y : {0.0, 10.0, 20.0})
        AddEntity(*in, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, y), Group::Pt(11, 10, y)});
    struct Case {
        const char *name;
        const char *script;
        std::vector<double> left;   // y of the lines left
    } cases[] = {
        {"all but the removed one", "ERASE\nALL\nR\n5,10\n\n", {10}},
        {"removed, then added again", "ERASE\nALL\nR\n5,10\nA\n5,10\n\n", {}},
        {"a fence point taken back", "ERASE\nF\n5,-5\n5,5\nU\n5,15\n\n\n", {20}},
        {"a bad keyword is refused and asked again", "ERASE\nXYZ\n5,0\n\n", {10, 20}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Database> out;
        auto r = RunConsole(*in, c.script, &out);
        ASSERT_TRUE(r.ok()) << c.name << "\n" << r.Describe();
        ASSERT_TRUE(out) << c.name;
        std::vector<double> left;
        // A line's start point (group 10) tells the three apart, since each was created at a
        // different y.
        for (const DbObject *o : LiveLines(*out).model) left.push_back(PointOf(o->groups, 10).y);
        EXPECT_EQ(left, c.left) << c.name << "\n" << r.transcript;
    }
}
