// torvel --batch: one script over many drawings in parallel processes, the
// originals untouched, a broken drawing and a hanging one reported in the
// outcome table without stopping the others.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dxf/dxf_reader.h"
#include "support/host_runner.h"
#include "support/script_run.h"
#include "support/test_paths.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

using tollex_test::Count;
using tollex_test::Has;
using tollex_test::HostOptions;
using tollex_test::HostRun;
using tollex_test::RunHost;

namespace fs = std::filesystem;

namespace {


// Builds a minimal drawing with one LINE on layer 0 whose end point x is n. This makes each file's
// bytes distinct, so the byte comparison at the end catches an original that was rewritten or
// swapped with another.
std::string Drawing(int n) {
    return "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n" + std::to_string(n) +
           "\n21\n0\n0\nENDSEC\n0\nEOF\n";
}

// The table row of a drawing.
std::string Row(const std::string &table, const std::string &name) {
    // Returns the first table line that contains the name followed by a space, or an empty string
    // if there is none, which makes the Has checks on it fail.
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line))
        if (line.find(name + " ") != std::string::npos) return line;
    return "";
}

// The order is the batch script and output folder first, then the extra options, then every
// drawing last. With the script, saved output and transcript off, only these arguments drive the
// run.
HostRun Batch(const std::string &dir, const std::vector<std::string> &drawings, std::vector<std::string> extra) {
    HostOptions o;
    o.use_script = false;
    o.save_output = false;
    o.transcript = false;
    o.args = {"--batch", dir + "/recolour.scr", "--out-dir", dir + "/out"};
    o.args.insert(o.args.end(), extra.begin(), extra.end());
    o.args.insert(o.args.end(), drawings.begin(), drawings.end());
    return RunHost(o);
}

}  // namespace

TEST(ConsoleBatch, TwentyDrawingsWithABrokenOneAndAHangingOne) {
    // Each run gets its own folder named with a random number, which is wiped before use in case
    // an earlier run left it behind.
    std::string dir = "console-batch-" + std::to_string(std::rand());
    fs::remove_all(dir);
    fs::create_directories(dir + "/in");
    // layer 0 red, and a SAVE that must land in the output, not the original
    std::ofstream(dir + "/recolour.scr") << "-layer c 1 0\n\nsave\n";
    std::vector<std::string> drawings;
    // Writes 18 good drawings, d1 to d18. With the broken and hanging ones inserted, the list
    // holds the 20 checked below.
    for (int i = 1; i <= 18; ++i) {
        std::string p = dir + "/in/d" + std::to_string(i) + ".dxf";
        std::ofstream(p, std::ios::binary) << Drawing(i);
        drawings.push_back(p);
    }
    std::ofstream(dir + "/in/broken.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot-a-number\n";
    // The broken drawing goes in mid-list rather than at the end, so drawings after it must still
    // be processed.
    drawings.insert(drawings.begin() + 5, dir + "/in/broken.dxf");
#ifndef _WIN32
    // a drawing that never arrives: reading it waits for ever
    std::string hanging = dir + "/in/hanging.dxf";
    // Nothing ever writes to this pipe, so opening it blocks and only the timeout ends that
    // worker.
    ASSERT_EQ(mkfifo(hanging.c_str(), 0600), 0);
#else
    std::string hanging = dir + "/in/missing.dxf";   // no pipes to hang on: a missing one
#endif
    drawings.insert(drawings.begin() + 11, hanging);
    ASSERT_EQ(drawings.size(), 20u);

    // Four worker processes run at once, and the 3-second timeout is the one the hanging row must
    // report.
    HostRun r = Batch(dir, drawings, {"-j", "4", "--timeout", "3"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.crashed) << r.Describe();
    EXPECT_FALSE(r.timed_out) << r.Describe();
    // The exit code is 1 when some drawings fail, while the run as a whole neither crashed nor
    // timed out.
    EXPECT_EQ(r.exit_code, 1) << r.Describe();
    // The two-space padding matches the status column of the table, not words inside file names or
    // messages.
    EXPECT_EQ(Count(r.out, "  saved  "), 18) << r.out;
    EXPECT_EQ(Count(r.out, "  error  "), 2) << r.out;
    EXPECT_TRUE(Has(Row(r.out, "broken.dxf"), "  error    cannot open")) << r.out;
    EXPECT_TRUE(Has(Row(r.out, "broken.dxf"), "line 7")) << r.out;
#ifndef _WIN32
    EXPECT_TRUE(Has(Row(r.out, "hanging.dxf"), "  error    timed out after 3 s")) << r.out;
#endif
    EXPECT_TRUE(Has(r.out, "18 of 20 drawings saved")) << r.out;
    // not a terminal: no progress bar
    EXPECT_FALSE(Has(r.err, "\r")) << r.err;

    // Each original must be unchanged even though the script ends in SAVE. Its copy in out has
    // colour 62 of layer 0 set to 1.
    for (int i = 1; i <= 18; ++i) {
        std::string name = "d" + std::to_string(i) + ".dxf";
        EXPECT_EQ(tollex_test::ReadFileBytes(dir + "/in/" + name), Drawing(i)) << "the original changed: " << name;
        std::string error;
        auto db = torvel::LoadDxfFile(dir + "/out/" + name, &error);
        ASSERT_TRUE(db) << name << ": " << error;
        torvel::ObjectId layer = db->FindRecord("LAYER", "0");
        EXPECT_EQ(torvel::GroupInt(db->Get(layer)->groups, 62), 1) << name;
    }
    // A failed drawing leaves only a log beside the spot where its output would have gone.
    EXPECT_FALSE(fs::exists(dir + "/out/broken.dxf"));
    EXPECT_TRUE(fs::exists(dir + "/out/broken.dxf.log"));
    fs::remove_all(dir);
}

TEST(ConsoleBatch, RefusesToWriteOverTheOriginalsAndNeedsAnOutputFolder) {
    std::string dir = "console-batch-same-" + std::to_string(std::rand());
    fs::remove_all(dir);
    fs::create_directories(dir + "/out");
    std::ofstream(dir + "/recolour.scr") << "-layer c 1 0\n\n";
    // The drawing lies inside the output folder, so its output would replace it.
    std::string original = dir + "/out/plan.dxf";
    std::ofstream(original, std::ios::binary) << Drawing(5);
    HostRun r = Batch(dir, {original}, {});
    EXPECT_EQ(r.exit_code, 1) << r.Describe();
    EXPECT_TRUE(Has(r.out, "holds the drawing itself")) << r.out;
    EXPECT_EQ(tollex_test::ReadFileBytes(original), Drawing(5));

    // Without an output folder the run stops with exit code 2, unlike the 1 for failed drawings,
    // and names the missing option on stderr.
    HostOptions o;
    o.use_script = false;
    o.save_output = false;
    o.args = {"--batch", dir + "/recolour.scr", original};
    HostRun noDir = RunHost(o);
    EXPECT_EQ(noDir.exit_code, 2) << noDir.Describe();
    EXPECT_TRUE(Has(noDir.err, "--out-dir")) << noDir.err;
    fs::remove_all(dir);
}
