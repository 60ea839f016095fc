// Test and tool helper: a GIF-style variable-width LZW encoder (codes packed
// from the least significant bit, clear code 2^root, end code 2^root + 1,
// widths root+1 .. 12), the compressed-file wrapper around its stream, and a
// GIF image wrapper for comparing with other decoders.
#ifndef TOLLEX_TOOLS_LZW_ENCODER_H
#define TOLLEX_TOOLS_LZW_ENCODER_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lzwencoder {

struct Options {
    int rootWidth = 8;
    // Send a clear code after this many codes (0: only when the dictionary
    // is full).
    int clearEvery = 0;
    // When the dictionary is full, go on with 12-bit codes and no new
    // entries instead of sending a clear code.
    bool deferClear = false;
    // Leave out the end code.
    bool noEndCode = false;
};

class BitWriter {
public:
    void Put(unsigned code, int width) {
        acc_ |= static_cast<uint64_t>(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            out_ += static_cast<char>(acc_ & 0xFF);
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    std::string Finish() {
        if (count_ > 0)
            out_ += static_cast<char>(acc_ & 0xFF);
        acc_ = 0;
        count_ = 0;
        return out_;
    }

private:
    uint64_t acc_ = 0;
    int count_ = 0;
    std::string out_;
};

// The code stream for `data` (every byte must be below 2^rootWidth).
inline std::string Encode(const std::string &data, const Options &options = Options()) {
    const int root = options.rootWidth;
    const int clear = 1 << root, end = clear + 1;
    const int symbols = 1 << root;
    std::vector<int16_t> child(static_cast<size_t>(4096) * symbols, -1);
    BitWriter bits;
    // The decoder's view: its next free code and width. Every code is sent
    // at the width the decoder will read it with.
    int decoderNext = 0, width = 0, limit = 0;
    int encoderNext = 0;
    int sinceClear = 0;
    auto reset = [&] {
        std::fill(child.begin(), child.end(), static_cast<int16_t>(-1));
        decoderNext = clear + 1;
        width = root + 1;
        limit = 1 << width;
        encoderNext = clear + 2;
        sinceClear = 0;
    };
    auto sendClear = [&] {
        bits.Put(static_cast<unsigned>(clear), width);
        reset();
    };
    auto sendCode = [&](int code) {
        bits.Put(static_cast<unsigned>(code), width);
        ++sinceClear;
        if (decoderNext < 4096) {
            ++decoderNext;
            if (decoderNext == limit && width < 12) {
                limit <<= 1;
                ++width;
            }
        }
    };
    reset();
    bits.Put(static_cast<unsigned>(clear), width);
    if (!data.empty()) {
        int prefix = static_cast<unsigned char>(data[0]);
        for (size_t i = 1; i < data.size(); ++i) {
            int c = static_cast<unsigned char>(data[i]);
            int16_t &next = child[static_cast<size_t>(prefix) * symbols + c];
            if (next >= 0) {
                prefix = next;
                continue;
            }
            sendCode(prefix);
            if (encoderNext < 4096) {
                next = static_cast<int16_t>(encoderNext++);
                if (options.clearEvery > 0 && sinceClear >= options.clearEvery)
                    sendClear();
            } else if (!options.deferClear) {
                sendClear();
            }
            prefix = c;
        }
        sendCode(prefix);
    }
    if (!options.noEndCode)
        bits.Put(static_cast<unsigned>(end), width);
    return bits.Finish();
}

// A compressed file: signature, declared length, 25 bytes, the stream.
inline std::string CompressedFile(const std::string &data, const Options &options = Options()) {
    std::string out = "CZFCOMPRESS";
    uint32_t length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((length >> (8 * i)) & 0xFF);
    out += std::string(25, '\0');
    return out + Encode(data, options);
}

// The same bytes with another declared length.
inline std::string CompressedFileDeclaring(const std::string &data, int32_t declared) {
    std::string out = CompressedFile(data);
    uint32_t d = static_cast<uint32_t>(declared);
    for (int i = 0; i < 4; ++i)
        out[11 + i] = static_cast<char>((d >> (8 * i)) & 0xFF);
    return out;
}

// A one-image GIF of width x height 8-bit pixels around an 8-bit-root code
// stream (split into sub-blocks of 255 bytes).
inline std::string GifImage(const std::string &stream, int width, int height) {
    std::string g = "GIF89a";
    auto u16 = [&](int v) {
        g += static_cast<char>(v & 0xFF);
        g += static_cast<char>((v >> 8) & 0xFF);
    };
    u16(width);
    u16(height);
    g += static_cast<char>(0xF7);  // global colour table of 256 entries
    g += '\0';
    g += '\0';
    for (int i = 0; i < 256; ++i)
        g += std::string(3, static_cast<char>(i));
    g += ',';
    u16(0);
    u16(0);
    u16(width);
    u16(height);
    g += '\0';
    g += static_cast<char>(8);  // root width
    for (size_t i = 0; i < stream.size(); i += 255) {
        size_t n = stream.size() - i < 255 ? stream.size() - i : 255;
        g += static_cast<char>(n);
        g.append(stream, i, n);
    }
    g += '\0';
    g += ';';
    return g;
}

}  // namespace lzwencoder

#endif
