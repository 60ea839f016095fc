/*
 * Writes PNG files without a compressor: EncodePng emits the signature, an IHDR chunk, one IDAT
 * chunk holding a zlib stream of stored deflate blocks over unfiltered RGB rows, and an empty
 * IEND. Chunk frames each one with its length and a CRC-32. WritePngFile puts those bytes on disk
 * and removes the file again when writing fails.
 */
#include "platform/ui/png.h"

#include <cstdint>
#include <cstdio>

namespace ui {

namespace {

// Table-driven reflected CRC-32, polynomial 0xEDB88320, with the table filled on the first call;
// `crc` lets a running checksum continue, with inversion on entry and exit.
uint32_t Crc32(const unsigned char *data, std::size_t size, uint32_t crc = 0) {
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
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::string &out, uint32_t v) {
    out += char((v >> 24) & 0xFF);
    out += char((v >> 16) & 0xFF);
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

// The length counts only the data; the CRC covers the 4-byte type and the data but not the length.
void Chunk(std::string &out, const char *type, const std::string &data) {
    Put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, Crc32(reinterpret_cast<const unsigned char *>(body.data()), body.size()));
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<Colour> &pixels) {
    // An empty result is how WritePngFile learns that the input was rejected.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) return "";
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    header += char(8);  // bits per channel
    header += char(2);  // truecolour
    header += char(0);  // deflate
    header += char(0);  // adaptive filtering (every row: none)
    header += char(0);  // not interlaced
    Chunk(out, "IHDR", header);

    // the raw image: a filter byte of 0 before every row
    std::string raw;
    // Each row is one filter byte plus 3 bytes per pixel.
    raw.reserve(std::size_t(height) * (std::size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += char(0);
        for (int x = 0; x < width; ++x) {
            Colour c = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            raw += char(RedOf(c));
            raw += char(GreenOf(c));
            raw += char(BlueOf(c));
        }
    }
    // zlib: header, stored deflate blocks of at most 65535 bytes, Adler-32
    std::string z = "\x78\x01";
    // Adler-32 of the uncompressed bytes, with a starting at 1; reducing modulo 65521 on every
    // byte keeps both sums small.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521u;
        b = (b + a) % 65521u;
    }
    std::size_t pos = 0;
    do {
        // Stored blocks hold at most 65535 bytes: 200000 raw bytes give three blocks of 65535 and
        // one of 3395, and only that last one is flagged final.
        std::size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        bool last = pos + n == raw.size();
        z += char(last ? 1 : 0);
        z += char(n & 0xFF);
        z += char((n >> 8) & 0xFF);
        // After the little-endian length comes its ones' complement, as stored blocks require.
        z += char(~n & 0xFF);
        z += char((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 closes the zlib stream big-endian, with b in the high half.
    Put32(z, (b << 16) | a);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", "");
    return out;
}

bool WritePngFile(const std::string &path, int width, int height, const std::vector<Colour> &pixels) {
    std::string bytes = EncodePng(width, height, pixels);
    if (bytes.empty()) return false;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked as well, since buffered bytes can fail to reach the file only there.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace ui
