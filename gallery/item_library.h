// Item libraries: one file holding many items behind a directory of names,
// the items stored as they are or each one compressed.
//
//   0   32  header: one of the three identification strings, NUL-padded
//   32  36  directory entries: 32-byte name, 32-bit little-endian offset;
//           an entry with an empty name ends the directory
//           then the items' data, each a run of bytes at its entry's offset
#ifndef TOLLEX_GALLERY_ITEM_LIBRARY_H
#define TOLLEX_GALLERY_ITEM_LIBRARY_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum LibraryKind {
    kLibraryItems = 0,       // items stored as they are, whole names compared
    kLibraryPlain = 1,       // stored as they are, names compared without extension
    kLibraryCompressed = 2,  // every item a compressed file, names without extension
};

enum {
    kLibraryOk = 0,
    kLibraryNotFound = 1,     // cannot open, no such item, bad index, no data, seek failed
    kLibraryNoDirectory = 2,  // the directory cannot be reached
    kLibraryCannotWrite = 3,  // a library or output file cannot be created or written
    kLibraryCannotRead = 4,   // a new library cannot be reopened, item data short
    kLibraryNoMemory = 5,
    kLibraryBadHeader = 6,
};

enum { kLibraryHeaderSize = 32, kLibraryEntrySize = 36, kLibraryNameSize = 32 };

// Offsets at or above this are left out when an item's end is looked for.
const uint32_t kLibraryOffsetLimit = 99999999u;

struct LibraryEntry {
    std::string name;
    uint32_t offset = 0;
};

// The 32 header bytes of a library of `kind` (0..2), NUL-padded.
std::string LibraryHeader(int kind);

class ItemLibrary {
public:
    ItemLibrary() = default;
    ~ItemLibrary() { Close(); }
    ItemLibrary(const ItemLibrary &) = delete;
    ItemLibrary &operator=(const ItemLibrary &) = delete;

    // Opens the library at `path` for reading and writing and reads its
    // header and directory. Where no file exists, an empty library of
    // `kind` is created first. Returns the error code (also kept).
    int Open(const char *path, int kind);
    void Close();

    // Index of the first entry called `name` (for kinds 1 and 2 the entry's
    // name is cut at its last "."), ignoring case; -1 and code 1 when none.
    // An empty name finds the terminator.
    int FindItem(const char *name);
    // 0 for a bad index.
    uint32_t ItemOffset(int index) const;
    uint32_t ItemLength(int index) const;

    // Copies the item to `outputPath` (created or truncated) and, in a
    // compressed library, decompresses it there. 1 on success, else 0 with
    // the error code.
    int ExtractItem(int index, const char *outputPath);
    int ExtractByName(const char *name, const char *outputPath);

    bool IsOpen() const { return file_ != nullptr; }
    int Kind() const { return kind_; }
    int LastError() const { return error_; }
    const std::string &Path() const { return path_; }
    const std::vector<LibraryEntry> &Directory() const { return directory_; }

private:
    int Fail(int code) {
        error_ = code;
        return code;
    }
    int OpenExisting(const char *path);
    int Create(const char *path, int kind);
    uint64_t FileSize() const;

    std::FILE *file_ = nullptr;
    std::vector<LibraryEntry> directory_;
    std::string path_;
    int kind_ = kLibraryItems;
    int error_ = kLibraryOk;
};

// "library(item)": the library part is the text before the first "(", the
// item part the text after it up to the next ")" or the end.
struct ItemSpec {
    std::string library;
    std::string item;
};
ItemSpec ParseItemSpec(const char *name);

// For a preview: opens the library part + ".BMB" asking for a compressed
// library, and extracts the item into a new private file in the user's
// temporary folder whose name keeps the item's extension. The caller draws
// and then deletes the file. False (and no file left) when the item cannot
// be had.
bool ExtractLibraryItemToTemp(const char *itemSpec, std::string *tempPath);

#endif
