// The console host with the real plug-in: registration, dispatch, the request
// loop's edge cases, and the console contract.
#include <gtest/gtest.h>

#include <string>

#include "dxf/dxf_reader.h"
#include "support/host_runner.h"
#include "support/script_run.h"

using tollex_test::HostOptions;
using tollex_test::HostRun;
using tollex_test::Count;
using tollex_test::RunHost;

namespace {

// "此版本尚未提供此命令" and the link-error text, as the plug-in stores them (Big5).
const std::string kNotAvailable = "\xA6\xB9\xAA\xA9\xA5\xBB\xA9|\xA5\xBC\xB4\xA3\xA8\xD1\xA6\xB9\xA9R\xA5O";
// the option prompt of -lman (row 1, which lman runs from a script), Big5
const std::string kLmanOptions = "\n\xBF\xE9\xA4J\xB9\xCF\xBCh\xAA\xAC\xBA" "A\xBF\xEF\xB6\xB5 [?/";
// "倒角" of ddc's first prompt "\n请选择倒角线:" (stored in GBK, given to this
// Big5 host converted): the command of row 46 ran.
const std::string kDdcPrompt = "\xAD\xCB\xA8\xA4";
// revcloud's start prompt "\n指定云線的起點" (Big5): the command of row 29 ran.
const std::string kRevcloudPrompt = "\n\xAB\xFC\xA9w\xA4\xAA\xBDu\xAA\xBA\xB0_\xC2I";
const std::string kLinkError = "\xA5X\xB2{\xBF\xF9\xBB~: \xA4\xA3\xAF\xE0\xB3s\xB1\xB5\xA8\xECtorvel - ";

std::string HeaderValue(const torvel::Database &db, const std::string &var) {
    for (auto &h : db.header)
        if (h.first == var && !h.second.empty()) return h.second.front().TextString();
    return "";
}

}  // namespace

TEST(Console, CommandsReachTheirRowsByName) {
    // rows 0, 29 and 46, typed in any case
    HostOptions o;
    o.script = "lman\n^C\nREVCLOUD\n\nDdc\n";
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_EQ(Count(r.transcript, kNotAvailable), 0) << r.Describe();
    EXPECT_EQ(Count(r.transcript, kLmanOptions), 1) << r.Describe();
    EXPECT_EQ(Count(r.transcript, kRevcloudPrompt), 1) << r.Describe();
    EXPECT_EQ(Count(r.transcript, kDdcPrompt), 1) << r.Describe();
}

TEST(Console, OutOfRangeCodesAndOtherRequestsRunNothing) {
    // codes 47 and -1 run nothing; an unload and an unknown request are ignored,
    // and the plug-in still serves the next call
    HostOptions o;
    o.args = {"--test-inject", "102:47,102:-1,101,7,100"};
    o.script = "ddc\n";
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_EQ(Count(r.transcript, kNotAvailable), 0) << r.Describe();
    EXPECT_EQ(Count(r.transcript, kDdcPrompt), 1) << r.Describe();
}

TEST(Console, RefusedFirstRegistrationRegistersNothing) {
    HostOptions o;
    o.args = {"--test-refuse-defun", "1"};
    o.script = "lman\n";
    HostRun r = RunHost(o);
    EXPECT_NE(r.exit_code, 0) << r.Describe();   // "lman" is not a command in a script
    EXPECT_EQ(Count(r.transcript, kNotAvailable), 0);
    EXPECT_NE(r.err.find("unknown command"), std::string::npos) << r.Describe();
}

TEST(Console, RefusedLaterRegistrationKeepsTheRowsBefore) {
    HostOptions o;
    o.args = {"--test-refuse-defun", "3"};   // "C:laymch" is refused: lman and -lman stay
    o.script = "-lman\n^C\nlaymch\n";
    HostRun r = RunHost(o);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(Count(r.transcript, kLmanOptions), 1) << r.Describe();
}

TEST(Console, BrokenLinkPrintsTheCodeAndEndsThePlugin) {
    HostOptions o;
    o.args = {"--test-link-error", "-7"};
    o.script = "lman\n";
    HostRun r = RunHost(o);
    EXPECT_NE(r.transcript.find(kLinkError + "-7"), std::string::npos) << r.Describe();
    EXPECT_EQ(Count(r.transcript, kNotAvailable), 0);
}

TEST(Console, SetvarChangesTheSavedDrawing) {
    HostOptions o;
    o.script = "setvar\nclayer\nWALLS\n";
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(r.output_written);
    std::string error;
    auto db = torvel::LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(HeaderValue(*db, "$CLAYER"), "WALLS");
}

TEST(Console, UndoPutsTheVariableBack) {
    HostOptions o;
    o.script = "setvar\nclayer\nWALLS\nundo\n\n";
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string error;
    auto db = torvel::LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(HeaderValue(*db, "$CLAYER"), "0");
}

TEST(Console, BadInputGetsAMessageAndAFailingStatus) {
    struct Case {
        const char *name;
        std::string drawingDxf, script;
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {"unreadable drawing", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot-a-number\n", "", {}, "line"},
        {"unknown script command", "", "nosuchcommand\n", {}, "unknown command"},
        {"unknown option", "", "", {"--frobnicate"}, "unknown option"},
    };
    for (const Case &c : cases) {
        HostOptions o;
        o.drawing_dxf = c.drawingDxf;
        o.script = c.script;
        o.args = c.args;
        HostRun r = RunHost(o);
        EXPECT_TRUE(r.started) << c.name;
        EXPECT_FALSE(r.crashed) << c.name << r.Describe();
        EXPECT_NE(r.exit_code, 0) << c.name << r.Describe();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << r.Describe();
        EXPECT_FALSE(r.output_written) << c.name;
    }
}

TEST(Console, ScriptEndingInsideACommandCancelsIt) {
    HostOptions o;
    o.script = "setvar\nclayer\n";   // the new value never comes
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string error;
    auto db = torvel::LoadDxfFile(r.output_dxf, &error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(HeaderValue(*db, "$CLAYER"), "0");
}
