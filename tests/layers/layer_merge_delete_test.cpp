// laymrg and laydel through the console host: choosing layers, the
// refusals, Undo, the confirmation, and what becomes of the objects on the
// layers in model space, paper space, other layouts, block definitions and
// the attributes and end markers of references.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/test_dxf_util.h"
#include "layers/layer_rewrite.h"
#include "layers/layer_test_support.h"
#include "ui/ui_test_support.h"

using namespace layer_test;

namespace {

// ---- the plug-in's texts (Big5) ---------------------------------------------
// \n無法刪除圖層 0。
const char kCannotDelete0[] = "\n\xB5L\xAAk\xA7R\xB0\xA3\xB9\xCF\xBCh 0\xA1" "C";
// \n無法合并圖層 0。
const char kCannotMerge0[] = "\n\xB5L\xAAk\xA6X\xA6}\xB9\xCF\xBCh 0\xA1" "C";
// \n圖層 %s 外部依賴，不能被刪除。
const char kXrefDelete[] = "\n\xB9\xCF\xBCh %s \xA5~\xB3\xA1\xA8\xCC\xBF\xE0\xA1" "A\xA4\xA3\xAF\xE0\xB3Q\xA7R\xB0\xA3\xA1" "C";
// \n圖層 %s 外部依賴，不能被合并。
const char kXrefMerge[] = "\n\xB9\xCF\xBCh %s \xA5~\xB3\xA1\xA8\xCC\xBF\xE0\xA1" "A\xA4\xA3\xAF\xE0\xB3Q\xA6X\xA6}\xA1" "C";
// \n無法刪除當前層。
const char kCannotDeleteCurrent[] = "\n\xB5L\xAAk\xA7R\xB0\xA3\xB7\xED\xAB" "e\xBCh\xA1" "C";
// \n圖層 %s 被鎖定，無法被刪除。
const char kLockedDelete[] = "\n\xB9\xCF\xBCh %s \xB3Q\xC2\xEA\xA9w\xA1" "A\xB5L\xAAk\xB3Q\xA7R\xB0\xA3\xA1" "C";
// \n圖層 %s 被鎖定，無法被合并。
const char kLockedMerge[] = "\n\xB9\xCF\xBCh %s \xB3Q\xC2\xEA\xA9w\xA1" "A\xB5L\xAAk\xB3Q\xA6X\xA6}\xA1" "C";
// \n所有操作都已被放棄。
const char kAllUndone[] = "\n\xA9\xD2\xA6\xB3\xBE\xDE\xA7@\xB3\xA3\xA4w\xB3Q\xA9\xF1\xB1\xF3\xA1" "C";
// \n被選擇圖層: %s
const char kChosen[] = "\n\xB3Q\xBF\xEF\xBE\xDC\xB9\xCF\xBCh: %s";
// \n無效圖層名。
const char kInvalidName[] = "\n\xB5L\xAE\xC4\xB9\xCF\xBCh\xA6W\xA1" "C";
// \n操作中止。
const char kAborted[] = "\n\xBE\xDE\xA7@\xA4\xA4\xA4\xEE\xA1" "C";
// \n操作終止。
const char kEnded[] = "\n\xBE\xDE\xA7@\xB2\xD7\xA4\xEE\xA1" "C";
// \n無法合并圖層自身。
const char kCannotDeleteNamed[] = "\n\xB5L\xAAk\xA7R\xB0\xA3\xB9\xCF\xBCh %s\xA1" "C";
const char kCannotMergeNamed[] = "\n\xB5L\xAAk\xA6X\xA6}\xB9\xCF\xBCh %s\xA1" "C";
const char kMergeIntoItself[] = "\n\xB5L\xAAk\xA6X\xA6}\xB9\xCF\xBCh\xA6\xDB\xA8\xAD\xA1" "C";
// \n你將從此圖形中永久刪除圖層 %s。
const char kDeleteOne[] = "\n\xA7" "A\xB1N\xB1q\xA6\xB9\xB9\xCF\xA7\xCE\xA4\xA4\xA5\xC3\xA4[\xA7R\xB0\xA3\xB9\xCF\xBCh %s\xA1" "C";
// \n有 %d 個塊定義參照了正刪除的圖層。
const char kDeleteBlocks[] = "\n\xA6\xB3 %d \xAD\xD3\xB6\xF4\xA9w\xB8q\xB0\xD1\xB7\xD3\xA4" "F\xA5\xBF\xA7R\xB0\xA3\xAA\xBA\xB9\xCF\xBCh\xA1" "C";
// \n有 %d 個塊定義參照了你正準備刪除的層。
const char kMergeBlocks[] = "\n\xA6\xB3 %d \xAD\xD3\xB6\xF4\xA9w\xB8q\xB0\xD1\xB7\xD3\xA4" "F\xA7" "A\xA5\xBF\xB7\xC7\xB3\xC6\xA7R\xB0\xA3\xAA\xBA\xBCh\xA1" "C";
// \n你將永久地將下列圖層合并到圖層 %s 中:\n
const char kMergeMany[] = "\n\xA7" "A\xB1N\xA5\xC3\xA4[\xA6" "a\xB1N\xA4U\xA6" "C\xB9\xCF\xBCh\xA6X\xA6}\xA8\xEC\xB9\xCF\xBCh %s \xA4\xA4:\n";
// \n在圖層 %s 上的所有圖元已被移到圖層 %s 上。
const char kMerged[] = "\n\xA6" "b\xB9\xCF\xBCh %s \xA4W\xAA\xBA\xA9\xD2\xA6\xB3\xB9\xCF\xA4\xB8\xA4w\xB3Q\xB2\xBE\xA8\xEC\xB9\xCF\xBCh %s \xA4W\xA1" "C";
// 圖層 %s 無法被清理，因為它們正被本圖形中的其他對象參照。
const char kDeleteLeftOne[] = "\xB9\xCF\xBCh %s \xB5L\xAAk\xB3Q\xB2M\xB2z\xA1" "A\xA6]\xAC\xB0\xA5\xA6\xAD\xCC\xA5\xBF\xB3Q\xA5\xBB\xB9\xCF\xA7\xCE\xA4\xA4\xAA\xBA\xA8\xE4\xA5L\xB9\xEF\xB6H\xB0\xD1\xB7\xD3\xA1" "C";
// 圖層 %s 無法被清理因為它們正被本圖形中的其他對象參照。
const char kMergeLeftOne[] = "\xB9\xCF\xBCh %s \xB5L\xAAk\xB3Q\xB2M\xB2z\xA6]\xAC\xB0\xA5\xA6\xAD\xCC\xA5\xBF\xB3Q\xA5\xBB\xB9\xCF\xA7\xCE\xA4\xA4\xAA\xBA\xA8\xE4\xA5L\xB9\xEF\xB6H\xB0\xD1\xB7\xD3\xA1" "C";
// 下面的圖層無法被清理因為它們正被本圖形中的其他對象參照:\n%s
const char kMergeLeftMany[] = "\xA4U\xAD\xB1\xAA\xBA\xB9\xCF\xBCh\xB5L\xAAk\xB3Q\xB2M\xB2z\xA6]\xAC\xB0\xA5\xA6\xAD\xCC\xA5\xBF\xB3Q\xA5\xBB\xB9\xCF\xA7\xCE\xA4\xA4\xAA\xBA\xA8\xE4\xA5L\xB9\xEF\xB6H\xB0\xD1\xB7\xD3:\n%s";
// \n你想繼續嗎? [是(Y)/否(N)] <否>:
const char kConfirmPrompt[] = "\n\xA7" "A\xB7Q\xC4~\xC4\xF2\xB6\xDC? [\xACO(Y)/\xA7_(N)] <\xA7_>:";

// ---- drawings -----------------------------------------------------------------

std::string N(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

std::string Line(const std::string &handle, const std::string &layer, double x1, double y1, double x2, double y2,
                 int space = 0) {
    return "0\nLINE\n" + (handle.empty() ? "" : "5\n" + handle + "\n") + (space ? "67\n1\n" : "") + "8\n" + layer +
           "\n10\n" + N(x1) + "\n20\n" + N(y1) + "\n30\n0\n11\n" + N(x2) + "\n21\n" + N(y2) + "\n31\n0\n";
}

// A polyline: head on `head`, one vertex per layer of `vertices`, end
// marker on `end`.
std::string Polyline(const std::string &head, const std::vector<std::string> &vertices, const std::string &end,
                     double y = 0) {
    std::string s = "0\nPOLYLINE\n8\n" + head + "\n66\n1\n10\n0\n20\n0\n30\n0\n70\n0\n";
    double x = 0;
    for (const std::string &v : vertices) {
        s += "0\nVERTEX\n8\n" + v + "\n10\n" + N(x) + "\n20\n" + N(y) + "\n30\n0\n";
        x += 5;
    }
    return s + "0\nSEQEND\n8\n" + end + "\n";
}

std::string Attrib(const std::string &layer, const std::string &tag, const std::string &value, double x, double y) {
    return "0\nATTRIB\n8\n" + layer + "\n10\n" + N(x) + "\n20\n" + N(y) + "\n30\n0\n40\n1\n1\n" + value + "\n2\n" +
           tag + "\n70\n0\n";
}

// A reference of `block` at (x,y) with attributes (layer, tag) and the end
// marker on `end`.
std::string InsertWith(const std::string &handle, const std::string &layer, const std::string &block, double x,
                       double y, const std::vector<std::pair<std::string, std::string>> &attributes,
                       const std::string &end) {
    std::string s = "0\nINSERT\n5\n" + handle + "\n8\n" + layer + "\n66\n1\n2\n" + block + "\n10\n" + N(x) +
                    "\n20\n" + N(y) + "\n30\n0\n";
    for (const auto &a : attributes) s += Attrib(a.first, a.second, a.second + "-value", x, y + 1);
    return s + "0\nSEQEND\n8\n" + end + "\n";
}

std::string Insert(const std::string &handle, const std::string &layer, const std::string &block, double x,
                   double y) {
    return "0\nINSERT\n5\n" + handle + "\n8\n" + layer + "\n2\n" + block + "\n10\n" + N(x) + "\n20\n" + N(y) +
           "\n30\n0\n";
}

// A drawing from raw pieces: layers (name, flags), blocks and entities.
struct Dwg {
    std::string clayer = "0";
    std::string layers = "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    std::string blocks;
    std::string entities;

    Dwg &Layer(const std::string &name, int flags = 0) {
        layers += "0\nLAYER\n2\n" + name + "\n70\n" + std::to_string(flags) + "\n62\n7\n6\nCONTINUOUS\n";
        return *this;
    }
    Dwg &Block(const std::string &name, const std::string &contents, const std::string &headerLayer = "0",
               int flags = 0, const std::string &xrefPath = "") {
        blocks += "0\nBLOCK\n8\n" + headerLayer + "\n2\n" + name + "\n70\n" + std::to_string(flags) +
                  "\n10\n0\n20\n0\n30\n0\n" + (xrefPath.empty() ? "" : "1\n" + xrefPath + "\n") + contents +
                  "0\nENDBLK\n8\n0\n";
        return *this;
    }
    Dwg &Add(const std::string &entity) {
        entities += entity;
        return *this;
    }
    std::string Dxf() const {
        return "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\n" + clayer + "\n9\n$PICKSTYLE\n70\n1\n0\nENDSEC\n" +
               "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" + layers + "0\nENDTAB\n0\nENDSEC\n" +
               "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
               "0\nENDSEC\n0\nEOF\n";
    }
};

// ---- looking at the saved drawing -------------------------------------------

// "TYPE:layer" for every live object of a block definition (layout blocks
// included), parts after their heads.
std::vector<std::string> Contents(const Result &run, const std::string &block) {
    std::vector<std::string> out;
    const torvel::BlockDef *def = run.db->Block(run.db->BlockByName(block));
    if (!def) return {"<no block " + block + ">"};
    for (torvel::ObjectId e : def->entities) {
        const torvel::DbObject *o = run.db->Get(e);
        if (o && !o->erased) out.push_back(o->type + ":" + torvel::GroupString(o->groups, 8));
    }
    return out;
}

// Every live entity or block header of the drawing that lies on `layer`.
int ObjectsOnLayer(const Result &run, const std::string &layer) {
    int n = 0;
    for (torvel::ObjectId rec : run.db->BlockRecords()) {
        const torvel::BlockDef *def = run.db->Block(rec);
        const torvel::DbObject *r = run.db->Get(rec);
        if (!def || !r || r->erased) continue;
        std::vector<torvel::ObjectId> ids = def->entities;
        ids.push_back(def->begin);
        for (torvel::ObjectId e : ids) {
            const torvel::DbObject *o = run.db->Get(e);
            if (o && !o->erased && torvel::UpperAscii(torvel::GroupString(o->groups, 8)) == torvel::UpperAscii(layer)) ++n;
        }
    }
    return n;
}

bool BlockExists(const Result &run, const std::string &name) {
    torvel::ObjectId rec = run.db->BlockByName(name);
    const torvel::DbObject *r = rec ? run.db->Get(rec) : nullptr;
    return r && !r->erased;
}

std::vector<std::string> Model(const Result &run) { return Contents(run, "*Model_Space"); }

bool Holds(const std::vector<std::string> &v, const std::string &s) { return std::find(v.begin(), v.end(), s) != v.end(); }

int CountOf(const std::vector<std::string> &v, const std::string &s) { return int(std::count(v.begin(), v.end(), s)); }

// The user's settings that the commands change, shown at the end of a run.
const char kShowSettings[] = "cmdecho\n\npickstyle\n\ncecolor\n\n";
bool SettingsRestored(const std::string &t) {
    return Has(t, "CMDECHO <1>") && Has(t, "PICKSTYLE <1>") && Has(t, "CECOLOR <\"1\">");
}

// ---- runs ---------------------------------------------------------------------

Result RunOn(const Dwg &d, const std::string &script) {
    // the settings are set to values the commands must give back
    return RunScript(d.Dxf(), "cecolor\n1\n" + script + kShowSettings);
}

}  // namespace

// ---- merge --------------------------------------------------------------------

// A and B hold objects everywhere a layer can be used; M and N stay.
Dwg MergePlan() {
    return Dwg()
        .Layer("A")
        .Layer("B")
        .Layer("TGT")
        .Layer("L", 4)
        .Layer("M")
        .Block("BK",
               Line("", "A", 0, 0, 1, 0) + Line("", "M", 0, 1, 1, 1) + Polyline("M", {"A", "B", "M"}, "B"))
        .Block("HEADONLY", Line("", "M", 0, 0, 1, 0), "A")
        .Block("*U1", Line("", "A", 0, 0, 1, 0) + Line("", "M", 0, 1, 1, 1), "0", 1)
        .Block("*Paper_Space0", Line("", "B", 0, 0, 10, 0))
        .Add(Line("100", "A", 0, 0, 10, 0))
        .Add(Line("101", "B", 0, 10, 10, 10))
        .Add(Line("102", "TGT", 0, 20, 10, 20))
        .Add(Line("103", "a", 0, 30, 10, 30))
        .Add(Line("104", "A", 0, 0, 10, 0, 1))
        .Add(Polyline("M", {"A", "M"}, "A", 40))
        .Add(InsertWith("200", "M", "BK", 50, 0, {{"A", "T1"}, {"M", "T2"}}, "M"))
        .Add(InsertWith("201", "M", "BK", 60, 0, {{"M", "T3"}}, "B"))
        .Add(InsertWith("202", "L", "BK", 70, 0, {{"A", "T4"}}, "L"))
        .Add(Insert("203", "M", "HEADONLY", 80, 0))
        .Add(Insert("204", "M", "*U1", 90, 0));
}

TEST(Laymrg, MergesTwoLayersEverywhereIntoATypedTarget) {
    // pick A, type B, Enter; then type the target and confirm
    Result run = RunOn(MergePlan(), "laymrg\n5,0\nT\nB\n\nT\nTGT\nY\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kChosen, "A,B"))) << t;
    EXPECT_TRUE(Has(t, Msg(kMergeBlocks, 3))) << t;
    EXPECT_TRUE(Has(t, Msg(kMergeMany, "TGT"))) << t;
    EXPECT_TRUE(Has(t, Msg(kMerged, "A", "TGT")));
    EXPECT_TRUE(Has(t, Msg(kMerged, "B", "TGT")));
    EXPECT_FALSE(Has(t, "[alert]")) << t;
    EXPECT_FALSE(run.LayerExists("A"));
    EXPECT_FALSE(run.LayerExists("B"));
    EXPECT_EQ(ObjectsOnLayer(run, "A"), 0);
    EXPECT_EQ(ObjectsOnLayer(run, "B"), 0);

    for (const char *h : {"100", "101", "103", "104"}) EXPECT_EQ(run.EntityLayer(h), "TGT") << h;
    EXPECT_EQ(Contents(run, "*Paper_Space0"), std::vector<std::string>{"LINE:TGT"});
    EXPECT_EQ(Contents(run, "BK"), (std::vector<std::string>{"LINE:TGT", "LINE:M", "POLYLINE:M", "VERTEX:TGT",
                                                             "VERTEX:TGT", "VERTEX:M", "SEQEND:TGT"}));
    EXPECT_EQ(Contents(run, "HEADONLY"), std::vector<std::string>{"LINE:M"});
    // an anonymous block keeps its name: its reference still shows it
    EXPECT_EQ(Contents(run, "*U1"), (std::vector<std::string>{"LINE:TGT", "LINE:M"}));
    EXPECT_EQ(run.EntityLayer("204"), "M");

    std::vector<std::string> model = Model(run);
    // the attribute of 200 moved in place; 201, whose end marker lay on B,
    // was made again with the end marker on its own layer, under its handle
    EXPECT_EQ(run.EntityLayer("200"), "M");
    EXPECT_EQ(run.EntityLayer("201"), "M");
    EXPECT_EQ(CountOf(model, "INSERT:M"), 4);
    EXPECT_EQ(CountOf(model, "ATTRIB:TGT"), 2);
    EXPECT_EQ(CountOf(model, "ATTRIB:M"), 2);
    EXPECT_EQ(CountOf(model, "SEQEND:M"), 2);
    // the reference on the locked layer kept its place and its layer lock
    EXPECT_EQ(CountOf(model, "INSERT:L"), 1);
    EXPECT_TRUE(run.Locked("L"));
    // the top-level polyline: head stays, its parts on A follow
    EXPECT_TRUE(Holds(model, "POLYLINE:M"));
    EXPECT_EQ(CountOf(model, "VERTEX:TGT"), 1);
    EXPECT_EQ(CountOf(model, "SEQEND:TGT"), 1);
    EXPECT_TRUE(SettingsRestored(t)) << t;
}

TEST(Laymrg, TheCurrentLayerMayBeMergedAndTheTargetBecomesCurrent) {
    Dwg d = Dwg().Layer("A").Layer("TGT").Add(Line("100", "A", 0, 0, 10, 0)).Add(Line("101", "TGT", 0, 10, 10, 10));
    d.clayer = "A";
    Result run = RunOn(d, "laymrg\n5,0\n\n5,10\nY\n");
    ASSERT_RAN(run);
    EXPECT_EQ(run.Header("$CLAYER"), "TGT");
    EXPECT_FALSE(run.LayerExists("A"));
    EXPECT_EQ(run.EntityLayer("100"), "TGT");
}

TEST(Laymrg, ATargetAmongTheChosenLayersIsRefusedAndAnotherAskedFor) {
    Dwg d = Dwg().Layer("A").Layer("TGT").Add(Line("100", "A", 0, 0, 10, 0)).Add(Line("101", "TGT", 0, 10, 10, 10));
    Result run = RunOn(d, "laymrg\n5,0\n\n5,0\nT\na\n5,10\nY\n");
    ASSERT_RAN(run);
    EXPECT_EQ(Count(run.transcript(), kMergeIntoItself), 2) << run.transcript();
    EXPECT_FALSE(run.LayerExists("A"));
    EXPECT_EQ(run.EntityLayer("100"), "TGT");
}

TEST(Laymrg, AFrozenTargetIsThawedWhenTheCurrentLayerGoesIntoIt) {
    Dwg d = Dwg().Layer("A").Layer("TGT", 1).Add(Line("100", "A", 0, 0, 10, 0));
    d.clayer = "A";
    Result run = RunOn(d, "laymrg\n5,0\n\nT\nTGT\nY\n");
    ASSERT_RAN(run);
    EXPECT_EQ(run.Header("$CLAYER"), "TGT");
    EXPECT_FALSE(run.Frozen("TGT"));
    EXPECT_FALSE(run.LayerExists("A")) << run.transcript();
    EXPECT_EQ(run.EntityLayer("100"), "TGT");
}

TEST(Laymrg, AnExternalReferencesLayerIsRefusedAsTheTarget) {
    Dwg d = Dwg().Layer("A").Layer("TGT").Layer("XR|WALL", 48).Add(Line("100", "A", 0, 0, 10, 0));
    Result run = RunOn(d, "laymrg\n5,0\n\nT\nxr|wall\nT\nTGT\nY\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), ui_test::Big5("\n圖層 XR|WALL 外部依賴，不能作為目標圖層。"))) << run.transcript();
    EXPECT_EQ(run.EntityLayer("100"), "TGT");
    EXPECT_EQ(ObjectsOnLayer(run, "XR|WALL"), 0);
}

TEST(Laymrg, EndingWithoutATargetChangesNothing) {
    Dwg d = Dwg().Layer("A").Add(Line("100", "A", 0, 0, 10, 0));
    // an empty typed name, then Enter at the target prompt
    Result run = RunOn(d, "laymrg\n5,0\n\nT\n\n\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), kEnded)) << run.transcript();
    EXPECT_TRUE(run.LayerExists("A"));
    EXPECT_EQ(run.EntityLayer("100"), "A");
    EXPECT_TRUE(SettingsRestored(run.transcript())) << run.transcript();
}

TEST(Laymrg, ALayerStillReferencedAfterTheRunIsNamedInTheAlert) {
    // an external reference's definition is not rewritten: A and B stay in use
    Dwg d = Dwg()
                .Layer("A")
                .Layer("B")
                .Layer("TGT")
                .Block("XR", Line("", "A", 0, 0, 1, 0) + Line("", "B", 0, 1, 1, 1), "0", 4, "xr.dxf")
                .Add(Line("100", "A", 0, 0, 10, 0))
                .Add(Line("101", "B", 0, 10, 10, 10))
                .Add(Line("102", "TGT", 0, 20, 10, 20));
    Result run = RunOn(d, "laymrg\n5,0\n5,10\n\n5,20\nY\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), "[alert] " + Msg(kMergeLeftMany, "\nA\nB\n"))) << run.transcript();
    EXPECT_EQ(run.EntityLayer("100"), "TGT");
    EXPECT_EQ(run.EntityLayer("101"), "TGT");
}

// ---- delete ---------------------------------------------------------------------

Dwg DeletePlan() {
    return Dwg()
        .Layer("A")
        .Layer("L", 4)
        .Layer("M")
        .Block("ONLY", Line("", "A", 0, 0, 1, 0) + Line("", "A", 0, 1, 1, 1))
        .Block("MIX", Line("", "A", 0, 0, 1, 0) + Line("", "M", 0, 1, 1, 1) + Polyline("A", {"A", "M"}, "A") +
                          Polyline("M", {"M", "A", "M"}, "A", 5))
        .Block("*U2", Line("", "A", 0, 0, 1, 0) + Line("", "M", 0, 1, 1, 1), "0", 1)
        .Block("*U3", Line("", "A", 0, 0, 1, 0), "0", 1)
        .Add(Line("100", "A", 0, 0, 10, 0))
        .Add(Line("101", "M", 0, 10, 10, 10))
        .Add(Line("102", "A", 0, 0, 10, 0, 1))
        .Add(Insert("204", "M", "*U2", 90, 0))
        .Add(Insert("205", "M", "*U3", 100, 0))
        .Add(Insert("200", "M", "ONLY", 50, 0))
        .Add(Insert("201", "M", "MIX", 60, 0))
        .Add(InsertWith("202", "M", "MIX", 70, 0, {{"A", "T1"}, {"M", "T2"}}, "M"))
        .Add(InsertWith("203", "L", "MIX", 80, 0, {{"A", "T3"}}, "L"));
}

TEST(Laydel, DeletesALayerEverywhereAndRebuildsItsBlocks) {
    Result run = RunOn(DeletePlan(), "laydel\n5,0\n\nY\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kDeleteBlocks, 4))) << t;
    EXPECT_TRUE(Has(t, Msg(kDeleteOne, "A"))) << t;
    EXPECT_FALSE(Has(t, "[alert]")) << t;
    EXPECT_FALSE(run.LayerExists("A"));
    EXPECT_EQ(ObjectsOnLayer(run, "A"), 0);
    EXPECT_EQ(run.EntityLayer("100"), "<missing>");
    EXPECT_EQ(run.EntityLayer("102"), "<missing>");
    EXPECT_EQ(run.EntityLayer("101"), "M");

    // the block of A alone: definition emptied, references erased, purged
    EXPECT_FALSE(BlockExists(run, "ONLY"));
    EXPECT_EQ(run.EntityLayer("200"), "<missing>");
    // anonymous blocks are changed in place, under their own names
    EXPECT_EQ(Contents(run, "*U2"), std::vector<std::string>{"LINE:M"});
    EXPECT_EQ(run.EntityLayer("204"), "M");
    EXPECT_FALSE(BlockExists(run, "*U3"));
    EXPECT_EQ(run.EntityLayer("205"), "<missing>");
    // the polyline headed on A went whole; the other lost its vertex on A
    // and kept its end marker on its head's layer
    EXPECT_EQ(Contents(run, "MIX"),
              (std::vector<std::string>{"LINE:M", "POLYLINE:M", "VERTEX:M", "VERTEX:M", "SEQEND:M"}));

    std::vector<std::string> model = Model(run);
    EXPECT_EQ(run.EntityLayer("201"), "M");
    // 202 lost its attribute on A and was made again with the other one,
    // keeping its handle
    EXPECT_EQ(run.EntityLayer("202"), "M");
    EXPECT_EQ(CountOf(model, "ATTRIB:M"), 1);
    // 203 on the locked layer lost its only attribute: made again without
    // attributes (under its handle), and its layer is locked again
    EXPECT_EQ(run.EntityLayer("203"), "L");
    EXPECT_EQ(CountOf(model, "INSERT:L"), 1);
    EXPECT_EQ(CountOf(model, "SEQEND:L"), 0);
    EXPECT_TRUE(run.Locked("L"));
    EXPECT_TRUE(SettingsRestored(t)) << t;
}

TEST(Laydel, UndoTakesBackOnlyTheLastChosenLayer) {
    Dwg d = Dwg()
                .Layer("A")
                .Layer("B")
                .Layer("C")
                .Add(Line("100", "A", 0, 0, 10, 0))
                .Add(Line("101", "B", 0, 10, 10, 10))
                .Add(Line("102", "C", 0, 20, 10, 20));
    // Undo with nothing chosen, then A, B, a listing, Undo (B comes back)
    Result run = RunOn(d, "laydel\nU\n5,0\n5,10\nT\n?\n*\nU\n\nY\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kAllUndone), 1) << t;
    EXPECT_TRUE(Has(t, Msg(kChosen, "A,B"))) << t;
    EXPECT_FALSE(run.LayerExists("A"));
    EXPECT_TRUE(run.LayerExists("B"));
    EXPECT_FALSE(run.Frozen("B"));
    EXPECT_EQ(run.EntityLayer("101"), "B");
    EXPECT_EQ(run.EntityLayer("102"), "C");
}

TEST(Laydel, PartsOnTheLayerOfAPolylineThatStaysGoWithIt) {
    // the polyline's head and end marker are on M, one vertex on A; the
    // layout's own viewport is on A too
    Dwg d = Dwg().Layer("A").Layer("M").Add(Line("100", "A", 0, 20, 10, 20)).Add(Polyline("M", {"M", "A", "M"}, "M"));
    d.Add("0\nVIEWPORT\n5\n300\n8\nA\n67\n1\n10\n0\n20\n0\n30\n0\n40\n100\n41\n100\n68\n1\n69\n1\n");
    Result run = RunOn(d, "laydel\n5,20\n\nY\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(run.LayerExists("A")) << run.transcript();
    std::vector<std::string> model = Model(run);
    EXPECT_TRUE(Holds(model, "POLYLINE:M"));
    EXPECT_EQ(CountOf(model, "VERTEX:M"), 3);
    EXPECT_EQ(run.EntityLayer("100"), "<missing>");
    EXPECT_EQ(run.EntityLayer("300"), "0");
}

// ---- both -------------------------------------------------------------------------

struct Refusal {
    const char *command;
    const char *typed;
    std::string message;
};

// Layers that are never chosen: the message, and the layer stays as it was.
TEST(LayerMergeDelete, RefusesLayersThatCannotGo) {
    Dwg d = Dwg().Layer("DEFPOINTS").Layer("XR|WALL", 48).Layer("LK", 4).Layer("CUR").Add(Line("100", "LK", 0, 0, 1, 0));
    d.clayer = "CUR";
    const Refusal cases[] = {
        {"laydel", "0", kCannotDelete0},
        {"laymrg", "0", kCannotMerge0},
        {"laydel", "defpoints", Msg(kCannotDeleteNamed, "DEFPOINTS")},
        {"laymrg", "Defpoints", Msg(kCannotMergeNamed, "DEFPOINTS")},
        {"laydel", "xr|wall", Msg(kXrefDelete, "XR|WALL")},
        {"laymrg", "XR|WALL", Msg(kXrefMerge, "XR|WALL")},
        {"laydel", "lk", Msg(kLockedDelete, "LK")},
        {"laymrg", "LK", Msg(kLockedMerge, "LK")},
        {"laydel", "cur", kCannotDeleteCurrent},
        {"laydel", "nosuch", kInvalidName},
    };
    for (const Refusal &c : cases) {
        // the refusal, then cancel while nothing is chosen
        Result run = RunOn(d, std::string(c.command) + "\nT\n" + c.typed + "\n^C\n");
        ASSERT_RAN(run);
        const std::string &t = run.transcript();
        EXPECT_TRUE(Has(t, c.message)) << c.command << " " << c.typed << "\n" << t;
        EXPECT_FALSE(Has(t, Msg(kChosen, ""))) << c.command << " " << c.typed;
        for (const char *layer : {"0", "DEFPOINTS", "XR|WALL", "LK", "CUR"}) {
            EXPECT_TRUE(run.LayerExists(layer)) << layer;
            EXPECT_FALSE(run.Frozen(layer)) << c.command << " " << layer;
        }
        EXPECT_EQ(run.Header("$CLAYER"), "CUR");
        EXPECT_TRUE(SettingsRestored(t)) << t;
    }
}

// Enter or cancel at the confirmation, or cancel while choosing: the
// drawing is as it was before the command.
TEST(LayerMergeDelete, AbortingLeavesTheDrawingAsItWas) {
    struct Case {
        const char *script;
        const char *message;  // null: none expected
    } cases[] = {
        {"laydel\n5,0\n5,10\n\n\n", kAborted},
        {"laydel\n5,0\n5,10\n\nN\n", kAborted},
        {"laydel\n5,0\n5,10\n\n^C\n", nullptr},
        {"laydel\n5,0\n5,10\n^C\n", nullptr},
        {"laydel\n5,0\nT\n^C\n", nullptr},
        {"laymrg\n5,0\n5,10\n\n5,20\n\n", kEnded},
        {"laymrg\n5,0\n\n5,20\n^C\n", nullptr},
        {"laymrg\n5,0\n^C\n", nullptr},
    };
    Dwg d = Dwg()
                .Layer("A")
                .Layer("B")
                .Layer("C")
                .Block("BA", Line("", "A", 0, 0, 1, 0))
                .Add(Line("100", "A", 0, 0, 10, 0))
                .Add(Line("101", "B", 0, 10, 10, 10))
                .Add(Line("102", "C", 0, 20, 10, 20))
                .Add(Insert("200", "C", "BA", 50, 0));
    for (const Case &c : cases) {
        Result run = RunOn(d, c.script);
        ASSERT_RAN(run);
        const std::string &t = run.transcript();
        if (c.message) {
            EXPECT_TRUE(Has(t, c.message)) << c.script << t;
        }
        for (const char *layer : {"A", "B", "C"}) {
            EXPECT_TRUE(run.LayerExists(layer)) << c.script << layer;
            EXPECT_FALSE(run.Frozen(layer)) << c.script << layer;
        }
        EXPECT_EQ(run.EntityLayer("100"), "A") << c.script;
        EXPECT_EQ(run.EntityLayer("101"), "B") << c.script;
        EXPECT_EQ(Contents(run, "BA"), std::vector<std::string>{"LINE:A"}) << c.script;
        EXPECT_TRUE(SettingsRestored(t)) << c.script << t;
    }
}

TEST(LayerMergeDelete, AMissedPickAsksAgainAndTwoPicksOnALayerChooseItOnce) {
    Dwg d = Dwg()
                .Layer("A")
                .Layer("TGT")
                .Add(Line("100", "A", 0, 0, 10, 0))
                .Add(Line("101", "A", 0, 10, 10, 10))
                .Add(Line("102", "TGT", 0, 20, 10, 20));
    Result run = RunOn(d, "laymrg\n500,500\n5,0\n5,10\n\n500,500\n5,20\nY\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kNothingSelected), 2) << t;
    EXPECT_EQ(Count(t, Msg(kChosen, "A")), 2) << t;
    EXPECT_FALSE(Has(t, Msg(kChosen, "A,A"))) << t;
    EXPECT_FALSE(run.LayerExists("A"));
    EXPECT_EQ(run.EntityLayer("101"), "TGT");
}

TEST(LayerMergeDelete, SplitAtCharStopsAtALeadingSeparator) {
    const struct {
        const char *text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"B1|L1|L2", {"B1", "L1", "L2"}},
        {"|L1", {"|L1"}},
        {"B1||L1", {"B1", "|L1"}},
        {"B1|", {"B1"}},
        {"", {}},
        // a Big5 character whose second byte is the bar is not a separator
        {"\xA5|X|L1", {"\xA5|X", "L1"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> pieces;
        SplitAtChar(c.text, pieces, '|');
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(LayerMergeDelete, TheSavedDrawingOpensCleanInAnotherProgram) {
    Result run = RunOn(MergePlan(), "laymrg\n5,0\nT\nB\n\nT\nTGT\nY\n");
    ASSERT_RAN(run);
    bool available = false;
    std::string complaints = dxf_test::ExternalAudit(run.host.output_dxf, &available);
    if (!available) GTEST_SKIP() << "python3 with ezdxf is not available";
    EXPECT_EQ(complaints, "");
}

TEST(LayerMergeDelete, TheHostReportsItsDrawingsFullyOpen) {
    // the commands run only when FULLOPEN is 1; users cannot change it
    Result run = RunScript(Dwg().Dxf(), "setvar\nfullopen\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), "FULLOPEN = 1 (read only)")) << run.transcript();
}

// Layer and block names are patterns in selection filters: "P.1" must not
// take objects of "P-1", nor "B.1" the references of "B-1".
TEST(LayerMergeDelete, NamesWithWildcardCharactersTakeOnlyThemselves) {
    Dwg d = Dwg()
                .Layer("P.1")
                .Layer("P-1")
                .Layer("TGT")
                .Block("B.1", Line("", "P.1", 0, 0, 1, 0))
                .Block("B-1", Line("", "0", 0, 0, 1, 0))
                .Add(Line("100", "P.1", 0, 0, 10, 0))
                .Add(Line("101", "P-1", 0, 10, 10, 10))
                .Add(Insert("200", "0", "B.1", 50, 0))
                .Add(Insert("201", "0", "B-1", 60, 0));
    Result run = RunOn(d, "laydel\nT\nP.1\n\nY\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(run.LayerExists("P.1"));
    EXPECT_EQ(run.EntityLayer("100"), "<missing>");
    EXPECT_EQ(run.EntityLayer("101"), "P-1");
    EXPECT_FALSE(BlockExists(run, "B.1"));
    EXPECT_EQ(run.EntityLayer("200"), "<missing>");
    EXPECT_EQ(run.EntityLayer("201"), "0");

    run = RunOn(d, "laymrg\nT\nP.1\n\nT\nTGT\nY\n");
    ASSERT_RAN(run);
    EXPECT_FALSE(run.LayerExists("P.1"));
    EXPECT_EQ(run.EntityLayer("100"), "TGT");
    EXPECT_EQ(run.EntityLayer("101"), "P-1");
}
