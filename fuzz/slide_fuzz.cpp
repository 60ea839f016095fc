// A slide file: header, records, fills, fitting.
#include <cstddef>
#include <cstdint>

#include "fuzz_sinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ByteInput in(data, size);
    FuzzSlideSink sink;
    ReadSlide(in, false, "", sink);
    sink.Finish();
    return 0;
}
