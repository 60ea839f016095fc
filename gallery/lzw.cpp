#include "gallery/lzw.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "frame/sds.h"
#include "platform/file_system.h"

namespace {

// The bit reader's position. There is one decode at a time; every decode
// starts from a freshly reset reader and resets it again when it ends, so no
// decode ever sees what another one left behind.
struct LzwBitReader {
    ByteInput *in;
    const unsigned char *next;  // next unread byte of the block
    const unsigned char *end;   // end of the bytes read into the block
    uint64_t bits;              // bits taken from the block, not yet used
    int count;                  // how many
    unsigned char block[kLzwBlock + 8];
};

LzwBitReader g_reader;

void ResetReader(ByteInput *in) {
    g_reader.in = in;
    g_reader.next = g_reader.end = g_reader.block;
    g_reader.bits = 0;
    g_reader.count = 0;
}

// Fills the block from the input; false at the end of the input.
bool NextBlock() {
    size_t got = g_reader.in ? g_reader.in->Read(g_reader.block, kLzwBlock) : 0;
    g_reader.next = g_reader.block;
    g_reader.end = g_reader.block + got;
    return got > 0;
}

// The next code of `width` bits, or -1 when the input has fewer bits left.
inline int ReadCode(int width) {
    LzwBitReader &r = g_reader;
    if (r.count < width) {
        if (r.end - r.next >= 8) {
            // take whole bytes while the 64-bit buffer has room for them
            while (r.count <= 56) {
                r.bits |= static_cast<uint64_t>(*r.next++) << r.count;
                r.count += 8;
            }
        } else {
            while (r.count < width) {
                if (r.next == r.end && !NextBlock())
                    return -1;
                r.bits |= static_cast<uint64_t>(*r.next++) << r.count;
                r.count += 8;
            }
        }
    }
    int code = static_cast<int>(r.bits & ((1u << width) - 1));
    r.bits >>= width;
    r.count -= width;
    return code;
}

struct LzwTables {
    uint16_t prefix[kLzwDictionary + 1];
    uint16_t length[kLzwDictionary + 1];
    unsigned char suffix[kLzwDictionary + 1];
    unsigned char first[kLzwDictionary + 1];
    unsigned char stack[kLzwDictionary + 1];
    unsigned char output[kLzwBlock];
};

// Writes the string of `code` backwards into dst[0..length[code]).
inline void SpellCode(const LzwTables &t, int code, unsigned char *dst) {
    for (int i = t.length[code] - 1; i > 0; --i) {
        dst[i] = t.suffix[code];
        code = t.prefix[code];
    }
    dst[0] = t.suffix[code];
}

class Decoder {
public:
    Decoder(LzwTables &t, ByteOutput &out, int64_t declared) : t_(t), out_(out), declared_(declared) {}

    // Emits `code`'s string, followed by `extra` when it is 0..255. False
    // when decoding must stop.
    bool Emit(int code, int extra) {
        int length = t_.length[code] + (extra >= 0 ? 1 : 0);
        if (total_ + length > declared_) {
            // never write past the declared length
            int64_t room = declared_ - total_;
            if (room > 0) {
                SpellCode(t_, code, t_.stack);
                if (extra >= 0)
                    t_.stack[length - 1] = static_cast<unsigned char>(extra);
                Put(t_.stack, static_cast<size_t>(room));
            }
            overflow_ = true;
            return false;
        }
        total_ += length;
        if (used_ + length <= static_cast<size_t>(kLzwBlock)) {
            unsigned char *dst = t_.output + used_;
            SpellCode(t_, code, dst);
            if (extra >= 0)
                dst[length - 1] = static_cast<unsigned char>(extra);
            used_ += static_cast<size_t>(length);
            if (used_ == kLzwBlock)
                return Flush();
            return true;
        }
        SpellCode(t_, code, t_.stack);
        if (extra >= 0)
            t_.stack[length - 1] = static_cast<unsigned char>(extra);
        return Put(t_.stack, static_cast<size_t>(length));
    }

    bool Flush() {
        if (used_ && !out_.Write(t_.output, used_))
            writeFailed_ = true;
        used_ = 0;
        return !writeFailed_;
    }

    int64_t total() const { return total_; }
    bool failed() const { return writeFailed_ || overflow_; }

private:
    bool Put(const unsigned char *p, size_t n) {
        while (n) {
            size_t take = kLzwBlock - used_;
            if (take > n)
                take = n;
            std::memcpy(t_.output + used_, p, take);
            used_ += take;
            p += take;
            n -= take;
            if (used_ == kLzwBlock && !Flush())
                return false;
        }
        return true;
    }

    LzwTables &t_;
    ByteOutput &out_;
    int64_t declared_;
    int64_t total_ = 0;
    size_t used_ = 0;
    bool writeFailed_ = false;
    bool overflow_ = false;
};

int Decode(int rootWidth, ByteInput &in, ByteOutput &out) {
    unsigned char head[15];
    if (!in.ReadExact(head, sizeof head) || std::memcmp(head, kCompressedSignature, 11) != 0)
        return kLzwBadSignature;
    int64_t declared = static_cast<int32_t>(static_cast<uint32_t>(head[11]) | (static_cast<uint32_t>(head[12]) << 8) |
                                            (static_cast<uint32_t>(head[13]) << 16) |
                                            (static_cast<uint32_t>(head[14]) << 24));
    if (rootWidth < 2 || rootWidth > 8)
        return kLzwLengthMismatch;

    std::unique_ptr<LzwTables> tables(new (std::nothrow) LzwTables);
    if (!tables)
        return kLzwNoMemory;
    LzwTables &t = *tables;
    const int clear = 1 << rootWidth;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        t.prefix[i] = 0;
        t.suffix[i] = t.first[i] = static_cast<unsigned char>(i);
        t.length[i] = 1;
    }

    Decoder decoder(t, out, declared);
    bool bad = false;
    if (in.Seek(kCompressedHeaderSize)) {
        int width = rootWidth + 1;
        int nextFree = clear + 1;
        int limit = 1 << width;
        int previous = -1;
        for (;;) {
            int code = ReadCode(width);
            if (code < 0 || code == end)
                break;
            if (code == clear) {
                width = rootWidth + 1;
                nextFree = clear + 1;
                limit = 1 << width;
                previous = -1;
                continue;
            }
            int firstByte;
            if (code < nextFree) {
                firstByte = t.first[code];
                if (!decoder.Emit(code, -1))
                    break;
            } else if (code == nextFree && previous >= 0) {
                // the previous string followed by its own first byte
                firstByte = t.first[previous];
                if (!decoder.Emit(previous, firstByte))
                    break;
            } else {
                bad = true;  // a code that names no string yet
                break;
            }
            if (nextFree < kLzwDictionary) {
                if (previous >= 0) {
                    t.prefix[nextFree] = static_cast<uint16_t>(previous);
                    t.length[nextFree] = static_cast<uint16_t>(t.length[previous] + 1);
                    t.first[nextFree] = t.first[previous];
                } else {
                    // the entry after a clear: it lands on the end code's
                    // number and is never looked up
                    t.prefix[nextFree] = 0;
                    t.length[nextFree] = 1;
                    t.first[nextFree] = static_cast<unsigned char>(firstByte);
                }
                t.suffix[nextFree] = static_cast<unsigned char>(firstByte);
                ++nextFree;
                if (nextFree == limit && width < kLzwMaxWidth) {
                    limit <<= 1;
                    ++width;
                }
            }
            previous = code;
        }
    }
    decoder.Flush();
    if (bad || decoder.failed() || decoder.total() != declared)
        return kLzwLengthMismatch;
    return kLzwOk;
}

}  // namespace

int LzwDecode(int rootWidth, ByteInput &in, ByteOutput &out) {
    ResetReader(&in);
    int result = Decode(rootWidth, in, out);
    ResetReader(nullptr);
    return result;
}

int DecompressFile(const char *input, const char *output) {
    if (!input || !output)
        return RTERROR;
    std::FILE *in = OpenHostFile(input, "rb");
    if (!in)
        return RTERROR;
    std::FILE *out = OpenHostFile(output, "wb");
    if (!out) {
        std::fclose(in);
        return RTERROR;
    }
    int result;
    {
        ByteInput reader(in);
        FileByteOutput writer(out);
        result = LzwDecode(8, reader, writer);
    }
    bool closed = std::fclose(out) == 0;
    std::fclose(in);
    return (result == kLzwOk && closed) ? RTNORM : RTERROR;
}
