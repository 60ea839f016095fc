// The text codec: code pages, UTF-8 and the drawing format's escapes, and a
// whole drawing's text between its file's encoding and the database's.
#include <gtest/gtest.h>

#include "database/drawing_text.h"
#include "database/text_codec.h"
#include "host/test_dxf_util.h"

using namespace torvel;

namespace {

// 圖層甲: Big5 (its second character's trail byte is 'h'), GBK, UTF-8.
const char kBig5Layer[] = "\xB9\xCF\xBC\x68\xA5\xD2";
const char kGbkLayer[] = "\x88\x44\x8C\xD3\xBC\xD7";
const char kUtf8Layer[] = "\xE5\x9C\x96\xE5\xB1\xA4\xE7\x94\xB2";
// 图层 (simplified: not in Big5): GBK, UTF-8.
const char kGbkSimplified[] = "\xCD\xBC\xB2\xE3";
const char kUtf8Simplified[] = "\xE5\x9B\xBE\xE5\xB1\x82";
// 許: Big5 with a backslash for its trail byte.
const char kBig5Xu[] = "\xB3\x5C";
// Recoded to UTF-8, this character's backslash trail byte must come out as part of the character
// and never start an escape.
const char kUtf8Xu[] = "\xE8\xA8\xB1";

// One RecodeText call: the text, the source and target code pages as integers (kUtf8Codepage for
// UTF-8), and the exact bytes expected.
struct RecodeCase {
    const char *what;
    std::string text;
    int from, to;
    std::string expected;
};

// Going by the rows: a character the target page lacks becomes a \U+ escape of its UTF-16 units,
// so a character outside the BMP needs two. Escapes in the input are decoded wherever the target
// can hold them, and lowercase hex is accepted. A \M+ escape decodes even from 1252. An escape cut
// short stays as text. MTEXT codes such as \P and \f pass through untouched. When source and
// target are the same page, only escapes that page can hold are turned into bytes.
TEST(TextCodec, RecodesBetweenCodePagesAndUtf8) {
    const RecodeCase cases[] = {
        {"ASCII stays", "LAYER 0", 950, kUtf8Codepage, "LAYER 0"},
        {"Big5 to UTF-8", kBig5Layer, 950, kUtf8Codepage, kUtf8Layer},
        {"UTF-8 to Big5", kUtf8Layer, kUtf8Codepage, 950, kBig5Layer},
        {"GBK to Big5", kGbkLayer, 936, 950, kBig5Layer},
        {"what Big5 lacks becomes escapes", kGbkSimplified, 936, 950, "\\U+56FE\\U+5C42"},
        {"Hangul to Big5", "\xED\x95\x9C", kUtf8Codepage, 950, "\\U+D55C"},
        {"escapes back to their characters", "\\U+56FE\\U+5C42", 950, kUtf8Codepage, kUtf8Simplified},
        {"escapes to GBK", "a\\U+56FE\\u+5c42b", 950, 936, std::string("a") + kGbkSimplified + "b"},
        {"multibyte escape (GBK)", "\\M+5CDBC", 1252, kUtf8Codepage, "\xE5\x9B\xBE"},
        {"Latin-1 in Big5 gets no look-alike", "caf\xC3\xA9", kUtf8Codepage, 950, "caf\\U+00E9"},
        {"Cyrillic 1251 to UTF-8", "\xCF\xF0\xE8", 1251, kUtf8Codepage, "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"surrogate pair escapes", "\\U+D83D\\U+DE00", 950, kUtf8Codepage, "\xF0\x9F\x98\x80"},
        {"outside the BMP into a code page", "\xF0\x9F\x98\x80", kUtf8Codepage, 950, "\\U+D83D\\U+DE00"},
        {"a trail byte 0x5C starts no escape", std::string(kBig5Xu) + "U+4E2D", 950, kUtf8Codepage,
         std::string(kUtf8Xu) + "U+4E2D"},
        {"same code page: escapes it holds decoded", std::string(kBig5Xu) + "\\U+4E2D\\U+D55C", 950, 950,
         std::string(kBig5Xu) + "\xA4\xA4\\U+D55C"},
        {"an incomplete escape is text", "\\U+4E2", 950, kUtf8Codepage, "\\U+4E2"},
        {"MTEXT codes untouched", "\\PLine\\fArial|b0;x", 1252, kUtf8Codepage, "\\PLine\\fArial|b0;x"},
    };
    for (const RecodeCase &c : cases) EXPECT_EQ(RecodeText(c.text, c.from, c.to), c.expected) << c.what;
}

TEST(TextCodec, BytesThatAreNoCharactersComeBackUnchanged) {
    // a lone lead byte at the end, bytes no code page or UTF-8 knows
    const std::pair<std::string, int> damaged[] = {
        {std::string("ab") + "\xA4", 950}, {"\xFF\xFEx", 950}, {"x\xFF\xC3", kUtf8Codepage}, {"\x81\x20", 936}};
    // Damaged text must come back byte for byte after going out to each of three encodings and
    // back, and recoding into its own page must leave it as it is.
    for (const auto &d : damaged) {
        for (int via : {950, 936, kUtf8Codepage}) {
            std::string there = RecodeText(d.first, d.second, via);
            EXPECT_EQ(RecodeText(there, via, d.second), d.first) << "via " << via;
        }
        EXPECT_EQ(RecodeText(d.first, d.second, d.second), d.first);
    }
}

// Each character is either stored in the page or carried as an escape, so every one, including a
// bare trailing backslash and a character outside the BMP, returns after a trip to each of five
// pages and back.
TEST(TextCodec, EveryCharacterSurvivesARoundTripThroughAnyCodePage) {
    std::string all = std::string(kUtf8Layer) + kUtf8Simplified + "\xED\x95\x9C caf\xC3\xA9 \xD0\x9F \xF0\x9F\x98\x80 \\";
    for (int cp : {950, 936, 949, 1251, 1252}) {
        std::string there = RecodeText(all, kUtf8Codepage, cp);
        EXPECT_EQ(RecodeText(there, cp, kUtf8Codepage), all) << cp;
    }
}

// Besides a full sentence, the rows cover a letter at the very end, which must not be lost while
// the converter waits for a mark. They also cover a letter followed by its mark, which stays a
// letter plus a separate mark instead of one composed character.
TEST(TextCodec, CodePagesWhoseConvertersCombineMarksLoseNoLetter) {
    // Công ty Xây Đà và Hà (1258) and שלום abc (1255): their converters hold
    // a letter back for a mark that may follow
    const RecodeCase cases[] = {
        {"Vietnamese", "C\xF4ng ty X\xE2y \xD0\xE0 v\xE0 H\xE0", 1258, kUtf8Codepage,
         "C\xC3\xB4ng ty X\xC3\xA2y \xC4\x90\xC3\xA0 v\xC3\xA0 H\xC3\xA0"},
        {"Vietnamese, a letter last", "\xF4", 1258, kUtf8Codepage, "\xC3\xB4"},
        {"Vietnamese, a letter and its mark", "a\xEC", 1258, kUtf8Codepage, "a\xCC\x81"},
        {"Hebrew", "\xF9\xEC\xE5\xED abc", 1255, kUtf8Codepage, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc"},
        {"Hebrew back", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", kUtf8Codepage, 1255, "\xF9\xEC\xE5\xED abc"},
        {"Vietnamese through Big5", "C\xF4ng ty", 1258, 950, "C\\U+00F4ng ty"},
    };
    for (const RecodeCase &c : cases) EXPECT_EQ(RecodeText(c.text, c.from, c.to), c.expected) << c.what;
}

// As the rows show, a byte that cannot stand alone is written as \U+DC followed by the byte's hex
// value (0xA4 becomes \U+DCA4). This happens only when the next byte could otherwise join it into
// a character. At the end of the text, or before a space, the raw byte stays. Escapes of control
// characters are left as escapes, not decoded.
TEST(TextCodec, ABytePageCannotDecodeNeverJoinsWhatFollows) {
    // 0xA4 starts a Big5 character with 'X' or a backslash after it: written
    // as its escape there, as the byte where nothing can join it
    const RecodeCase cases[] = {
        {"before a letter", "\xA4X", kUtf8Codepage, 950, "\\U+DCA4X"},
        {"before an escape", "\xA4\xED\x95\x9C", kUtf8Codepage, 950, "\\U+DCA4\\U+D55C"},
        {"at the end", "X\xA4", kUtf8Codepage, 950, "X\xA4"},
        {"before a space (no trail byte)", "\xA4 ", kUtf8Codepage, 950, "\xA4 "},
#ifndef _WIN32
        // (the system's own tables on Windows give these bytes characters)
        {"two bytes 1253 lacks that UTF-8 reads as one character", "\xD2\x81", 1253, kUtf8Codepage, "\\U+DCD2\x81"},
        {"a byte Big5 reads as a character alone", "\x80", 932, 950, "\\U+DC80"},
#endif
        {"an escape of a control character stays", "a\\U+000Ab\\U+0000", 1252, 950, "a\\U+000Ab\\U+0000"},
    };
    for (const RecodeCase &c : cases) EXPECT_EQ(RecodeText(c.text, c.from, c.to), c.expected) << c.what;
    // and back to the file's encoding: the same byte
    EXPECT_EQ(RecodeText("\\U+DCA4X", 950, kUtf8Codepage), "\xA4X");
}

// SplitText cuts into parts of at most 16 bytes, and never inside a two-byte character or an
// escape. Worked example: "a", three two-byte characters, the backslash-trail character and one
// more make 11 bytes. The 7-byte escape would push the first part to 18, so it starts the second
// part with "b", making parts of 11 and 8 bytes. Decoding each part must produce no \U+DC escape,
// which would mean a lone byte.
TEST(TextCodec, LongTextsAreCutBetweenCharacters) {
    // "a" then 中 (Big5 A4 A4) ...: a cut every 6 bytes would fall inside one
    std::string big5 = "a\xA4\xA4\xA4\xA4\xA4\xA4\xB3\x5C\xA4\xA4\\U+D55Cb";
    std::vector<std::string> parts = SplitText(big5, 950, 16);
    std::string joined;
    for (const std::string &p : parts) {
        EXPECT_LE(p.size(), 16u);
        EXPECT_EQ(RecodeText(p, 950, kUtf8Codepage).find("\\U+DC"), std::string::npos) << "a lone byte in a part";
        joined += p;
    }
    EXPECT_EQ(joined, big5);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], "\\U+D55Cb") << "an escape is not cut";
}

// Valid UTF-8 is converted to the page, with escapes for what the page lacks. Text that is not
// valid UTF-8 is taken as bytes already in the page, and plain ASCII is unchanged.
TEST(TextCodec, TypedLinesAreUtf8OrBytesOfTheCodePage) {
    EXPECT_EQ(TypedTextToCodepage(kUtf8Layer, 950), kBig5Layer);
    EXPECT_EQ(TypedTextToCodepage(kBig5Layer, 950), kBig5Layer) << "not UTF-8: taken as it is";
    EXPECT_EQ(TypedTextToCodepage(kUtf8Simplified, 950), "\\U+56FE\\U+5C42");
    EXPECT_EQ(TypedTextToCodepage(kUtf8Simplified, 936), kGbkSimplified);
    EXPECT_EQ(TypedTextToCodepage("-LAYER", 950), "-LAYER");
}

// Names are matched without regard to case and accept aliases (BIG5, GB2312, ASCII as 1252,
// MAC-ROMAN). An unknown name, an empty name or "ANSI_" with no number gives 0.
// DrawingNameOfCodepage writes the ANSI_ form.
TEST(TextCodec, DrawingCodePageNames) {
    const std::pair<const char *, int> names[] = {
        {"ANSI_936", 936}, {"ansi_1252", 1252}, {"ANSI_950", 950}, {"dos850", 850},   {"DOS932", 932},
        {"ASCII", 1252},   {"BIG5", 950},       {"GB2312", 936},   {"MAC-ROMAN", 10000}, {"ANSI_", 0},
        {"KLINGON", 0},    {"", 0}};
    for (const auto &n : names) EXPECT_EQ(CodepageOfDrawingName(n.first), n.second) << n.first;
    EXPECT_EQ(DrawingNameOfCodepage(936), "ANSI_936");
    EXPECT_TRUE(CodepageSupported(950));
    EXPECT_TRUE(CodepageSupported(kUtf8Codepage));
    EXPECT_FALSE(CodepageSupported(99999));
}

// Reads DXF text with the given header (version and code page) and a layer.
std::unique_ptr<Database> ReadWithLayer(const std::string &version, const std::string &codepage,
                                        const std::string &layer) {
    // $DWGCODEPAGE is written only when a name is given. The layer name appears as the LAYER
    // table's name, as the TEXT entity's layer (group 8) and as its text (group 1), so all three
    // are decoded on reading.
    std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n";
    if (!codepage.empty()) header += "9\n$DWGCODEPAGE\n3\n" + codepage + "\n";
    return dxf_test::ReadText(header + "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n" + layer +
                              "\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n" +
                              layer + "\n10\n0\n20\n0\n40\n1\n1\n" + layer + "\n0\nENDSEC\n0\nEOF\n");
}

// Every row expects the database to hold the Big5 bytes: UTF-8 files (AC1021, AC1032), GBK and
// Big5 files, files with no code page or an unknown one, and 1252 files carrying escapes. The test
// therefore relies on the database code page being 950.
TEST(DrawingText, FilesOfEveryEncodingAreReadIntoTheDatabaseCodePage) {
    struct Case {
        const char *version, *codepage;
        std::string layer;
    } cases[] = {{"AC1032", "ANSI_1252", kUtf8Layer},
                 {"AC1021", "", kUtf8Layer},
                 {"AC1015", "ANSI_936", kGbkLayer},
                 {"AC1015", "ANSI_950", kBig5Layer},
                 {"AC1015", "", kBig5Layer},
                 {"AC1015", "ANSI_1252", "\\U+5716\\U+5C64\\U+7532"},
                 {"AC1009", "ANSI_1252", "\\U+5716\\U+5C64\\U+7532"},
                 {"AC1015", "KLINGON", kBig5Layer}};
    for (const Case &c : cases) {
        auto db = ReadWithLayer(c.version, c.codepage, c.layer);
        ASSERT_TRUE(db) << c.version << " " << c.codepage;
        ObjectId layer = db->FindRecord("LAYER", kBig5Layer);
        EXPECT_NE(layer, 0u) << c.version << " " << c.codepage << ": the name as the plug-in types it";
        // the index folds ASCII letters only: the Big5 trail byte 'h' is no letter
        std::string folded = kBig5Layer;
        folded[3] = 'H';
        EXPECT_EQ(db->FindRecord("LAYER", folded), 0u);
        const DbObject *text = db->Get(db->FirstEntity());
        ASSERT_TRUE(text);
        EXPECT_EQ(GroupString(text->groups, 1), kBig5Layer);
        EXPECT_EQ(GroupString(text->groups, 8), kBig5Layer);
    }
}

// Writing recodes into the file's encoding: UTF-8 for AC1032, otherwise the header's page, with
// escapes for what that page lacks, such as a character held as \U+D55C. The searched strings show
// the writer pads group codes to three columns.
TEST(DrawingText, WritingPutsTextBackInTheFileEncoding) {
    struct Case {
        const char *version, *codepage;
        std::string layer;
    } cases[] = {{"AC1032", "ANSI_1252", kUtf8Layer},
                 {"AC1015", "ANSI_936", std::string(kGbkLayer) + kGbkSimplified},
                 {"AC1015", "ANSI_1252", "\\U+5716\\U+5C64\\U+7532"},
                 {"AC1015", "", std::string(kBig5Layer) + "\\U+D55C"}};
    for (const Case &c : cases) {
        auto db = ReadWithLayer(c.version, c.codepage, c.layer);
        ASSERT_TRUE(db);
        std::string out = dxf_test::WriteText(*db);
        EXPECT_NE(out.find("\n  2\n" + c.layer + "\n"), std::string::npos) << c.version << " " << c.codepage;
        EXPECT_NE(out.find("\n  1\n" + c.layer + "\n"), std::string::npos) << c.version << " " << c.codepage;
    }
}

// For AC1032 the header's code page is ignored and the file is UTF-8. For older versions the
// header decides, and a missing or unknown name falls back to DatabaseCodepage.
TEST(DrawingText, FileCodePageFollowsVersionAndHeader) {
    EXPECT_EQ(FileCodepageOf(*ReadWithLayer("AC1032", "ANSI_936", "0")), kUtf8Codepage);
    EXPECT_EQ(FileCodepageOf(*ReadWithLayer("AC1018", "ANSI_936", "0")), 936);
    EXPECT_EQ(FileCodepageOf(*ReadWithLayer("AC1018", "ANSI_1251", "0")), 1251);
    EXPECT_EQ(FileCodepageOf(*ReadWithLayer("AC1018", "", "0")), DatabaseCodepage());
    EXPECT_EQ(FileCodepageOf(*ReadWithLayer("AC1018", "KLINGON", "0")), DatabaseCodepage());
    // a drawing that named no code page keeps naming none: other programs
    // read it in their own, as they read the file it came from
    EXPECT_FALSE(ReadWithLayer("AC1018", "", "0")->HeaderVar("$DWGCODEPAGE"));
    // Reading a UTF-8 file adds no $DWGCODEPAGE either.
    EXPECT_FALSE(ReadWithLayer("AC1032", "", "0")->HeaderVar("$DWGCODEPAGE")) << "UTF-8 needs none";
    auto empty = Database::CreateEmpty();
    EXPECT_EQ(FileCodepageOf(*empty), DatabaseCodepage()) << "a new drawing is in the host's code page";
}

}  // namespace
