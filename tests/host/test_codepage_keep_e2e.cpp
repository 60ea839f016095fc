// Drawings of other programs' code pages through torvel, as they are saved
// again: letters of code pages whose converters combine marks, bytes that
// are no character, escapes, a drawing that names no code page, a layout
// its block record points at, and a long text that a command rewrites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "blocks/block_test_support.h"
#include "database/text_codec.h"
#include "support/test_paths.h"
#include "ui/ui_test_support.h"

using tollex_test::HostOptions;
using tollex_test::HostRun;

namespace {

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// A drawing of the given version and code page ("" names none) with these
// entities (DXF text of whole entities).
std::string Drawing(const std::string &version, const std::string &codepage, const std::string &entities,
                    const std::string &tables = "") {
    std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n";
    if (!codepage.empty()) dxf += "9\n$DWGCODEPAGE\n3\n" + codepage + "\n";
    dxf += "0\nENDSEC\n";
    if (!tables.empty()) dxf += "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n";
    return dxf + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string Text(const std::string &value, double y) {
    return "0\nTEXT\n8\n0\n10\n0\n20\n" + std::to_string(y) + "\n40\n2.5\n1\n" + value + "\n";
}

struct Saved {
    HostRun host;
    std::string file;   // the saved drawing's bytes
};

Saved RunHostOn(const std::string &dxf, const std::string &script) {
    HostOptions options;
    options.drawing_dxf = dxf;
    options.script = script;
    Saved s;
    s.host = tollex_test::RunHost(options);
    s.file = s.host.ReadOutput();
    return s;
}

// find, replace all of `what` with `with`, in every text of the drawing.
std::string ReplaceAll(const std::string &what, const std::string &with) {
    return "find\nset 4000 " + what + "\nset 4001 " + with + "\nclick 4007\ncancel\n";
}

#define ASSERT_SAVED(s) ASSERT_TRUE((s).host.ok() && !(s).file.empty()) << (s).host.Describe()

TEST(CodepageKeepE2E, LettersOfCodePagesWhoseConvertersCombineMarksAreKept) {
#ifdef _WIN32
    GTEST_SKIP() << "find shows its real dialog on Windows, which a script cannot answer";
#endif
    // Công ty Xây Đà và Hà (ANSI_1258) and שלום abc (ANSI_1255); the first
    // edited by find, the second untouched
    const std::string viet = "C\xF4ng ty X\xE2y \xD0\xE0 v\xE0 H\xE0";
    const std::string hebrew = "\xF9\xEC\xE5\xED abc";
    Saved s = RunHostOn(Drawing("AC1015", "ANSI_1258", Text(viet, 0) + Text("\xF4n \xE2y", 10)), ReplaceAll("ty", "TY"));
    ASSERT_SAVED(s);
    EXPECT_TRUE(Has(s.file, "\n  1\nC\xF4ng TY X\xE2y \xD0\xE0 v\xE0 H\xE0\n")) << "edited";
    EXPECT_TRUE(Has(s.file, "\n  1\n\xF4n \xE2y\n")) << "untouched";

    s = RunHostOn(Drawing("AC1015", "ANSI_1255", Text(hebrew, 0) + Text("x", 10)), ReplaceAll("abc", "xyz"));
    ASSERT_SAVED(s);
    EXPECT_TRUE(Has(s.file, "\n  1\n\xF9\xEC\xE5\xED xyz\n"));
}

TEST(CodepageKeepE2E, ABytePageCannotDecodeNeverSwallowsWhatFollows) {
#ifdef _WIN32
    GTEST_SKIP() << "find shows its real dialog on Windows, which a script cannot answer";
#endif
    // X, a lone 0xA4, 한국 in an R2018 (UTF-8) file; one text edited
    const std::string hanguk = "\xED\x95\x9C\xEA\xB5\xAD";
    Saved s = RunHostOn(Drawing("AC1032", "ANSI_1252", Text("X\xA4" + hanguk, 0) + Text("door\xA4" + hanguk, 10)),
                  ReplaceAll("door", "gate"));
    ASSERT_SAVED(s);
    EXPECT_TRUE(Has(s.file, "\n  1\nX\xA4" + hanguk + "\n")) << "untouched: as it came";
    // edited: the byte, or its escape, and then every character after it
    EXPECT_TRUE(Has(s.file, "\n  1\ngate\xA4" + hanguk + "\n") || Has(s.file, "\n  1\ngate\\U+DCA4" + hanguk + "\n"))
        << s.file.substr(s.file.find("ENTITIES"), 400);
    // and read again, the byte comes back as the byte
    auto db = torvel::LoadDxfFile(s.host.output_dxf, nullptr);
    ASSERT_TRUE(db);
    std::string saved = dxf_test::WriteText(*db);
    EXPECT_TRUE(Has(saved, "\n  1\ngate\xA4" + hanguk + "\n") || Has(saved, "\n  1\ngate\\U+DCA4" + hanguk + "\n"));

    // in a Korean drawing, a byte that starts no character before an escape
    s = RunHostOn(Drawing("AC1015", "ANSI_949", Text("X\xA4\\U+4E2D", 0) + Text("door\xA4\\U+4E2D", 10)),
            ReplaceAll("door", "gate"));
    ASSERT_SAVED(s);
    EXPECT_TRUE(Has(s.file, "\n  1\nX\xA4\\U+4E2D\n"));
    EXPECT_FALSE(Has(s.file, "gate\xA4\\")) << "the byte would take the backslash for its trail byte";
    db = torvel::LoadDxfFile(s.host.output_dxf, nullptr);
    ASSERT_TRUE(db);
    EXPECT_TRUE(Has(dxf_test::WriteText(*db), "gate"));
}

TEST(CodepageKeepE2E, EscapesGoOutAsTheyCameAndControlsStayEscapes) {
#ifdef _WIN32
    GTEST_SKIP() << "find shows its real dialog on Windows, which a script cannot answer";
#endif
    const std::string entities = Text("20\\U+00B0C", 0) + Text("\\U+DCA4 mark", 10) + Text("a\\U+000Ab door", 20) +
                                 Text("door \\U+00B0", 30) + Text("nul\\U+0000door", 40);
    Saved s = RunHostOn(Drawing("AC1015", "ANSI_1252", entities), ReplaceAll("door", "gate"));
    ASSERT_SAVED(s);
    EXPECT_TRUE(Has(s.file, "\n  1\n20\\U+00B0C\n"));
    EXPECT_TRUE(Has(s.file, "\n  1\n\\U+DCA4 mark\n"));
    // edited: a control character stays an escape, a character 1252 has is written as it
    EXPECT_TRUE(Has(s.file, "\n  1\na\\U+000Ab gate\n")) << s.file.substr(s.file.find("ENTITIES"), 500);
    EXPECT_TRUE(Has(s.file, "\n  1\ngate \xB0\n"));
    EXPECT_TRUE(Has(s.file, "\n  1\nnul\\U+0000gate\n")) << "the text after an escaped NUL is still there";
}

TEST(CodepageKeepE2E, ADrawingThatNamesNoCodePageKeepsNamingNone) {
#ifdef _WIN32
    GTEST_SKIP() << "find shows its real dialog on Windows, which a script cannot answer";
#endif
    // an R12 file with German umlauts in the writer's code page and no $DWGCODEPAGE
    const std::string gruss = "Gr\xFC\xDF" "e \xC4rger";
    Saved s = RunHostOn(Drawing("AC1009", "", Text(gruss, 0) + Text("door", 10)), ReplaceAll("door", "gate"));
    ASSERT_SAVED(s);
    EXPECT_FALSE(Has(s.file, "$DWGCODEPAGE"));
    EXPECT_TRUE(Has(s.file, "\n  1\n" + gruss + "\n"));
    EXPECT_TRUE(Has(s.file, "\n  1\ngate\n"));
}

// A BLOCK_RECORD table whose paper space points at layout 1F0, which the
// file lacks, and a second paper space without a layout.
std::string BlockRecords() {
    return "0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n330\n0\n100\nAcDbSymbolTable\n70\n3\n"
           "0\nBLOCK_RECORD\n5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*Model_Space\n"
           "0\nBLOCK_RECORD\n5\n1B\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*Paper_Space\n340\n1F0\n"
           "0\nBLOCK_RECORD\n5\n2A\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*Paper_Space0\n"
           "0\nENDTAB\n";
}

TEST(CodepageKeepE2E, AMissingLayoutIsMadeUnderTheHandleItsBlockRecordNames) {
    Saved s = RunHostOn(Drawing("AC1015", "ANSI_1252", Text("x", 0), BlockRecords()), "");
    ASSERT_SAVED(s);
    auto db = torvel::LoadDxfFile(s.host.output_dxf, nullptr);
    ASSERT_TRUE(db);
    const torvel::DbObject *paper = db->Get(db->FindRecord("BLOCK_RECORD", "*Paper_Space"));
    ASSERT_TRUE(paper);
    EXPECT_EQ(torvel::GroupString(paper->groups, 340), "1F0") << "the pointer as it came";
    const torvel::DbObject *layout = db->Get(db->ByHandle(0x1F0));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->type, "LAYOUT");
    // every paper space has a layout, and the layouts point back at their spaces
    for (const char *space : {"*Paper_Space", "*Paper_Space0"}) {
        const torvel::DbObject *rec = db->Get(db->FindRecord("BLOCK_RECORD", space));
        ASSERT_TRUE(rec) << space;
        uint64_t h = 0;
        ASSERT_TRUE(torvel::HexToHandle(torvel::GroupString(rec->groups, 340), &h)) << space;
        const torvel::DbObject *l = db->Get(db->ByHandle(h));
        ASSERT_TRUE(l && l->type == "LAYOUT") << space;
        std::string back;   // the last 330: the layout's block record
        for (const torvel::Group &g : l->groups)
            if (g.code == 330) back = g.TextString();
        EXPECT_EQ(back, torvel::HandleToHex(rec->handle)) << space;
    }
}

// ---- a long text rewritten by find: parts joined before conversion

// The text of the drawing's one MTEXT as ezdxf reads it (UTF-8); "" without ezdxf.
std::string EzdxfMText(const std::string &path, bool *available) {
    std::string python;
    for (const char *p : {"/usr/bin/python3", "python3"})
        if (python.empty() && std::system((std::string(p) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0) python = p;
    *available = !python.empty();
    if (!*available) return "";
    std::string out = path + ".ezdxf.txt";
    std::string cmd = python + " -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                      "open(sys.argv[2],'wb').write(d.modelspace().query('MTEXT')[0].text.encode('utf-8'))\" '" +
                      path + "' '" + out + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) return "(ezdxf failed)";
    return tollex_test::ReadFileBytes(out);
}

TEST(CodepageKeepE2E, ALongTextRewrittenByFindIsCutBetweenCharacters) {
#ifdef _WIN32
    GTEST_SKIP() << "find shows its real dialog on Windows, which a script cannot answer";
#endif
    // "a" and then 160 Chinese characters with "door" in the middle: the
    // plug-in's 250-byte parts fall inside characters
    std::string utf8 = "a";
    for (int i = 0; i < 80; ++i) utf8 += "\xE4\xB8\xAD";   // 中
    utf8 += "door";
    for (int i = 0; i < 80; ++i) utf8 += "\xE6\x96\x87";   // 文
    std::string big5 = ui_test::Big5(utf8);
    ASSERT_EQ(big5.size(), 325u);
    std::string expectedUtf8 = utf8;
    expectedUtf8.replace(expectedUtf8.find("door"), 4, "gate");
    std::string expectedBig5 = ui_test::Big5(expectedUtf8);

    for (const char *version : {"AC1015", "AC1024"}) {
        // the drawing as another program writes it: 250-byte parts cut between characters
        std::vector<std::string> parts = torvel::SplitText(version == std::string("AC1015") ? big5 : utf8,
                                                           version == std::string("AC1015") ? 950 : torvel::kUtf8Codepage, 250);
        std::string mtext = "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n41\n100\n";
        for (size_t k = 0; k < parts.size(); ++k) mtext += (k + 1 < parts.size() ? "3\n" : "1\n") + parts[k] + "\n";
        Saved s = RunHostOn(Drawing(version, "ANSI_950", mtext), ReplaceAll("door", "gate"));
        ASSERT_SAVED(s);
        // read back by torvel: the text whole
        auto db = torvel::LoadDxfFile(s.host.output_dxf, nullptr);
        ASSERT_TRUE(db) << version;
        const torvel::DbObject *m = db->Get(db->FirstEntity());
        ASSERT_TRUE(m && m->type == "MTEXT") << version;
        std::string joined;
        for (const torvel::Group &g : m->groups)
            if (g.code == 3 || g.code == 1) joined += g.TextString();
        EXPECT_EQ(joined, expectedBig5) << version;
        // every part of the file is whole characters of its encoding
        int cp = version == std::string("AC1015") ? 950 : torvel::kUtf8Codepage;
        EXPECT_FALSE(Has(torvel::RecodeText(s.file, cp, torvel::kUtf8Codepage), "\\U+DC")) << version << ": a lone byte";
        bool ezdxf = false;
        std::string other = EzdxfMText(s.host.output_dxf, &ezdxf);
        if (ezdxf) EXPECT_EQ(other, expectedUtf8) << version << ": as ezdxf reads it";
        else std::printf("[   NOTE   ] no ezdxf: the saved drawing is not read by another program\n");
    }
}

}  // namespace
