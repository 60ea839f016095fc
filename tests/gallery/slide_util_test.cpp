/*
 * Tests the colour-index conversion to separate RGB values and to a packed value, extension
 * matching, blank trimming by option letters, and case-folding comparison. Each test feeds literal
 * inputs and checks exact outputs, with no files and no shared state.
 */
#include <gtest/gtest.h>

#include "gallery/slide_util.h"

namespace {

// One expected conversion: the index and its red, green and blue values.
struct AciCase {
    int index, r, g, b;
};

TEST(AciToRgb, BasicGreysAndHues) {
    const AciCase cases[] = {
        {0, 0, 0, 0},       {1, 255, 0, 0},     {2, 255, 255, 0},   {3, 0, 255, 0},     {4, 0, 255, 255},
        {5, 0, 0, 255},     {6, 255, 0, 255},   {7, 255, 255, 255}, {9, 255, 255, 255}, {250, 84, 84, 84},
        {252, 152, 152, 152}, {253, 187, 187, 187}, {255, 255, 255, 255},
        {10, 255, 0, 0},    {11, 255, 128, 128}, {20, 255, 64, 0},  {40, 255, 191, 0},  {50, 255, 255, 0},
        {130, 0, 255, 255}, {150, 0, 128, 255}, {240, 255, 0, 64},  {242, 166, 0, 41},  {245, 128, 64, 80},
        {249, 38, 19, 24},
    };
    for (const AciCase &c : cases) {
        // The components start at -1, so one the call leaves unwritten fails the check.
        int r = -1, g = -1, b = -1;
        AciToRgb(c.index, &r, &g, &b);
        EXPECT_EQ(r, c.r) << "index " << c.index;
        EXPECT_EQ(g, c.g) << "index " << c.index;
        EXPECT_EQ(b, c.b) << "index " << c.index;
    }
    // The packed value holds red in its low byte, so index 5, blue 255, becomes 0xFF0000.
    EXPECT_EQ(AciToColorRef(5), 0xFF0000UL);  // blue sits in the high byte
}

TEST(AciToRgb, OutOfRangeIsBlack) {
    int r, g, b;
    // Indices above 255 and below 0 both give black.
    AciToRgb(256, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
    AciToRgb(-1, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
}

TEST(HasExtension, IgnoresCaseDotAndBlanks) {
    EXPECT_TRUE(HasExtension("plan.SLD", "sld"));
    EXPECT_TRUE(HasExtension("plan.sld", ".SLD"));
    EXPECT_TRUE(HasExtension("plan. s ld ", " . sld"));
    EXPECT_FALSE(HasExtension("plan.sldx", "sld"));
    EXPECT_FALSE(HasExtension("plan", "sld"));
    // the dot must follow the last folder separator
    EXPECT_FALSE(HasExtension("c:\\lib.sld\\plan", "sld"));
    EXPECT_FALSE(HasExtension("/lib.sld/plan", "sld"));
    EXPECT_TRUE(HasExtension("c:\\lib\\plan.sld", "sld"));
}

TEST(HasExtension, BackslashInsideDoubleByteCharacterIsNoSeparator) {
    // 0xA5 0x5C is one Big5 character whose trail byte is a backslash.
    EXPECT_TRUE(HasExtension("a.sld\xA5\x5C", "sld\xA5\x5C"));
    EXPECT_FALSE(HasExtension("a.sld\\b", "sld\\b"));
}

TEST(TrimBlanks, ByOptionLetters) {
    const std::string text = "  a b \t c  ";
    // The letters choose what is removed: b the leading blanks, e the trailing ones (E works too,
    // so case is ignored), m the inner blanks, tabs included. An empty option string changes
    // nothing.
    EXPECT_EQ(TrimBlanks(text, "b"), "a b \t c  ");
    EXPECT_EQ(TrimBlanks(text, "E"), "  a b \t c");
    EXPECT_EQ(TrimBlanks(text, "m"), "  abc  ");
    EXPECT_EQ(TrimBlanks(text, "bme"), "abc");
    EXPECT_EQ(TrimBlanks(text, ""), text);
    EXPECT_EQ(TrimBlanks("   ", "b"), "");
}

TEST(EqualNoCase, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualNoCase("Door", 4, "dOOR", 4));
    // a trail byte that looks like a letter is compared exactly
    EXPECT_FALSE(EqualNoCase("\xA4\x41", 2, "\xA4\x61", 2));
    EXPECT_FALSE(EqualNoCase("door", 4, "doors", 5));
}

}  // namespace
