// Test and tool helper: writes item libraries.
#ifndef TOLLEX_TOOLS_ITEM_LIBRARY_WRITER_H
#define TOLLEX_TOOLS_ITEM_LIBRARY_WRITER_H

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gallery/lzw_encoder.h"

namespace itemwriter {

struct Item {
    std::string name;
    std::string data;
};

struct Layout {
    // The header text (kind row) written into the first 32 bytes.
    std::string header;
    // Store the items' data in the reverse order of the directory, so that
    // the entries' offsets do not rise with their position.
    bool reverseData = false;
    // Compress every item (a kind 2 library).
    bool compress = false;
    // Leave out the empty entry that ends the directory.
    bool noTerminator = false;
};

inline std::string KindHeader(int kind) {
    static const char kItem[] = {0x41, 0x75, 0x74, 0x6F, 0x43, 0x41, 0x44, 0x20, 0x49, 0x74,
                                 0x65, 0x6D, 0x20, 0x4C, 0x69, 0x62, 0x72, 0x61, 0x72, 0x79,
                                 0x20, 0x31, 0x2E, 0x30, '\r', '\n', 0x1A, 0};
    if (kind == 0)
        return kItem;
    if (kind == 1)
        return "NO Compressed Library 1.0\r\n\x1A";
    return "BE Compressed Library 1.0\r\n\x1A";
}

inline void PutLe32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string Entry(const std::string &name, uint32_t offset) {
    std::string e = name.substr(0, 32);
    e.resize(32, '\0');
    PutLe32(e, offset);
    return e;
}

// Names are written in upper case, as the library tools do.
inline std::string Library(const std::vector<Item> &items, const Layout &layout) {
    std::string out = layout.header.substr(0, 32);
    out.resize(32, '\0');
    size_t entries = items.size() + (layout.noTerminator ? 0 : 1);
    std::vector<std::string> blobs;
    for (const Item &item : items)
        blobs.push_back(layout.compress ? lzwencoder::CompressedFile(item.data) : item.data);
    std::vector<uint32_t> offsets(items.size());
    uint32_t at = static_cast<uint32_t>(32 + 36 * entries);
    for (size_t k = 0; k < items.size(); ++k) {
        size_t i = layout.reverseData ? items.size() - 1 - k : k;
        offsets[i] = at;
        at += static_cast<uint32_t>(blobs[i].size());
    }
    for (size_t i = 0; i < items.size(); ++i) {
        std::string upper = items[i].name;
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += Entry(upper, offsets[i]);
    }
    if (!layout.noTerminator)
        out += Entry("", 0);
    for (size_t k = 0; k < items.size(); ++k)
        out += blobs[layout.reverseData ? items.size() - 1 - k : k];
    return out;
}

inline std::string Library(int kind, const std::vector<Item> &items) {
    Layout layout;
    layout.header = KindHeader(kind);
    layout.compress = kind == 2;
    return Library(items, layout);
}

}  // namespace itemwriter

#endif
