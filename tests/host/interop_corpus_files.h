// The shared interop corpus: real drawings saved by other programs, read in
// place from beside the checkout. Tests over it skip when it is not there (a
// fresh clone has no corpus).
#ifndef TOLLEX_TESTS_HOST_INTEROP_CORPUS_FILES_H
#define TOLLEX_TESTS_HOST_INTEROP_CORPUS_FILES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace interop {

// The corpus sits beside the checkout ("../shared/interop/corpus"); a work
// tree one level deeper finds it one level up; TOLLEX_INTEROP_CORPUS names
// another place.
inline std::string CorpusDir() {
    if (const char *env = std::getenv("TOLLEX_INTEROP_CORPUS")) return env;
    for (const char *rel : {"../shared/interop/corpus", "../../shared/interop/corpus"}) {
        std::string dir = tollex_test::SourcePath(rel);
        std::error_code ec;
        if (std::filesystem::is_directory(dir, ec)) return dir;
    }
    return "";
}

// The .dxf files of the corpus, by name, sorted.
inline std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    std::string dir = CorpusDir();
    if (dir.empty()) return files;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".dxf") files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Files that are damaged beyond repair: they must be refused with a line.
inline const std::set<std::string> &RefusedFiles() {
    static const std::set<std::string> refused = {
        "ezdxf__recover01.dxf",          // a section cut off mid-way
        "ezdxf__recover02.dxf",          // a table cut off mid-way
        "libredwg__r1.4_entities.dxf",   // not group pairs at all
    };
    return refused;
}

// A test name from a file name.
inline std::string TestName(const std::string &file) {
    std::string n;
    for (char c : file) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

}  // namespace interop

#endif
