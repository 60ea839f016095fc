// The console at a real terminal (a pseudo-terminal driven by Python's pty
// module): Tab completes command and layer names, the history survives the
// session in the user's configuration folder, arrow-key history recall.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "support/host_runner.h"
#include "support/script_run.h"
#include "support/test_paths.h"

using tollex_test::Has;

namespace {

// Starts torvel on a terminal, types the keys one by one, ends with Ctrl-D
// and prints everything the terminal showed.
const char *kPtyRun = R"(import os, pty, sys, time, select
exe, plugin, keys = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3])
pid, fd = pty.fork()
if pid == 0:
    os.execv(exe, [exe, '--plugin', plugin])
out = b''
def pump(t):
    global out
    end = time.time() + t
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.02)
        if r:
            try: out += os.read(fd, 65536)
            except OSError: return
def wait_for(text, t=10):
    end = time.time() + t
    while time.time() < end and not out.endswith(text):
        pump(0.05)
wait_for(b'Command: ')
for ch in keys:
    os.write(fd, bytes([ch]))
    pump(0.03)
pump(0.5)
try:
    os.write(fd, b'\x04')
    pump(0.5)
    os.write(fd, b'\x04')
except OSError: pass
pump(0.5)
os.waitpid(pid, 0)
sys.stdout.write(out.decode('utf-8', 'replace'))
)";


std::string Hex(const std::string &s) {
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) out += std::string{d[c >> 4], d[c & 15]};
    return out;
}

class ConsoleTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("python3 -c 'import pty' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
        dir_ = "console-terminal-" + std::to_string(::getpid());
        std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
        std::ofstream(dir_ + "/pty_run.py") << kPtyRun;
    }
    void TearDown() override {
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // What the terminal showed while `keys` were typed.
    std::string Type(const std::string &keys) {
        std::string cmd = "XDG_CONFIG_HOME='" + dir_ + "/config' python3 '" + dir_ + "/pty_run.py' '" +
                          tollex_test::TorvelPath() + "' '" + tollex_test::PluginPath() + "' " + Hex(keys) + " >'" +
                          dir_ + "/screen.txt' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return tollex_test::ReadFileBytes(dir_ + "/screen.txt");
    }
    std::string dir_;
};

}  // namespace

TEST_F(ConsoleTerminal, TabCompletesCommandsAndLayersAndHistoryOutlivesTheSession) {
    // "-lay" Tab completes the command, "WAL" Tab the layer; then Enter ends -LAYER
    std::string screen = Type("-lay\t off WAL\t\r\r");
    EXPECT_TRUE(Has(screen, "to turn off: WALLS")) << screen;
    // the history keeps the completed line (spaces written as \040)
    std::string history = tollex_test::ReadFileBytes(dir_ + "/config/torvel/history");
    EXPECT_TRUE(Has(history, "-LAYER\\040off\\040WALLS")) << history;

    // the next session recalls the line with the up arrow
    screen = Type("\x1b[A\r\r");
    EXPECT_TRUE(Has(screen, "to turn off: WALLS")) << screen;
    // the arrow key is not typed as escape codes
    EXPECT_FALSE(Has(screen, "Unknown command")) << screen;
}

TEST_F(ConsoleTerminal, BannerAndPromptAppearAtTheTerminal) {
    std::string screen = Type("help layfrz\r");
    EXPECT_TRUE(Has(screen, "built-in sample")) << screen;
    EXPECT_TRUE(Has(screen, "layfrz (plug-in command): freeze the layer of each picked object")) << screen;
}

TEST_F(ConsoleTerminal, CtrlCCancelsThePromptAndTheSessionGoesOn) {
    // at "Command:" with half a word typed, then inside LINE: each Ctrl-C
    // cancels what is asked, and the session still answers afterwards
    std::string screen = Type("li\x03line\r0,0\r\x03help line\r");
    EXPECT_TRUE(Has(screen, "Specify next point")) << screen;
    EXPECT_TRUE(Has(screen, "LINE: draw lines")) << screen;
}

TEST_F(ConsoleTerminal, ACarriageReturnInAPromptStartsItsLineAgain) {
    // laymrg: a layer picked, Enter, and the target prompt starts with a
    // carriage return, which the terminal acts on instead of showing it
    std::string screen = Type("laymrg\r3000,200\r\r\x03");
    EXPECT_TRUE(Has(screen, "\xE9\x81\xB8\xE6\x93\x87\xE7\x9B\xAE\xE6\xA8\x99")) << screen;   // 選擇目標
    EXPECT_FALSE(Has(screen, "\\x0D")) << screen;
}

TEST_F(ConsoleTerminal, TabCompletesLayerNamesAtThePluginsLayerPrompts) {
    // laydel's "type a layer name" prompt (Big5) and onlayer's (GBK)
    std::string screen = Type("laydel\rT\rDOO\t\r\x03onlayer\rWIN\t\r");
    // the layers the completed names chose ("被選擇圖層: DOORS"; onlayer thaws WINDOWS)
    EXPECT_TRUE(Has(screen, "\xE8\xA2\xAB\xE9\x81\xB8\xE6\x93\x87\xE5\x9C\x96\xE5\xB1\xA4: DOORS")) << screen;
    EXPECT_TRUE(Has(screen, "to thaw: WINDOWS")) << screen;
}
#endif
