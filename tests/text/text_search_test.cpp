// Matching and replacing in texts: the case and whole-word rules, and
// double-byte texts whose trail bytes look like the find string.
#include <gtest/gtest.h>

#include <string>

#include "text/find_engine.h"
#include "text/text_search.h"
#include "ui/ui_test_support.h"

using ui_test::Big5;

namespace {

// Sets the two comparison options for one test and puts them back after.
class Options {
public:
    Options(bool matchCase, bool wholeWord) : saved_(FindOptions) {
        FindOptions.matchCase = matchCase;
        FindOptions.wholeWord = wholeWord;
    }
    ~Options() { FindOptions = saved_; }

private:
    FindOptionSet saved_;
};

std::string Replaced(const std::string &text, const std::string &find, const std::string &replace, int *count) {
    *count = 0;
    return ReplaceAllInText(text, find, replace, count);
}

}  // namespace

TEST(TextSearch, CaseAndWholeWordRules) {
    struct Case {
        const char *text, *find;
        bool wholeWord, matchCase, matches;
    } cases[] = {
        {"xABy", "ab", false, false, true},
        {"xABy", "ab", false, true, false},
        {"AB", "ab", true, false, true},
        {"AB", "ab", true, true, false},
        {"ab cd", "ab", true, false, false},  // no word boundaries: the whole text
        {"ab cd", "ab", false, false, true},
        {"", "", false, false, true},          // an empty string is in every text
        {"anything", "", false, true, true},
        {"anything", "", true, false, false},
        {"", "", true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.find);
        EXPECT_EQ(TextMatches(c.text, c.find, c.wholeWord, c.matchCase), c.matches);
    }
}

TEST(TextSearch, ReplaceAllCountsOccurrencesOrWholeTexts) {
    int count = 0;
    {
        Options o(false, false);
        EXPECT_EQ(Replaced("xABy", "ab", "Q", &count), "xQy");
        EXPECT_EQ(count, 1);
        // the unmatched parts keep their letter case
        EXPECT_EQ(Replaced("Ab-aB-ab", "AB", "z", &count), "z-z-z");
        EXPECT_EQ(count, 3);
        EXPECT_EQ(Replaced("Keep Me", "ab", "z", &count), "Keep Me");
        EXPECT_EQ(count, 0);
        EXPECT_EQ(Replaced("abc", "", "z", &count), "abc") << "an empty find string replaces nothing";
    }
    {
        Options o(true, false);
        EXPECT_EQ(Replaced("aaa", "aa", "b", &count), "ba");  // occurrences do not overlap
        EXPECT_EQ(count, 1);
        EXPECT_EQ(Replaced("aAaa", "aa", "b", &count), "aAb");
        EXPECT_EQ(count, 1);
    }
    {
        Options o(false, true);
        EXPECT_EQ(Replaced("AB", "ab", "whole", &count), "whole");
        EXPECT_EQ(count, 1);
        EXPECT_EQ(Replaced("ab ab", "ab", "whole", &count), "ab ab");
        EXPECT_EQ(count, 0);
    }
}

TEST(TextSearch, TrailBytesThatLookLikeTheFindStringAreNoOccurrence) {
    const std::string qian = Big5("千");  // A4 64: the trail byte is "d"
    const std::string nai = Big5("乃");   // A4 44: "D"
    const std::string xu = Big5("許");    // B3 5C: a backslash
    const std::string yi = Big5("乙");    // A4 41: "A"
    const std::string wu = Big5("兀");    // A4 61: "a"
    ASSERT_EQ(qian, "\xA4" "d");
    ASSERT_EQ(xu, "\xB3\\");

    for (bool matchCase : {false, true}) {
        EXPECT_EQ(FindInText(qian, "d", 0, matchCase), std::string::npos);
        EXPECT_EQ(FindInText(nai + qian, "D", 0, matchCase), std::string::npos);
        EXPECT_EQ(FindInText(xu + "n", "\\n", 0, matchCase), std::string::npos);
        EXPECT_EQ(FindInText(qian + "d", "d", 0, matchCase), 2u);
        EXPECT_EQ(FindInText(qian + qian, qian, 1, matchCase), 2u) << "a search from the middle of a character";
    }
    // only single-byte letters fold: the trail bytes "A" and "a" stay apart
    EXPECT_FALSE(TextMatches(wu, yi, false, false));
    EXPECT_FALSE(TextMatches(wu, yi, true, false));
    EXPECT_TRUE(TextMatches(wu + "x", wu + "X", true, false));

    Options o(false, false);
    int count = 0;
    EXPECT_EQ(Replaced(qian + "d" + nai + xu + "\\", "d", "<>", &count), qian + "<>" + nai + xu + "\\");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Replaced(xu + "\\P" + xu, "\\", "/", &count), xu + "/P" + xu);
    EXPECT_EQ(count, 1);
}
