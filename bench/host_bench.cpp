// The host on large drawings: a grid of lines and circles (half each) of
// 100,000 to 1,000,000 objects, written once as a DXF file and then
//   LoadDxf         reading the file into a drawing (heap_MB: what it holds),
//   SelectAll       sds_ssget "X" over the whole drawing,
//   SelectWindow    sds_ssget "W" of about 1 % of the drawing's area
//                   (visited: index entries tested; index_build_ms and
//                   index_MB: the first query, which builds the index),
//   SelectFixedWindow  the same with a window of about 1,000 objects at
//                   every size: its cost should not grow with the drawing,
//   EraseAllUndo    ERASE of every object as one command, then UNDO 1
//                   (erase_ms and undo_ms reported apart),
//   MoveWindowUndo  MOVE of the 1 % window, then UNDO 1: a step's cost
//                   follows what it changed, not the drawing,
//   MoveOneUndo     MOVE of one object, then UNDO 1.
//
// Run: host_bench [--benchmark_filter=...]
//      TOLLEX_BENCH_OBJECTS=100000,1000000 host_bench   (sizes; default
//      100000,300000,1000000)
//      host_bench --write-drawing N FILE.dxf   (the same drawing, for a timed
//      run of the console: time torvel --script s.scr FILE.dxf)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/host.h"
#include "commands/engine.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "dxf/entity_schema.h"
#include "geometry/index.h"
#include "grid_drawing.h"

namespace {

using namespace torvel;
using Clock = std::chrono::steady_clock;

using grid::GridDrawingPath;
using grid::kCell;
using grid::Side;
using grid::WriteGridDrawing;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double HeapMB() {
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// A square window around the grid's middle: `fraction` of the grid's side,
// or (fraction 0) 22 cells a side, about 1,000 objects at any size.
void MiddleWindow(long objects, double fraction, sds_point a, sds_point b) {
    double extent = double(Side(objects)) * kCell;
    double half = fraction > 0 ? extent * fraction / 2 : 11 * kCell;
    double middle = std::floor(extent / 2 / kCell) * kCell;
    a[0] = middle - half, a[1] = middle - half, a[2] = 0;
    b[0] = middle + half, b[1] = middle + half, b[2] = 0;
}
void OnePercentWindow(long objects, sds_point a, sds_point b) { MiddleWindow(objects, 0.1, a, b); }

class NullLine : public CommandLine {
public:
    bool ReadLine(std::string *) override { return false; }
    void Write(const std::string &) override {}
};
NullLine nullLine;

// The drawing in the running host, loaded once per size.
struct Loaded {
    long objects = 0;
    double indexBuildMs = 0, indexMB = 0;
};
Loaded loaded;

void UseDrawing(benchmark::State &state, long objects) {
    if (loaded.objects == objects) return;
    std::string error;
    auto db = LoadDxfFile(GridDrawingPath(objects), &error);
    if (!db) {
        state.SkipWithError(error.c_str());
        return;
    }
    Host &h = Host::Get();
    h.SetDrawing(std::move(db));
    h.io = &nullLine;
    Group off = Group::Int(70, 0);
    off.code = RTSHORT;
    h.SetVar("CMDECHO", off);
    // The first query builds the index.
    double heap = HeapMB();
    auto start = Clock::now();
    std::vector<ObjectId> ids;
    IndexFor(h.Db()).Query(h.Db().ModelSpace(), 0, 0, 1, 1, &ids);
    loaded.indexBuildMs = Ms(Clock::now() - start);
    loaded.indexMB = HeapMB() - heap;
    loaded.objects = objects;
}

long SetLength(const sds_name ss) {
    long n = 0;
    sds_sslength(ss, &n);
    return n;
}

Answer Text(const std::string &s) {
    Answer a;
    a.text = s;
    return a;
}

void LoadDxf(benchmark::State &state) {
    std::string path = GridDrawingPath(state.range(0));
    double heapMB = 0;
    for (auto _ : state) {
        double before = HeapMB();
        std::string error;
        auto db = LoadDxfFile(path, &error);
        if (!db) {
            state.SkipWithError(error.c_str());
            break;
        }
        heapMB = HeapMB() - before;
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heapMB;
    state.counters["objects/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void SelectAll(benchmark::State &state) {
    UseDrawing(state, state.range(0));
    long found = 0;
    for (auto _ : state) {
        sds_name ss;
        if (sds_ssget("X", nullptr, nullptr, nullptr, ss) != RTNORM) {
            state.SkipWithError("ssget X found nothing");
            break;
        }
        found = SetLength(ss);
        sds_ssfree(ss);
    }
    state.counters["selected"] = double(found);
}

// A window of 1 % of the area (fraction 0.1 of the side) or of about 1,000
// objects whatever the drawing's size (fraction 0).
void SelectWindowOf(benchmark::State &state, double fraction) {
    UseDrawing(state, state.range(0));
    sds_point a, b;
    MiddleWindow(state.range(0), fraction, a, b);
    long found = 0;
    for (auto _ : state) {
        sds_name ss;
        if (sds_ssget("W", a, b, nullptr, ss) != RTNORM) {
            state.SkipWithError("the window found nothing");
            break;
        }
        found = SetLength(ss);
        sds_ssfree(ss);
    }
    state.counters["selected"] = double(found);
    state.counters["visited"] = double(IndexFor(Host::Get().Db()).LastVisited());
    state.counters["index_build_ms"] = loaded.indexBuildMs;
    state.counters["index_MB"] = loaded.indexMB;
}
void SelectWindow(benchmark::State &state) { SelectWindowOf(state, 0.1); }
void SelectFixedWindow(benchmark::State &state) { SelectWindowOf(state, 0); }

// Runs a host command with the given items; false when it did not end.
bool RunCommand(std::vector<Answer> items) {
    HostCommands &c = HostCommands::Get();
    c.Feed(std::move(items));
    if (!c.Active()) return true;
    c.CancelActive();
    return false;
}

std::vector<ObjectId> WindowIds(long objects) {
    sds_point a, b;
    OnePercentWindow(objects, a, b);
    std::vector<ObjectId> ids;
    sds_name ss;
    if (sds_ssget("W", a, b, nullptr, ss) != RTNORM) return ids;
    for (long i = 0, n = SetLength(ss); i < n; ++i) {
        sds_name e;
        sds_ssname(ss, i, e);
        ids.push_back(ObjectId(e[0]));
    }
    sds_ssfree(ss);
    return ids;
}

// Times a command that changes `ids` and the UNDO 1 that puts them back.
void StepThenUndo(benchmark::State &state, const std::vector<ObjectId> &ids,
                  const std::vector<Answer> &afterObjects, const std::string &command) {
    double stepMs = 0, undoMs = 0;
    for (auto _ : state) {
        Answer objs;
        objs.kind = Answer::Objects;
        objs.ids = ids;
        std::vector<Answer> items{Text(command), objs, Text("")};
        items.insert(items.end(), afterObjects.begin(), afterObjects.end());
        auto start = Clock::now();
        bool ended = RunCommand(std::move(items));
        auto mid = Clock::now();
        ended = RunCommand({Text("UNDO"), Text("1")}) && ended;
        auto end = Clock::now();
        if (!ended) {
            state.SkipWithError((command + " or UNDO did not end").c_str());
            break;
        }
        stepMs += Ms(mid - start);
        undoMs += Ms(end - mid);
    }
    double n = double(state.iterations() ? state.iterations() : 1);
    state.counters[command == "ERASE" ? "erase_ms" : "move_ms"] = stepMs / n;
    state.counters["undo_ms"] = undoMs / n;
    state.counters["changed"] = double(ids.size());
}

void EraseAllUndo(benchmark::State &state) {
    UseDrawing(state, state.range(0));
    std::vector<ObjectId> ids;
    Host::Get().Db().ForEachSpaceEntity([&](const DbObject &o) { ids.push_back(o.id); });
    StepThenUndo(state, ids, {}, "ERASE");
    long erased = 0;
    for (ObjectId id : ids) erased += Host::Get().Db().Get(id)->erased;
    if (erased) state.SkipWithError("UNDO left objects erased");
}

void MoveWindowUndo(benchmark::State &state) {
    UseDrawing(state, state.range(0));
    Answer base, second;
    base.kind = second.kind = Answer::Point;
    second.point[0] = 5;
    StepThenUndo(state, WindowIds(state.range(0)), {base, second}, "MOVE");
}

void MoveOneUndo(benchmark::State &state) {
    UseDrawing(state, state.range(0));
    std::vector<ObjectId> ids = WindowIds(state.range(0));
    if (ids.empty()) {
        state.SkipWithError("no object in the window");
        return;
    }
    Answer base, second;
    base.kind = second.kind = Answer::Point;
    second.point[0] = 5;
    StepThenUndo(state, {ids[ids.size() / 2]}, {base, second}, "MOVE");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-drawing") == 0) {
        long n = std::atol(argv[2]);
        if (n < 1) {
            std::fprintf(stderr, "host_bench: --write-drawing needs a positive count\n");
            return 2;
        }
        return WriteGridDrawing(n, argv[3]) ? 0 : 1;
    }
    RegisterBuiltinCommands();
    for (long n : grid::Sizes("100000,300000,1000000")) {
        benchmark::RegisterBenchmark("LoadDxf", LoadDxf)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("SelectAll", SelectAll)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("SelectWindow", SelectWindow)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("SelectFixedWindow", SelectFixedWindow)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("EraseAllUndo", EraseAllUndo)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("MoveWindowUndo", MoveWindowUndo)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("MoveOneUndo", MoveOneUndo)->Arg(n)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
