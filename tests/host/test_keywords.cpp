// Keyword lists of prompts and the checks on numbers and points.
#include <gtest/gtest.h>

#include <string>

#include "api/keywords.h"

using namespace torvel;

// ParseKeywords splits on runs of spaces, so leading, trailing and doubled spaces make no empty
// words. A list with no "_" part gives each word the same local and global name. The asserts show
// how KeywordAbbreviation works: it takes the capitals together with a leading digit, as "3Real"
// gives "3R", and a word with no capitals, such as "layer1", gives an empty string.
TEST(Keywords, ParseLocalAndGlobalNames) {
    KeywordList plain = ParseKeywords("  Yes   No ");
    ASSERT_EQ(2u, plain.words.size());
    EXPECT_EQ("Yes", plain.words[0].local);
    EXPECT_EQ("Yes", plain.words[0].global);
    EXPECT_EQ("No", plain.words[1].global);

    // The local and global halves are split both by a lone "_" and by an underscore joined to the
    // first global word, and both spellings must parse alike.
    for (const char *list : {"Ja Nein _ Yes No", "Ja Nein _Yes No"}) {
        KeywordList k = ParseKeywords(list);
        ASSERT_EQ(2u, k.words.size()) << list;
        EXPECT_EQ("Ja", k.words[0].local);
        EXPECT_EQ("Yes", k.words[0].global);
        EXPECT_EQ("Nein", k.words[1].local);
        EXPECT_EQ("No", k.words[1].global);
    }
    // With fewer global names than local ones, the local word left without a partner
    // ("Vielleicht") becomes its own global name.
    KeywordList shortGlobals = ParseKeywords("Ja Nein Vielleicht _Yes No");
    ASSERT_EQ(3u, shortGlobals.words.size());
    EXPECT_EQ("Vielleicht", shortGlobals.words[2].global);

    EXPECT_TRUE(ParseKeywords("").words.empty());
    EXPECT_EQ("DISP", KeywordAbbreviation("DISPlacement"));
    EXPECT_EQ("X", KeywordAbbreviation("eXit"));
    EXPECT_EQ("3R", KeywordAbbreviation("3Real"));
    EXPECT_EQ("", KeywordAbbreviation("layer1"));
}

namespace {

// One row of the MatchInput table. `list` is passed to MakeInputRules, `input` is what the user
// types, and `expected` is the keyword as spelled in the list.
struct KwCase {
    const char *list;
    const char *input;
    const char *expected;  // null: no keyword
};

// These words crowd shared beginnings (STring/SCale, LAyer/LOng, DISPlacement/DISTance/DIRection,
// EXit/Xit). The rows below therefore show that an input must cover a word's full capitals: "s",
// "l" and "dis" match nothing, while "st", "la" and "disp" each match one word.
const char *const kXdata = "STring LAyer 3Real Position DISPlacement Handle DIRection Real DISTance SCale Integer "
                           "LOng EXit Xit";
// In reName the only capital comes after lowercase letters, so "n" and "ren" select it. "r" and
// "re" select Restore, whose capital R comes first.
const char *const kStates = "? Import Export Save Restore Delete reName";

// Going by the rows, input is trimmed and compared without regard to case. It must begin with the
// word's capitals and may then continue as a prefix of the whole word. This is why "ye" matches
// Yes, "opt" matches Options, "yess" overruns the word, and "i" is not enough for Type-it.
const KwCase kCases[] = {
    {"Yes No", "y", "Yes"},
    {"Yes No", "YES", "Yes"},
    {"Yes No", "ye", "Yes"},
    {"Yes No", " n ", "No"},
    {"Yes No", "maybe", nullptr},
    {"Yes No", "yess", nullptr},
    {"Yes No", "", nullptr},
    {"Options Undo", "o", "Options"},
    {"Options Undo", "opt", "Options"},
    {"Options Undo", "U", "Undo"},
    {"No Block Entity", "b", "Block"},
    {"Type-it", "t", "Type-it"},
    {"Type-it", "type", "Type-it"},
    {"Type-it", "type-it", "Type-it"},
    {"Type-it", "i", nullptr},
    {kStates, "?", "?"},
    {kStates, "n", "reName"},
    {kStates, "ren", "reName"},
    {kStates, "rename", "reName"},
    {kStates, "re", "Restore"},
    {kStates, "r", "Restore"},
    {kStates, "e", "Export"},
    {kXdata, "st", "STring"},
    {kXdata, "s", nullptr},
    {kXdata, "l", nullptr},
    {kXdata, "la", "LAyer"},
    {kXdata, "lo", "LOng"},
    {kXdata, "3r", "3Real"},
    {kXdata, "3", nullptr},
    {kXdata, "r", "Real"},
    {kXdata, "disp", "DISPlacement"},
    {kXdata, "dis", nullptr},
    {kXdata, "dir", "DIRection"},
    {kXdata, "dist", "DISTance"},
    {kXdata, "x", "Xit"},
    {kXdata, "ex", "EXit"},
    {kXdata, "exit", "EXit"},
    {kXdata, "xit", "Xit"},
    {kXdata, "position", "Position"},
    {"A B C", "b", "B"},
    {"A B C", "ab", nullptr},
    {"Layer1 Layer2", "l2", "Layer2"},
    {"Layer1 Layer2", "layer", nullptr},
    // words without capitals: whole, or a beginning no other word shares
    {"reset rebuild", "reset", "reset"},
    {"reset rebuild", "res", "reset"},
    {"reset rebuild", "re", nullptr},
    {"reset rebuild", "reb", "rebuild"},
    // a word typed whole wins over another word's abbreviation
    {"Xtra x", "x", "x"},
    // global names answer "_" input only
    {"Ja Nein _Yes No", "j", "Ja"},
    {"Ja Nein _Yes No", "_y", "Yes"},
    {"Ja Nein _Yes No", "_NO", "No"},
    {"Ja Nein _Yes No", "_j", nullptr},
    {"Ja Nein _Yes No", "y", nullptr},
    {"Ja Nein _Yes No", "_", nullptr},
    {"Type-it Undo _Type-it Undo", "_u", "Undo"},
    {"Yes No", "_n", "No"},
    // words that start with "_" (attribute tags): a list that starts with
    // one has no global part, and before a lone "_" every word is local
    {"_A _B", "_b", "_B"},
    {"_A _B", "_a", "_A"},
    {"_A B", "b", "B"},
    {"NAME _REV _ NAME _REV", "_rev", "_REV"},
    {"NAME _REV _ NAME _REV", "name", "NAME"},
    {"NAME _REV _ NAME _REV", "_name", "NAME"},
    {"NAME _REV _ NAME _REV", "rev", "_REV"},  // its capitals
    // double-byte words: trail bytes 'H' and 'I' are not capitals
    {"\xa5\x48\xa5\x49 Help", "h", "Help"},
    {"\xa5\x48\xa5\x49 Help", "\xa5\x48", "\xa5\x48\xa5\x49"},
    {"\xa5\x48\xa5\x49 Help", "\xa5", nullptr},
};

}  // namespace

// Each row gets a fresh InputRules with no bits set, so only the keyword list decides.
// value_or("(none)") keeps the failure message readable when a match was expected but none came.
TEST(Keywords, MatchInput) {
    for (const KwCase &c : kCases) {
        InputRules rules = MakeInputRules(0, c.list);
        std::optional<std::string> got = MatchKeyword(rules, c.input);
        if (c.expected) {
            EXPECT_EQ(c.expected, got.value_or("(none)")) << "list \"" << c.list << "\" input \"" << c.input << "\"";
        } else {
            EXPECT_FALSE(got.has_value()) << "list \"" << c.list << "\" input \"" << c.input << "\" gave \""
                                          << got.value_or("") << "\"";
        }
    }
}

// FindKeyword reports the position shared by a local word and its global partner. Here "n" (Nein)
// and "_no" (No) both give index 1, and only `global` tells them apart. `keyword` is the list's
// own spelling, not the typed text.
TEST(Keywords, MatchReportsPositionAndSide) {
    KeywordList list = ParseKeywords("Ja Nein _Yes No");
    std::optional<KeywordMatch> local = FindKeyword(list, "n");
    ASSERT_TRUE(local);
    EXPECT_EQ(1u, local->index);
    EXPECT_FALSE(local->global);
    std::optional<KeywordMatch> global = FindKeyword(list, "_no");
    ASSERT_TRUE(global);
    EXPECT_EQ(1u, global->index);
    EXPECT_TRUE(global->global);
    EXPECT_EQ("No", global->keyword);
}

// With kInputArbitrary set, input that matches no keyword comes back trimmed as free text, but
// keywords still come first ("u" gives Undo). Input made only of blanks still gives nothing.
// kInputDashed is the bit that DashedRubberBand reports.
TEST(InputRules, ArbitraryTextNeedsBit128) {
    InputRules open = MakeInputRules(kInputArbitrary | kInputDashed, "Undo");
    EXPECT_EQ("Undo", MatchKeywordOrText(open, "u").value_or("?"));
    EXPECT_EQ("hello there", MatchKeywordOrText(open, " hello there ").value_or("?"));
    EXPECT_FALSE(MatchKeywordOrText(open, "  "));
    EXPECT_TRUE(DashedRubberBand(open));

    // Without those bits, text that is no keyword is refused and the rubber band is solid.
    InputRules closed = MakeInputRules(0, "Undo");
    EXPECT_FALSE(MatchKeywordOrText(closed, "hello"));
    EXPECT_FALSE(DashedRubberBand(closed));
}

// With both kInputNoZero and kInputNoNegative set, zero and negative values alike report the
// combined NotPositive instead of either single problem. With no bits set, every value passes.
TEST(InputRules, NumbersAndNull) {
    struct Case {
        int bits;
        double value;
        InputProblem problem;
    } cases[] = {
        {0, 0, InputProblem::None},
        {0, -5, InputProblem::None},
        {kInputNoZero, 0, InputProblem::ZeroNotAllowed},
        {kInputNoZero, -5, InputProblem::None},
        {kInputNoNegative, -5, InputProblem::NegativeNotAllowed},
        {kInputNoNegative, 0, InputProblem::None},
        {kInputNoZero | kInputNoNegative, 0, InputProblem::NotPositive},
        {kInputNoZero | kInputNoNegative, -0.5, InputProblem::NotPositive},
        {kInputNoZero | kInputNoNegative, 0.5, InputProblem::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.problem, CheckNumber(MakeInputRules(c.bits, ""), c.value)) << c.bits << " " << c.value;

    // Only kInputNoNull refuses empty input; other bits such as kInputNoZero leave it allowed.
    EXPECT_EQ(InputProblem::NullNotAllowed, CheckNullInput(MakeInputRules(kInputNoNull, "")));
    EXPECT_EQ(InputProblem::None, CheckNullInput(MakeInputRules(kInputNoZero, "")));
    // A message exists only for a real problem; messages begin with a newline, as the NotPositive
    // text shows.
    EXPECT_EQ("", InputProblemMessage(InputProblem::None));
    EXPECT_EQ("\nValue must be positive and nonzero.", InputProblemMessage(InputProblem::NotPositive));
}

// Going by the cases, only X and Y are compared with the limits (Z 99 passes), and the upper edge
// counts as inside (x 420 passes). Either a false fourth argument or the kInputNoLimits bit turns
// the check off.
TEST(InputRules, PointsAgainstLimits) {
    std::array<double, 2> lo{0, 0}, hi{420, 297};
    InputRules checked = MakeInputRules(0, "");
    InputRules unchecked = MakeInputRules(kInputNoLimits, "");
    EXPECT_EQ(InputProblem::None, CheckPoint(checked, {420, 0, 99}, true, lo, hi));
    EXPECT_EQ(InputProblem::OutsideLimits, CheckPoint(checked, {421, 10, 0}, true, lo, hi));
    EXPECT_EQ(InputProblem::OutsideLimits, CheckPoint(checked, {10, -1, 0}, true, lo, hi));
    EXPECT_EQ(InputProblem::None, CheckPoint(checked, {421, 10, 0}, false, lo, hi));
    EXPECT_EQ(InputProblem::None, CheckPoint(unchecked, {421, 10, 0}, true, lo, hi));
}
