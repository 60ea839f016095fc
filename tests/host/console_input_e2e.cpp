// What drafters type at the console and what they see: polar and relative
// points, quoted names with spaces, HELP alone, the dialog's "?", and a
// drawing that opens in its own view (so picks at its coordinates hit), with
// EXPORT drawing what the view shows.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dxf/dxf_reader.h"
#include "support/host_runner.h"
#include "support/script_run.h"
#include "support/test_paths.h"

using tollex_test::Has;
using tollex_test::HostOptions;
using tollex_test::HostRun;
using tollex_test::RunHost;

namespace {

HostRun RunTorvel(const std::string &drawingDxf, const std::string &script, const std::string &drawingPath = "") {
    HostOptions o;
    o.drawing_dxf = drawingDxf;
    o.drawing = drawingPath;
    o.script = script;
    return RunHost(o);
}

std::unique_ptr<torvel::Database> Saved(const HostRun &r) {
    std::string error;
    return r.output_written ? torvel::LoadDxfFile(r.output_dxf, &error) : nullptr;
}

// A drawing of the given entity groups ("0\nLINE\n8\n0\n..."), with an
// active view record when `view` is not empty (its groups 12, 22, 40, 41).
std::string Drawing(const std::string &entities, const std::string &view = "") {
    std::string dxf = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nVPORT\n70\n1\n";
    if (!view.empty()) dxf += "0\nVPORT\n2\n*Active\n70\n0\n" + view;
    dxf += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    return dxf;
}

std::string Line(double x0, double y0, double x1, double y1, const std::string &layer = "0") {
    char buf[200];
    std::snprintf(buf, sizeof buf, "0\nLINE\n8\n%s\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n", layer.c_str(), x0,
                  y0, x1, y1);
    return buf;
}

std::string Circle(double x, double y, double r, const std::string &layer) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "0\nCIRCLE\n8\n%s\n10\n%g\n20\n%g\n30\n0\n40\n%g\n", layer.c_str(), x, y, r);
    return buf;
}

struct Segment {
    double x0, y0, x1, y1;
};

std::vector<Segment> Lines(const torvel::Database &db) {
    std::vector<Segment> out;
    const torvel::BlockDef *space = db.Block(db.ModelSpace());
    if (!space) return out;
    for (torvel::ObjectId id : space->entities) {
        const torvel::DbObject *o = db.Get(id);
        if (!o || o->erased || o->type != "LINE") continue;
        const torvel::Group *a = torvel::FindGroup(o->groups, 10), *b = torvel::FindGroup(o->groups, 11);
        if (a && b) out.push_back({a->point[0], a->point[1], b->point[0], b->point[1]});
    }
    return out;
}

bool HasSegment(const std::vector<Segment> &lines, Segment s) {
    for (const Segment &l : lines)
        if (std::fabs(l.x0 - s.x0) < 1e-9 && std::fabs(l.y0 - s.y0) < 1e-9 && std::fabs(l.x1 - s.x1) < 1e-9 &&
            std::fabs(l.y1 - s.y1) < 1e-9)
            return true;
    return false;
}

}  // namespace

TEST(ConsoleInput, PolarAndRelativePointsAtHostAndPluginPrompts) {
    // LINE is the host's; "test" asks its three points through the plug-in API
    HostRun r = RunTorvel(Drawing(""),
                    "line\n0,0\n100<90\n@50<0\n@0,-100\n\n"
                    "test\n500,500\n@100<0\n@100<90\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    auto db = Saved(r);
    ASSERT_TRUE(db) << r.Describe();
    std::vector<Segment> lines = Lines(*db);
    for (Segment s : {Segment{0, 0, 0, 100}, Segment{0, 100, 50, 100}, Segment{50, 100, 50, 0},
                      Segment{500, 500, 600, 500}, Segment{600, 500, 600, 600}})
        EXPECT_TRUE(HasSegment(lines, s)) << s.x0 << "," << s.y0 << " - " << s.x1 << "," << s.y1 << "\n"
                                          << r.transcript;
    EXPECT_FALSE(Has(r.transcript, "Invalid point")) << r.transcript;
}

TEST(ConsoleInput, MalformedPolarPointsAreRefusedAndAskedAgain) {
    HostRun r = RunTorvel(Drawing(""), "line\n0,0\n100<\n<45\n1<2<3\n10<0\n\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    auto db = Saved(r);
    ASSERT_TRUE(db);
    EXPECT_EQ(tollex_test::Count(r.transcript, "Invalid point"), 3) << r.transcript;
    EXPECT_TRUE(HasSegment(Lines(*db), {0, 0, 10, 0})) << r.transcript;
}

TEST(ConsoleInput, QuotedNamesAreTakenWholeWithoutTheirQuotes) {
    // host prompts (-LAYER) and a plug-in name prompt (onlayer)
    HostRun r = RunTorvel(Drawing(""),
                    "-layer n \"View Port\"\n\n"
                    "-layer n \"Old Walls\"\n\n"
                    "-layer f \"Old Walls\"\n\n"
                    "onlayer \"View Port\"\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    auto db = Saved(r);
    ASSERT_TRUE(db) << r.Describe();
    torvel::ObjectId view = db->FindRecord("LAYER", "View Port"), walls = db->FindRecord("LAYER", "Old Walls");
    ASSERT_TRUE(view && walls) << r.transcript;
    EXPECT_EQ(torvel::GroupInt(db->Get(walls)->groups, 70) & 1, 1) << r.transcript;
    EXPECT_FALSE(db->FindRecord("LAYER", "\"View")) << r.transcript;
    const torvel::GroupList *clayer = db->HeaderVar("$CLAYER");
    ASSERT_NE(clayer, nullptr);
    EXPECT_EQ(std::string(clayer->at(0).Text()), "View Port") << r.transcript;
}

TEST(ConsoleInput, HelpAloneListsTheCommandsAtOnce) {
    // "line" on the next line is a command again, not a name for HELP
    HostRun r = RunTorvel(Drawing(""), "help\nline\n0,0\n1,1\n\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(Has(r.transcript, "Host commands")) << r.transcript;
    auto db = Saved(r);
    ASSERT_TRUE(db);
    EXPECT_TRUE(HasSegment(Lines(*db), {0, 0, 1, 1})) << r.transcript;
}

TEST(ConsoleInput, QuestionMarkInADialogListsTheActionsAndTheControls) {
#ifdef _WIN32
    GTEST_SKIP() << "dialogs are real windows on Windows, not printed at the console";
#endif
    HostRun r = RunTorvel("", "find\n?\ncancel\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string t = r.transcript;
    size_t at = t.find("Dialog actions");
    ASSERT_NE(at, std::string::npos) << t;
    std::string help = t.substr(at);
    for (const char *action : {"click ID", "dblclick ID", "set ID TEXT", "select ID N", "check ID on|off", "ok, cancel",
                               "show", "\nControls:"})
        EXPECT_TRUE(Has(help, action)) << action << "\n" << help;
    // the dialog's own buttons, each with the action that presses it
    auto offers = [&](const std::string &action) {
        for (size_t p = help.find(action); p != std::string::npos; p = help.find(action, p + 1))
            if (p + action.size() == help.size() || !std::isdigit(static_cast<unsigned char>(help[p + action.size()])))
                return true;
        return false;
    };
    EXPECT_TRUE(offers("click 2")) << help;      // close
    EXPECT_TRUE(offers("click 4004")) << help;   // options
    EXPECT_TRUE(offers("select 4002 N (0..1)")) << help;
    // the dialog was still open for the "cancel" after it
    EXPECT_FALSE(Has(t, "Unknown dialog action")) << t;
}

// ---------------------------------------------------------------- the view a drawing opens in

TEST(OpenedView, APickNearAnObjectHitsInTheDrawingsOwnView) {
    // far from the origin, in a view 6000 high: the pick aperture (PICKBOX
    // 3 of 600 rows) is 30 units, so a pick 20 units off the line finds it
    std::string view = "12\n10050\n22\n10000\n40\n6000\n41\n1.5\n";
    HostRun r = RunTorvel(Drawing(Line(10000, 10000, 10100, 10000), view), "list\n10050,10020\n\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(Has(r.transcript, "LINE")) << r.transcript;
    EXPECT_FALSE(Has(r.transcript, "0 found")) << r.transcript;
}

TEST(OpenedView, ADrawingWithoutAUsableViewOpensShowingItsExtents) {
    // 6000 by 4000: the view is about 4200 high, an aperture of about 21;
    // without a view record, and with a saved view that shows none of it
    for (const std::string &view : {std::string(), std::string("12\n50000\n22\n50000\n40\n100\n41\n1.5\n")}) {
        HostRun r = RunTorvel(Drawing(Line(0, 0, 6000, 0) + Line(0, 0, 0, 4000), view), "list\n3000,15\n\n");
        ASSERT_TRUE(r.ok()) << r.Describe();
        EXPECT_TRUE(Has(r.transcript, "6000")) << view << "\n" << r.transcript;
    }
}

TEST(OpenedView, ADrawingFromAnotherProgramOpensInItsSavedView) {
    // the corpus of drawings saved by other programs sits beside the checkout
    const char *env = std::getenv("TOLLEX_INTEROP_CORPUS");
    std::string path = (env ? std::string(env) : tollex_test::SourcePath("../shared/interop/corpus")) +
                       "/dxfjson__tc1_tc.dxf";
    if (!tollex_test::FileExists(path)) GTEST_SKIP() << "no interop corpus at " << path;
    // its active view: centre 1030.32,196.08, height 2582.88
    HostRun r = RunTorvel("", "viewctr\nviewsize\n", path);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(Has(r.transcript, "1030.3")) << r.transcript;
    EXPECT_TRUE(Has(r.transcript, "196.07")) << r.transcript;
    EXPECT_TRUE(Has(r.transcript, "2582.8")) << r.transcript;
}

TEST(OpenedView, ExportDrawsWhatTheViewShowsOrWithExtentsTheWholeSpace) {
    // the saved view shows circle B only
    std::string view = "12\n1000\n22\n0\n40\n100\n41\n1.5\n";
    std::string dir = tollex_test::MakeTempDir("export-view");
    HostRun r = RunTorvel(Drawing(Circle(0, 0, 10, "A") + Circle(1000, 0, 10, "B"), view),
                          "export " + dir + "/opened.svg\n"
                          "zoom w -20,-20 20,20\n"
                          "export " + dir + "/zoomed.svg\n"
                          "export " + dir + "/whole.svg extents\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string opened = tollex_test::ReadFileBytes(dir + "/opened.svg");
    std::string zoomed = tollex_test::ReadFileBytes(dir + "/zoomed.svg");
    std::string whole = tollex_test::ReadFileBytes(dir + "/whole.svg");
    ASSERT_FALSE(opened.empty() || zoomed.empty() || whole.empty()) << r.transcript;
    EXPECT_TRUE(Has(opened, "data-layer=\"B\"") && !Has(opened, "data-layer=\"A\"")) << opened;
    EXPECT_TRUE(Has(zoomed, "data-layer=\"A\"") && !Has(zoomed, "data-layer=\"B\"")) << zoomed;
    EXPECT_TRUE(Has(whole, "data-layer=\"A\"") && Has(whole, "data-layer=\"B\"")) << whole;
    EXPECT_TRUE(Has(r.transcript, "Picture written to " + dir + "/whole.svg.")) << r.transcript;
}
