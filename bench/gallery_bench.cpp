// Gallery reader speed:
//   LzwDecode     MB/s of output, on a line drawing and a dithered picture,
//   giflib        the same code streams wrapped as GIF images,
//   LoadSlideVectors and the slide painter on a 100,000-vector slide,
//   the Gallery command through the console host on a library of 10,000
//   drawings in 500 folders, each with its preview slide:
//     GalleryHostBaseline  the host started and ended, no command (the floor);
//     GalleryOpen          the dialog opened (control file, scan, index,
//                          categories, the first page of previews) and closed;
//     GalleryPaging        the same with 100 page changes: each repaints the
//                          cells of one page only, so its cost does not grow
//                          with the library.
//   The Gallery's own cost is a run's time minus the baseline's.
// Run: gallery_bench [--benchmark_filter=...]
//      TOLLEX_BENCH_GALLERY_DRAWINGS=20000 gallery_bench   (another size)
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cstdlib>

#include "support/host_runner.h"
#include "support/test_paths.h"
#endif

#include "gallery/lzw.h"
#include "gallery/slide.h"
#include "gallery/slide_paint.h"
#include "tools/gallery/lzw_encoder.h"
#include "tools/gallery/slide_writer.h"

namespace {

// One byte per pixel, stored row by row, so pixel (x, y) is at pixels[y * width + x] and pixels
// holds width * height bytes.
struct Picture {
    int width, height;
    std::string pixels;
};

// A scanned-drawing-like bitmap: white paper, black lines and hatching, a
// few filled areas in colour.
Picture LineDrawing() {
    Picture p{2048, 1024, std::string(2048 * 1024, static_cast<char>(255))};
    // Fixed seeds (1 here, 2 for the dithered picture) make every run build the same bytes, so
    // results from separate runs compare.
    std::mt19937 rng(1);
    // Clips to the picture, because rectangles up to 239 pixels wide can start near the right or
    // bottom edge and run past it.
    auto set = [&](int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < p.width && y < p.height)
            p.pixels[static_cast<size_t>(y) * p.width + x] = static_cast<char>(c);
    };
    for (int i = 0; i < 400; ++i) {
        int x0 = rng() % p.width, y0 = rng() % p.height, x1 = rng() % p.width, y1 = rng() % p.height;
        // The longer axis sets the number of steps, so each step moves at most one pixel along it:
        // from (0, 0) to (10, 3) there are 11 steps, and step 5 lands on (50 / 11, 15 / 11) = (4,
        // 1).
        int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int s = 0; s < steps; ++s)
            set(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps, 0);
    }
    for (int i = 0; i < 30; ++i) {
        int x0 = rng() % p.width, y0 = rng() % p.height, w = 40 + rng() % 200, h = 40 + rng() % 200;
        // Colours run from 1 to 9; every pixel with (x + y) % 8 == 0 stays black, which draws
        // diagonal hatching across each filled area.
        int c = 1 + rng() % 9;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                set(x, y, ((x + y) % 8 == 0) ? 0 : c);
    }
    return p;
}

// A dithered photograph-like picture: smooth gradients with noise.
Picture DitheredPicture() {
    Picture p{1024, 1024, std::string(1024 * 1024, '\0')};
    std::mt19937 rng(2);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Gradient plus noise from 0 to 5, masked to one byte so it wraps instead of
            // overflowing: at (1000, 1000) it is 125 + 83 + noise, 208 to 213.
            int v = (x / 8 + y / 12 + static_cast<int>(rng() % 6)) & 0xFF;
            p.pixels[static_cast<size_t>(y) * p.width + x] = static_cast<char>(v);
        }
    return p;
}

// Writes into a buffer of fixed size made once, so the timed loop allocates nothing; a write that
// would pass the capacity returns false instead of growing the buffer.
class BufferOutput : public ByteOutput {
public:
    explicit BufferOutput(size_t capacity) : buffer(capacity) {}
    bool Write(const void *data, size_t size) override {
        if (used + size > buffer.size())
            return false;
        std::memcpy(buffer.data() + used, data, size);
        used += size;
        return true;
    }
    std::vector<unsigned char> buffer;
    size_t used = 0;
};

void RunLzw(benchmark::State &state, const Picture &picture) {
    // Compresses once, outside the timed loop, so only decoding is measured.
    const std::string file = lzwencoder::CompressedFile(picture.pixels);
    // Capacity is exactly the picture's size, so a decode that yields more bytes than the picture
    // fails on Write.
    BufferOutput out(picture.pixels.size());
    for (auto _ : state) {
        // Resetting used reuses the same buffer for every iteration's decode.
        out.used = 0;
        ByteInput in(file.data(), file.size());
        if (LzwDecode(8, in, out) != kLzwOk)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.buffer.data());
    }
    // Only the last iteration's output is checked against the source picture, after timing ends.
    if (std::memcmp(out.buffer.data(), picture.pixels.data(), picture.pixels.size()) != 0)
        state.SkipWithError("wrong output");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(picture.pixels.size()));
    // Raw size over compressed size: a 2 MB picture packed into 200 KB reports 10.
    state.counters["ratio"] = static_cast<double>(picture.pixels.size()) / static_cast<double>(file.size());
}

// Read cursor over an in-memory GIF; bytes points at a string that the caller owns and that must
// outlive the reads.
struct GifSource {
    const std::string *bytes;
    size_t at;
};

// giflib input callback: copies up to n bytes from the cursor and advances it, returning fewer
// than n at the end and 0 once the bytes are used up.
int ReadGif(GifFileType *gif, GifByteType *dst, int n) {
    GifSource *src = static_cast<GifSource *>(gif->UserData);
    size_t left = src->bytes->size() - src->at;
    size_t take = static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left;
    std::memcpy(dst, src->bytes->data() + src->at, take);
    src->at += take;
    return static_cast<int>(take);
}

void RunGiflib(benchmark::State &state, const Picture &picture) {
    // Encode's stream is wrapped as a GIF image with the picture's size, built before the timed
    // loop.
    const std::string gif = lzwencoder::GifImage(lzwencoder::Encode(picture.pixels), picture.width, picture.height);
    std::vector<GifPixelType> pixels(picture.pixels.size());
    for (auto _ : state) {
        GifSource src{&gif, 0};
        int error = 0;
        GifFileType *file = DGifOpen(&src, ReadGif, &error);
        GifRecordType type;
        // The first record must be an image descriptor; any other record or error leaves ok false
        // and no rows are read.
        bool ok = file && DGifGetRecordType(file, &type) == GIF_OK && type == IMAGE_DESC_RECORD_TYPE &&
                  DGifGetImageDesc(file) == GIF_OK;
        // Rows are read one at a time into the matching offset of pixels, and the loop stops at
        // the first row that fails.
        for (int y = 0; ok && y < picture.height; ++y)
            ok = DGifGetLine(file, pixels.data() + static_cast<size_t>(y) * picture.width, picture.width) == GIF_OK;
        // The handle is closed on failure too, so a failing iteration does not leak it.
        if (file)
            DGifCloseFile(file, &error);
        if (!ok)
            state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    if (std::memcmp(pixels.data(), picture.pixels.data(), picture.pixels.size()) != 0)
        state.SkipWithError("giflib: wrong output");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(picture.pixels.size()));
}

// Function-local statics build each picture once, on first use, and share it between the LZW and
// giflib benchmarks; the call comes before the timed loop.
const Picture &Drawing() {
    static const Picture p = LineDrawing();
    return p;
}
const Picture &Photo() {
    static const Picture p = DitheredPicture();
    return p;
}

void BM_LzwDecode_Drawing(benchmark::State &s) { RunLzw(s, Drawing()); }
void BM_Giflib_Drawing(benchmark::State &s) { RunGiflib(s, Drawing()); }
void BM_LzwDecode_Dithered(benchmark::State &s) { RunLzw(s, Photo()); }
void BM_Giflib_Dithered(benchmark::State &s) { RunGiflib(s, Photo()); }
BENCHMARK(BM_LzwDecode_Drawing);
BENCHMARK(BM_Giflib_Drawing);
BENCHMARK(BM_LzwDecode_Dithered);
BENCHMARK(BM_Giflib_Dithered);

// A slide of 100,000 vectors: full vectors, offset vectors, common-endpoint
// vectors, colour changes and some filled polygons.
const std::string &BigSlidePath() {
    // The lambda runs once per process and writes a fresh slide file to the temporary folder,
    // replacing any file left by an earlier run.
    static const std::string path = [] {
        slidewriter::SlideWriter w(4000, 3000);
        std::mt19937 rng(3);
        int vectors = 0;
        // Each group is a colour change, one full 30 by 20 vector and up to 20 small steps
        // (common-endpoint on even i, offset on odd i), 21 vectors in all; 4,761 whole groups make
        // 99,981, and the last group stops at 100,000.
        while (vectors < 100000) {
            w.Colour(1 + static_cast<int>(rng() % 254));
            int x = 100 + rng() % 3800, y = 100 + rng() % 2800;
            w.Vector(x, y, x + 30, y + 20);
            ++vectors;
            for (int i = 0; i < 20 && vectors < 100000; ++i, ++vectors) {
                if (i % 2)
                    w.OffsetVector(static_cast<int>(rng() % 9) - 4, static_cast<int>(rng() % 9) - 4,
                                   static_cast<int>(rng() % 9) - 4, static_cast<int>(rng() % 9) - 4);
                else
                    w.CommonEndpoint(static_cast<int>(rng() % 9) - 4, static_cast<int>(rng() % 9) - 4);
            }
            // About one group in ten also adds a 40 by 40 filled square, which is not counted
            // among the vectors.
            if (rng() % 10 == 0)
                w.Polygon({{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}});
        }
        w.End();
        std::string p = (std::filesystem::temp_directory_path() / "tollex_bench_100k.sld").string();
        std::ofstream(p, std::ios::binary).write(w.Bytes().data(), static_cast<std::streamsize>(w.Bytes().size()));
        return p;
    }();
    return path;
}

void BM_LoadSlideVectors_100k(benchmark::State &state) {
    const std::string &path = BigSlidePath();
    // The list is reused across iterations; items_per_second always assumes 100,000 vectors, while
    // the segments counter reports what the loader actually produced.
    SlideVectorList list;
    for (auto _ : state) {
        LoadSlideVectors(list, path.c_str());
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["segments"] = list.Count();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100000);
}
BENCHMARK(BM_LoadSlideVectors_100k)->Unit(benchmark::kMillisecond);

// The slide painter with a surface that only counts: what DrawSlide costs
// besides the device context's own drawing.
class CountingCanvas : public SlideCanvas {
public:
    // Each call except FillRect folds its arguments into sum, so the painter's calls cannot be
    // optimised away; FillRect does nothing.
    void FillRect(const SlideRect &, unsigned long) override {}
    void SelectColour(unsigned long c) override { sum += c; }
    void MoveTo(int x, int y) override { sum += x + y; }
    void LineTo(int x, int y) override { sum += x - y; }
    void Polygon(const int *xy, int n) override { sum += xy[0] + n; }
    long sum = 0;
};

void BM_PaintSlide_100k(benchmark::State &state) {
    SlideSpec spec;
    // The slide is parsed once, outside the timed loop, so only painting is measured.
    ParseSlideSpec(BigSlidePath().c_str(), false, &spec);
    CountingCanvas canvas;
    for (auto _ : state) {
        PaintSlideFile(spec, canvas, 0, SlideRect{0, 0, 800, 600});
        benchmark::DoNotOptimize(canvas.sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100000);
}
BENCHMARK(BM_PaintSlide_100k)->Unit(benchmark::kMillisecond);

}  // namespace

#ifndef _WIN32
namespace {

int LibraryDrawings() {
    const char *env = std::getenv("TOLLEX_BENCH_GALLERY_DRAWINGS");
    // A missing, non-numeric, zero or negative value falls back to 10,000 drawings.
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 10000;
}

// The library, written once: 500 folders (25 major, 4 middle, 5 minor),
// the drawings spread over them, a slide beside each.
const std::string &LibraryDir() {
    // An empty dir means the library is not built yet; once built, later calls return it at once.
    static std::string dir;
    if (!dir.empty()) return dir;
    dir = tollex_test::MakeTempDir("gallery_bench");
    std::string root = tollex_test::JoinPath(dir, "lib");
    std::ifstream in(std::string(TOLLEX_SOURCE_DIR) + "/samples/slides/rev_norm.sld", std::ios::binary);
    std::string slide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string drawing = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    const int folders = 500, drawings = LibraryDrawings();
    // Folder f maps to Major f/20, Middle f/5%4, Minor f%5, giving 25, 4 and 5 values with no two
    // folders the same: f = 137 gives Major6/Middle3/Minor2.
    for (int f = 0; f < folders; ++f) {
        std::string folder = root + "/Major" + std::to_string(f / 20) + "/Middle" + std::to_string(f / 5 % 4) +
                             "/Minor" + std::to_string(f % 5);
        std::filesystem::create_directories(folder);
        // Drawings are dealt round the folders in turn: folder f holds drawings f, f + 500, and so
        // on, which makes 20 per folder at 10,000.
        for (int d = f; d < drawings; d += folders) {
            std::string base = folder + "/part" + std::to_string(d);
            // Each .dwg holds the same empty DXF text, and each slide is a copy of the one sample
            // slide.
            tollex_test::WriteFileBytes(base + ".dwg", drawing);
            tollex_test::WriteFileBytes(base + ".sld", slide);
        }
    }
    // The control file names the library root on its second line.
    tollex_test::WriteFileBytes(tollex_test::JoinPath(dir, "Gallery.txt"), "// the benchmark's library\n" + root + "\n");
    tollex_test::WriteFileBytes(tollex_test::JoinPath(dir, "host.dxf"), drawing);
    return dir;
}

void RunHostScript(benchmark::State &state, const std::string &script) {
    const std::string &dir = LibraryDir();
    tollex_test::HostOptions options;
    options.drawing = tollex_test::JoinPath(dir, "host.dxf");
    options.script = script;
    options.save_output = false;
    options.timeout_seconds = 600;
    // Pointing XDG_CONFIG_HOME inside the temporary folder keeps the host's settings for these
    // runs apart from the user's.
    options.env = {{"XDG_CONFIG_HOME", tollex_test::JoinPath(dir, "config")}};
    for (auto _ : state) {
        tollex_test::HostRun run = tollex_test::RunHost(options);
        if (!run.ok()) {
            state.SkipWithError(("the host run failed: " + run.Describe()).c_str());
            return;
        }
        // The baseline's empty script opens no dialog, so only runs with a script must show it in
        // the transcript.
        if (!script.empty() && run.transcript.find("Dialog 121") == std::string::npos) {
            state.SkipWithError("the Gallery dialog did not open");
            return;
        }
    }
    state.counters["drawings"] = double(LibraryDrawings());
}

void BM_GalleryHostBaseline(benchmark::State &state) { RunHostScript(state, ""); }
void BM_GalleryOpen(benchmark::State &state) { RunHostScript(state, "gallery\ncancel\n"); }
void BM_GalleryPaging(benchmark::State &state) {
    std::string script = "gallery\n";
    // Control 1005 moves through pages 2 to 101, which is 100 page changes, then back to page 1
    // before cancelling.
    for (int page = 2; page <= 101; ++page) script += "select 1005 " + std::to_string(page) + "\n";
    RunHostScript(state, script + "select 1005 1\ncancel\n");
}
// Three runs each, timed by the wall clock because the work happens in a child process.
BENCHMARK(BM_GalleryHostBaseline)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GalleryOpen)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GalleryPaging)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    // the host and the plug-in of this build, unless the caller names others
    setenv("TORVEL_EXE", TOLLEX_BINARY_DIR "/torvel", 0);
    setenv("TOLLEX_PLUGIN", TOLLEX_BINARY_DIR "/libTollex.so", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
#else
// On Windows only the in-process LZW, giflib and slide benchmarks are built.
BENCHMARK_MAIN();
#endif
