// Drawings in every encoding through the console host and the plug-in: a
// UTF-8 (R2018) drawing, a GBK drawing under code pages 936 and 950, escapes
// in an older drawing, and the corpus's drawings of other code pages saved
// again with every text kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "blocks/block_test_support.h"
#include "database/text_codec.h"
#include "dxf/dxf_writer.h"
#include "support/test_paths.h"

using namespace block_test;
using tollex_test::HostOptions;
using tollex_test::HostRun;

namespace {

// \n圖層 %s 已經被凍結。 (the plug-in's Big5)
const char kFrozen[] = "\n\xB9\xCF\xBCh %s \xA4w\xB8g\xB3Q\xAD\xE1\xB5\xB2\xA1" "C";

// 圖層甲 (the trail byte of 層 is 'h'), 塊甲, 房號, 甲乙 in Big5 and UTF-8.
const char kLayerBig5[] = "\xB9\xCF\xBC\x68\xA5\xD2";
const char kLayerUtf8[] = "\xE5\x9C\x96\xE5\xB1\xA4\xE7\x94\xB2";
const char kBlockBig5[] = "\xB6\xF4\xA5\xD2";
const char kBlockUtf8[] = "\xE5\xA1\x8A\xE7\x94\xB2";
const char kTagBig5[] = "\xA9\xD0\xB8\xB9";
const char kTagUtf8[] = "\xE6\x88\xBF\xE8\x99\x9F";
const char kValueUtf8[] = "\xE7\x94\xB2\xE4\xB9\x99";
// 한글 and 한국어: no Big5 for them; the plug-in sees the escapes.
const char kHangulEscaped[] = "\\U+D55C\\U+AE00";
const char kHangulUtf8[] = "\xED\x95\x9C\xEA\xB8\x80";
const char kNoteEscaped[] = "\\U+D55C\\U+AD6D\\U+C5B4 note";
const char kNoteUtf8[] = "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 note";
// 한국 for a new layer.
const char kNewLayerUtf8[] = "\xED\x95\x9C\xEA\xB5\xAD";
// 中文 (in Big5 and GBK) and 图层 (GBK only).
const char kChineseBig5[] = "\xA4\xA4\xA4\xE5";
const char kChineseGbk[] = "\xD6\xD0\xCE\xC4";
const char kChineseUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";
const char kSimplifiedGbk[] = "\xCD\xBC\xB2\xE3";
const char kSimplifiedEscaped[] = "\\U+56FE\\U+5C42";
const char kSimplifiedUtf8[] = "\xE5\x9B\xBE\xE5\xB1\x82";

// A drawing written by this process's own reader and writer in another
// version or code page: the fixture (Big5 text) read, its header changed.
std::string Reencoded(const std::string &big5Dxf, const std::string &version, const std::string &codepage) {
    auto db = dxf_test::ReadText(big5Dxf);
    if (!db) return "";
    db->SetHeaderVar("$ACADVER", {torvel::Group::Str(1, version)});
    db->SetHeaderVar("$DWGCODEPAGE", {torvel::Group::Str(3, codepage)});
    return dxf_test::WriteText(*db);
}

struct SavedRun {
    HostRun host;
    std::string saved;                       // the bytes of the saved drawing
    std::unique_ptr<torvel::Database> db;    // read back (code page 950)

    const torvel::DbObject *Layer(const std::string &name) const {
        return db ? db->Get(db->FindRecord("LAYER", name)) : nullptr;
    }
    bool Frozen(const std::string &name) const {
        const torvel::DbObject *l = Layer(name);
        return l && (torvel::GroupInt(l->groups, 70) & 1);
    }
};

SavedRun RunTorvel(const std::string &dxf, const std::string &script, std::vector<std::string> args = {}) {
    HostOptions options;
    options.drawing_dxf = dxf;
    options.script = script;
    options.args = std::move(args);
    SavedRun run;
    run.host = tollex_test::RunHost(options);
    run.saved = run.host.ReadOutput();
    if (run.host.ok()) run.db = torvel::LoadDxfFile(run.host.output_dxf, nullptr);
    return run;
}

#define ASSERT_HOST_RAN(run) ASSERT_TRUE((run).host.ok() && (run).db) << (run).host.Describe()

// A name or value as its own line of the saved file.
std::string OwnLine(const std::string &text) { return "\n" + text + "\n"; }

// Layers 圖層甲 and 한글; block 塊甲 with the tags 房號 and NOTE; an insert of
// it on 한글 whose attributes sit on 한글 too; a line on each layer.
std::string Fixture() {
    Drawing d;
    d.Layer(kLayerBig5, 1).Layer(kHangulEscaped, 2);
    d.Block(kBlockBig5, {Line("0", 0, 0, 40, 0), Attribute("ATTDEF", kTagBig5, "?", 0, 10),
                         Attribute("ATTDEF", "NOTE", "?", 0, 20)});
    d.Insert(InsertOf("A0", kHangulEscaped, kBlockBig5, 0, 100),
             {{"A1", Attribute("ATTRIB", kTagBig5, "101", 0, 110, 0, kHangulEscaped)},
              {"A2", Attribute("ATTRIB", "NOTE", kNoteEscaped, 0, 120, 0, kHangulEscaped)}});
    d.Add(Line(kLayerBig5, 0, 0, 40, 0)).Add(Line(kHangulEscaped, 0, 50, 40, 50));
    return d.Dxf();
}

TEST(CodepageE2E, Utf8DrawingThroughLayfrzLayerAndGatte) {
    std::string utf8 = Reencoded(Fixture(), "AC1032", "ANSI_1252");
    ASSERT_TRUE(Has(utf8, OwnLine(kLayerUtf8))) << "the fixture is UTF-8";
    ASSERT_FALSE(Has(utf8, kLayerBig5));
    // typed as UTF-8, as at a terminal
    std::string script = std::string("layfrz\n20,0\n\n") + "-LAYER\nT\n" + kLayerUtf8 + "\nC\n3\n" + kLayerUtf8 +
                         "\n\n" + "gatte\nb\n" + kBlockUtf8 + "\n" + kTagUtf8 + "\n" + kValueUtf8 + "\n\n" +
                         // a new layer named with characters Big5 lacks
                         "-LAYER\nM\n" + kNewLayerUtf8 + "\n\n";
    SavedRun run = RunTorvel(utf8, script);
    ASSERT_HOST_RAN(run);
    const std::string &t = run.host.transcript;
    EXPECT_TRUE(Has(t, Msg(kFrozen, kLayerBig5))) << "the plug-in sees Big5\n" << t;
    EXPECT_FALSE(Has(t, "Cannot find layer")) << t;
    EXPECT_TRUE(Has(t, Msg(kBlockAndTag, kBlockBig5, kTagBig5))) << t;
    EXPECT_TRUE(Has(t, Msg(kChangedCount, 1))) << t;

    // saved as UTF-8 again, the layer thawed and recoloured
    EXPECT_TRUE(Has(run.saved, "$ACADVER\n  1\nAC1032\n"));
    EXPECT_TRUE(Has(run.saved, OwnLine(kLayerUtf8)));
    EXPECT_FALSE(Has(run.saved, kLayerBig5));
    EXPECT_FALSE(run.Frozen(kLayerBig5));
    ASSERT_TRUE(run.Layer(kLayerBig5));
    EXPECT_EQ(torvel::GroupInt(run.Layer(kLayerBig5)->groups, 62), 3);
    EXPECT_TRUE(Has(run.saved, OwnLine(kValueUtf8))) << "gatte's new value";
    // gatte rewrote the attribute on 한글 through the API: its layer, the
    // other attribute and the insert keep the characters Big5 lacks
    EXPECT_TRUE(Has(run.saved, OwnLine(kNoteUtf8)));
    EXPECT_EQ(Count(run.saved, "  8" + OwnLine(kHangulUtf8)), 4) << "the insert, its two attributes and the line";
    EXPECT_TRUE(Has(run.saved, "  2" + OwnLine(kHangulUtf8))) << "the layer record";
    EXPECT_TRUE(Has(run.saved, "  2" + OwnLine(kNewLayerUtf8))) << t;
    EXPECT_FALSE(Has(run.saved, "\\U+")) << "no escapes in a UTF-8 drawing";
    bool checked = false;
    EXPECT_EQ(dxf_test::ExternalAudit(run.host.output_dxf, &checked), "");
}

// 中文 and 图层, a line on each, in a GBK drawing (R2000, ANSI_936).
std::string GbkDrawing() {
    Drawing d;
    d.Layer(kChineseBig5, 1).Layer(kSimplifiedEscaped, 2);
    d.Add(Line(kChineseBig5, 0, 0, 40, 0)).Add(Line(kSimplifiedEscaped, 0, 50, 40, 50));
    return Reencoded(d.Dxf(), "AC1015", "ANSI_936");
}

TEST(CodepageE2E, GbkDrawingUnderCodePages936And950) {
    std::string gbk = GbkDrawing();
    ASSERT_TRUE(Has(gbk, OwnLine(kChineseGbk)) && Has(gbk, OwnLine(kSimplifiedGbk))) << "the fixture is GBK";
    // freeze both by picks, thaw 图层 by its typed name
    std::string script = std::string("layfrz\n20,0\n20,50\n\n-LAYER\nT\n") + kSimplifiedUtf8 + "\n\n";
    struct Case {
        std::vector<std::string> args;
        std::string chinese, simplified;   // as the plug-in prints them
    } cases[] = {{{"--codepage", "936"}, kChineseGbk, kSimplifiedGbk}, {{}, kChineseBig5, kSimplifiedEscaped}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "950" : "936");
        SavedRun run = RunTorvel(gbk, script, c.args);
        ASSERT_HOST_RAN(run);
        const std::string &t = run.host.transcript;
        EXPECT_TRUE(Has(t, Msg(kFrozen, c.chinese.c_str()))) << t;
        EXPECT_TRUE(Has(t, Msg(kFrozen, c.simplified.c_str()))) << t;
        EXPECT_FALSE(Has(t, "Cannot find layer")) << t;
        // saved as GBK whatever the host's code page
        EXPECT_TRUE(Has(run.saved, "$DWGCODEPAGE\n  3\nANSI_936\n"));
        EXPECT_TRUE(Has(run.saved, "  2" + OwnLine(kChineseGbk)));
        EXPECT_TRUE(Has(run.saved, "  2" + OwnLine(kSimplifiedGbk)));
        EXPECT_EQ(Count(run.saved, "  8" + OwnLine(kSimplifiedGbk)), 1);
        EXPECT_FALSE(Has(run.saved, "\\U+"));
        EXPECT_TRUE(run.Frozen(kChineseBig5));
        EXPECT_FALSE(run.Frozen(kSimplifiedEscaped));
        EXPECT_TRUE(run.Layer(kSimplifiedEscaped));
    }
}

TEST(CodepageE2E, EscapesOfAnOlderDrawingReachThePluginAsCharacters) {
    // an ANSI_1252 drawing: 圖層甲 only as escapes, é as its byte, 한 that Big5 lacks
    Drawing d;
    d.Layer("\\U+5716\\u+5c64\\U+7532", 1);
    d.Add(Line("\\U+5716\\u+5c64\\U+7532", 0, 0, 40, 0));
    Ent text("TEXT");
    text.S(8, "0").P(10, 0, 80).R(40, 2.5).S(1, "caf\\U+00E9 \\U+D55C \\M+5CDBC");
    d.Add(text);
    std::string latin = Reencoded(d.Dxf(), "AC1015", "ANSI_1252");
    // the escapes as other programs write them: lower case, multibyte
    auto replaceAll = [&](const std::string &from, const std::string &to) {
        for (size_t at = latin.find(from); at != std::string::npos; at = latin.find(from, at + to.size()))
            latin.replace(at, from.size(), to);
    };
    replaceAll("\n\\U+5716\\U+5C64\\U+7532\n", "\n\\U+5716\\u+5c64\\U+7532\n");
    replaceAll("\\U+D55C \\U+56FE\n", "\\u+d55c \\M+5CDBC\n");
    ASSERT_EQ(Count(latin, "\\u+5c64"), 2) << "the layer and the line";
    ASSERT_TRUE(Has(latin, "caf\xE9 \\u+d55c \\M+5CDBC\n"));
    SavedRun run = RunTorvel(latin, "layfrz\n20,0\n\n");
    ASSERT_HOST_RAN(run);
    EXPECT_TRUE(Has(run.host.transcript, Msg(kFrozen, kLayerBig5))) << run.host.transcript;
    EXPECT_TRUE(run.Frozen(kLayerBig5));
    // back in 1252 as they came: texts no command changed keep their escapes
    EXPECT_TRUE(Has(run.saved, "  2\n\\U+5716\\u+5c64\\U+7532\n"));
    EXPECT_TRUE(Has(run.saved, "  1\ncaf\xE9 \\u+d55c \\M+5CDBC\n"));
}

TEST(CodepageE2E, ACodePageThisSystemCannotConvertIsRefused) {
    HostOptions options;
    options.args = {"--codepage", "99999"};
    options.load_plugin = false;
    options.save_output = false;
    HostRun run = tollex_test::RunHost(options);
    EXPECT_EQ(run.exit_code, 2) << run.Describe();
    EXPECT_FALSE(run.crashed);
    EXPECT_TRUE(Has(run.err, "code page 99999")) << run.err;
}

// ---- the corpus: every text of every drawing survives a load and a save

std::string CorpusDir() {
    const char *env = std::getenv("TOLLEX_CORPUS");
    return env ? env : "/work/shared/interop/corpus";
}

// Texts with characters beyond ASCII, read by Python's own codecs by the
// same rules (UTF-8 from R2007 on, else $DWGCODEPAGE, else code page 950,
// escapes decoded): prints the texts of `original` that `saved` lacks.
const char kTextCheck[] = R"PY(
import re, sys
from collections import Counter
NAMES = {'ASCII': 'cp1252', 'MAC-ROMAN': 'mac_roman', 'BIG5': 'cp950', 'GB2312': 'cp936'}
def texts(path):
    raw = open(path, 'rb').read()
    lines = re.split(rb'\r\n|\r|\n', raw)
    values = lines[1::2]
    version = codepage = b''
    for i in range(0, len(lines) - 3):
        if lines[i].strip() == b'$ACADVER': version = lines[i + 2].strip()
        if lines[i].strip() == b'$DWGCODEPAGE': codepage = lines[i + 2].strip().upper()
    if version >= b'AC1021': enc = 'utf-8'
    elif codepage:
        c = codepage.decode('ascii', 'replace')
        m = re.match(r'(ANSI_|DOS)(\d+)$', c)
        enc = 'cp' + m.group(2) if m else NAMES.get(c, 'cp950')
    else: enc = 'cp950'
    found = Counter()
    for v in values:
        s = v.decode(enc, 'surrogateescape')
        s = re.sub(r'\\[Uu]\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), s)
        if any(ord(ch) > 127 for ch in s): found[s] += 1
    return found
bad = checked = 0
for original, saved in zip(sys.argv[1::2], sys.argv[2::2]):
    a, b = texts(original), texts(saved)
    for s, n in a.items():
        checked += n
        if b[s] < n:
            bad += 1
            print(original.split('/')[-1], repr(s)[:80], n, b[s])
print('checked', checked)
sys.exit(1 if bad else 0)
)PY";

TEST(CodepageE2E, CorpusDrawingsKeepEveryTextThroughLoadAndSave) {
    // Cyrillic (1251 with escapes), Korean and Chinese (UTF-8), Latin (1252),
    // a drawing without a code page, one that says ASCII but holds UTF-8
    const char *files[] = {"libredwg__2000_PolyLine2D.dxf", "dxfjson__tc1_tc.dxf", "libredwg__2013_gh109_1.dxf",
                           "skydxf__issue52.dxf",          "ezdxf__ASCII_R12.dxf", "skydxf__entities.dxf",
                           "acadsharp__sample_AC1009_ascii.dxf", "dxfparser__blocks.dxf",
                           "ezdxf__mtext_complex_inline_codes.dxf", "acadsharp__sample_AC1032_ascii.dxf"};
    std::string dir = tollex_test::MakeTempDir("corpus_text");
    std::string args;
    int read = 0;
    for (const char *f : files) {
        std::string path = CorpusDir() + "/" + f;
        if (!tollex_test::FileExists(path)) continue;
        std::string error;
        auto db = torvel::LoadDxfFile(path, &error);
        if (!db) {
            // a drawing the reader refuses has nothing to lose here
            std::printf("[   NOTE   ] %s not read: %s\n", f, error.c_str());
            continue;
        }
        ++read;
        std::string out = tollex_test::JoinPath(dir, f);
        ASSERT_TRUE(torvel::SaveDxfFile(*db, out, &error)) << error;
        // the saved drawing reads back into the same text
        auto again = torvel::LoadDxfFile(out, &error);
        ASSERT_TRUE(again) << f << ": " << error;
        EXPECT_EQ(dxf_test::CompareDrawings(*db, *again), "") << f;
        args += " \"" + path + "\" \"" + out + "\"";
    }
    if (read == 0) GTEST_SKIP() << "no corpus at " << CorpusDir();
    if (std::system("python3 -c 'import re' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 for the text check";
    std::string script = tollex_test::JoinPath(dir, "texts.py");
    std::ofstream(script) << kTextCheck;
    std::string report = tollex_test::JoinPath(dir, "report.txt");
    int rc = std::system(("python3 \"" + script + "\"" + args + " >\"" + report + "\" 2>&1").c_str());
    std::string said = tollex_test::ReadFileBytes(report);
    EXPECT_EQ(rc, 0) << said;
    EXPECT_TRUE(Has(said, "checked ") && !Has(said, "checked 0\n")) << "texts beyond ASCII were compared\n" << said;
}

}  // namespace
