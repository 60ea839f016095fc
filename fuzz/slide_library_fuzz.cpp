// A slide library: the first byte gives the length of the member name that
// follows it (any length, so names of 31, 32 and more bytes occur), the
// rest is the library file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_sinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    size_t nameLength = data[0] % 40;
    if (size < 1 + nameLength)
        return 0;
    std::string member(reinterpret_cast<const char *>(data + 1), nameLength);
    ByteInput in(data + 1 + nameLength, size - 1 - nameLength);
    FuzzSlideSink sink;
    ReadSlide(in, true, member, sink);
    sink.Finish();
    return 0;
}
