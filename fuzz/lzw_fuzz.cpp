// A compressed file through the decoder. The output is counted, not kept;
// the decoder itself never writes past the declared length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gallery/lzw.h"

namespace {

class CountingOutput : public ByteOutput {
public:
    bool Write(const void *data, size_t size) override {
        if (size > kLzwBlock)
            std::abort();  // the decoder writes in blocks of at most 8192 bytes
        total += size;
        if (size)
            last = static_cast<const unsigned char *>(data)[size - 1];
        return true;
    }
    size_t total = 0;
    unsigned char last = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ByteInput in(data, size);
    CountingOutput out;
    int result = LzwDecode(8, in, out);
    if (result < 0 || result > 3)
        std::abort();
    if (size >= 15) {
        // never more than declared
        int32_t declared = static_cast<int32_t>(static_cast<uint32_t>(data[11]) | (static_cast<uint32_t>(data[12]) << 8) |
                                                (static_cast<uint32_t>(data[13]) << 16) |
                                                (static_cast<uint32_t>(data[14]) << 24));
        if (out.total > 0 && static_cast<int64_t>(out.total) > declared)
            std::abort();
        if (result == kLzwOk && static_cast<int64_t>(out.total) != declared)
            std::abort();
    }
    return 0;
}
