// Writes the sample drawing library of the Gallery into a folder, normally
// samples/gallery/: the control file (its root "library" lies beside it), an
// empty drawing to start the host on, and a few drawings in nested category
// folders, each with its preview slide drawn from the same lines.
//
//   g++ -std=c++17 -I. tools/gallery/make_sample_library.cpp -o /tmp/make_sample_library
//   /tmp/make_sample_library samples/gallery
//   build/torvel samples/gallery/start.dxf      then: gallery
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gallery/slide_writer.h"

namespace {

// One straight line in drawing units; the same list feeds both Dxf and Slide, so a drawing and its
// preview show the same geometry.
struct Segment {
    double x1, y1, x2, y2;
};

// main appends ".dxf" and ".sld" to path under library/, so a drawing and its preview share one
// stem, and the slash-separated folders become nested directories.
struct Part {
    const char *path;  // below the root, without extension
    std::vector<Segment> lines;
};

// Four edges running from corner to corner in order, the last one closing back to (x0, y0).
void Rectangle(std::vector<Segment> &s, double x0, double y0, double x1, double y1) {
    s.push_back({x0, y0, x1, y0});
    s.push_back({x1, y0, x1, y1});
    s.push_back({x1, y1, x0, y1});
    s.push_back({x0, y1, x0, y0});
}

// Approximates the arc with steps chords, angles in degrees from `from` to `to`; 0 to 90 with 12
// steps gives a chord every 7.5 degrees, and 0 to 360 with 24 steps gives a closed ring of
// 15-degree chords.
void Arc(std::vector<Segment> &s, double cx, double cy, double r, double from, double to, int steps = 12) {
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i < steps; ++i) {
        double a = (from + (to - from) * i / steps) * kPi / 180, b = (from + (to - from) * (i + 1) / steps) * kPi / 180;
        s.push_back({cx + r * std::cos(a), cy + r * std::sin(a), cx + r * std::cos(b), cy + r * std::sin(b)});
    }
}

std::vector<Part> Parts() {
    std::vector<Part> parts;
    Part single{"Doors/Wood/Single/door-single", {}};
    Rectangle(single.lines, -100, 0, 0, 120);
    Rectangle(single.lines, 900, 0, 1000, 120);
    single.lines.push_back({0, 120, 0, 1020});
    Arc(single.lines, 0, 120, 900, 0, 90);
    parts.push_back(single);

    Part twin{"Doors/Wood/Double/door-double", {}};
    Rectangle(twin.lines, -100, 0, 0, 120);
    Rectangle(twin.lines, 1600, 0, 1700, 120);
    twin.lines.push_back({0, 120, 0, 920});
    twin.lines.push_back({1600, 120, 1600, 920});
    Arc(twin.lines, 0, 120, 800, 0, 90);
    Arc(twin.lines, 1600, 120, 800, 90, 180);
    parts.push_back(twin);

    Part window{"Windows/Casement/Fixed/window-fixed", {}};
    Rectangle(window.lines, 0, 0, 1200, 200);
    Rectangle(window.lines, 50, 80, 1150, 120);
    parts.push_back(window);

    // The circle lies below the desk top, centred at y = -350 with radius 250, so this part spans
    // y from -600 to 700.
    Part desk{"Furniture/Office/Desks/desk", {}};
    Rectangle(desk.lines, 0, 0, 1400, 700);
    Arc(desk.lines, 700, -350, 250, 0, 360, 24);
    parts.push_back(desk);
    return parts;
}

// Each segment becomes a LINE on layer 0 with z zero, after a header that sets the insertion base
// to the origin; numbers use the stream's default six significant digits, so arc end points are
// rounded.
std::string Dxf(const std::vector<Segment> &lines) {
    std::ostringstream s;
    s << "0\nSECTION\n2\nHEADER\n9\n$INSBASE\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const Segment &l : lines)
        s << "0\nLINE\n8\n0\n10\n" << l.x1 << "\n20\n" << l.y1 << "\n30\n0\n11\n" << l.x2 << "\n21\n" << l.y2
          << "\n31\n0\n";
    s << "0\nENDSEC\n0\nEOF\n";
    return s.str();
}

// The lines fitted into a slide of 1000 x 750 with a margin, in white.
std::string Slide(const std::vector<Segment> &lines) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Segment &l : lines) {
        minX = std::min({minX, l.x1, l.x2});
        maxX = std::max({maxX, l.x1, l.x2});
        minY = std::min({minY, l.y1, l.y2});
        maxY = std::max({maxY, l.y1, l.y2});
    }
    const int w = 1000, h = 750, margin = 50;
    // One scale for both axes, the smaller of the two fits, keeps the proportions inside the 900 x
    // 650 inner area; for the desk (1400 wide, 1300 high) it takes min(0.643, 0.5) = 0.5, and the
    // offsets below come to ox = 150, oy = 50.
    double scale = std::min((w - 2 * margin) / (maxX - minX), (h - 2 * margin) / (maxY - minY));
    double ox = (w - (maxX - minX) * scale) / 2, oy = (h - (maxY - minY) * scale) / 2;
    slidewriter::SlideWriter slide(w, h);
    slide.Colour(7);
    // int() truncates, but every coordinate here is at least the centring offset, which is at
    // least the margin, so this acts as a floor.
    for (const Segment &l : lines)
        slide.Vector(int(ox + (l.x1 - minX) * scale), int(oy + (l.y1 - minY) * scale), int(ox + (l.x2 - minX) * scale),
                     int(oy + (l.y2 - minY) * scale));
    slide.End();
    return slide.Bytes();
}

// Creates the category folders first, so the nested part paths need no earlier setup; each failing
// file is reported on its own.
bool Write(const std::filesystem::path &path, const std::string &bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return bool(out);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_library FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    // The control file holds one comment line and the name of the root folder, library.
    bool ok = Write(folder / "Gallery.txt", "// The Gallery's sample library: the root folder, beside this file.\nlibrary\n");
    // Write comes before "&& ok" so that every file is still attempted after an earlier failure;
    // "ok && Write" would skip the rest.
    ok = Write(folder / "start.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n") && ok;
    for (const Part &p : Parts()) {
        ok = Write(folder / "library" / (std::string(p.path) + ".dxf"), Dxf(p.lines)) && ok;
        ok = Write(folder / "library" / (std::string(p.path) + ".sld"), Slide(p.lines)) && ok;
    }
    return ok ? 0 : 1;
}
