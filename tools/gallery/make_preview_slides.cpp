// Writes the revision-cloud preview slides (rev_norm.sld, rev_clfy.sld,
// rev_lgth.sld) into a folder, normally samples/slides/.
//
//   g++ -std=c++17 -I. tools/gallery/make_preview_slides.cpp -o /tmp/make_preview_slides
//   /tmp/make_preview_slides samples/slides
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/gallery/preview_slides.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_preview_slides FOLDER\n");
        return 2;
    }
    for (const previewslides::Slide &s : previewslides::All()) {
        std::string bytes = s.make();
        std::string path = std::string(argv[1]) + "/" + s.name + ".sld";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
