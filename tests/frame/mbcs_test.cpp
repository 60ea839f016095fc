// Double-byte aware helpers. The byte strings are Big5 (and one GBK) text
// written as escapes, because this file is compiled as UTF-8:
//   \xa5\x5c  功  (trail byte is a backslash)
//   \xa9\x52  命  (trail byte is 'R')      \xa9\x72  another character, trail 'r'
//   \xa5\x4f  令  (trail byte is 'O')      \xa9\x7c  版 (trail byte is '|')
//   \x81\x5c  a GBK character whose trail byte is a backslash
#include <gtest/gtest.h>

#include <string>

#include "frame/mbcs.h"

TEST(Mbcs, NextStepsOverDoubleByteCharactersWhole) {
    const char text[] = "\xa5\x5c" "A" "\xa9\x52" "\x81\x5c" "z";
    const char *p = text;
    std::string lengths;
    while (*p) {
        const char *next = MbcsNext(p);
        lengths += std::to_string(next - p);
        p = next;
    }
    EXPECT_EQ("21221", lengths);
    EXPECT_EQ(p, MbcsNext(p));  // the end stays the end
    EXPECT_EQ(nullptr, MbcsNext(static_cast<const char *>(nullptr)));
}

TEST(Mbcs, LeadByteBeforeTheEndIsACharacterOfItsOwn) {
    const char text[] = "a\xa5";
    EXPECT_EQ(text + 1, MbcsNext(text));
    EXPECT_EQ(text + 2, MbcsNext(text + 1));  // never past the terminator
    EXPECT_EQ(1u, MbcsCharLength(text + 1));
    EXPECT_TRUE(MbcsEqualNoCase("A\xa5", text));
    EXPECT_LT(MbcsCompareNoCase("\xa5", "\xa5\x40"), 0);
    EXPECT_GT(MbcsCompareNoCase("\xa5\x40", "\xa5"), 0);
}

TEST(Mbcs, CaseInsensitiveComparisonFoldsOnlyAsciiLetters) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"Layer\xa9\x52", "LAYER\xa9\x52", 0},
        {"\xa9\x52", "\xa9\x72", -1},             // trail 'R' vs 'r': two different characters
        {"x\xa5\x4f", "X\xa5\x6f", -1},           // trail 'O' vs 'o'
        {"\xa5\x5c", "\xa5\x5c", 0},
        {"abc", "ABD", -1},
        {"B", "a", 1},
        {"", "", 0},
        {"", "a", -1},
        {"\xa9\x7c", "\xa9\x7c" "a", -1},
        {"\xe9", "\xc9", 1},                      // bytes above ASCII never fold
    };
    for (const Case &c : cases) {
        int result = MbcsCompareNoCase(c.a, c.b);
        int sign = (result > 0) - (result < 0);
        EXPECT_EQ(c.sign, sign) << c.a << " / " << c.b;
        EXPECT_EQ(-c.sign, (MbcsCompareNoCase(c.b, c.a) > 0) - (MbcsCompareNoCase(c.b, c.a) < 0));
        EXPECT_EQ(c.sign == 0, MbcsEqualNoCase(c.a, c.b));
        EXPECT_EQ(c.sign == 0, MbcsEqualNoCase(std::string(c.a), std::string(c.b)));
    }
    EXPECT_TRUE(MbcsEqualNoCase(nullptr, ""));
    EXPECT_FALSE(MbcsEqualNoCase(nullptr, "a"));
}

TEST(Mbcs, ComparisonWithLengthComparesWholeCharacters) {
    EXPECT_EQ(0, MbcsCompareNoCase("abcDEF", "ABCxyz", 3));
    EXPECT_NE(0, MbcsCompareNoCase("abcDEF", "ABCxyz", 4));
    EXPECT_EQ(0, MbcsCompareNoCase("ab", "AB", 10));  // shorter strings end the comparison
    EXPECT_NE(0, MbcsCompareNoCase("ab", "ABC", 10));
    // A limit that falls inside a double-byte character still compares it whole.
    EXPECT_NE(0, MbcsCompareNoCase("\xa9\x52", "\xa9\x72", 1));
    EXPECT_EQ(0, MbcsCompareNoCase("\xa9\x52x", "\xa9\x52y", 2));
    EXPECT_EQ(0, MbcsCompareNoCase("anything", "else", 0));
}

TEST(Mbcs, UpperCaseLeavesTrailBytesAlone) {
    char text[] = "a\xa9\x72" "b\xa5\x5c" "c\x81\x6a";
    EXPECT_EQ(text, MbcsUpper(text));
    EXPECT_EQ(std::string("A\xa9\x72" "B\xa5\x5c" "C\x81\x6a"), text);
    EXPECT_EQ(std::string("LAYER_\xa9\x72"), MbcsUpper(std::string("layer_\xa9\x72")));
    EXPECT_EQ(std::string(), MbcsUpper(std::string()));
    char lone[] = "a\xa5";
    EXPECT_EQ(std::string("A\xa5"), MbcsUpper(lone));
    EXPECT_EQ(nullptr, MbcsUpper(static_cast<char *>(nullptr)));
}

TEST(Mbcs, FindCharSkipsTrailBytes) {
    const char path[] = "c:\\lib\\\xa5\x5c" "\xa9\x52\\x\xa5\x5c";
    // The last real separator stands before "x", not inside the two 功.
    const char *last = MbcsFindLastChar(path, '\\');
    ASSERT_NE(nullptr, last);
    EXPECT_STREQ("\\x\xa5\x5c", last);
    const char *first = MbcsFindChar("\xa5\x5c" "ab\\", '\\');
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("\\", first);
    EXPECT_EQ(nullptr, MbcsFindChar("\xa5\x5c\x81\x5c", '\\'));
    EXPECT_EQ(nullptr, MbcsFindLastChar("\xa5\x5c", '\\'));
    EXPECT_EQ(nullptr, MbcsFindChar("\xa9\x52", 'R'));
    EXPECT_EQ(nullptr, MbcsFindChar(nullptr, 'a'));
}
