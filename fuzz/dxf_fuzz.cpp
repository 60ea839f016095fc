// A drawing file through the host's reader, then what the host does with a
// drawing it opened: its variables from the header, the extents and curve
// lengths of every object, a window over the spatial index, a pick, and the
// drawing written back out. Bad files must give a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "database/sysvars.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "geometry/geometry.h"

using namespace torvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    Database db;
    std::string error;
    if (!ReadDxf(in, db, &error)) return 0;
    SysVars vars;
    vars.LoadFromHeader(db);
    db.ForEachSpaceEntity([&](const DbObject &o) {
        Extents e;
        EntityExtents(db, o.id, &e);
        double length = 0;
        CurveLength(db, o.id, &length);
    });
    for (ObjectId space : {db.ModelSpace(), db.PaperSpace()}) {
        double a[3] = {-1e6, -1e6, 0}, b[3] = {1e6, 1e6, 0}, p[3] = {0, 0, 0};
        SelectWindow(db, space, a, b, true, nullptr);
        PickEntity(db, space, p, 1.0, nullptr);
        NestedPick nested;
        PickNested(db, space, p, 1.0, &nested, nullptr);
    }
    std::ostringstream out;
    WriteDxf(db, out);
    return 0;
}
