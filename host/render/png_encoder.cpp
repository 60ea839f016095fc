// PNG writing: 8-bit RGB rows (no row filter), compressed
// with deflate's fixed Huffman codes and matches of the previous bytes
// (runs of one colour and repeats of the row above), which is what pictures
// of drawings are made of: large plain areas and thin lines.
#include <cstdint>

#include "render/picture.h"

namespace torvel {

namespace {

// Computes the CRC from index `from` to the end. Chunk passes the offset of the chunk type, so the
// length field is left out, as PNG requires. The table is filled on the first call and reused
// after that.
uint32_t Crc32(const std::string &data, size_t from) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < data.size(); ++i) crc = table[(crc ^ uint8_t(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::string *out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out->push_back(char((v >> s) & 0xFF));
}

// Appends one chunk: the big-endian data length, the four-byte type, the data, then the CRC of
// type and data.
void Chunk(std::string *png, const char *type, const std::string &data) {
    Put32(png, uint32_t(data.size()));
    size_t start = png->size();
    png->append(type, 4);
    png->append(data);
    Put32(png, Crc32(*png, start));
}

// Packs bits into bytes starting at each byte's lowest bit, as deflate requires. Finish pads the
// last partial byte with zero bits and moves the bytes out.
class BitWriter {
public:
    void Bits(uint32_t value, int count) {   // least significant bit first
        for (int i = 0; i < count; ++i) {
            acc_ |= ((value >> i) & 1u) << n_;
            if (++n_ == 8) Flush();
        }
    }
    void Code(uint32_t code, int length) {   // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
    }
    std::string Finish() {
        if (n_) Flush();
        return std::move(out_);
    }

private:
    void Flush() {
        out_.push_back(char(acc_));
        acc_ = 0;
        n_ = 0;
    }
    std::string out_;
    uint32_t acc_ = 0;
    int n_ = 0;
};

// Emits deflate's fixed literal/length codes. For example, byte 65 is below 144 and goes out as
// the 8-bit code 0x30+65.
void Literal(BitWriter &w, int sym) {
    if (sym < 144) w.Code(0x30 + sym, 8);
    else if (sym < 256) w.Code(0x190 + sym - 144, 9);
    else if (sym < 280) w.Code(sym - 256, 7);
    else w.Code(0xC0 + sym - 280, 8);
}

void Length(BitWriter &w, int len) {   // 3..258
    static const int base[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                               35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    // Searches down from the last base for the largest base not above len. A len of 20 stops at
    // base 19, index 12, so it sends symbol 269 and 2 extra bits holding 1.
    int i = 28;
    while (base[i] > len) --i;
    Literal(w, 257 + i);
    w.Bits(uint32_t(len - base[i]), extra[i]);
}

void Distance(BitWriter &w, uint32_t dist) {   // 1..32768
    static const uint32_t base[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    // Under the fixed codes, distance codes are plain 5-bit numbers. A width of 1600 gives
    // rowBytes 4801, which picks base 4097, code 24 and 11 extra bits holding 704.
    int i = 29;
    while (base[i] > dist) --i;
    w.Code(uint32_t(i), 5);
    w.Bits(dist - base[i], i < 4 ? 0 : i / 2 - 1);
}

// Deflate with matches at two distances: the previous pixel (3 bytes back)
// and the row above.
std::string Deflate(const std::string &data, size_t rowBytes) {
    BitWriter w;
    w.Bits(1, 1);   // the last block
    w.Bits(1, 2);   // fixed Huffman codes
    size_t i = 0, n = data.size();
    while (i < n) {
        size_t bestLen = 0, bestDist = 0;
        // Only two distances are tried, greedily. On equal lengths the pixel-back match wins,
        // since only a longer match replaces it. A copy may overlap the bytes it produces, so a
        // run of one colour grows to 258 bytes from a three-byte start.
        for (size_t dist : {size_t(3), rowBytes}) {
            // Distances reaching before the start or beyond the 32768-byte window are skipped, so
            // rows wider than that are compressed only by pixel runs.
            if (dist == 0 || dist > 32768 || dist > i) continue;
            size_t len = 0;
            while (len < 258 && i + len < n && data[i + len] == data[i + len - dist]) ++len;
            if (len > bestLen) bestLen = len, bestDist = dist;
        }
        if (bestLen >= 3) {
            Length(w, int(bestLen));
            Distance(w, uint32_t(bestDist));
            i += bestLen;
        } else {
            Literal(w, uint8_t(data[i]));
            ++i;
        }
    }
    Literal(w, 256);
    return w.Finish();
}

}  // namespace

std::string EncodeRgbPng(int width, int height, const std::vector<uint32_t> &pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return "";
    // Each row starts with a zero filter byte, so the same place in the row above lies exactly
    // rowBytes back.
    size_t rowBytes = 1 + size_t(width) * 3;
    std::string raw;
    raw.reserve(rowBytes * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // no filter
        for (int x = 0; x < width; ++x) {
            uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
            raw.push_back(char((c >> 16) & 0xFF));
            raw.push_back(char((c >> 8) & 0xFF));
            raw.push_back(char(c & 0xFF));
        }
    }
    std::string z;
    z.push_back(char(0x78));
    z.push_back(char(0x01));
    z += Deflate(raw, rowBytes);
    // Computes the Adler-32 of the uncompressed rows. It is sent big-endian after the deflate data
    // and ends the zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(&z, (b << 16) | a);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    Put32(&ihdr, uint32_t(width));
    Put32(&ihdr, uint32_t(height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);   // 8-bit RGB, no interlace
    Chunk(&png, "IHDR", ihdr);
    Chunk(&png, "IDAT", z);
    Chunk(&png, "IEND", "");
    return png;
}

}  // namespace torvel
