// Wildcard patterns. Double-byte text is written as escapes (Big5 bytes,
// this file is UTF-8):
//   \xa4\x40  one character whose trail byte is '@'
//   \xa5\x5b  trail byte '['        \xa6\x60  trail byte '`'
//   \xa4\x2a  lead byte + '*' (not valid Big5, but still one character)
#include <gtest/gtest.h>

#include <string>

#include "api/wildcard.h"

using torvel::WcMatch;

namespace {

// One row of the table: the text, the pattern, and whether WcMatch should accept the text.
struct WcCase {
    const char *text;
    const char *pattern;
    bool match;
};

// The rows pin down these rules. Letters match case-insensitively. A leading ~ negates the whole
// pattern, but a ~ elsewhere is literal. A ` makes the next character literal. A comma separates
// alternatives. A set with no closing ] is matched as literal text. A reversed range such as [c-a]
// still matches b. A ] placed first in a set is a member. ? and . each consume a whole double-byte
// character, and a lead byte left alone at the end of the text counts as one character.
const WcCase kCases[] = {
    // literals, case
    {"LINE", "line", true},
    {"line", "LINE", true},
    {"lines", "line", false},
    {"", "", true},
    {"a", "", false},
    // single-character classes
    {"a1", "a#", true},
    {"ab", "a#", false},
    {"ab", "a@", true},
    {"a1", "a@", false},
    {"a-b", "a.b", true},
    {"a b", "a.b", true},
    {"a1b", "a.b", false},
    {"aXb", "a.b", false},
    {"abc", "a?c", true},
    {"ac", "a?c", false},
    {"", "?", false},
    // stars
    {"", "*", true},
    {"abc", "*", true},
    {"ac", "a*c", true},
    {"abbbc", "a*c", true},
    {"abd", "a*c", false},
    {"abc", "*?", true},
    {"abc", "a**", true},
    {"mississippi", "*sip*", true},
    {"mississippi", "*sip", false},
    // negation
    {"abc", "~abc", false},
    {"abd", "~abc", true},
    {"a~b", "a~b", true},
    {"~abc", "`~abc", true},
    // sets and ranges
    {"b", "[abc]", true},
    {"d", "[abc]", false},
    {"d", "[~abc]", true},
    {"A", "[~abc]", false},
    {"B", "[a-c]", true},
    {"m", "[a-c]", false},
    {"Q", "[p-r]", true},
    {"b", "[c-a]", true},
    {"7", "x[0-9]", false},
    {"x7", "x[0-9]", true},
    {"-", "[a-]", true},
    {"]", "[]a]", true},
    {"a", "[~]a]", false},
    {"b", "[~]a]", true},
    {",", "[,]", true},
    {"[abc", "[abc", true},
    {"a", "[abc", false},
    {"]", "[`]]", true},
    // alternatives
    {"LINE", "ARC,LINE", true},
    {"CIRCLE", "ARC,LINE", false},
    {"b", "a,b", true},
    {"ab", "a,b", false},
    {"LINE", "~ARC,~LINE", true},
    {"", ",", true},
    {"a,b", "a`,b", true},
    // escapes
    {"*D1", "`*D*", true},
    {"XD1", "`*D*", false},
    {"#", "`#", true},
    {"1", "`#", false},
    {"a`", "a`", true},
    {"a?", "a`?", true},
    {"ab", "a`?", false},
    // double-byte characters are whole characters
    {"a\xa4\x40" "c", "a?c", true},
    {"a\xa4\x40" "c", "a??c", false},
    {"\xa4\x40", "?@", false},
    {"x\xa4\x40", "*@", false},
    {"x\xa4\x40", "x.", true},
    {"\xa5\x5b" "a]", "\xa5\x5b" "a]", true},
    {"\xa6\x60" "x", "\xa6\x60" "x", true},
    {"\xa6\x60" "x", "\xa6\x60" "y", false},
    {"\xa4\x2a", "\xa4\x2a", true},
    {"\xa4\x2a" "xyz", "\xa4\x2a", false},
    {"\xa4\x40", "[\xa4\x40\xa4\x41]", true},
    {"\xa4\x42", "[\xa4\x40\xa4\x41]", false},
    {"\xa4\x42", "[\xa4\x40-\xa4\x45]", true},
    {"\xa4\x46", "[\xa4\x40-\xa4\x45]", false},
    {"\xa4\x40", "[~@]", true},
    {"\xa4\x40", "\xa4\x60", false},
    {"a\xa4", "a?", true},
};

}  // namespace

TEST(WcMatch, Syntax) {
    // Each failing row prints its own text and pattern, and the loop goes on, so one bad case does
    // not hide the others.
    for (const WcCase &c : kCases)
        EXPECT_EQ(c.match, WcMatch(c.text, c.pattern)) << "text \"" << c.text << "\" pattern \"" << c.pattern << "\"";
}

// There are a huge number of ways to split 20000 a's among ten stars. These calls finish promptly
// only if WcMatch does not try every split before failing.
TEST(WcMatch, ManyStarsAgainstLongTextStayFast) {
    std::string text(20000, 'a');
    EXPECT_FALSE(WcMatch(text, "*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(WcMatch(text + "b", "*a*a*a*a*a*a*a*a*a*a*b"));
    // Stars mixed with ? must still fail quickly when the final set [b-z] never matches the run of
    // a's.
    EXPECT_FALSE(WcMatch(text, "*?*?*?*?*?*?*?*?*?*[b-z]"));
}

// The two strings share a lead byte and differ only in the trail byte, which must be compared
// exactly rather than folded.
TEST(TextHelpers, CaseFoldingLeavesDoubleByteCharactersAlone) {
    // \xa9\x52 and \xa9\x72 differ only in a trail byte that looks like R / r.
    EXPECT_FALSE(torvel::EqualNoCase("\xa9\x52", "\xa9\x72"));
    // The ASCII letters fold while the double-byte pair is compared byte for byte.
    EXPECT_TRUE(torvel::EqualNoCase("ab\xa9\x52", "AB\xa9\x52"));
    EXPECT_EQ("AB\xa9\x72" "C", torvel::UpperAscii("ab\xa9\x72" "c"));
    // CharLengthAt gives 2 at a lead byte followed by its trail byte, 1 for a lead byte at the end
    // of the string, and 0 at the end itself.
    EXPECT_EQ(2u, torvel::CharLengthAt("\xa9\x72", 0));
    EXPECT_EQ(1u, torvel::CharLengthAt("x\xa9", 1));
    EXPECT_EQ(0u, torvel::CharLengthAt("x", 1));
}
