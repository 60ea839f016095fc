// Code page conversion of the plug-in's texts and of file names, directly.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_convert.h"
#include "platform/traditional_probe.h"

TEST(TextConvert, GbkTextsForABig5HostTakeTraditionalFormsAndEscapeWhatBig5Lacks) {
    // a Linux build with OpenCC must really convert (its dictionaries found)
    if (std::string(ChineseConversionBackend()) == "OpenCC") {
        EXPECT_TRUE(SystemConvertsToTraditional());
    }
    struct Case {
        const char *gbk, *big5, *note;
        bool needsConverter;
    } cases[] = {
        // 选择要进行线型比例修改的实体: most of these simplified forms are not in Big5
        {"\xD1\xA1\xD4\xF1\xD2\xAA\xBD\xF8\xD0\xD0\xCF\xDF\xD0\xCD\xB1\xC8\xC0\xFD\xD0\xDE\xB8\xC4\xB5\xC4\xCA\xB5\xCC\xE5",
         "\xBF\xEF\xBE\xDC\xAD\x6E\xB6\x69\xA6\xE6\xBD\x75\xAB\xAC\xA4\xF1\xA8\xD2\xAD\xD7\xA7\xEF\xAA\xBA\xB9\xEA\xC5\xE9",
         "to 選擇要進行線型比例修改的實體", true},
        // Marvan图库 -> Marvan圖庫
        {"Marvan\xCD\xBC\xBF\xE2", "Marvan\xB9\xCF\xAE\x77", "title", true},
        // 酶 has no Big5 form at all: the host's escape
        {"x\xC3\xB8y", "x\\U+9176y", "no Big5 character", false},
        // ASCII keywords stay what the user types
        {"A B C", "A B C", "keywords", false},
        // a lead byte without its second byte stays the byte it is
        {"abc\xCD", "abc\xCD", "cut character", false},
        {"", "", "empty", false},
    };
    for (const Case &c : cases) {
        if (c.needsConverter && !SystemConvertsToTraditional()) continue;
        EXPECT_EQ(ConvertCodePage(c.gbk, kCodePageGbk936, kCodePageBig5), c.big5) << c.note;
        // a GBK host takes them unchanged
        EXPECT_EQ(ConvertCodePage(c.gbk, kCodePageGbk936, kCodePageGbk936), c.gbk) << c.note;
    }
}

TEST(TextConvert, NamesRoundTripBetweenUtf8AndTheHostsCodePage) {
    ASSERT_EQ(HostCodePage(), kCodePageBig5);  // torvel's default
    // 許功 (second bytes 0x5C) and 酶, which Big5 lacks
    const std::string utf8 = "/lib/\xE8\xA8\xB1\xE5\x8A\x9F/\xE9\x85\xB6.dwg";
    const std::string host = "/lib/\xB3\x5C\xA5\x5C/\\U+9176.dwg";
    EXPECT_EQ(Utf8NameToHost(utf8), host);
    EXPECT_EQ(HostNameToUtf8(host), utf8);
    // a character beyond U+FFFF travels as a pair of escapes: 𠀀
    EXPECT_EQ(Utf8NameToHost("\xF0\xA0\x80\x80"), "\\U+D840\\U+DC00");
    EXPECT_EQ(HostNameToUtf8("\\U+D840\\U+DC00"), "\xF0\xA0\x80\x80");
    // bytes that are no UTF-8 come back as they were
    EXPECT_EQ(Utf8NameToHost("a\xFF" "b"), "a\xFF" "b");
    EXPECT_EQ(HostNameToUtf8("C:\\Lib\\a.dwg"), "C:\\Lib\\a.dwg");
}
