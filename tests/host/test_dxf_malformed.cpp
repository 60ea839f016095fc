// Damaged drawings: every one gives false and a message with a line number,
// never a crash, a hang or an unbounded allocation.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <streambuf>

#include "dxf/dxf_limits.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "host/test_dxf_util.h"

using namespace torvel;

namespace {

const std::string kHead = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";   // lines 1-10
const std::string kEnt = "0\nSECTION\n2\nENTITIES\n";                                     // lines 11-14

// One damaged input: a label printed on failure, the text given to the reader, and the number that
// must appear in the message as "line N:".
struct BadCase {
    const char *what;
    std::string text;
    int line;  // the line the message must name
};

// An endless stream of one character: a line without end.
class EndlessLine : public std::streambuf {
public:
    EndlessLine() { std::fill(buf_, buf_ + sizeof buf_, 'A'); }
    size_t served = 0;

protected:
    // Refills the same 4096 bytes on every call and never reports end of file. Each refill is
    // added to served, so the test can bound how much the reader pulled before giving up.
    int_type underflow() override {
        served += sizeof buf_;
        setg(buf_, buf_, buf_ + sizeof buf_);
        return traits_type::to_int_type(buf_[0]);
    }

private:
    char buf_[4096];
};

}  // namespace

TEST(DxfMalformed, EachCaseFailsWithItsLine) {
    const std::vector<BadCase> cases = {
        {"empty input", "", 1},
        {"not a drawing", "hello\nworld\n", 1},
        {"bad group code", kHead + kEnt + "0\nLINE\nx8\n0\n", 17},
        {"group code out of range", kHead + kEnt + "0\nLINE\n5000\n0\n", 17},
        {"bad real", kHead + kEnt + "0\nLINE\n8\n0\n10\n1.5e\n20\n0\n", 19},
        {"bad y coordinate", kHead + kEnt + "0\nLINE\n10\n1\n20\nnan\n", 19},
        {"bad integer", kHead + kEnt + "0\nCIRCLE\n62\nred\n", 17},
        {"bad binary data", kHead + kEnt + "0\nLINE\n310\nABZ0\n", 17},
        {"end of file after a code", kHead + kEnt + "0\nLINE\n8\n", 17},
        {"missing ENDSEC", kHead + kEnt + "0\nLINE\n8\n0\n", 18},
        {"section inside a section", kHead + kEnt + "0\nLINE\n8\n0\n0\nSECTION\n", 19},
        {"header without ENDSEC", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nSECTION\n", 9},
        {"section without a name", "0\nSECTION\n9\nHEADER\n", 3},
        {"no SECTION", "0\nLINE\n0\nEOF\n", 1},
        {"handle not hex", kHead + kEnt + "0\nLINE\n5\nXYZ\n0\nENDSEC\n", 15},
        {"handle over 64 bits", kHead + kEnt + "0\nLINE\n5\n10000000000000000\n0\nENDSEC\n", 15},
        {"zero handle", kHead + kEnt + "0\nLINE\n5\n0\n0\nENDSEC\n", 15},
        {"absurd handle seed", "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\nNOTHEX\n0\nENDSEC\n", 5},
        {"unclosed 102 block", kHead + kEnt + "0\nLINE\n102\n{ACAD_REACTORS\n330\n1\n0\nENDSEC\n", 17},
        {"102 end without start", kHead + kEnt + "0\nLINE\n8\n0\n102\n}\n0\nENDSEC\n", 19},
        {"vertex without polyline", kHead + kEnt + "0\nVERTEX\n8\n0\n0\nENDSEC\n", 15},
        {"table without ENDTAB",
         kHead + "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nA\n0\nENDSEC\n", 23},
        {"record of another table",
         kHead + "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLTYPE\n2\nA\n0\nENDTAB\n0\nENDSEC\n", 19},
        {"unknown table", kHead + "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nGADGET\n0\nENDTAB\n0\nENDSEC\n", 15},
        {"block without ENDBLK",
         kHead + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n8\n0\n0\nENDSEC\n", 23},
        {"block defined twice",
         kHead + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nENDBLK\n0\nBLOCK\n2\nB\n0\nENDBLK\n0\nENDSEC\n", 21},
    };
    for (const BadCase &c : cases) {
        std::string error;
        auto db = dxf_test::ReadText(c.text, &error);
        EXPECT_FALSE(db) << c.what;
        EXPECT_NE(error.find("line " + std::to_string(c.line) + ":"), std::string::npos)
            << c.what << ": \"" << error << "\"";
    }
}

// A line with no end must be refused as too long once it passes kMaxDxfLine. By then the reader
// must have pulled less than twice that limit from the source.
TEST(DxfMalformed, EndlessLineStopsEarly) {
    EndlessLine source;
    std::istream in(&source);
    Database db;
    std::string error;
    EXPECT_FALSE(ReadDxf(in, db, &error));
    EXPECT_NE(error.find("line 1:"), std::string::npos) << error;
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    EXPECT_LT(source.served, 2 * kMaxDxfLine);  // stopped at the line limit, not after a gigabyte

    // the same after some good lines: a giant value line
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + std::string(kMaxDxfLine + 10, 'x') + "\n";
    EXPECT_FALSE(dxf_test::ReadText(text, &error));
    EXPECT_NE(error.find("line 8:"), std::string::npos) << error;
}

// The sample drawing, written as text, is cut at roughly a hundred evenly spaced places and then
// damaged at random. The generator is seeded with a fixed value, so every run sees the same
// damage.
TEST(DxfMalformed, AnyPrefixOrDamageOfTheSampleIsHandled) {
    std::string error;
    auto db = LoadSampleDrawing(&error);
    ASSERT_TRUE(db) << error;
    const std::string text = dxf_test::WriteText(*db);
    // cut at many places: never a crash; a cut inside a section is an error
    for (size_t cut = 0; cut < text.size(); cut += text.size() / 97 + 1) {
        auto partial = dxf_test::ReadText(text.substr(0, cut), &error);
        // Some prefixes still read, so only refusals are checked, and each must carry a line
        // number.
        if (!partial) {
            EXPECT_NE(error.find("line "), std::string::npos) << cut;
        }
    }
    // damaged bytes anywhere: read or refused, never a crash
    std::mt19937 random(1234);
    for (int round = 0; round < 60; ++round) {
        std::string damaged = text;
        // Each round overwrites eight bytes. Each new byte is one of the twelve characters in the
        // literal: digits, newline, space, x, minus, dot, A, braces and carriage return. The
        // modulo stops before the literal's trailing NUL.
        for (int i = 0; i < 8; ++i) damaged[random() % damaged.size()] = char("0\n x-9.5A{}\r"[random() % 12]);
        auto read = dxf_test::ReadText(damaged, &error);
        // A damaged drawing that still reads must also write, so the writer runs on whatever the
        // reader let through.
        if (read) {
            dxf_test::WriteText(*read);
        } else {
            EXPECT_NE(error.find("line "), std::string::npos);
        }
    }
}
