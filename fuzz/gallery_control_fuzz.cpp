// The Gallery's control-file reader and library index on arbitrary bytes:
// the root line, the category key of a path below it, the key's levels and
// the insert command text. Nothing may crash, and what comes out must hold
// together: a root is one line without its leading blanks and no comment, a
// key splits into the levels it was made of and matches itself, and a posted
// insert is one answer of the host's command line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gallery/gallery_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string root = ControlFileRoot(text);
    if (root.find('\n') != std::string::npos || text.find(root) == std::string::npos) std::abort();
    if (!root.empty() && (root[0] == ' ' || root[0] == '\t' || root.compare(0, 2, "//") == 0)) std::abort();

    // the rest of the input as a path below the root
    std::size_t line = text.find('\n');
    std::string tail = line == std::string::npos ? "" : text.substr(line + 1);
    std::string key = DrawingCategoryKey(root, root + "/" + tail);
    std::string minor, middle, major;
    SplitCategoryKey(key, &minor, &middle, &major);
    if (MakeCategoryKey(minor, middle, major) != key) std::abort();
    if (!MatchCategory(key, key) || !MatchCategoryExactly(key, key)) std::abort();
    if (!MatchCategory(key, "") || !MatchCategory(key, MakeCategoryKey("", "", ""))) std::abort();

    std::string posted = InsertCommandText(tail);
    if (!posted.empty()) {
        const std::string head = "^C^C-INSERT;";
        if (posted.compare(0, head.size(), head) != 0) std::abort();
        for (std::size_t i = head.size(); i < posted.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(posted[i]);
            if (c == ';' || c < 0x20 || c == 0x7F) std::abort();
        }
    }
    return 0;
}
