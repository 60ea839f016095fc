// xlist and -xlist through the console host: objects nested in block inserts
// and external references are picked and reported on the text screen or in
// the report dialog (which the simulated window system prints and the
// script closes).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "support/host_runner.h"
#include "support/script_run.h"
#include "ui/ui_test_support.h"

using tollex_test::Count;
using tollex_test::Has;
using ui_test::Big5;

namespace {

// Blocks: LN (a red line on A with a linetype, and a line of colour 8
// without one), TX (a text in style ROMANS), INNER (a line), OUTER (an
// insert of INNER), PL (a polyline of three vertices). Inserted at x = 0,
// 100, 200 (OUTER), 300 (PL); a line outside any block at y = 100.
std::string Drawing() {
    // Every record is a group code line followed by its value line, so "8\nA" puts an object on
    // layer A and "62\n1" gives it colour 1. The ENTITIES section holds four INSERT records and
    // one LINE, and that LINE at y = 100 is the only object that a pick can hit outside a block.
    return "0\nSECTION\n2\nTABLES\n"
           "0\nTABLE\n2\nLAYER\n"
           "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
           "0\nLAYER\n2\nA\n70\n0\n62\n1\n6\nCONTINUOUS\n"
           "0\nLAYER\n2\nB\n70\n0\n62\n2\n6\nCONTINUOUS\n"
           "0\nENDTAB\n"
           "0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n3\ntxt\n"
           "0\nSTYLE\n2\nROMANS\n70\n0\n40\n0\n41\n1\n3\nromans\n0\nENDTAB\n"
           "0\nENDSEC\n"
           "0\nSECTION\n2\nBLOCKS\n"
           "0\nBLOCK\n8\n0\n2\nLN\n70\n0\n10\n0\n20\n0\n30\n0\n"
           "0\nLINE\n8\nA\n62\n1\n6\nDASHED\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
           "0\nLINE\n8\nB\n62\n8\n10\n0\n20\n10\n30\n0\n11\n10\n21\n10\n31\n0\n"
           "0\nENDBLK\n8\n0\n"
           "0\nBLOCK\n8\n0\n2\nTX\n70\n0\n10\n0\n20\n0\n30\n0\n"
           "0\nTEXT\n8\nB\n7\nROMANS\n10\n0\n20\n0\n30\n0\n40\n5\n1\nHELLO\n"
           "0\nENDBLK\n8\n0\n"
           "0\nBLOCK\n8\n0\n2\nINNER\n70\n0\n10\n0\n20\n0\n30\n0\n"
           "0\nLINE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
           "0\nENDBLK\n8\n0\n"
           "0\nBLOCK\n8\n0\n2\nOUTER\n70\n0\n10\n0\n20\n0\n30\n0\n"
           "0\nINSERT\n8\nB\n62\n3\n2\nINNER\n10\n0\n20\n0\n30\n0\n"
           "0\nENDBLK\n8\n0\n"
           "0\nBLOCK\n8\n0\n2\nPL\n70\n0\n10\n0\n20\n0\n30\n0\n"
           "0\nPOLYLINE\n8\nA\n66\n1\n70\n0\n10\n0\n20\n0\n30\n0\n"
           "0\nVERTEX\n8\nA\n10\n0\n20\n0\n30\n0\n"
           "0\nVERTEX\n8\nA\n10\n10\n20\n0\n30\n0\n"
           "0\nVERTEX\n8\nA\n10\n10\n20\n10\n30\n0\n"
           "0\nSEQEND\n8\nA\n"
           "0\nENDBLK\n8\n0\n"
           "0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nINSERT\n8\n0\n2\nLN\n10\n0\n20\n0\n30\n0\n"
           "0\nINSERT\n8\n0\n2\nTX\n10\n100\n20\n0\n30\n0\n"
           "0\nINSERT\n8\n0\n2\nOUTER\n10\n200\n20\n0\n30\n0\n"
           "0\nINSERT\n8\n0\n2\nPL\n10\n300\n20\n0\n30\n0\n"
           "0\nLINE\n8\nA\n10\n0\n20\n100\n30\n0\n11\n10\n21\n100\n31\n0\n"
           "0\nENDSEC\n0\nEOF\n";
}

// Picks at the objects above.
const char kRedLine[] = "5,0";
// The red line used by kRedLine runs from 0,0 to 10,0 in LN, and the grey line from 0,10 to 10,10.
// LN is inserted at the origin, so 5,0 and 5,10 land in the middle of each.
const char kGreyLine[] = "5,10";
// TX is inserted at x = 100 and its text starts at 0,0 with height 5, so 101,1 lies just inside
// the first character.
const char kText[] = "101,1";
// OUTER sits at x = 200 and holds INNER at its own origin. INNER's line runs from 0,0 to 10,0, so
// its midpoint in the drawing is 205,0.
const char kInnerLine[] = "205,0";
// PL sits at x = 300, and its first segment runs from 0,0 to 10,0, so 305,0 is on that segment.
const char kPolyline[] = "305,0";
// The plain line runs from 0,100 to 10,100 and belongs to no block.
const char kPlainLine[] = "5,100";

// Each call loads Drawing() anew and only the script changes, so every case picks at the same
// objects.
tollex_test::HostRun RunXlist(const std::string &script) {
    tollex_test::HostOptions options;
    options.drawing_dxf = Drawing();
    options.script = script;
    options.save_output = false;
    return tollex_test::RunHost(options);
}

// The result is cut to 1023 bytes plus the terminator because vsnprintf writes into a fixed
// 1024-byte buffer. The arguments must match the %s fields in the format.
std::string Format(const std::string &format, ...) {
    char buffer[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format.c_str(), ap);
    va_end(ap);
    return buffer;
}

// Both xlist and -xlist print this prompt before each pick, so counting it tells how many picks
// were asked for. kNotNested is printed for a pick that finds nothing nested.
const std::string kPrompt = Big5("\n選擇要列表顯示的嵌套外部參照或塊對象: ");
const std::string kNotNested = Big5("\n對象無效或未被選中。");

// The command-line report of -xlist.
std::string Report(const std::string &head, const std::string &layer, const std::string &colour,
                   const std::string &linetype) {
    // The expected text is the head (the object kind, plus a style or block name row when there is
    // one), followed by rows for layer, colour and linetype. Each row starts with a line feed and
    // a tab.
    return head + Format(Big5("\n\t圖層:\t\t%s\n\t顏色:\t\t%s\n\t線型:\t%s"), layer.c_str(), colour.c_str(),
                         linetype.c_str());
}

}  // namespace

// The inner line case reports the INSERT of INNER inside OUTER (BLOCK, layer B, colour 3, green),
// not the line on layer A. The grey line has colour 8, which has no name, so the number itself is
// printed. It has no group 6, so its linetype shows the by-layer word.
TEST(XlistText, ReportsEachKindOfNestedObject) {
    struct Case {
        const char *pick;
        std::string report;
    } cases[] = {
        {kRedLine, Report(Format(Big5("\n\t對象:\t%s"), "LINE"), "A", Big5("紅色"), "DASHED")},
        {kGreyLine, Report(Format(Big5("\n\t對象:\t%s"), "LINE"), "B", "8", Big5("隨層"))},
        {kText, Report(Format(Big5("\n\t對象:\t%s\n\t樣式名:\t%s"), "TEXT", "ROMANS"), "B", Big5("隨層"),
                       Big5("隨層"))},
        {kInnerLine, Report(Format(Big5("\n\t對象:\t%s\n\t塊名:\t%s"), "BLOCK", "INNER"), "B", Big5("綠色"),
                            Big5("隨層"))},
        {kPolyline, Report(Format(Big5("\n\t對象:\t%s"), "POLYLINE"), "A", Big5("隨層"), Big5("隨層"))},
    };
    // The script sets cmdecho to 1, runs -xlist with one pick, then asks for cmdecho and accepts
    // it with an empty answer. "CMDECHO <1>" therefore shows that the command left the variable as
    // it was. A single prompt shows that one good pick ends the command.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pick);
        tollex_test::HostRun run = RunXlist(std::string("cmdecho\n1\n-xlist\n") + c.pick + "\ncmdecho\n\n");
        ASSERT_TRUE(run.ok()) << run.Describe();
        EXPECT_TRUE(Has(run.transcript, c.report)) << run.transcript;
        EXPECT_EQ(Count(run.transcript, kPrompt), 1) << run.transcript;
        EXPECT_TRUE(Has(run.transcript, "CMDECHO <1>")) << run.transcript;
    }
}

TEST(XlistText, ObjectsOutsideBlocksAskAgainUntilCancel) {
    // The script makes three picks: the plain line, an empty spot at 500,500, and the plain line
    // again. It then ends with ^C.
    tollex_test::HostRun run = RunXlist(std::string("-xlist\n") + kPlainLine + "\n500,500\n" + kPlainLine + "\n^C\n");
    ASSERT_TRUE(run.ok()) << run.Describe();
    // The three failed picks each lead to a fresh prompt, so there are four prompts in all. Only
    // two of the failures print the not-nested message, and no report head appears.
    EXPECT_EQ(Count(run.transcript, kNotNested), 2) << run.transcript;
    EXPECT_EQ(Count(run.transcript, kPrompt), 4) << run.transcript;
    EXPECT_FALSE(Has(run.transcript, Big5("\n\t對象:"))) << run.transcript;
}

#ifndef _WIN32
// The dialog form: the simulated window system prints the report dialog on
// the command line and the script answers it.
TEST(XlistDialog, ShowsTheTemplateOfTheObjectKind) {
    // From the cases, lines and polylines share template 4003, text uses 4004 and a block uses
    // 4005. Control 4017 holds the object kind, 4018 the layer, 4019 the colour, 4020 the
    // linetype, 4021 the style and 4022 the block name.
    struct Case {
        const char *pick;
        int templateId;
        std::vector<std::string> lines;
    } cases[] = {
        {kRedLine,
         4003,
         {"  4017 edit          \"LINE\" read-only", "  4018 edit          \"A\" read-only",
          "  4019 edit          \"" + Big5("紅色") + "\" read-only",
          "  4020 edit          \"DASHED\" read-only"}},
        {kText,
         4004,
         {"  4017 edit          \"TEXT\" read-only", "  4021 edit          \"ROMANS\" read-only",
          "  4019 edit          \"" + Big5("隨層") + "\" read-only"}},
        {kInnerLine,
         4005,
         {"  4017 edit          \"BLOCK\" read-only", "  4022 edit          \"INNER\" read-only",
          "  4018 edit          \"B\" read-only", "  4019 edit          \"" + Big5("綠色") + "\" read-only"}},
        {kPolyline, 4003, {"  4017 edit          \"POLYLINE\" read-only"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pick);
        // The pick opens the dialog, "show" makes the simulated window system print it a second
        // time, and "ok" presses its default button.
        tollex_test::HostRun run = RunXlist(std::string("xlist\n") + c.pick + "\nshow\nok\n");
        ASSERT_TRUE(run.ok()) << run.Describe();
        std::string title = "Dialog " + std::to_string(c.templateId) + " \"" + Big5("外部參照/塊嵌套對象列表") + "\"";
        EXPECT_EQ(Count(run.transcript, title), 2) << run.transcript;  // shown, then "show"
        for (const std::string &line : c.lines) EXPECT_TRUE(Has(run.transcript, line)) << line << run.transcript;
        // Every template has a default button with id 1, labelled with the OK text.
        EXPECT_TRUE(Has(run.transcript, "     1 default-button \"" + Big5("確定") + "\"")) << run.transcript;
        // closed by OK: the next line is a command again
        EXPECT_FALSE(Has(run.transcript, "Unknown command")) << run.transcript;
    }
}

// The script stops with the dialog still open, yet the run must still end well. The grey line's
// colour 8 appears as a number in control 4019.
TEST(XlistDialog, TheScriptEndingWithTheDialogOpenCancelsIt) {
    tollex_test::HostRun run = RunXlist(std::string("xlist\n") + kGreyLine + "\n");
    ASSERT_TRUE(run.ok()) << run.Describe();
    EXPECT_TRUE(Has(run.transcript, "  4019 edit          \"8\" read-only")) << run.transcript;
}
#endif
