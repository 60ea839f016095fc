/*
 * Looks up linetype definitions by name in a library compiled into the program as raw `.lin` text.
 * `ParseLinetypes` turns that text into name, description and dash lists, with `ParsePattern`
 * reading each pattern line. `FindLibraryLinetype` parses the embedded bytes once, on its first
 * call, and then searches the result without regard to case.
 */
#include "commands/linetype_library.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <sstream>

#include "api/conversions.h"
#include "api/wildcard.h"

namespace torvel {

extern const unsigned char kLinetypeLibrary[];
extern const std::size_t kLinetypeLibrarySize;

namespace {

// The lengths of an "A,..." pattern line; false when it is no such line.
bool ParsePattern(const std::string &line, std::vector<double> *dashes) {
    // Accepts "A," or "a," after trimming. Each comma-separated field must be a complete finite
    // number no larger than 1e6 in magnitude. For example, "A, .5,-.25,0" gives {0.5, -0.25, 0},
    // while "A,1,,2" fails on its empty field.
    std::string text = Trim(line);
    if (text.size() < 2 || (text[0] != 'A' && text[0] != 'a') || text[1] != ',') return false;
    std::istringstream fields(text.substr(2));
    std::string field;
    dashes->clear();
    while (std::getline(fields, field, ',')) {
        field = Trim(field);
        char *end = nullptr;
        errno = 0;
        double value = std::strtod(field.c_str(), &end);
        if (field.empty() || *end || errno || !std::isfinite(value) || std::fabs(value) > 1e6) return false;
        dashes->push_back(value);
    }
    // A pattern line holds between 1 and 12 lengths. A line with more, or with none, is rejected
    // even if every field parsed.
    return !dashes->empty() && dashes->size() <= 12;
}

}  // namespace

std::vector<LibraryLinetype> ParseLinetypes(const std::string &text) {
    std::vector<LibraryLinetype> out;
    std::istringstream in(text);
    std::string line;
    LibraryLinetype pending;
    bool header = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        // Blank and comment lines are skipped before `header` is reset, so they may stand between
        // a header and its pattern.
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '*') {
            size_t comma = t.find(',');
            pending = LibraryLinetype();
            // The name runs from after the '*' to the first comma. For example, "*DASHED,Dashed __
            // __" gives the name "DASHED" and the description "Dashed __ __". A header whose name
            // trims to nothing is ignored.
            pending.name = Trim(t.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
            if (comma != std::string::npos) pending.description = Trim(t.substr(comma + 1));
            header = !pending.name.empty();
            continue;
        }
        // Only the first non-comment line after a header is tried as its pattern, and any other
        // line ends the header. A header that is followed straight away by another header is
        // replaced without being output.
        if (header && ParsePattern(t, &pending.dashes)) out.push_back(pending);
        header = false;
    }
    return out;
}

const LibraryLinetype *FindLibraryLinetype(const std::string &name) {
    // Parsed on the first call only. The returned pointers point into this static vector and stay
    // valid while the program runs. When names repeat, the first definition wins.
    static const std::vector<LibraryLinetype> library =
        ParseLinetypes(std::string(reinterpret_cast<const char *>(kLinetypeLibrary), kLinetypeLibrarySize));
    for (const LibraryLinetype &l : library)
        if (EqualNoCase(l.name, name)) return &l;
    return nullptr;
}

}  // namespace torvel
