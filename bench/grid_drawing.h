// The drawing the host benchmarks share: a grid of lines and circles (half
// each) on eight layers, written once per size to a file in the temporary
// folder.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/database.h"
#include "dxf/dxf_writer.h"
#include "dxf/entity_schema.h"

namespace grid {

constexpr double kCell = 10.0;   // one line and one circle per grid cell

inline long Side(long objects) { return long(std::ceil(std::sqrt(double(objects) / 2.0))); }

// `objects` entities on eight layers, cell by cell: a line across the cell's
// lower left, a circle in its upper right.
inline std::unique_ptr<torvel::Database> MakeGridDrawing(long objects) {
    using namespace torvel;
    auto db = Database::CreateEmpty();
    for (int i = 0; i < 8; ++i) {
        std::string name = "GRID" + std::to_string(i);
        db->AddRecord("LAYER", DefaultRecordGroups("LAYER", name, db.get()));
    }
    long side = Side(objects);
    for (long made = 0, cell = 0; made < objects; ++cell) {
        double x = double(cell % side) * kCell, y = double(cell / side) * kCell;
        std::string layer = "GRID" + std::to_string(cell % 8);
        GroupList line{Group::Str(8, layer), Group::Pt(10, x + 1, y + 1), Group::Pt(11, x + 6, y + 4)};
        NormalizeEntity("LINE", line);
        db->AddEntity("LINE", std::move(line), 0);
        if (++made == objects) break;
        GroupList circle{Group::Str(8, layer), Group::Pt(10, x + 7, y + 7), Group::Real(40, 2)};
        NormalizeEntity("CIRCLE", circle);
        db->AddEntity("CIRCLE", std::move(circle), 0);
        ++made;
    }
    return db;
}

inline bool WriteGridDrawing(long objects, const std::string &path) {
    std::string error;
    auto db = MakeGridDrawing(objects);
    if (!torvel::SaveDxfFile(*db, path, &error)) {
        std::fprintf(stderr, "bench: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The drawing of `objects` objects as a file, written on first use.
inline std::string GridDrawingPath(long objects) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "tollex-host-bench";
    fs::create_directories(dir);
    std::string path = (dir / ("grid-" + std::to_string(objects) + ".dxf")).string();
    if (!fs::exists(path) && !WriteGridDrawing(objects, path)) std::exit(1);
    return path;
}

// Drawing sizes from TOLLEX_BENCH_OBJECTS ("100000,1000000"), or `fallback`.
inline std::vector<long> Sizes(const char *fallback) {
    std::vector<long> sizes;
    const char *env = std::getenv("TOLLEX_BENCH_OBJECTS");
    std::stringstream in(env && *env ? env : fallback);
    std::string item;
    while (std::getline(in, item, ','))
        if (long n = std::atol(item.c_str()); n >= 100) sizes.push_back(n);
    return sizes;
}

}  // namespace grid
