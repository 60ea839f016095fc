// Writes the small binary fixtures of the Gallery reader tests into
// tests/gallery/fixtures/. They stand for files made by other programs:
// a big-endian slide, a library in lower-case letters, a library whose
// items lie in the reverse order of its directory.
//
//   g++ -std=c++17 -I. tools/gallery/make_fixtures.cpp -o /tmp/make_fixtures
//   /tmp/make_fixtures tests/gallery/fixtures
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/gallery/item_library_writer.h"
#include "tools/gallery/slide_writer.h"

namespace {

bool Write(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fixtures FOLDER\n");
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/";

    slidewriter::SlideWriter w(400, 200, false);
    w.Colour(0xF0);
    w.Vector(10, 20, 30, 40);
    w.OffsetVector(-5, 3, 7, -2);
    w.CommonEndpoint(4, -6);
    w.Colour(1);
    w.Polygon({{1, 2}, {300, 2}, {300, 150}});
    w.End();

    itemwriter::Layout lower;
    lower.header = "no compressed library 1.0\r\n\x1A";
    itemwriter::Layout reversed;
    reversed.header = itemwriter::KindHeader(0);
    reversed.reverseData = true;

    bool ok = Write(dir + "every_record_be.sld", w.Bytes()) &&
              Write(dir + "lower_case_header.bmb",
                    itemwriter::Library({{"DOOR.BMP", "door item data\n"}, {"WALL.BMP", "wall"}}, lower)) &&
              Write(dir + "out_of_order.bmb",
                    itemwriter::Library({{"first", "1111111111"}, {"second", "22222"}, {"third", "333"}}, reversed));
    return ok ? 0 : 1;
}
