// A forward byte reader over an open file or a block of memory, buffered in
// 8192-byte blocks. The readers of slides, slide libraries and compressed
// items take their bytes through it, so the same code reads files and, in
// tests and fuzzing, bytes in memory.
#ifndef TOLLEX_GALLERY_BYTE_INPUT_H
#define TOLLEX_GALLERY_BYTE_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

class ByteInput {
public:
    enum { kBlock = 8192 };

    // Reads `file` from its current position; the file stays the caller's.
    explicit ByteInput(std::FILE *file) : file_(file) {}
    // Reads `size` bytes at `data`; they must outlive the reader.
    ByteInput(const void *data, size_t size)
        : mem_(static_cast<const unsigned char *>(data)), memSize_(size) {
        cur_ = mem_;
        end_ = mem_ + size;
    }
    ByteInput(const ByteInput &) = delete;
    ByteInput &operator=(const ByteInput &) = delete;

    // Copies up to `n` bytes; returns how many were there.
    size_t Read(void *dst, size_t n) {
        size_t have = static_cast<size_t>(end_ - cur_);
        if (n <= have) {
            if (n)
                std::memcpy(dst, cur_, n);
            cur_ += n;
            return n;
        }
        return ReadSlow(static_cast<unsigned char *>(dst), n);
    }

    // True when exactly `n` bytes were read.
    bool ReadExact(void *dst, size_t n) { return Read(dst, n) == n; }

    // Moves to an absolute byte offset. Seeking past the end succeeds; the
    // next read then comes up short.
    bool Seek(uint64_t offset);

    // True when no byte is left.
    bool AtEnd();

private:
    size_t ReadSlow(unsigned char *dst, size_t n);
    bool Refill();

    std::FILE *file_ = nullptr;
    const unsigned char *mem_ = nullptr;
    size_t memSize_ = 0;
    const unsigned char *cur_ = nullptr;
    const unsigned char *end_ = nullptr;
    unsigned char block_[kBlock];
};

#endif
