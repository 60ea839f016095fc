// Test and tool helper: writes slide files and slide libraries byte by byte,
// in either byte order, including records a reader must refuse.
#ifndef TOLLEX_TOOLS_SLIDE_WRITER_H
#define TOLLEX_TOOLS_SLIDE_WRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace slidewriter {

class SlideWriter {
public:
    SlideWriter(int xmax, int ymax, bool littleEndian = true, int level = 2) : little_(littleEndian) {
        static const unsigned char kId[17] = {0x41, 0x75, 0x74, 0x6F, 0x43, 0x41, 0x44, 0x20, 0x53,
                                              0x6C, 0x69, 0x64, 0x65, '\r', '\n', 0x1A, 0};
        bytes_.assign(reinterpret_cast<const char *>(kId), sizeof kId);
        Byte(0x56);  // type indicator
        Byte(level);
        Word(xmax);
        Word(ymax);
        // aspect ratio * 10,000,000, always little-endian; not used by readers
        uint32_t aspect = ymax ? static_cast<uint32_t>(10000000.0 * xmax / ymax) : 0;
        for (int i = 0; i < 4; ++i)
            Byte((aspect >> (8 * i)) & 0xFF);
        Word(0);       // hardware fill
        Word(0x1234);  // test number, in the slide's byte order
    }

    // A record word made of a type byte and a low byte.
    void Record(int type, int low) {
        if (little_) {
            Byte(low);
            Byte(type);
        } else {
            Byte(type);
            Byte(low);
        }
    }
    void Vector(int x1, int y1, int x2, int y2) {
        Word(x1);
        Word(y1);
        Word(x2);
        Word(y2);
    }
    void OffsetVector(int dx1, int dy1, int dx2, int dy2) {
        Record(0xFB, dx1 & 0xFF);
        Byte(dy1);
        Byte(dx2);
        Byte(dy2);
    }
    void CommonEndpoint(int dx, int dy) {
        Record(0xFE, dx & 0xFF);
        Byte(dy);
    }
    void Colour(int index) { Record(0xFF, index & 0xFF); }
    void Fill(int x, int y) {
        Record(0xFD, 0);
        Word(x);
        Word(y);
    }
    // A filled polygon: start record, the vertices, and an end record that a
    // reader skips.
    void Polygon(const std::vector<std::pair<int, int>> &vertices) {
        Fill(static_cast<int>(vertices.size()), -1);
        for (const auto &v : vertices)
            Fill(v.first, v.second);
        Fill(0, -1);
    }
    void End() { Record(0xFC, 0); }
    void Byte(int b) { bytes_ += static_cast<char>(b & 0xFF); }
    void Word(int v) {
        uint16_t w = static_cast<uint16_t>(v);
        if (little_) {
            Byte(w & 0xFF);
            Byte(w >> 8);
        } else {
            Byte(w >> 8);
            Byte(w & 0xFF);
        }
    }
    const std::string &Bytes() const { return bytes_; }

private:
    bool little_;
    std::string bytes_;
};

// A slide library: a 32-byte header, 36-byte directory entries (name
// NUL-padded, 32-bit little-endian offset), an empty entry, then the slides.
// Names are written as given (up to 32 bytes, the rest cut).
inline std::string SlideLibrary(const std::vector<std::pair<std::string, std::string>> &slides) {
    std::string header = "Tollex Slide Library 1.0\r\n\x1A";
    header.resize(32, '\0');
    std::string out = header;
    uint32_t offset = static_cast<uint32_t>(32 + 36 * (slides.size() + 1));
    for (const auto &s : slides) {
        std::string name = s.first.substr(0, 32);
        name.resize(32, '\0');
        out += name;
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((offset >> (8 * i)) & 0xFF);
        offset += static_cast<uint32_t>(s.second.size());
    }
    out += std::string(36, '\0');
    for (const auto &s : slides)
        out += s.second;
    return out;
}

}  // namespace slidewriter

#endif
