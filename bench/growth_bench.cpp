// How the cost of hostile-sized requests grows from 10,000 to 100,000:
//   LayerFreezeAll   -LAYER F * then T * on a drawing of N layers,
//   TrimLongPolyline TRIM of an N-vertex polyline at the one line crossing it,
//   FenceSelect      a fence of N points waving over 10,000 objects,
//   PolygonSelect    a window polygon (WP) of N points round their middle,
//   FenceComb, PolygonComb  the same with N points on a comb whose every
//                    edge spans the drawing (the worst case: every edge
//                    meets every row of objects),
//   ExfPoints        the plug-in's exf with N fence points on a one-line
//                    drawing, a whole run of the console (torvel and the
//                    plug-in, Linux only).
// Each reports items_per_second (N over the time): steady when the cost
// grows in proportion to N, falling as N grows when it is quadratic.
//
// Commands of the plug-in that walk the whole drawing, on drawings of N
// objects (Linux only; a run of the console each, less a run that only
// loads the same drawing: command_ms):
//   Laymch           laymch of every object to another layer,
//   LayfrzUndo       layfrz of one picked layer, then its Undo option,
//   Exp              exp after a one-object selection (N - 1 objects),
//   Gatte            gatte of one tag: a new value in every insert of its
//                    block (a quarter of the objects are such inserts, each
//                    with its attribute and end marker),
//   Burst            burst of every object of that drawing.
//
// Run: growth_bench [--benchmark_filter=...]
//      TOLLEX_GROWTH_SIZES=10000,100000 growth_bench   (default 10000,30000,100000)
//      TOLLEX_BENCH_OBJECTS=100000,1000000 growth_bench (drawing sizes of the
//      plug-in commands; default 100000,1000000)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/host.h"
#include "commands/engine.h"
#include "dxf/dxf_writer.h"
#include "dxf/entity_schema.h"
#include "geometry/select.h"
#include "grid_drawing.h"

#include "run_program.h"

namespace {

using namespace torvel;
using Clock = std::chrono::steady_clock;

class NullLine : public CommandLine {
public:
    bool ReadLine(std::string *) override { return false; }
    void Write(const std::string &) override {}
};
NullLine nullLine;

Answer Text(const std::string &s) {
    Answer a;
    a.text = s;
    return a;
}
Answer Point(double x, double y) {
    Answer a;
    a.kind = Answer::Point;
    a.point[0] = x;
    a.point[1] = y;
    return a;
}
Answer Objects(std::vector<ObjectId> ids) {
    Answer a;
    a.kind = Answer::Objects;
    a.ids = std::move(ids);
    return a;
}

ObjectId AddEntity(Database &db, const std::string &type, GroupList g) {
    NormalizeEntity(type, g);
    return db.AddEntity(type, std::move(g), 0);
}

void UseDrawing(std::unique_ptr<Database> db) {
    Host &h = Host::Get();
    h.SetDrawing(std::move(db));
    h.io = &nullLine;
    Group off = Group::Int(70, 0);
    off.code = RTSHORT;
    h.SetVar("CMDECHO", off);
}

bool RunCommand(std::vector<Answer> items) {
    HostCommands &c = HostCommands::Get();
    c.Feed(std::move(items));
    if (!c.Active()) return true;
    c.CancelActive();
    return false;
}

// items_per_second: steady when the cost grows in proportion to N.
void PerItem(benchmark::State &state) { state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0)); }

void LayerFreezeAll(benchmark::State &state) {
    auto db = Database::CreateEmpty();
    for (long i = 0; i < state.range(0); ++i)
        db->AddRecord("LAYER", DefaultRecordGroups("LAYER", "L" + std::to_string(i), db.get()));
    UseDrawing(std::move(db));
    for (auto _ : state) {
        if (!RunCommand({Text("-LAYER"), Text("F"), Text("*"), Text("T"), Text("*"), Text("")})) {
            state.SkipWithError("-LAYER did not end");
            break;
        }
    }
    PerItem(state);
}

// A zigzag polyline of N vertices along X, and a vertical line through it
// near its middle; TRIM cuts off the part picked left of the line.
void TrimLongPolyline(benchmark::State &state) {
    long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = Database::CreateEmpty();
        GroupList g{Group::Str(8, "0"), Group::Int(90, n), Group::Int(70, 0)};
        for (long i = 0; i < n; ++i) g.push_back(Group::Pt(10, double(i), (i & 1) ? 1.0 : 0.0));
        AddEntity(*db, "LWPOLYLINE", std::move(g));
        double x = double(n / 2) + 0.5;
        ObjectId edge = AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, x, -5), Group::Pt(11, x, 5)});
        UseDrawing(std::move(db));
        state.ResumeTiming();
        if (!RunCommand({Text("TRIM"), Objects({edge}), Text(""), Point(1.5, 0.5), Text("")})) {
            state.SkipWithError("TRIM did not end");
            break;
        }
    }
    PerItem(state);
}

// 10,000 short lines on a 100 x 100 grid of cells 10 wide.
std::unique_ptr<Database> TenThousandLines() {
    auto db = Database::CreateEmpty();
    for (int i = 0; i < 10000; ++i) {
        double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
        AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, x + 1, y + 1), Group::Pt(11, x + 4, y + 3)});
    }
    return db;
}

// N points over the grid: a fence that waves across it (50 waves), a window
// polygon round its middle (a circle), or, the worst case, a comb whose
// every edge spans the grid (teeth from bottom to top).
enum class Shape { Wave, Circle, Comb };

PointList PointsOf(Shape shape, long n) {
    PointList pts;
    if (shape == Shape::Wave) {
        for (long i = 0; i < n; ++i) {
            double x = 1000.0 * double(i) / double(n - 1);
            pts.push_back({x, 500 + 400 * std::sin(x * 0.314159), 0});
        }
    } else if (shape == Shape::Circle) {
        for (long i = 0; i < n; ++i) {
            double a = 2 * 3.14159265358979 * double(i) / double(n);
            pts.push_back({500 + 300 * std::cos(a), 500 + 300 * std::sin(a), 0});
        }
    } else {
        for (long i = 0; i < n - 2; ++i) pts.push_back({1000.0 * double(i) / double(n - 2), (i & 1) ? 990.0 : 5.0, 0});
        pts.push_back({1000, -1, 0});
        pts.push_back({0, -1, 0});
    }
    return pts;
}

void SelectByPoints(benchmark::State &state, Shape shape, bool polygon) {
    auto db = TenThousandLines();
    PointList pts = PointsOf(shape, state.range(0));
    size_t found = 0;
    for (auto _ : state) {
        auto ids = polygon ? SelectPolygon(*db, 0, pts, false) : SelectFence(*db, 0, pts);
        found = ids.size();
    }
    state.counters["selected"] = double(found);
    PerItem(state);
}
void FenceSelect(benchmark::State &state) { SelectByPoints(state, Shape::Wave, false); }
void PolygonSelect(benchmark::State &state) { SelectByPoints(state, Shape::Circle, true); }
void FenceComb(benchmark::State &state) { SelectByPoints(state, Shape::Comb, false); }
void PolygonComb(benchmark::State &state) { SelectByPoints(state, Shape::Comb, true); }

#if !defined(_WIN32) && defined(TOLLEX_TORVEL_EXE) && defined(TOLLEX_PLUGIN)
// One run of the console: a one-line drawing, exf with N fence points (all
// off the line but the last two), then laycur on the set it leaves.
void ExfPoints(benchmark::State &state) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "tollex-growth-bench";
    fs::create_directories(dir);
    fs::path drawing = dir / "one-line.dxf", script = dir / ("exf-" + std::to_string(state.range(0)) + ".scr");
    {
        auto db = Database::CreateEmpty();
        AddEntity(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)});
        std::string error;
        if (!SaveDxfFile(*db, drawing.string(), &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::ofstream s(script, std::ios::binary);
        s << "exf\n";
        for (long i = 0; i < state.range(0); ++i) s << 20 + (i % 50) << ',' << 5 + (i % 7) << '\n';
        s << "5,-5\n5,5\n\n";
    }
    for (auto _ : state) {
        if (!bench::RunProgram({TOLLEX_TORVEL_EXE, "--plugin", TOLLEX_PLUGIN, "--script", script.string(), drawing.string()})) {
            state.SkipWithError("torvel failed");
            break;
        }
    }
    PerItem(state);
}
#endif

#if !defined(_WIN32) && defined(TOLLEX_TORVEL_EXE) && defined(TOLLEX_PLUGIN)
// Runs the console on `drawing` with `script`; its wall time in ms, or -1
// when it failed.
double RunConsole(const std::string &drawing, const std::string &scriptPath, const std::string &script) {
    {
        std::ofstream s(scriptPath, std::ios::binary);
        s << script;
    }
    auto start = Clock::now();
    bool ran = bench::RunProgram({TOLLEX_TORVEL_EXE, "--plugin", TOLLEX_PLUGIN, "--script", scriptPath, drawing});
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ran ? ms : -1;
}

// A quarter of `objects` inserts of block TAG (a line and the attribute
// ROOM), each with its ATTRIB and SEQEND, and a line beside each: cells 50
// wide, the first at the origin.
std::string TagDrawingPath(long objects) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "tollex-growth-bench";
    fs::create_directories(dir);
    std::string path = (dir / ("tags-" + std::to_string(objects) + ".dxf")).string();
    if (fs::exists(path)) return path;
    std::ofstream f(path + ".part", std::ios::binary);
    f << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
         "0\nLAYER\n2\nTAGS\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nTAG\n70\n2\n10\n0\n20\n0\n30\n0\n3\nTAG\n"
         "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n40\n21\n0\n31\n0\n"
         "0\nATTDEF\n8\n0\n10\n0\n20\n10\n30\n0\n40\n2.5\n1\n?\n3\nROOM?\n2\nROOM\n70\n0\n"
         "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    long cells = std::max(1L, objects / 4), side = long(std::ceil(std::sqrt(double(cells))));
    for (long i = 0; i < cells; ++i) {
        long x = (i % side) * 50, y = (i / side) * 50;
        f << "0\nINSERT\n8\nTAGS\n66\n1\n2\nTAG\n10\n" << x << "\n20\n" << y << "\n30\n0\n"
          << "0\nATTRIB\n8\nTAGS\n10\n" << x << "\n20\n" << y + 10 << "\n30\n0\n40\n2.5\n1\n" << i
          << "\n2\nROOM\n70\n0\n0\nSEQEND\n8\nTAGS\n"
          << "0\nLINE\n8\n0\n10\n" << x << "\n20\n" << y + 30 << "\n30\n0\n11\n" << x + 40 << "\n21\n"
          << y + 30 << "\n31\n0\n";
    }
    f << "0\nENDSEC\n0\nEOF\n";
    f.close();
    fs::rename(path + ".part", path);
    return path;
}

enum class Sample { Grid, Tags };

// One command of the plug-in on a drawing of N objects: the run with the
// script less a run that only loads the drawing.
void PluginCommand(benchmark::State &state, Sample sample, const std::string &script) {
    long n = state.range(0);
    std::string drawing = sample == Sample::Grid ? grid::GridDrawingPath(n) : TagDrawingPath(n);
    std::string scriptPath = drawing + ".scr";
    double commandMs = 0, loadMs = 0;
    for (auto _ : state) {
        double load = RunConsole(drawing, scriptPath, "");
        double run = RunConsole(drawing, scriptPath, script);
        if (load < 0 || run < 0) {
            state.SkipWithError("torvel failed");
            break;
        }
        loadMs += load;
        commandMs += run - load;
        state.SetIterationTime(run / 1000);
    }
    double runs = double(state.iterations() ? state.iterations() : 1);
    state.counters["command_ms"] = commandMs / runs;
    state.counters["load_ms"] = loadMs / runs;
    state.counters["objects_per_command_ms"] = commandMs > 0 ? double(n) / (commandMs / runs) : 0;
}

// A point on the line of the grid drawing's first cell, and on the first
// insert's attribute of the tag drawing.
const char kOnFirstLine[] = "3.5,2.5\n";
const char kOnFirstAttribute[] = "1.5,11\n";

void Laymch(benchmark::State &state) { PluginCommand(state, Sample::Grid, "laymch\nall\n\nt\nGRID1\n"); }
void LayfrzUndo(benchmark::State &state) {
    PluginCommand(state, Sample::Grid, std::string("layfrz\n") + kOnFirstLine + "u\n\n");
}
void Exp(benchmark::State &state) {
    PluginCommand(state, Sample::Grid, std::string("select\n") + kOnFirstLine + "\nexp\n");
}
void Gatte(benchmark::State &state) {
    PluginCommand(state, Sample::Tags, std::string("gatte\n") + kOnFirstAttribute + "NEW\n\ncmdecho\n\n");
}
void Burst(benchmark::State &state) { PluginCommand(state, Sample::Tags, "burst\nall\n\n"); }
#endif

std::vector<long> Sizes() {
    std::vector<long> sizes;
    const char *env = std::getenv("TOLLEX_GROWTH_SIZES");
    std::stringstream in(env && *env ? env : "10000,30000,100000");
    std::string item;
    while (std::getline(in, item, ','))
        if (long n = std::atol(item.c_str()); n >= 10) sizes.push_back(n);
    return sizes;
}

}  // namespace

int main(int argc, char **argv) {
    RegisterBuiltinCommands();
    for (long n : Sizes()) {
        benchmark::RegisterBenchmark("LayerFreezeAll", LayerFreezeAll)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("TrimLongPolyline", TrimLongPolyline)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FenceSelect", FenceSelect)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("PolygonSelect", PolygonSelect)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FenceComb", FenceComb)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark("PolygonComb", PolygonComb)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1);
#if !defined(_WIN32) && defined(TOLLEX_TORVEL_EXE) && defined(TOLLEX_PLUGIN)
        benchmark::RegisterBenchmark("ExfPoints", ExfPoints)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif
    }
#if !defined(_WIN32) && defined(TOLLEX_TORVEL_EXE) && defined(TOLLEX_PLUGIN)
    for (long n : grid::Sizes("100000,1000000")) {
        for (auto [name, f] : {std::pair{"Laymch", Laymch}, {"LayfrzUndo", LayfrzUndo}, {"Exp", Exp},
                               {"Gatte", Gatte}, {"Burst", Burst}})
            benchmark::RegisterBenchmark(name, f)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    }
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
