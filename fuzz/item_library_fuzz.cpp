// An item library file: open it, look every entry up by name, measure it and
// extract it (compressed items are decompressed through a private temporary
// file). The library and outputs live in a scratch folder of this process.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gallery/item_library.h"

namespace {

const std::string &Scratch() {
    static const std::string dir = [] {
        const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string d = std::string(base) + "/tollex_item_fuzz_" + std::to_string(getpid());
        if (mkdir(d.c_str(), 0700) != 0 && access(d.c_str(), W_OK) != 0)
            std::abort();
        setenv("TMPDIR", base, 1);  // the decoder's private files go there too
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string path = Scratch() + "/lib.bmb";
    const std::string out = Scratch() + "/item.out";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    ItemLibrary lib;
    int code = lib.Open(path.c_str(), 2);
    if (code == kLibraryOk) {
        const size_t entries = lib.Directory().size();
        if (entries == 0 || !lib.Directory().back().name.empty())
            std::abort();  // the directory always ends with its terminator
        for (size_t i = 0; i < entries && i < 4; ++i) {
            std::string name = lib.Directory()[i].name;
            int found = lib.FindItem(name.c_str());
            if (found < 0 && lib.Kind() == kLibraryItems)
                std::abort();  // a whole name always finds itself
            uint32_t offset = lib.ItemOffset(static_cast<int>(i));
            uint32_t length = lib.ItemLength(static_cast<int>(i));
            if (length && static_cast<uint64_t>(offset) + length > size)
                std::abort();  // no item runs past the end of the file
            lib.ExtractItem(static_cast<int>(i), out.c_str());
        }
        lib.ExtractItem(-1, out.c_str());
        lib.ExtractByName("", out.c_str());
    }
    lib.Close();
    std::remove(out.c_str());
    return 0;
}
