// linetype_library.h - torvel's own linetype library (samples/torvel.lin,
// compiled into the host): the linetypes a drawing can load by name.
#pragma once

#include <string>
#include <vector>

namespace torvel {

struct LibraryLinetype {
    std::string name;         // as the library spells it
    std::string description;
    std::vector<double> dashes;  // millimetres: dashes > 0, gaps < 0, dots 0
};

// Reads linetype definitions from .lin text: "*NAME,description" lines, each
// followed by its "A,length,..." pattern line; ";" starts a comment line.
// Definitions whose pattern cannot be read are left out.
std::vector<LibraryLinetype> ParseLinetypes(const std::string &text);

// The library's definition named `name` (without regard to case), or null.
const LibraryLinetype *FindLibraryLinetype(const std::string &name);

}  // namespace torvel
