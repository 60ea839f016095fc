// Reading and writing drawing files beside a reference reader, on the grid
// drawing of host_bench (lines and circles; 1,000,000 objects make 112 MB):
//   ReferenceParse  dxflib reading the file (parse only: it stores nothing),
//   LoadDxf         torvel reading it into a whole drawing;
//                   x_reference: how many times faster than ReferenceParse,
//                   heap_x_file: the drawing's heap over the file's size,
//   SaveDxf         torvel writing the loaded drawing back;
//                   x_load: how many times faster than LoadDxf;
//   PeakLoad        the console host opening the file and quitting, in a
//                   process of its own; peak_x_file: its peak resident
//                   memory over the file's size.
// MB/s (bytes_per_second) is of the file in every case. The ratios compare
// the process's CPU time (all of it single-threaded), which other work on a
// shared machine disturbs less than the wall clock.
//
// Run: dxf_bench [--benchmark_filter=...]
//      TOLLEX_BENCH_OBJECTS=100000,1000000 dxf_bench   (default 1000000)
#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "grid_drawing.h"
#include "run_program.h"

namespace {

using namespace torvel;
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double HeapMB() {
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double FileMB(const std::string &path) { return double(std::filesystem::file_size(path)) / (1024.0 * 1024.0); }

// Seconds per run, by drawing size: what the ratios compare.
std::map<long, double> referenceSeconds, loadSeconds;

void ReportFileRate(benchmark::State &state, const std::string &path) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

void ReferenceParse(benchmark::State &state) {
    std::string path = grid::GridDrawingPath(state.range(0));
    double total = 0;
    for (auto _ : state) {
        double start = CpuSeconds();
        DL_CreationAdapter ignore;   // parse only: every callback does nothing
        DL_Dxf dxf;
        if (!dxf.in(path, &ignore)) {
            state.SkipWithError("dxflib cannot read the file");
            break;
        }
        total += CpuSeconds() - start;
    }
    if (state.iterations()) referenceSeconds[state.range(0)] = total / double(state.iterations());
    ReportFileRate(state, path);
}

void LoadDxf(benchmark::State &state) {
    std::string path = grid::GridDrawingPath(state.range(0));
    double heapMB = 0, total = 0;
    for (auto _ : state) {
        double before = HeapMB();
        double start = CpuSeconds();
        std::string error;
        auto db = LoadDxfFile(path, &error);
        total += CpuSeconds() - start;
        if (!db) {
            state.SkipWithError(error.c_str());
            break;
        }
        heapMB = HeapMB() - before;
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    if (!state.iterations()) return;
    double seconds = total / double(state.iterations());
    loadSeconds[state.range(0)] = seconds;
    ReportFileRate(state, path);
    state.counters["heap_MB"] = heapMB;
    state.counters["heap_x_file"] = heapMB / FileMB(path);
    if (referenceSeconds.count(state.range(0))) state.counters["x_reference"] = referenceSeconds[state.range(0)] / seconds;
}

void SaveDxf(benchmark::State &state) {
    std::string path = grid::GridDrawingPath(state.range(0));
    std::string error;
    auto db = LoadDxfFile(path, &error);
    if (!db) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string out = path + ".saved.dxf";
    double total = 0;
    for (auto _ : state) {
        double start = CpuSeconds();
        if (!SaveDxfFile(*db, out, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        total += CpuSeconds() - start;
    }
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    if (!state.iterations()) return;
    double seconds = total / double(state.iterations());
    ReportFileRate(state, path);
    if (loadSeconds.count(state.range(0))) state.counters["x_load"] = loadSeconds[state.range(0)] / seconds;
}

#ifdef TOLLEX_TORVEL_EXE
void PeakLoad(benchmark::State &state) {
    std::string path = grid::GridDrawingPath(state.range(0));
    long peakKB = 0;
    for (auto _ : state) {
        rusage usage{};
        if (!bench::RunProgram({TOLLEX_TORVEL_EXE, "--plugin", "none", "--script", "/dev/null", path}, &usage)) {
            state.SkipWithError("torvel cannot open the drawing");
            return;
        }
        peakKB = std::max(peakKB, long(usage.ru_maxrss));   // kilobytes on Linux
    }
    ReportFileRate(state, path);
    state.counters["peak_MB"] = double(peakKB) / 1024.0;
    state.counters["peak_x_file"] = double(peakKB) / 1024.0 / FileMB(path);
}
#endif

}  // namespace

int main(int argc, char **argv) {
    for (long n : grid::Sizes("1000000")) {
        benchmark::RegisterBenchmark("ReferenceParse", ReferenceParse)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("LoadDxf", LoadDxf)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("SaveDxf", SaveDxf)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef TOLLEX_TORVEL_EXE
        benchmark::RegisterBenchmark("PeakLoad", PeakLoad)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
