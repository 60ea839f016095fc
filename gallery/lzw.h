// Compressed items: the "CZFCOMPRESS" file layout and its variable-width
// LZW decoder (the GIF image format's flavour: codes packed from the least
// significant bit, clear and end codes, 9 to 12 bit codes).
//
//   0   11  signature "CZFCOMPRESS"
//   11   4  decompressed length, 32-bit signed little-endian
//   15  25  not read
//   40      code stream
#ifndef TOLLEX_GALLERY_LZW_H
#define TOLLEX_GALLERY_LZW_H

#include <cstddef>
#include <cstdio>

#include "gallery/byte_input.h"

// Where decoded bytes go.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    // False when the bytes could not all be written.
    virtual bool Write(const void *data, size_t size) = 0;
};

class FileByteOutput : public ByteOutput {
public:
    explicit FileByteOutput(std::FILE *file) : file_(file) {}
    bool Write(const void *data, size_t size) override {
        return std::fwrite(data, 1, size, file_) == size;
    }

private:
    std::FILE *file_;
};

enum {
    kLzwOk = 0,
    kLzwNoMemory = 1,
    kLzwLengthMismatch = 2,  // also: a code that names no string, a failed write
    kLzwBadSignature = 3,
};

enum { kLzwBlock = 8192, kLzwDictionary = 4096, kLzwMaxWidth = 12 };

const char kCompressedSignature[] = "CZFCOMPRESS";
enum { kCompressedHeaderSize = 40 };

// Decodes a compressed file read from `in` (positioned anywhere: the
// decoder seeks) into `out`. `rootWidth` is the width of the single-byte
// codes, 8 for items (2..8 are accepted; anything else gives 2). The output
// never exceeds the declared length: a stream that would write more stops
// there with 2. A stream that runs out without an end code ends as if it had
// one.
int LzwDecode(int rootWidth, ByteInput &in, ByteOutput &out);

// Decodes the file `input` into `output` (created or truncated). RTNORM when
// the decode succeeded, RTERROR otherwise or when a file cannot be opened.
int DecompressFile(const char *input, const char *output);

#endif
