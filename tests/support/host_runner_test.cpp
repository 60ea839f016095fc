// The runner itself: the binaries it starts, arguments with spaces and
// brackets reaching the host unchanged (command-line quoting on Windows),
// and console input given on standard input.
#include <gtest/gtest.h>

#include <string>

#include "dxf/dxf_reader.h"
#include "support/host_runner.h"
#include "support/test_paths.h"

using tollex_test::HostOptions;
using tollex_test::HostRun;
using tollex_test::RunHost;

namespace {

std::string CurrentLayerOf(const std::string &dxf_path) {
    std::string error;
    auto db = torvel::LoadDxfFile(dxf_path, &error);
    if (!db) return "unreadable: " + error;
    for (auto &h : db->header)
        if (h.first == "$CLAYER" && !h.second.empty()) return h.second.front().TextString();
    return "";
}

}  // namespace

TEST(HostRunner, FindsTheHostAndThePluginBesideTheTests) {
    EXPECT_TRUE(tollex_test::FileExists(tollex_test::TorvelPath())) << tollex_test::TorvelPath();
    EXPECT_TRUE(tollex_test::FileExists(tollex_test::PluginPath())) << tollex_test::PluginPath();
}

TEST(HostRunner, PathsWithSpacesReachTheHost) {
    // The sample, saved once, then opened from and saved to awkward paths.
    HostOptions first;
    HostRun saved = RunHost(first);
    ASSERT_TRUE(saved.ok()) << saved.Describe();
    ASSERT_TRUE(saved.output_written) << saved.Describe();

    std::string dir = tollex_test::MakeTempDir("dir with spaces");
    std::string drawing = tollex_test::JoinPath(dir, "plan (v2) ; a&b.dxf");
    ASSERT_TRUE(tollex_test::WriteFileBytes(drawing, saved.ReadOutput()));
    std::string out = tollex_test::JoinPath(dir, "out put.dxf");

    HostOptions o;
    o.drawing = drawing;
    o.save_output = false;
    o.args = {"--out", out};
    o.script = "setvar\nclayer\nWALLS\n";
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(tollex_test::FileExists(out)) << r.Describe();
    EXPECT_EQ(CurrentLayerOf(out), "WALLS");
}

TEST(HostRunner, ScriptFromStandardInput) {
    HostOptions o;
    o.use_script = false;
    o.args = {"--script", "-"};
    o.stdin_text = "setvar\nclayer\nWALLS\n";
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    ASSERT_TRUE(r.output_written) << r.Describe();
    EXPECT_EQ(CurrentLayerOf(r.output_dxf), "WALLS");
}
