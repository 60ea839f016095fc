// laymrg and laydel on a drawing of 100,000 objects, run as a user runs
// them: the console host with the plug-in, a script, the drawing saved.
//   Baseline   open the drawing and save it, no command (the floor);
//   Merge      laymrg of two layers into a third;
//   Delete     laydel of one layer.
// Every layer used has objects in model space, in 200 block definitions
// (with polylines), and in attributes of 5,000 references, so every step of
// the commands (selection, block scan and rebuild, attribute repair, purge)
// sees the whole drawing. The command's own cost is the run's time minus
// the baseline's.
//
// Run: layer_merge_bench
//      TOLLEX_BENCH_OBJECTS=100000,200000 layer_merge_bench   (sizes; a cost
//      that doubles with the drawing is linear)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_runner.h"
#include "support/test_paths.h"

namespace {

const int kLayers = 8;
const int kBlocks = 200;
const int kReferences = 5000;   // each with two attributes and an end marker

std::string Layer(int i) { return "L" + std::to_string(i % kLayers); }

std::string Line(const std::string &layer, double x, double y) {
    std::ostringstream s;
    s << "0\nLINE\n8\n" << layer << "\n10\n" << x << "\n20\n" << y << "\n30\n0\n11\n" << x + 5 << "\n21\n"
      << y << "\n31\n0\n";
    return s.str();
}

std::string Circle(const std::string &layer, double x, double y) {
    std::ostringstream s;
    s << "0\nCIRCLE\n8\n" << layer << "\n10\n" << x << "\n20\n" << y << "\n30\n0\n40\n2\n";
    return s.str();
}

// About `objects` entities in all; model space is a grid of lines and
// circles on eight layers.
std::string MakeDrawing(long objects) {
    std::string layers = "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    for (int i = 0; i < kLayers; ++i)
        layers += "0\nLAYER\n2\n" + Layer(i) + "\n70\n0\n62\n" + std::to_string(i + 1) + "\n6\nCONTINUOUS\n";
    layers += "0\nLAYER\n2\nTGT\n70\n0\n62\n7\n6\nCONTINUOUS\n";

    std::string blocks;
    for (int b = 0; b < kBlocks; ++b) {
        blocks += "0\nBLOCK\n8\n0\n2\nB" + std::to_string(b) + "\n70\n0\n10\n0\n20\n0\n30\n0\n";
        for (int i = 0; i < 5; ++i) blocks += Line(Layer(b + i), 0, i);
        blocks += "0\nPOLYLINE\n8\n" + Layer(b) + "\n66\n1\n10\n0\n20\n0\n30\n0\n70\n0\n";
        for (int v = 0; v < 3; ++v) blocks += "0\nVERTEX\n8\n" + Layer(b + v) + "\n10\n" + std::to_string(v) +
                                              "\n20\n0\n30\n0\n";
        blocks += "0\nSEQEND\n8\n" + Layer(b) + "\n0\nENDBLK\n8\n0\n";
    }

    std::string entities;
    entities.reserve(size_t(objects) * 90);
    long made = kBlocks * 9;
    for (int r = 0; r < kReferences; ++r, made += 4) {
        std::ostringstream s;
        double x = -1000.0 - (r % 100) * 20, y = (r / 100) * 20;
        s << "0\nINSERT\n8\n" << Layer(r + 3) << "\n66\n1\n2\nB" << r % kBlocks << "\n10\n" << x << "\n20\n" << y
          << "\n30\n0\n";
        for (int a = 0; a < 2; ++a)
            s << "0\nATTRIB\n8\n" << Layer(r + a) << "\n10\n" << x << "\n20\n" << y + a << "\n30\n0\n40\n1\n1\nV"
              << a << "\n2\nTAG" << a << "\n70\n0\n";
        s << "0\nSEQEND\n8\n" << Layer(r + 2) << "\n";
        entities += s.str();
    }
    for (long i = 0; made < objects; ++i, ++made) {
        double x = (i % 300) * 10.0, y = (i / 300) * 10.0;
        entities += (i % 2) ? Circle(Layer(int(i / 2)), x, y) : Line(Layer(int(i / 2)), x, y);
    }
    return "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" +
           layers + "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + blocks +
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// One drawing file per size, written once.
const std::string &DrawingFile(long objects) {
    static std::map<long, std::string> files;
    auto it = files.find(objects);
    if (it != files.end()) return it->second;
    std::string dir = tollex_test::MakeTempDir("laymrg_bench");
    std::string path = tollex_test::JoinPath(dir, "drawing.dxf");
    tollex_test::WriteFileBytes(path, MakeDrawing(objects));
    return files[objects] = path;
}

// Whether the saved drawing still has a layer named `name`.
bool HasLayer(const std::string &dxfPath, const std::string &name) {
    std::ifstream in(dxfPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t table = text.find("\nLAYER\n");
    size_t end = text.find("\nENDTAB", table);
    return table != std::string::npos && text.substr(table, end - table).find("\n2\n" + name + "\n") != std::string::npos;
}

// `gone`: the layer the command must have removed when it finished.
void RunScript(benchmark::State &state, const std::string &script, const char *gone) {
    const long objects = state.range(0);
    tollex_test::HostOptions options;
    options.drawing = DrawingFile(objects);
    options.script = script;
    options.timeout_seconds = 600;
    for (auto _ : state) {
        tollex_test::HostRun run = tollex_test::RunHost(options);
        if (!run.ok() || !run.output_written) {
            state.SkipWithError(("the host run failed: " + run.Describe()).c_str());
            return;
        }
        if (gone && HasLayer(run.output_dxf, gone)) {
            state.SkipWithError("the command did not finish");
            return;
        }
    }
    state.counters["objects"] = double(objects);
}

void Baseline(benchmark::State &state) { RunScript(state, "", nullptr); }
void Merge(benchmark::State &state) { RunScript(state, "laymrg\nT\nL1\nT\nL2\n\nT\nTGT\nY\n", "L2"); }
void Delete(benchmark::State &state) { RunScript(state, "laydel\nT\nL4\n\nY\n", "L4"); }

std::vector<long> Sizes() {
    std::vector<long> sizes;
    const char *env = std::getenv("TOLLEX_BENCH_OBJECTS");
    std::string list = env && *env ? env : "100000";
    std::stringstream s(list);
    for (std::string item; std::getline(s, item, ',');)
        if (long n = std::atol(item.c_str()); n > 0) sizes.push_back(n);
    return sizes;
}

}  // namespace

int main(int argc, char **argv) {
    // the host and the plug-in of this build, unless the caller names others
    setenv("TORVEL_EXE", TOLLEX_BINARY_DIR "/torvel", 0);
    setenv("TOLLEX_PLUGIN", TOLLEX_BINARY_DIR "/libTollex.so", 0);
    for (long n : Sizes()) {
        for (auto entry : {std::make_pair("Baseline", &Baseline), std::make_pair("Merge", &Merge),
                           std::make_pair("Delete", &Delete)})
            benchmark::RegisterBenchmark(entry.first, entry.second)
                ->Arg(n)
                ->Iterations(2)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
