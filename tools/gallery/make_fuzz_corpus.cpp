// Writes the seed corpora of the Gallery fuzz harnesses into
// fuzz/corpus/<reader>/.
//
//   g++ -std=c++17 -I. tools/gallery/make_fuzz_corpus.cpp -o /tmp/make_fuzz_corpus
//   /tmp/make_fuzz_corpus fuzz/corpus
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/gallery/item_library_writer.h"
#include "tools/gallery/lzw_encoder.h"
#include "tools/gallery/preview_slides.h"
#include "tools/gallery/slide_writer.h"

namespace {

// Shared result of every Put: a failed write clears it, later writes still run, and main returns 1
// if any of them failed.
bool ok = true;

// The stream does not create folders, so each corpus subfolder under the root must already exist,
// or the write fails and ok turns false.
void Put(const std::string &dir, const std::string &name, const std::string &bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ok = ok && static_cast<bool>(out);
}

// The same record sequence is written in either byte order, so the two seeds hold the same
// drawing; after Polygon it writes a fill sequence by hand: the start record Fill(4, -1), three
// vertex records, then the closing Fill(0, -1).
std::string Mixed(bool little) {
    slidewriter::SlideWriter w(400, 200, little);
    w.Colour(0xF0);
    w.Vector(10, 20, 30, 40);
    w.OffsetVector(-5, 3, 7, -2);
    w.CommonEndpoint(4, -6);
    w.Colour(1);
    w.Polygon({{1, 2}, {300, 2}, {300, 150}});
    w.Fill(4, -1);
    w.Fill(1, 1);
    w.Fill(2, 1);
    w.Fill(2, 2);
    w.Fill(0, -1);
    w.End();
    return w.Bytes();
}

// Repeats "row N door window " with N cycling from 0 to 36, then cuts the result to exactly n
// bytes; Text(10) is "row 0 door", and n of 0 gives an empty string.
std::string Text(size_t n) {
    std::string s;
    for (int i = 0; s.size() < n; ++i)
        s += "row " + std::to_string(i % 37) + " door window ";
    return s.substr(0, n);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string slide = root + "/slide", library = root + "/slide_library", items = root + "/item_library",
                      lzw = root + "/lzw";

    Put(slide, "mixed_le.sld", Mixed(true));
    Put(slide, "mixed_be.sld", Mixed(false));
    for (const previewslides::Slide &s : previewslides::All())
        Put(slide, std::string(s.name) + ".sld", s.make());

    // member name length byte, the name, then the library
    std::string lib = slidewriter::SlideLibrary({{"DOOR", Mixed(true)}, {"WINDOW", Mixed(false)},
                                                 {std::string(32, 'L'), Mixed(true)}});
    // Each member seed is a name length byte, the name, then the same library; "door" and "Window"
    // differ in case from the stored "DOOR" and "WINDOW", the 32-letter name fills the whole
    // directory name field with no NUL, and "roof" names no entry.
    Put(library, "door.bin", std::string(1, '\x04') + "door" + lib);
    Put(library, "window.bin", std::string(1, '\x06') + "Window" + lib);
    Put(library, "long.bin", std::string(1, '\x20') + std::string(32, 'L') + lib);
    Put(library, "missing.bin", std::string(1, '\x04') + "roof" + lib);

    // The same three items, one of them with a one-byte name and body, go into every library kind
    // below.
    const std::vector<itemwriter::Item> set = {{"DOOR.BMP", Text(300)}, {"WALL.SLD", Mixed(true)}, {"A", "x"}};
    Put(items, "kind0.lib", itemwriter::Library(0, set));
    Put(items, "kind1.lib", itemwriter::Library(1, set));
    Put(items, "kind2.bmb", itemwriter::Library(2, set));
    // Combines the lower-case header with reversed data and noTerminator in one layout.
    itemwriter::Layout odd;
    odd.header = "no compressed library 1.0\r\n\x1A";
    odd.reverseData = true;
    odd.noTerminator = true;
    Put(items, "reversed.lib", itemwriter::Library(set, odd));

    Put(lzw, "empty.czf", lzwencoder::CompressedFile(""));
    Put(lzw, "run.czf", lzwencoder::CompressedFile(std::string(2000, 'a')));
    Put(lzw, "text.czf", lzwencoder::CompressedFile(Text(3000)));
    // Deterministic bytes, so a rebuilt seed matches the last one: i = 1 gives 7919 & 0xFF = 0xEF,
    // and i = 3 gives (23757 + 1) & 0xFF = 206.
    std::string noise;
    for (int i = 0; i < 3000; ++i)
        noise += static_cast<char>((i * 7919 + i / 3) & 0xFF);
    Put(lzw, "noise.czf", lzwencoder::CompressedFile(noise));
    lzwencoder::Options deferred;
    deferred.deferClear = true;
    // 6000 bytes, the noise twice, encoded with deferClear set.
    Put(lzw, "deferred.czf", lzwencoder::CompressedFile(noise + noise, deferred));
    lzwencoder::Options often;
    often.clearEvery = 7;
    Put(lzw, "clears.czf", lzwencoder::CompressedFile(Text(500), often));
    // Pairs 400 bytes of text with the number 100000 passed to CompressedFileDeclaring.
    Put(lzw, "short.czf", lzwencoder::CompressedFileDeclaring(Text(400), 100000));
    return ok ? 0 : 1;
}
