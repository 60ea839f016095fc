// A session at the console keeps the drafter's work: SAVE and SAVEAS say
// what they wrote and keep the replaced file as .bak, OPEN, CLOSE and QUIT
// change or end the session, and at a terminal a changed drawing is offered
// to be saved before it is left (scripts are never asked). File names typed
// in the host's code page are the file system's UTF-8 names on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "dxf/dxf_reader.h"
#include "support/host_runner.h"
#include "support/script_run.h"
#include "support/test_paths.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using tollex_test::Has;
using tollex_test::HostOptions;
using tollex_test::HostRun;
using tollex_test::JoinPath;
using tollex_test::MakeTempDir;
using tollex_test::ReadFileBytes;
namespace fs = std::filesystem;

namespace {

// A UTF-8 name as the file system sees it (the wide API on Windows).
fs::path Utf8Path(const std::string &dir, const std::string &name) { return fs::u8path(JoinPath(dir, name)); }

std::vector<std::string> FileNames(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(fs::u8path(dir))) names.push_back(e.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<torvel::Database> LoadNamed(const fs::path &path) {
    std::string error;
    return torvel::LoadDxfFile(path.u8string(), &error);
}

bool HasLayer(const torvel::Database &db, const std::string &name) { return db.FindRecord("LAYER", name) != 0; }

HostRun RunScript(const std::string &script, const std::string &drawing = "",
                  std::vector<std::string> args = {}) {
    HostOptions o;
    o.script = script;
    o.drawing = drawing;
    o.args = std::move(args);
    return tollex_test::RunHost(o);
}

// The sample drawing saved once, as a drawing file for a test to open.
std::string SavedSample(const std::string &dir, const std::string &name) {
    HostRun r = RunScript("saveas " + JoinPath(dir, name));
    EXPECT_TRUE(r.ok()) << r.Describe();
    return JoinPath(dir, name);
}

}  // namespace

// Typed (UTF-8, taken into the host's code page) and written back under the
// same characters: a Big5 name whose trail bytes are backslashes, a GBK
// name, and a character Big5 lacks (its escape comes back as the character).
TEST(ConsoleSession, FileNamesInTheCodePageAreUtf8NamesOnDisk) {
#ifdef _WIN32
    GTEST_SKIP() << "the test names its files with UTF-8 bytes, which the Windows test process does not pass on as such";
#endif
    struct Case {
        const char *codepage;
        const char *name;
        const char *shown;   // in messages: the escape of a character the code page lacks
    } cases[] = {{"950", "許功蓋.dxf", "許功蓋.dxf"}, {"936", "中文.dxf", "中文.dxf"}, {"950", "丂 圖.dxf", "\\U+4E02 圖.dxf"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.codepage) + " " + c.name);
        std::string dir = MakeTempDir("names");
        std::string stem = std::string(c.name).substr(0, std::string(c.name).size() - 4);
        HostRun r = RunScript("saveas " + JoinPath(dir, c.name) + "\nsave\nexport " + JoinPath(dir, stem) + ".svg",
                              "", {"--codepage", c.codepage});
        ASSERT_TRUE(r.ok()) << r.Describe();
        EXPECT_EQ(FileNames(dir), (std::vector<std::string>{stem + ".bak", stem + ".dxf", stem + ".svg"}));
        // the message names the file in the characters typed
        EXPECT_TRUE(Has(r.out, "Drawing saved as " + JoinPath(dir, c.shown) + ".")) << r.out;
        auto db = LoadNamed(Utf8Path(dir, c.name));
        ASSERT_TRUE(db);
        EXPECT_TRUE(HasLayer(*db, "WALLS"));
    }
}

// -INSERT of a name typed in Chinese (".dxf" added) finds the UTF-8 file and
// names the block in the host's code page.
TEST(ConsoleSession, InsertFindsADrawingByItsChineseName) {
#ifdef _WIN32
    GTEST_SKIP() << "the test names its files with UTF-8 bytes, which the Windows test process does not pass on as such";
#endif
    std::string dir = MakeTempDir("insert");
    HostRun made = RunScript("close\nline 0,0 10,10\n\nsaveas " + JoinPath(dir, "圖塊.dxf"));
    ASSERT_TRUE(made.ok()) << made.Describe();
    ASSERT_TRUE(fs::exists(Utf8Path(dir, "圖塊.dxf")));

    tollex_test::ScriptRun run;
    tollex_test::RunPluginScript("", "-insert " + JoinPath(dir, "圖塊") + "\n500,500\n1\n1\n0", &run);
    ASSERT_TRUE(run.db) << run.host.Describe();
    EXPECT_NE(run.db->BlockByName("\xB9\xCF\xB6\xF4"), torvel::ObjectId(0)) << run.transcript();
}

// SAVE writes the drawing's own file and keeps the one it replaced; a save
// that fails changes neither the file nor the older backup.
TEST(ConsoleSession, SaveKeepsThePreviousFileAsBak) {
    std::string dir = MakeTempDir("bak");
    std::string plan = SavedSample(dir, "plan.dxf");
    std::string original = ReadFileBytes(plan);

    HostRun r = RunScript("-layer m ONE\n\nsave", plan);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(Has(r.out, "Drawing saved as " + plan + ".")) << r.out;
    EXPECT_EQ(ReadFileBytes(JoinPath(dir, "plan.bak")), original);
    auto saved = LoadNamed(fs::u8path(plan));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(HasLayer(*saved, "ONE"));
    std::string afterOne = ReadFileBytes(plan);

    // the save cannot write aside: nothing is replaced, no backup half made
    fs::create_directory(plan + ".saving~");
    r = RunScript("-layer m TWO\n\nsave", plan);
    EXPECT_TRUE(Has(r.out, "Not saved: ")) << r.out;
    EXPECT_FALSE(Has(r.out, "Drawing saved as")) << r.out;
    EXPECT_EQ(ReadFileBytes(plan), afterOne);
    EXPECT_EQ(ReadFileBytes(JoinPath(dir, "plan.bak")), original);
    EXPECT_FALSE(tollex_test::FileExists(JoinPath(dir, "plan.bak.part")));
}

// A script is never asked: QUIT and EXIT end it there, and --out keeps what
// was done before.
TEST(ConsoleSession, ScriptsEndAtQuitWithoutAQuestion) {
    for (const char *word : {"quit", "EXIT"}) {
        SCOPED_TRACE(word);
        tollex_test::ScriptRun run;
        tollex_test::RunPluginScript("", std::string("-layer m BEFORE\n\n") + word + "\n-layer m AFTER\n", &run);
        ASSERT_TRUE(run.db) << run.host.Describe();
        EXPECT_TRUE(HasLayer(*run.db, "BEFORE"));
        EXPECT_FALSE(HasLayer(*run.db, "AFTER"));
        EXPECT_FALSE(Has(run.transcript(), "Save changes")) << run.transcript();
    }
}

// OPEN takes the rest of the line as the name (".dxf" may be left off) and
// works on that drawing from then on; a name that cannot be opened leaves
// the drawing as it was; CLOSE goes on with a new empty drawing.
TEST(ConsoleSession, OpenAndCloseChangeTheDrawingOfTheSession) {
    std::string dir = MakeTempDir("open");
    SavedSample(dir, "other plan.dxf");

    tollex_test::ScriptRun run;
    tollex_test::RunPluginScript("", "-layer m KEPT\n\nopen " + JoinPath(dir, "missing.dxf") +
                                         "\n-layer m SEEN\n\nopen " + JoinPath(dir, "other plan") +
                                         "\n-layer m OPENED\n\nsave",
                                 &run);
    ASSERT_TRUE(run.db) << run.host.Describe();
    EXPECT_TRUE(Has(run.host.out, "Cannot open " + JoinPath(dir, "missing.dxf"))) << run.host.out;
    EXPECT_TRUE(Has(run.host.out, "Drawing: " + JoinPath(dir, "other plan.dxf"))) << run.host.out;
    EXPECT_TRUE(HasLayer(*run.db, "OPENED"));
    EXPECT_FALSE(HasLayer(*run.db, "KEPT"));
    // SAVE after OPEN writes the opened drawing's file
    auto other = LoadNamed(Utf8Path(dir, "other plan.dxf"));
    ASSERT_TRUE(other);
    EXPECT_TRUE(HasLayer(*other, "OPENED"));
    EXPECT_FALSE(HasLayer(*other, "SEEN"));

    tollex_test::ScriptRun closed;
    tollex_test::RunPluginScript("", "close\n-layer m NEW\n", &closed);
    ASSERT_TRUE(closed.db) << closed.host.Describe();
    EXPECT_TRUE(HasLayer(*closed.db, "NEW"));
    EXPECT_FALSE(HasLayer(*closed.db, "WALLS"));
    size_t entities = 0;
    closed.db->ForEachSpaceEntity([&](const torvel::DbObject &) { ++entities; });
    EXPECT_EQ(entities, 0u);
}

#ifndef _WIN32

namespace {

// Starts torvel on a pseudo-terminal and plays steps: wait until the screen
// shows a text, then type keys. Prints the screen and "EXIT=status".
const char *kPtySession = R"(import os, pty, sys, time, select
unhex = lambda h: b'' if h == '-' else bytes.fromhex(h)
steps = [[unhex(h) for h in l.split(' ')] for l in open(sys.argv[1]).read().split('\n') if l]
cwd, argv = sys.argv[2], sys.argv[3:]
pid, fd = pty.fork()
if pid == 0:
    os.chdir(cwd)
    os.execv(argv[0], argv)
out = b''
def pump(t):
    global out
    end = time.time() + t
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.02)
        if r:
            try: out += os.read(fd, 65536)
            except OSError: return
seen = 0
for expect, keys in steps:
    end = time.time() + 15
    while time.time() < end and out.find(expect, seen) < 0:
        pump(0.05)
    if out.find(expect, seen) >= 0: seen = out.find(expect, seen) + len(expect)
    for ch in keys:
        os.write(fd, bytes([ch]))
        pump(0.01)
status = -1
end = time.time() + 15
while time.time() < end:
    pump(0.05)
    done, code = os.waitpid(pid, os.WNOHANG)
    if done:
        status = os.WEXITSTATUS(code) if os.WIFEXITED(code) else 128 + os.WTERMSIG(code)
        break
if status == -1: os.kill(pid, 9)
pump(0.1)
sys.stdout.write(out.decode('utf-8', 'replace') + '\nEXIT=%d\n' % status)
)";

std::string Hex(const std::string &s) {
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) out += std::string{d[c >> 4], d[c & 15]};
    return out.empty() ? "-" : out;   // a step has both fields
}

const std::string kCommand = "Command: ";
const std::string kQuestion = "[Yes/No/Cancel] <Yes>: ";
const std::string kCtrlD = "\x04";

class TerminalSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("python3 -c 'import pty' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
        dir_ = MakeTempDir("terminal");
        std::ofstream(JoinPath(dir_, "pty_session.py")) << kPtySession;
    }
    // What the terminal showed; `steps` are {text to wait for, keys to type}.
    // An empty text types at once; empty keys type nothing.
    std::string Play(const std::vector<std::pair<std::string, std::string>> &steps,
                     const std::string &drawing = "") {
        std::string stepFile = JoinPath(dir_, "steps.txt");
        std::ofstream s(stepFile);
        for (const auto &st : steps) s << Hex(st.first) << ' ' << Hex(st.second) << '\n';
        s.close();
        std::string cmd = "LANG=C.UTF-8 LC_ALL= XDG_CONFIG_HOME='" + dir_ + "/config' python3 '" + dir_ +
                          "/pty_session.py' '" + stepFile + "' '" + dir_ + "' '" + tollex_test::TorvelPath() +
                          "' --plugin '" + tollex_test::PluginPath() + "'" +
                          (drawing.empty() ? std::string() : " '" + drawing + "'") + " >'" + dir_ +
                          "/screen.txt' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return ReadFileBytes(JoinPath(dir_, "screen.txt"));
    }
    std::string dir_;
};

}  // namespace

// Ctrl-D with unsaved changes asks; each answer does what it says, and
// Ctrl-D at the question leaves without saving.
TEST_F(TerminalSession, CtrlDAsksToSaveUnsavedChanges) {
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> after;   // from the question on
        bool saved;
        int questions;
    } cases[] = {
        {"Enter is Yes", {{kQuestion, "\r"}}, true, 1},
        {"no", {{kQuestion, "n\r"}}, false, 1},
        {"Ctrl-D again", {{kQuestion, kCtrlD}}, false, 1},
        {"cancel, work on, then yes",
         {{kQuestion, "c\r"}, {kCommand, "-layer m LATER\r\r"}, {kCommand, kCtrlD}, {kQuestion, "y\r"}},
         true,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string plan = SavedSample(dir_, "plan.dxf");
        std::string before = ReadFileBytes(plan);
        fs::remove(JoinPath(dir_, "plan.bak"));
        std::vector<std::pair<std::string, std::string>> steps = {{kCommand, "-layer m TYPED\r\r"},
                                                                  {kCommand, kCtrlD}};
        steps.insert(steps.end(), c.after.begin(), c.after.end());
        std::string screen = Play(steps, plan);
        EXPECT_TRUE(Has(screen, "EXIT=0")) << screen;
        EXPECT_EQ(tollex_test::Count(screen, "Save changes to plan.dxf? " + kQuestion), c.questions) << screen;
        if (c.saved) {
            EXPECT_TRUE(Has(screen, "Drawing saved as " + plan + ".")) << screen;
            EXPECT_EQ(ReadFileBytes(JoinPath(dir_, "plan.bak")), before);
            auto db = LoadNamed(fs::u8path(plan));
            ASSERT_TRUE(db);
            EXPECT_TRUE(HasLayer(*db, "TYPED"));
        } else {
            EXPECT_EQ(ReadFileBytes(plan), before);
            EXPECT_FALSE(tollex_test::FileExists(JoinPath(dir_, "plan.bak")));
        }
    }
}

// Unchanged, or saved since the change: nothing to ask.
TEST_F(TerminalSession, NoQuestionWithoutUnsavedChanges) {
    std::string plan = SavedSample(dir_, "plan.dxf");
    std::string screen = Play({{kCommand, "help line\r"}, {kCommand, kCtrlD}}, plan);
    EXPECT_TRUE(Has(screen, "EXIT=0")) << screen;
    EXPECT_FALSE(Has(screen, "Save changes")) << screen;

    screen = Play({{kCommand, "-layer m SAVED\r\r"}, {kCommand, "save\r"}, {kCommand, "quit\r"}}, plan);
    EXPECT_TRUE(Has(screen, "EXIT=0")) << screen;
    EXPECT_TRUE(Has(screen, "Drawing saved as " + plan + ".")) << screen;
    EXPECT_FALSE(Has(screen, "Save changes")) << screen;
}

// The sample has no file yet: Yes asks for a name first. The name typed in
// Chinese at the terminal is the name on disk.
TEST_F(TerminalSession, QuitSavesTheSampleUnderATypedChineseName) {
    std::string screen = Play({{kCommand, "-layer m 牆體\r\r"},
                               {kCommand, "exit\r"},
                               {kQuestion, "y\r"},
                               {"Save drawing as: ", "中文 平面.dxf\r"}});
    EXPECT_TRUE(Has(screen, "EXIT=0")) << screen;
    EXPECT_TRUE(Has(screen, "Drawing saved as 中文 平面.dxf.")) << screen;
    auto db = LoadNamed(Utf8Path(dir_, "中文 平面.dxf"));
    ASSERT_TRUE(db) << screen;
    EXPECT_TRUE(HasLayer(*db, "\xC0\xF0\xC5\xE9")) << screen;   // 牆體 in Big5
}

// OPEN and CLOSE ask before they leave a changed drawing (OPEN once it has
// the name from the line it was typed on); Cancel keeps it.
TEST_F(TerminalSession, OpenAndCloseAskBeforeLeavingChanges) {
    SavedSample(dir_, "other.dxf");
    std::string plan = SavedSample(dir_, "plan.dxf");
    std::string before = ReadFileBytes(plan);
    std::string screen = Play({{kCommand, "-layer m TYPED\r\r"},
                               {kCommand, "close\r"},
                               {kQuestion, "c\r"},
                               {kCommand, "open other\r"},
                               {kQuestion, "n\r"},
                               {"Drawing: other.dxf", ""},
                               {kCommand, "-layer m THERE\r\r"},
                               {kCommand, "close\r"},
                               {kQuestion, "n\r"},
                               {"closed; working on a new drawing", ""},
                               {kCommand, kCtrlD}},
                              plan);
    EXPECT_TRUE(Has(screen, "EXIT=0")) << screen;
    EXPECT_EQ(tollex_test::Count(screen, "Save changes to plan.dxf?"), 2) << screen;
    EXPECT_EQ(tollex_test::Count(screen, "Save changes to other.dxf?"), 1) << screen;
    EXPECT_EQ(tollex_test::Count(screen, "Save changes to"), 3) << screen;   // the new drawing is unchanged
    EXPECT_EQ(ReadFileBytes(plan), before);
}

#endif
