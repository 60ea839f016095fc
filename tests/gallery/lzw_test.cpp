/*
 * Tests LzwDecode, a variable-width LZW decoder that reads a ByteInput and writes to a ByteOutput,
 * and DecompressFile, which applies it to files. A compressed file is the "CZFCOMPRESS" signature,
 * a four-byte little-endian declared length, zero padding up to byte 40, and then the code stream.
 * The lzwencoder tool builds whole files, and HandMade lays down single codes so that malformed
 * streams can be made. With root width 8, code 256 clears the dictionary, 257 ends the stream and
 * 258 is the first free code. Any stream that does not end at exactly the declared length gives
 * kLzwLengthMismatch, keeping what was already written.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/sds.h"
#include "gallery/lzw.h"
#include "gallery_files.h"
#include "tools/gallery/lzw_encoder.h"

namespace {

// Collects every byte written and never fails, so any error status comes from the decoder.
class StringOutput : public ByteOutput {
public:
    bool Write(const void *data, size_t size) override {
        bytes.append(static_cast<const char *>(data), size);
        return true;
    }
    std::string bytes;
};

// The output is copied even when decoding fails, so tests can check how much was written before
// the decoder stopped.
int Decode(const std::string &file, std::string *out, int root = 8) {
    ByteInput in(file.data(), file.size());
    StringOutput sink;
    int result = LzwDecode(root, in, sink);
    *out = sink.bytes;
    return result;
}

// A compressed file around a stream built code by code.
std::string HandMade(const std::string &declared, std::initializer_list<std::pair<int, int>> codes) {
    lzwencoder::BitWriter bits;
    for (const auto &c : codes)
        bits.Put(static_cast<unsigned>(c.first), c.second);
    // The declared length goes into the header low byte first, right after the 11-byte signature.
    uint32_t n = static_cast<uint32_t>(declared.size());
    std::string out = "CZFCOMPRESS";
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((n >> (8 * i)) & 0xFF);
    // 11 + 4 + 25 = 40 bytes of header, so the code stream starts at byte 40.
    return out + std::string(25, '\0') + bits.Finish();
}

TEST(LzwDecodeTest, RoundTrips) {
    struct Case {
        const char *what;
        std::string data;
        lzwencoder::Options options;
    };
    // clearEvery forces a clear code every 5 codes. deferClear lets the dictionary fill and
    // carries on with no clear code, which the last case uses.
    lzwencoder::Options everyFew;
    everyFew.clearEvery = 5;
    lzwencoder::Options deferred;
    deferred.deferClear = true;
    std::string text;
    // The 977 line variants repeat until the text reaches 200000 bytes, which builds long matches
    // and widens codes up to 12 bits.
    for (int i = 0; text.size() < 200000; ++i)
        text += "line " + std::to_string(i % 977) + " of a drawing library index\r\n";
    const Case cases[] = {
        {"empty", "", {}},
        {"one byte", "x", {}},
        {"a run of one byte (codes equal to the next free code)", std::string(100000, 'a'), {}},
        {"random bytes (many clear codes)", galleryfiles::RandomBytes(300000, 1), {}},
        {"text (widths up to 12 bits)", text, {}},
        {"small alphabet", galleryfiles::RandomBytes(100000, 2, 3), {}},
        {"clear every 5 codes", galleryfiles::RandomBytes(3000, 3, 4), everyFew},
        {"full dictionary without clear", galleryfiles::RandomBytes(200000, 4, 16), deferred},
    };
    for (const Case &c : cases) {
        std::string out;
        EXPECT_EQ(Decode(lzwencoder::CompressedFile(c.data, c.options), &out), kLzwOk) << c.what;
        EXPECT_TRUE(out == c.data) << c.what;
    }
}

TEST(LzwDecodeTest, OtherRootWidths) {
    lzwencoder::Options four;
    four.rootWidth = 4;
    std::string data = galleryfiles::RandomBytes(50000, 5, 16);
    std::string out;
    EXPECT_EQ(Decode(lzwencoder::CompressedFile(data, four), &out, 4), kLzwOk);
    EXPECT_TRUE(out == data);
    // The same 4-bit stream decoded with root width 9 gives a length mismatch.
    EXPECT_EQ(Decode(lzwencoder::CompressedFile(data, four), &out, 9), kLzwLengthMismatch);
}

// Worked: after clear and 'a', the next free code is 258. A code equal to it means the previous
// string plus its own first character, "a" + "a". The output is "a" + "aa" = "aaa", the declared
// length, and then 257 ends the stream.
TEST(LzwDecodeTest, CodeEqualToNextFree) {
    // clear, 'a', then 258 before it exists: "a" + "aa"
    std::string out;
    EXPECT_EQ(Decode(HandMade("aaa", {{256, 9}, {'a', 9}, {258, 9}, {257, 9}}), &out), kLzwOk);
    EXPECT_EQ(out, "aaa");
}

// After clear, 'a' and 'b', code 258 holds "ab" and 259 is next free, so 300 is invalid and
// decoding stops after "ab". Code 258 straight after a clear has no previous string, so nothing is
// written. An early end, a missing end or an extra 'c' past the declared 2 bytes all stop at "ab".
// A header with no stream writes nothing.
TEST(LzwDecodeTest, MalformedStreamsEndWithCodeTwo) {
    struct Case {
        const char *what;
        std::string file;
        std::string expected;  // what was written before the decode stopped
    };
    const Case cases[] = {
        {"code above the next free code", HandMade("ab??", {{256, 9}, {'a', 9}, {'b', 9}, {300, 9}, {257, 9}}), "ab"},
        {"first code refers to a previous string that does not exist",
         HandMade("??", {{256, 9}, {258, 9}, {257, 9}}), ""},
        {"stream ends before the declared length", HandMade("abcd", {{256, 9}, {'a', 9}, {'b', 9}, {257, 9}}), "ab"},
        {"stream without an end code, too short", HandMade("abc", {{256, 9}, {'a', 9}, {'b', 9}}), "ab"},
        {"more data than declared", HandMade("ab", {{256, 9}, {'a', 9}, {'b', 9}, {'c', 9}, {257, 9}}), "ab"},
        {"nothing after the header", std::string("CZFCOMPRESS\x05\0\0\0", 15), ""},
    };
    for (const Case &c : cases) {
        std::string out;
        EXPECT_EQ(Decode(c.file, &out), kLzwLengthMismatch) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// Output never goes past the declared length. A huge declaration gets all 20000 bytes and a
// mismatch, 12345 cuts the output to exactly that length, and a declared -1 writes nothing at all.
TEST(LzwDecodeTest, DeclaredLengthIsNeverExceeded) {
    std::string data = galleryfiles::RandomBytes(20000, 6);
    std::string out;
    EXPECT_EQ(Decode(lzwencoder::CompressedFileDeclaring(data, 0x7FFFFFFF), &out), kLzwLengthMismatch);
    EXPECT_TRUE(out == data);
    EXPECT_EQ(Decode(lzwencoder::CompressedFileDeclaring(data, -1), &out), kLzwLengthMismatch);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Decode(lzwencoder::CompressedFileDeclaring(data, 12345), &out), kLzwLengthMismatch);
    EXPECT_TRUE(out == data.substr(0, 12345));
}

// A signature that differs only in case is rejected, and so is a file shorter than the signature.
TEST(LzwDecodeTest, SignatureIsComparedExactly) {
    std::string file = lzwencoder::CompressedFile("hello");
    std::string out;
    file[0] = 'c';
    EXPECT_EQ(Decode(file, &out), kLzwBadSignature);
    EXPECT_EQ(Decode("CZFCOMP", &out), kLzwBadSignature);
}

TEST(LzwDecodeTest, NoDecodeSeesAnotherOnesLeftovers) {
    // The first decode stops in the middle of a block with bits still
    // buffered; the second must start from its own byte 40.
    std::string big = galleryfiles::RandomBytes(100000, 7);
    std::string out;
    EXPECT_EQ(Decode(lzwencoder::CompressedFileDeclaring(big, 500), &out), kLzwLengthMismatch);
    std::string small = "the second stream";
    // The exact output of the small stream shows that no bits or dictionary from the stopped
    // decode carried over.
    EXPECT_EQ(Decode(lzwencoder::CompressedFile(small), &out), kLzwOk);
    EXPECT_EQ(out, small);
}

// DecompressFile returns RTNORM only for a full decode. A declared 70001 bytes gives RTERROR, but
// the output still holds the 70000 bytes decoded. A missing input creates no output file, and an
// output in a missing folder gives RTERROR.
TEST(DecompressFileTest, FilesInAndOut) {
    galleryfiles::ScratchDir dir;
    std::string data = galleryfiles::RandomBytes(70000, 8, 40);
    galleryfiles::WriteFile(dir.File("in.czf"), lzwencoder::CompressedFile(data));
    EXPECT_EQ(DecompressFile(dir.File("in.czf").c_str(), dir.File("out").c_str()), RTNORM);
    EXPECT_TRUE(galleryfiles::ReadFile(dir.File("out")) == data);

    galleryfiles::WriteFile(dir.File("short.czf"), lzwencoder::CompressedFileDeclaring(data, 70001));
    EXPECT_EQ(DecompressFile(dir.File("short.czf").c_str(), dir.File("out").c_str()), RTERROR);
    EXPECT_EQ(galleryfiles::ReadFile(dir.File("out")).size(), data.size());

    EXPECT_EQ(DecompressFile(dir.File("missing").c_str(), dir.File("out2").c_str()), RTERROR);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out2")));
    EXPECT_EQ(DecompressFile(dir.File("in.czf").c_str(), dir.File("no/such/folder/out").c_str()), RTERROR);
}

}  // namespace
