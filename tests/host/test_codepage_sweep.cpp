// Every byte of every code page a drawing may name, through a load and a
// save: generated drawings of 784 texts each (every byte alone, every byte
// before an escape and at the end of a text, random pairs of bytes).
#include <gtest/gtest.h>

#include <random>

#include "database/drawing_text.h"
#include "database/text_codec.h"
#include "host/test_dxf_util.h"

using namespace torvel;

namespace {

struct Sweep {
    const char *name;   // the drawing's $DWGCODEPAGE
    int codepage;
};

const Sweep kSweeps[] = {
    {"ANSI_874", 874},   {"ANSI_1250", 1250}, {"ANSI_1251", 1251}, {"ANSI_1252", 1252}, {"ANSI_1253", 1253},
    {"ANSI_1254", 1254}, {"ANSI_1255", 1255}, {"ANSI_1256", 1256}, {"ANSI_1257", 1257}, {"ANSI_1258", 1258},
    {"ANSI_932", 932},   {"ANSI_936", 936},   {"ANSI_949", 949},   {"ANSI_950", 950},   {"ANSI_1361", 1361},
    {"DOS437", 437},     {"DOS850", 850},     {"DOS852", 852},     {"DOS855", 855},     {"DOS857", 857},
    {"DOS860", 860},     {"DOS861", 861},     {"DOS863", 863},     {"DOS864", 864},     {"DOS865", 865},
    {"DOS866", 866},     {"DOS869", 869},     {"UTF-8", kUtf8Codepage},
};

std::vector<std::string> SweepTexts(unsigned seed) {
    std::vector<std::string> texts;
    for (int b = 0x80; b <= 0xFF; ++b) texts.push_back(std::string("X") + char(b) + "Y");
    for (int b = 0x80; b <= 0xFF; ++b) texts.push_back(std::string("A") + char(b) + "\\U+D55C\\U+AD6D");
    for (int b = 0x80; b <= 0xFF; ++b) texts.push_back(std::string("Z ") + char(b));
    std::mt19937 random(seed);
    while (texts.size() < 784) {
        std::string t = "P";
        for (int k = 0; k < 3; ++k) {
            t += char(0x80 + random() % 0x80);
            t += char(random() % 3 == 0 ? 0x40 + random() % 0x40 : 0x80 + random() % 0x80);
        }
        texts.push_back(t + "\\U+00B0" + char(0x80 + random() % 0x80));
    }
    return texts;
}

std::string SweepDrawing(const Sweep &s, const std::vector<std::string> &texts) {
    bool utf8 = s.codepage == kUtf8Codepage;
    std::string dxf = std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + (utf8 ? "AC1032" : "AC1015") +
                      "\n9\n$DWGCODEPAGE\n3\n" + (utf8 ? "ANSI_1252" : s.name) + "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const std::string &t : texts) dxf += "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + t + "\n";
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

// The values of the saved TEXTs' 1 groups, in order.
std::vector<std::string> SavedTexts(const std::string &dxf) {
    std::vector<std::string> out;
    bool inText = false;
    for (size_t at = 0; at < dxf.size();) {
        size_t e1 = dxf.find('\n', at), e2 = e1 == std::string::npos ? e1 : dxf.find('\n', e1 + 1);
        if (e2 == std::string::npos) break;
        std::string code = dxf.substr(at, e1 - at), value = dxf.substr(e1 + 1, e2 - e1 - 1);
        code.erase(0, code.find_first_not_of(' '));
        if (code == "0") inText = value == "TEXT";
        else if (inText && code == "1") out.push_back(value);
        at = e2 + 1;
    }
    return out;
}

std::string Hex(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        char b[4];
        std::snprintf(b, sizeof b, c >= 0x80 ? "%02X " : "%c", c);
        out += b;
    }
    return out;
}

TEST(CodepageSweep, EveryByteOfEveryCodePageThroughALoadAndASave) {
    for (const Sweep &s : kSweeps) {
        if (!CodepageSupported(s.codepage)) {
            std::printf("[   NOTE   ] code page %d cannot be converted here\n", s.codepage);
            continue;
        }
        std::vector<std::string> texts = SweepTexts(unsigned(s.codepage));
        auto db = dxf_test::ReadText(SweepDrawing(s, texts));
        ASSERT_TRUE(db) << s.name;
        // no command touched them: every text as it came
        std::vector<std::string> saved = SavedTexts(dxf_test::WriteText(*db));
        ASSERT_EQ(saved.size(), texts.size()) << s.name;
        int changed = 0;
        for (size_t i = 0; i < texts.size(); ++i)
            if (saved[i] != texts[i] && ++changed <= 3)
                ADD_FAILURE() << s.name << " text " << i << " changed: " << Hex(texts[i]) << " became " << Hex(saved[i]);
        EXPECT_EQ(changed, 0) << s.name;

        // every text written anew, as after an edit: the same characters, and
        // each byte that is no character the same byte once more
        db->fileTexts = nullptr;
        std::string again = dxf_test::WriteText(*db);
        saved = SavedTexts(again);
        ASSERT_EQ(saved.size(), texts.size()) << s.name;
        changed = 0;
        for (size_t i = 0; i < texts.size(); ++i)
            if (TextToUnicode(saved[i], s.codepage) != TextToUnicode(texts[i], s.codepage) && ++changed <= 3)
                ADD_FAILURE() << s.name << " text " << i << " written anew changed its characters: " << Hex(texts[i])
                              << " became " << Hex(saved[i]);
        EXPECT_EQ(changed, 0) << s.name;
        // and that file reads back into the same database text
        auto reread = dxf_test::ReadText(again);
        ASSERT_TRUE(reread);
        EXPECT_EQ(dxf_test::CompareDrawings(*db, *reread), "") << s.name;
    }
}

}  // namespace
