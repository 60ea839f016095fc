// The console against hostile scripts and stops: lines without an end, a
// byte-order mark, CR line ends, a folder given as the script, a transcript
// that cannot be written, control bytes from the drawing, and saves stopped
// by a signal.
#include "test_cmd_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/script_reader.h"
#include "support/script_run.h"

#if !defined(_WIN32)
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

using namespace cmd_test;
using tollex_test::Has;

namespace {

// Reads every line the reader yields with the given cap and stores in *last the first status that
// is not Line, so lines read before a TooLong stop are still returned.
std::vector<std::string> ReadAll(const std::string &bytes, size_t cap, ScriptReader::Status *last) {
    std::istringstream in(bytes);
    ScriptReader reader(&in, cap);
    std::vector<std::string> lines;
    std::string line;
    ScriptReader::Status s;
    while ((s = reader.Next(&line)) == ScriptReader::Line) lines.push_back(line);
    *last = s;
    return lines;
}

// Counts LINE entities in the spaces; the bool comparison adds 0 or 1 for each object visited.
size_t LiveLineCount(const Database &db) {
    size_t n = 0;
    db.ForEachSpaceEntity([&](const DbObject &o) { n += o.type == "LINE"; });
    return n;
}

}  // namespace

// Each case sets bytes, a cap, the expected lines and the final status. For example, "a\rb\r\rc"
// gives a, b, an empty line and c, because two CRs in a row end an empty line. With cap 4, "abcd"
// is taken, but the five-byte "abcde" ends reading with TooLong, so the "x" after it is never
// returned.
TEST(HostileScript, ReaderSplitsEveryLineEndAndCapsLines) {
    struct Case {
        const char *name;
        std::string bytes;
        size_t cap;
        std::vector<std::string> lines;
        ScriptReader::Status last;
    } cases[] = {
        {"LF", "a\nb\n", 100, {"a", "b"}, ScriptReader::End},
        {"CR LF", "a\r\nb\r\n", 100, {"a", "b"}, ScriptReader::End},
        {"lone CR", "a\rb\r\rc", 100, {"a", "b", "", "c"}, ScriptReader::End},
        {"mixed, last line without an end", "a\r\n\nb", 100, {"a", "", "b"}, ScriptReader::End},
        {"byte-order mark dropped before the first line only", "\xEF\xBB\xBF" "a\n\xEF\xBB\xBF" "b\n", 100,
         {"a", "\xEF\xBB\xBF" "b"}, ScriptReader::End},
        {"a line at the cap is taken", "abcd\nx\n", 4, {"abcd", "x"}, ScriptReader::End},
        {"a longer one stops the input", "ab\nabcde\nx\n", 4, {"ab"}, ScriptReader::TooLong},
        {"no line end at all", std::string(1000, '\0'), 10, {}, ScriptReader::TooLong},
    };
    for (const Case &c : cases) {
        ScriptReader::Status last;
        EXPECT_EQ(ReadAll(c.bytes, c.cap, &last), c.lines) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

// ESC (0x1B) and DEL (0x7F) are written as \x escapes, while newline and tab pass through. When
// the flag is true, the two-byte UTF-8 sequence C2 9B becomes \x9B, and the other multibyte
// sequences stay unchanged.
TEST(HostileScript, ControlBytesAreShownEscaped) {
    EXPECT_EQ(EscapeControls("E\x1b[31mred\n\tx\x7f", false), "E\\x1B[31mred\n\tx\\x7F");
    // C1 controls in UTF-8 (U+009B, the one-byte CSI); other text stays
    EXPECT_EQ(EscapeControls("a\xC2\x9B" "b\xC2\xA0\xE4\xB8\xAD", true), "a\\x9Bb\xC2\xA0\xE4\xB8\xAD");
}

// The byte-order mark must not spoil the first command, so one line is drawn. With CR-only line
// ends, "\r\r" ends each LINE command the same way an empty line does, giving two lines.
TEST(HostileScript, ConsoleTakesMarksAndLineEndsAndRefusesWhatItCannotRead) {
    auto db = Database::CreateEmpty();
    struct Case {
        const char *name;
        std::string script;
        size_t lines;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBFLINE\n0,0\n10,0\n\n", 1},
        {"CR line ends", "LINE\r0,0\r10,0\r\rLINE\r0,5\r10,5\r\r", 2},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Database> out;
        tollex_test::HostRun r = RunConsole(*db, c.script, &out);
        ASSERT_TRUE(r.ok()) << c.name << r.Describe();
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(LiveLineCount(*out), c.lines) << c.name;
    }
}

TEST(HostileScript, UnreadableScriptsAndTranscriptsFailTheRun) {
    struct Case {
        const char *name;
        std::string script;          // written to a file and given with --script
        std::vector<std::string> args;
        const char *message;
        bool saves;
    } cases[] = {
        // the rest of the script is never dropped as though it had ended
        {"a line over the cap", "LINE\n0,0\n10,0\n\n" + std::string((1 << 20) + 1, 'x') + "\nLINE\n", {},
         "script line 5 is longer than 1048576 bytes", false},
#if !defined(_WIN32)
        {"a script without line ends", "", {"--script", "/dev/zero"}, "script line 1 is longer than", false},
        {"a transcript that cannot be written", "LINE\n0,0\n10,0\n\n", {"--transcript", "/dev/full"},
         "cannot write the transcript /dev/full", true},
#endif
        {"a folder for the script", "", {"--script", "."}, "it is a folder", false},
    };
    for (const Case &c : cases) {
        tollex_test::HostOptions o;
        o.load_plugin = false;
        o.script = c.script;
        // The harness adds its own --script or --transcript only when the case's args do not
        // already give one, so the two never clash.
        o.use_script = c.args.empty() || c.args[0] != "--script";
        o.transcript = c.args.empty() || c.args[0] != "--transcript";
        o.args = c.args;
        tollex_test::HostRun r = tollex_test::RunHost(o);
        EXPECT_TRUE(r.started) << c.name;
        EXPECT_FALSE(r.crashed || r.timed_out) << c.name << r.Describe();
        EXPECT_NE(r.exit_code, 0) << c.name << r.Describe();
        EXPECT_TRUE(Has(r.err, c.message)) << c.name << r.Describe();
        EXPECT_EQ(r.output_written, c.saves) << c.name;
    }
}

// A layer name that holds an ESC byte must reach stdout in escaped form with no raw ESC, while the
// transcript keeps the original bytes.
TEST(HostileScript, NamesFromTheDrawingReachTheTerminalEscaped) {
    auto db = Database::CreateEmpty();
    db->AddRecord("LAYER", DefaultRecordGroups("LAYER", "E\x1b[31mred", db.get()));
    std::unique_ptr<Database> out;
    tollex_test::HostRun r = RunConsole(*db, "-LAYER\n?\n*\n\n", &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(Has(r.out, "E\\x1B[31mred")) << r.out;
    EXPECT_FALSE(Has(r.out, "\x1b")) << r.out;
    EXPECT_TRUE(Has(r.transcript, "E\x1b[31mred"));   // the transcript keeps the bytes
}

// After the echoed "ALL", the count must start a new line in the transcript.
TEST(HostileScript, SelectionCountsStartOnTheirOwnLine) {
    auto db = Database::CreateEmpty();
    AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)});
    AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 5), Group::Pt(11, 10, 5)});
    std::unique_ptr<Database> out;
    tollex_test::HostRun r = RunConsole(*db, "SELECT\nALL\n\n", &out);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(Has(r.transcript, "Select objects: ALL\n2 found")) << r.transcript;
}

// The host is given an --out path for which a ".saving~" file already exists. The script fails and
// save_output is false, so nothing is saved, yet the host must still remove that file when it
// starts.
TEST(HostileSave, AStartClearsAStrayAsideFile) {
    namespace fs = std::filesystem;
    tollex_test::HostOptions o;
    o.load_plugin = false;
    o.script = "nosuchcommand\n";   // fails: nothing is saved, yet the stray goes
    fs::path dir = fs::temp_directory_path() / "tollex_stray_aside";
    fs::create_directories(dir);
    fs::path out = dir / "kept.dxf";
    fs::path stray = out;
    stray += ".saving~";
    std::ofstream(stray) << "half a drawing";
    o.args = {"--out", out.string()};
    o.save_output = false;
    tollex_test::HostRun r = tollex_test::RunHost(o);
    EXPECT_NE(r.exit_code, 0) << r.Describe();
    EXPECT_FALSE(fs::exists(stray));
    fs::remove_all(dir);
}

#if !defined(_WIN32)
// A save held in the middle (its aside file is a FIFO nobody reads, so the
// host waits in it) and stopped by a signal: the aside file goes, the
// previous drawing stays.
TEST(HostileSave, StopSignalsRemoveTheAsideFile) {
    namespace fs = std::filesystem;
    // Each signal gets a fresh folder named after this process's pid and a previous drawing at the
    // output path.
    for (int sig : {SIGTERM, SIGINT}) {
        fs::path dir = fs::temp_directory_path() / ("tollex_save_signal_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::path out = dir / "out.dxf", transcript = dir / "transcript.txt";
        fs::path aside = out;
        aside += ".saving~";
        std::ofstream(out) << "the previous drawing";

        // The child's stdin becomes the pipe's read end and its stdout goes to /dev/null. The
        // child's copy of the write end is closed so that closing this process's end gives the
        // child end of input on "--script -".
        int toHost[2];
        ASSERT_EQ(pipe(toHost), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toHost[0], 0);
        posix_spawn_file_actions_addclose(&actions, toHost[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string exe = tollex_test::TorvelPath();
        std::vector<std::string> args = {exe,    "--plugin",     "none", "--script", "-", "--out", out.string(),
                                         "--transcript", transcript.string()};
        std::vector<char *> argv;
        // posix_spawn needs char pointers; these point into the strings in args, which stay alive
        // until the call returns.
        for (std::string &a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(toHost[0]);
        std::string script = "LINE\n0,0\n10,0\n\n";
        ASSERT_EQ(write(toHost[1], script.data(), script.size()), ssize_t(script.size()));

        auto transcriptText = [&] {
            std::ifstream in(transcript, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        // started (and past its clearing of strays) once the line is drawn
        for (int i = 0; i < 1000 && tollex_test::Count(transcriptText(), "Command: ") < 2; ++i) usleep(10000);
        // The FIFO is made only after the polling above sees two "Command: " prompts, or gives up
        // after 1000 tries of 10 ms, which is about 10 s. Making it earlier would let the host's
        // start-up clearing of strays remove it.
        ASSERT_EQ(mkfifo(aside.c_str(), 0600), 0);
        // Closing the write end ends the script, so the host moves on to save. Opening the FIFO
        // for writing then blocks, because nothing opens it for reading.
        close(toHost[1]);
        // the run's last output comes just before the save
        auto saving = [&] {
            std::string t = transcriptText();
            return t.size() >= 10 && t.compare(t.size() - 10, 10, "Command: \n") == 0;
        };
        // The test waits until the transcript ends with the last empty prompt, then waits 300 ms
        // more so the host has time to reach the blocked open.
        for (int i = 0; i < 1000 && !saving(); ++i) usleep(10000);
        usleep(300000);
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The host must end by that same signal rather than by a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << " status " << status;
        // symlink_status checks the directory entry itself, so a leftover FIFO counts as present
        // without being followed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(aside))) << "signal " << sig;
        std::ifstream in(out);
        std::string kept((std::istreambuf_iterator<char>(in)), {});
        // The stopped save must leave the earlier file at the output path untouched.
        EXPECT_EQ(kept, "the previous drawing");
        fs::remove_all(dir);
    }
}
#endif
