// Limits shared by the drawing-exchange reader and writer: what the writer
// may put on one line is exactly what the reader accepts.
#pragma once

#include <cstddef>

namespace torvel {

// The longest value line (or binary string) read or written. Longer lines are
// not drawing data; the limit keeps a damaged file from taking all memory.
constexpr std::size_t kMaxDxfLine = std::size_t(16) << 20;

}  // namespace torvel
