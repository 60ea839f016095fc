/*
 * Opens item libraries, reads their header and directory, finds items by name and copies one out
 * to a file, decompressing it when the library is of the compressed kind. Open either creates an
 * empty library or hands an existing file to OpenExisting. OpenExisting matches the header against
 * the three kinds and loads the directory up to its empty-named terminator. ItemLength ends an
 * item at the nearest larger entry offset or at the file's end. ExtractLibraryItemToTemp chains
 * parsing, opening, lookup and extraction for previews.
 */
#include "gallery/item_library.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "gallery/lzw.h"
#include "gallery/slide_util.h"
#include "platform/file_system.h"
#include "platform/fs_temp.h"

namespace {

// kind 0: the maker's identification, given as bytes
const char kItemHeader[] = {0x41, 0x75, 0x74, 0x6F, 0x43, 0x41, 0x44, 0x20, 0x49, 0x74, 0x65, 0x6D, 0x20, 0x4C,
                            0x69, 0x62, 0x72, 0x61, 0x72, 0x79, 0x20, 0x31, 0x2E, 0x30, '\r', '\n', 0x1A, 0};
const char kPlainHeader[] = "NO Compressed Library 1.0\r\n\x1A";
const char kCompressedHeader[] = "BE Compressed Library 1.0\r\n\x1A";
const char *const kHeaders[3] = {kItemHeader, kPlainHeader, kCompressedHeader};

// Offsets above LONG_MAX fail here rather than being cut down by the cast to the long that fseek
// takes.
bool SeekTo(std::FILE *file, uint64_t offset) {
    return offset <= static_cast<uint64_t>(LONG_MAX) && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

// Least significant byte first: bytes 0x10 0x27 0 0 give 0x2710, which is 10000.
uint32_t Le32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Moves `from` onto `to`: a rename, or a copy when the two lie on
// different volumes.
bool ReplaceFile(const std::string &from, const std::string &to) {
    // The target is removed first so the rename can take its place; from here on the old `to` is
    // gone whatever happens.
    RemoveHostFile(to);
    if (RenameHostFile(from, to))
        return true;
    // The rename failed, so the bytes are copied in 8 KB chunks instead.
    std::FILE *in = OpenHostFile(from.c_str(), "rb");
    if (!in)
        return false;
    std::FILE *out = OpenHostFile(to.c_str(), "wb");
    bool ok = out != nullptr;
    if (ok) {
        char buffer[8192];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            if (std::fwrite(buffer, 1, n, out) != n) {
                ok = false;
                break;
            }
        // A read error or a failed close counts as failure, just as a short write does.
        if (std::ferror(in))
            ok = false;
        if (std::fclose(out) != 0)
            ok = false;
    }
    std::fclose(in);
    // The source is removed whether or not the copy succeeded.
    RemoveHostFile(from);
    return ok;
}

}  // namespace

std::string LibraryHeader(int kind) {
    // Starts as 32 NULs and overlays the kind's identification string; a kind outside 0..2 leaves
    // all 32 bytes NUL.
    std::string header(kLibraryHeaderSize, '\0');
    if (kind >= 0 && kind <= 2)
        header.replace(0, std::strlen(kHeaders[kind]), kHeaders[kind]);
    return header;
}

int ItemLibrary::Open(const char *path, int kind) {
    // Any library already open is closed first, so one object can be reopened on another path.
    if (file_)
        Close();
    if (!path)
        return Fail(kLibraryNotFound);
    // The probe tells "no such file" (ENOENT, so create one) apart from other failures, which
    // reach OpenExisting and report not found there.
    std::FILE *probe = OpenHostFile(path, "r+b");
    if (!probe && errno == ENOENT)
        return Create(path, kind);
    if (probe)
        std::fclose(probe);
    return OpenExisting(path);
}

int ItemLibrary::OpenExisting(const char *path) {
    file_ = OpenHostFile(path, "r+b");
    if (!file_)
        return Fail(kLibraryNotFound);
    path_ = path;
    // One byte longer than the header and zeroed, so strlen stops at the first NUL or at 32 at
    // most.
    char header[kLibraryHeaderSize + 1] = {};
    if (SeekTo(file_, 0))
        (void)std::fread(header, 1, kLibraryHeaderSize, file_);
    size_t headerLength = std::strlen(header);  // header[32] stays NUL
    int kind = -1;
    // Case is ignored, and the first identification that matches picks the kind.
    for (int k = 0; k < 3 && kind < 0; ++k)
        if (EqualNoCase(header, headerLength, kHeaders[k], std::strlen(kHeaders[k])))
            kind = k;
    if (kind < 0) {
        Close();
        return Fail(kLibraryBadHeader);
    }
    kind_ = kind;
    if (!SeekTo(file_, kLibraryHeaderSize)) {
        Close();
        return Fail(kLibraryNoDirectory);
    }
    // Entries up to and including the one with an empty name; a file that
    // ends first ends the directory there.
    unsigned char entry[kLibraryEntrySize];
    for (;;) {
        LibraryEntry e;
        // A short read leaves `e` with an empty name and offset 0, so it is pushed as the
        // terminator. The directory therefore always ends with an empty-named entry.
        if (std::fread(entry, 1, sizeof entry, file_) == sizeof entry) {
            const void *nul = std::memchr(entry, 0, kLibraryNameSize);
            // A name that fills all 32 bytes has no NUL and is taken whole.
            size_t len = nul ? static_cast<size_t>(static_cast<const unsigned char *>(nul) - entry) : static_cast<size_t>(kLibraryNameSize);
            e.name.assign(reinterpret_cast<const char *>(entry), len);
            e.offset = Le32(entry + kLibraryNameSize);
        }
        directory_.push_back(e);
        if (e.name.empty())
            break;
    }
    return Fail(kLibraryOk);
}

int ItemLibrary::Create(const char *path, int kind) {
    if (kind < 0 || kind > 2)
        return Fail(kLibraryCannotWrite);
    std::FILE *file = OpenHostFile(path, "w+b");
    if (!file)
        return Fail(kLibraryCannotWrite);
    // Header plus one zeroed directory entry: an empty library whose directory is only the
    // terminator.
    std::string bytes = LibraryHeader(kind) + std::string(kLibraryEntrySize, '\0');
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written)
        return Fail(kLibraryCannotWrite);
    int code = OpenExisting(path);
    // A file just written that cannot be reopened is reported as unreadable rather than missing.
    if (code == kLibraryNotFound)
        return Fail(kLibraryCannotRead);
    return code;
}

void ItemLibrary::Close() {
    directory_.clear();
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    path_.clear();
}

int ItemLibrary::FindItem(const char *name) {
    // A null name is searched as the empty name, which finds the terminator.
    std::string wanted = name ? name : "";
    for (size_t i = 0; i < directory_.size(); ++i) {
        std::string have = directory_[i].name;
        // For kinds 1 and 2 the extension is cut from a copy before comparing, so "PART.DWG"
        // matches "part".
        if (kind_ != kLibraryItems) {
            size_t dot = FindLastChar(have, '.');
            if (dot != std::string::npos)
                have.resize(dot);
        }
        if (EqualNoCase(have, wanted)) {
            error_ = kLibraryOk;
            return static_cast<int>(i);
        }
    }
    error_ = kLibraryNotFound;
    return -1;
}

uint32_t ItemLibrary::ItemOffset(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= directory_.size())
        return 0;
    return directory_[static_cast<size_t>(index)].offset;
}

uint64_t ItemLibrary::FileSize() const {
    // Leaves the file position at the end; ExtractItem seeks again before it reads.
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0)
        return 0;
    long size = std::ftell(file_);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

uint32_t ItemLibrary::ItemLength(int index) const {
    uint32_t offset = ItemOffset(index);
    if (offset == 0)
        return 0;
    const LibraryEntry *next = nullptr;
    // The end is the smallest offset greater than this item's and below the limit. With offsets
    // 100, 400 and 250 in a 600-byte file, the item at 100 gets length 150 and the one at 400 runs
    // to the end, giving 200.
    for (const LibraryEntry &e : directory_)
        if (e.offset > offset && e.offset < kLibraryOffsetLimit && (!next || e.offset < next->offset))
            next = &e;
    uint64_t size = FileSize();
    // When that nearest entry is the terminator, the item runs to the end of the file.
    uint64_t end = (next && !next->name.empty()) ? next->offset : size;
    // An entry may point past the end of the file: the item never runs
    // beyond the bytes that are there.
    if (end > size)
        end = size;
    return end > offset ? static_cast<uint32_t>(end - offset) : 0;
}

int ItemLibrary::ExtractItem(int index, const char *outputPath) {
    if (!file_ || !outputPath || index < 0 || static_cast<size_t>(index) >= directory_.size()) {
        Fail(kLibraryNotFound);
        return 0;
    }
    uint32_t offset = ItemOffset(index);
    uint32_t length = ItemLength(index);
    if (offset == 0 || length == 0 || !SeekTo(file_, offset)) {
        Fail(kLibraryNotFound);
        return 0;
    }
    // nothrow turns an oversized length into code 5 instead of an exception.
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[length]);
    if (!data) {
        Fail(kLibraryNoMemory);
        return 0;
    }
    if (std::fread(data.get(), 1, length, file_) != length) {
        Fail(kLibraryCannotRead);
        return 0;
    }
    std::FILE *out = OpenHostFile(outputPath, "w+b");
    if (!out) {
        Fail(kLibraryCannotWrite);
        return 0;
    }
    bool written = std::fwrite(data.get(), 1, length, out) == length;
    if (std::fclose(out) != 0 || !written) {
        Fail(kLibraryCannotWrite);
        return 0;
    }
    // The raw bytes are freed before decompressing, since the data is now in the output file.
    data.reset();
    if (kind_ == kLibraryCompressed) {
        // Decompressed through a private file of our own, which then takes
        // the output's place. A decode that stops early still replaces the
        // item with what it produced.
        std::string temp;
        // The decoder cannot read and write the same file, so it writes into a temporary file that
        // then replaces the output.
        if (!CreatePrivateTempFile("tlz", "tmp", &temp)) {
            Fail(kLibraryCannotWrite);
            return 0;
        }
        (void)DecompressFile(outputPath, temp.c_str());
        if (!ReplaceFile(temp, outputPath)) {
            RemoveHostFile(temp);
            Fail(kLibraryCannotWrite);
            return 0;
        }
    }
    Fail(kLibraryOk);
    return 1;
}

int ItemLibrary::ExtractByName(const char *name, const char *outputPath) {
    int index = FindItem(name);
    if (index < 0)
        return 0;
    return ExtractItem(index, outputPath);
}

// "LIB(ITEM)" gives library "LIB" and item "ITEM"; "LIB(ITEM" gives item "ITEM"; text with no "("
// is all library and the item is empty.
ItemSpec ParseItemSpec(const char *name) {
    ItemSpec spec;
    std::string text = name ? name : "";
    size_t open = FindFirstChar(text, '(');
    if (open == std::string::npos) {
        spec.library = text;
        return spec;
    }
    spec.library = text.substr(0, open);
    size_t close = FindFirstChar(text, ')', open + 1);
    spec.item = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    return spec;
}

bool ExtractLibraryItemToTemp(const char *itemSpec, std::string *tempPath) {
    ItemSpec spec = ParseItemSpec(itemSpec);
    ItemLibrary library;
    std::string libraryPath = spec.library + ".BMB";
    // The kind matters only when no such file exists: then an empty compressed library is created,
    // and the lookup below finds no item in it.
    if (library.Open(libraryPath.c_str(), kLibraryCompressed) != kLibraryOk)
        return false;
    int index = library.FindItem(spec.item.c_str());
    if (index < 0)
        return false;
    // The file keeps the item's extension, nothing else of its name.
    const std::string &entryName = library.Directory()[static_cast<size_t>(index)].name;
    size_t dot = FindLastChar(entryName, '.');
    // "A.SLD" gives extension "SLD"; a name without a dot gives an empty extension.
    std::string extension = dot == std::string::npos ? std::string() : entryName.substr(dot + 1);
    std::string temp;
    if (!CreatePrivateTempFile("tlx", extension, &temp))
        return false;
    if (!library.ExtractItem(index, temp.c_str())) {
        // A failed extraction deletes the temporary file, so no file is left behind.
        RemoveHostFile(temp);
        return false;
    }
    *tempPath = temp;
    return true;
}
