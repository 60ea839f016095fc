/*
 * Buffered reading for ByteInput: ReadSlow copies what the current block holds, then refills it
 * from the file until it has `n` bytes or the file ends. Memory input has no file, so its buffer
 * is the only block and every refill fails.
 */
#include "gallery/byte_input.h"

#include <climits>

bool ByteInput::Refill() {
    if (!file_)
        return false;
    size_t got = std::fread(block_, 1, kBlock, file_);
    cur_ = block_;
    end_ = block_ + got;
    return got > 0;
}

size_t ByteInput::ReadSlow(unsigned char *dst, size_t n) {
    size_t done = 0;
    while (done < n) {
        size_t have = static_cast<size_t>(end_ - cur_);
        if (have == 0) {
            if (!Refill())
                break;
            continue;
        }
        size_t take = n - done < have ? n - done : have;
        std::memcpy(dst + done, cur_, take);
        cur_ += take;
        done += take;
    }
    return done;
}

bool ByteInput::Seek(uint64_t offset) {
    if (!file_) {
        // Clamped to the size, so a seek past the end leaves an empty block and later reads come
        // up short.
        uint64_t pos = offset < memSize_ ? offset : memSize_;
        cur_ = mem_ + pos;
        end_ = mem_ + memSize_;
        return true;
    }
    if (offset > static_cast<uint64_t>(LONG_MAX))
        return false;
    cur_ = end_ = block_;
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

bool ByteInput::AtEnd() {
    if (cur_ != end_)
        return false;
    return !Refill();
}
