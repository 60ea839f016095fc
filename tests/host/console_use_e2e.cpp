// The console as a drafter meets it: the start banner, HELP and LIST,
// Enter repeating the last command, a space ending an answer, and script
// lines in UTF-8 or the drawing's code page.
#include <gtest/gtest.h>

#include <string>

#include "dxf/dxf_reader.h"
#include "support/host_runner.h"
#include "support/script_run.h"

using tollex_test::Count;
using tollex_test::Has;
using tollex_test::HostOptions;
using tollex_test::HostRun;
using tollex_test::RunHost;

namespace {

HostRun RunScript(const std::string &script, std::vector<std::string> args = {}, const std::string &drawingDxf = "") {
    HostOptions o;
    o.script = script;
    o.args = std::move(args);
    o.drawing_dxf = drawingDxf;
    return RunHost(o);
}

std::unique_ptr<torvel::Database> Saved(const HostRun &r) {
    std::string error;
    return r.output_written ? torvel::LoadDxfFile(r.output_dxf, &error) : nullptr;
}

int LayerFlags(const torvel::Database &db, const std::string &name) {
    torvel::ObjectId id = db.FindRecord("LAYER", name);
    return id ? int(torvel::GroupInt(db.Get(id)->groups, 70)) : -1;
}

int LayerColor(const torvel::Database &db, const std::string &name) {
    torvel::ObjectId id = db.FindRecord("LAYER", name);
    return id ? int(torvel::GroupInt(db.Get(id)->groups, 62)) : 0;
}

// The text between `from` and the next "Command:" prompt.
std::string Section(const std::string &text, const std::string &from) {
    size_t a = text.find(from);
    if (a == std::string::npos) return "";
    size_t b = text.find("\nCommand:", a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

}  // namespace

TEST(ConsoleUse, BannerNamesTheDrawingItsContentsAndHowToGetHelp) {
    HostRun r = RunScript("");
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string banner = r.transcript.substr(0, r.transcript.find("\nCommand:"));
    EXPECT_TRUE(Has(banner, "torvel ")) << banner;
    EXPECT_TRUE(Has(banner, "plug-in Tollex")) << banner;
    EXPECT_TRUE(Has(banner, "(47 commands)")) << banner;
    EXPECT_TRUE(Has(banner, "built-in sample")) << banner;
    // the sample: 13 layers, model and paper space layouts
    EXPECT_TRUE(Has(banner, "13 layers")) << banner;
    EXPECT_TRUE(Has(banner, "2 layouts")) << banner;
    EXPECT_TRUE(Has(banner, "in model space")) << banner;
    EXPECT_TRUE(Has(banner, "HELP")) << banner;
}

TEST(ConsoleUse, HelpListsWhatIsRegisteredAndExplainsOneCommand) {
    // row 29 (revcloud) is refused at registration: it is not a working command
    HostRun r = RunScript("help\n? laymch\nHELP -layer\nhelp nosuch\n", {"--test-refuse-defun", "30"});
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string list = Section(r.transcript, "Host commands");
    ASSERT_FALSE(list.empty()) << r.transcript;
    for (const char *name : {"SETVAR", "-LAYER", "LIST", "HELP", "UNDO", "laymch", "layfrz", "-lman", "exwp"})
        EXPECT_TRUE(Has(list, std::string("\n  ") + name)) << name << "\n" << list;
    EXPECT_TRUE(Has(list, "change chosen objects to the layer of a target object or a typed layer"));
    // registration stopped at the refused row: it and the rows after it are not listed
    EXPECT_FALSE(Has(list, "\n  revcloud")) << list;
    EXPECT_FALSE(Has(list, "\n  ddc")) << list;
    EXPECT_TRUE(Has(list, "\n  exwp")) << list;

    std::string one = Section(r.transcript, "laymch (plug-in command)");
    EXPECT_TRUE(Has(one, "Select objects: the objects to change")) << r.transcript;
    std::string layer = Section(r.transcript, "-LAYER: create layers");
    EXPECT_TRUE(Has(layer, "[?/Make/Set/New")) << r.transcript;
    EXPECT_TRUE(Has(layer, "Also typed as: LAYER")) << layer;
    EXPECT_TRUE(Has(r.transcript, "No command \"nosuch\"")) << r.transcript;
}

TEST(ConsoleUse, HelpWithoutThePluginListsTheHostCommands) {
    HostOptions o;
    o.script = "help\n\n";
    o.load_plugin = false;
    o.args = {"--plugin", "none"};
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(Has(r.transcript, "\n  SAVEAS")) << r.transcript;
    EXPECT_TRUE(Has(r.transcript, "No plug-in commands are loaded.")) << r.transcript;
}

TEST(ConsoleUse, ListShowsALineAndAnInsertWithItsAttributes) {
    // the wall 0,0-3000,0 picked, then a desk insert by a crossing window
    // over its chair
    HostRun r = RunScript("list\n1500,0\n\nlist c 1250,1100 1260,1200\n\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string line = Section(r.transcript, "LINE  Layer: \"WALLS\"");
    ASSERT_FALSE(line.empty()) << r.transcript;
    EXPECT_TRUE(Has(line, "Handle =  73")) << line;
    EXPECT_TRUE(Has(line, "Color:  BYLAYER")) << line;
    EXPECT_TRUE(Has(line, "from point,  X=0.0000  Y=0.0000")) << line;
    EXPECT_TRUE(Has(line, "to point,  X=3000.0000  Y=0.0000")) << line;
    EXPECT_TRUE(Has(line, "Length =  3000.0000")) << line;
    std::string insert = Section(r.transcript, "INSERT  Layer: \"FURNITURE\"");
    ASSERT_FALSE(insert.empty()) << r.transcript;
    EXPECT_TRUE(Has(insert, "Block Name:  \"DESK\"")) << insert;
    EXPECT_TRUE(Has(insert, "Handle =  92")) << insert;
    EXPECT_TRUE(Has(insert, "Attribute:  NAME = \"A. CHEN\"")) << insert;
    EXPECT_TRUE(Has(insert, "Attribute:  EXT = \"101\"")) << insert;
    EXPECT_EQ(Count(r.transcript, "Attribute:"), 2) << r.transcript;
}

TEST(ConsoleUse, EnterAndSpaceAtCommandRepeatTheLastCommand) {
    // the -LAYER command given once, repeated by an empty line and by a
    // line that starts with a space; each run freezes one more layer
    HostRun r = RunScript("-layer\nf\nDOORS\n\n\nf\nTEXT\n\n f GRID\n\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    auto db = Saved(r);
    ASSERT_TRUE(db);
    for (const char *name : {"DOORS", "TEXT", "GRID"}) EXPECT_EQ(LayerFlags(*db, name) & 1, 1) << name;
    EXPECT_EQ(LayerFlags(*db, "WALLS") & 1, 0);
    // an Enter before any command repeats nothing
    HostRun first = RunScript("\n\n");
    EXPECT_TRUE(first.ok()) << first.Describe();
}

TEST(ConsoleUse, SpaceEndsAnAnswerAndTextPromptsTakeTheRestOfTheLine) {
    HostRun r = RunScript("-layer off WALLS c 3 DOORS \nsaveas /tmp/../tmp/tollex console space.dxf\n"
                    "setvar clayer TEXT\n");
    ASSERT_TRUE(r.ok()) << r.Describe();
    auto db = Saved(r);
    ASSERT_TRUE(db);
    EXPECT_LT(LayerColor(*db, "WALLS"), 0);   // off: a negative colour
    EXPECT_EQ(LayerColor(*db, "DOORS"), 3);
    // the file name took the rest of the line, spaces and all
    std::string saved = "/tmp/../tmp/tollex console space.dxf";
    FILE *f = std::fopen(saved.c_str(), "rb");
    EXPECT_NE(f, nullptr) << r.transcript;
    if (f) std::fclose(f);
    std::remove(saved.c_str());
    EXPECT_TRUE(Has(r.transcript, "Enter an option [?/Make")) << r.transcript;
}

TEST(ConsoleUse, BigFiveAndUtf8ScriptsGiveTheSameDrawing) {
    // "-layer make 牆" in UTF-8 and in Big5
    const std::string utf8 = "-layer m \xE7\x89\x86\n\nsetvar clayer 0\n";
    const std::string big5 = "-layer m \xC0\xF0\n\nsetvar clayer 0\n";
    HostRun a = RunScript(utf8), b = RunScript(big5);
    ASSERT_TRUE(a.ok()) << a.Describe();
    ASSERT_TRUE(b.ok()) << b.Describe();
    auto da = Saved(a), dbb = Saved(b);
    ASSERT_TRUE(da && dbb);
    EXPECT_NE(da->FindRecord("LAYER", "\xC0\xF0"), 0u);
    EXPECT_NE(dbb->FindRecord("LAYER", "\xC0\xF0"), 0u);
    EXPECT_EQ(da->Table("LAYER")->records.size(), dbb->Table("LAYER")->records.size());
}

TEST(ConsoleUse, AGbkScriptFollowsTheDrawingsCodePage) {
    // a drawing that says it is GBK: a GBK script line ("中", bytes that
    // Big5 would read as another character) is read as GBK
    const std::string drawing =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n0\nENDSEC\n0\nEOF\n";
    HostRun r = RunScript("-layer m \xD6\xD0\n\n", {}, drawing);
    ASSERT_TRUE(r.ok()) << r.Describe();
    auto db = Saved(r);
    ASSERT_TRUE(db);
    // the host keeps Big5: "中" is A4A4 there
    EXPECT_NE(db->FindRecord("LAYER", "\xA4\xA4"), 0u) << r.transcript;
}

TEST(ConsoleUse, ALineInNeitherEncodingStopsTheScriptNamingTheLine) {
    // 0xFF 0xFF is neither UTF-8 nor Big5
    HostRun r = RunScript("setvar\nclayer\nWALLS\n-layer m \xFF\xFF\n\n");
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.crashed) << r.Describe();
    EXPECT_NE(r.exit_code, 0) << r.Describe();
    EXPECT_TRUE(Has(r.err, "line 4")) << r.err;
    EXPECT_TRUE(Has(r.err, "neither UTF-8 nor code page 950")) << r.err;
    EXPECT_FALSE(r.output_written);
}
