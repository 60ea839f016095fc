// Keyword lists and input rules of the host's prompts (sds_initget and the
// sds_get* functions that honour it).
//
// A keyword list is a line of words separated by blanks. The capital letters
// of a word, with its digits when it has capital letters, form its
// abbreviation: "eXit" is answered by "x", "DISPlacement" by "disp", "3Real"
// by "3r", "Layer2" by "l2". A word is also answered by itself and by any
// longer beginning of it that still holds every character up to its last
// capital ("ex", "exi" and "exit" for "eXit"). A word with no capital letters
// ("?", "reset", "layer1") must be typed whole, or as a beginning of it that
// no other word of the list shares. Case never matters; double-byte characters
// have no case and are never split.
//
// A list may carry language-independent (global) names after a word "_", or
// after a word that starts with "_": "Yes No _Yes No" or "Type-it Undo _
// Type-it Undo". The global names pair with the local ones by position; a
// local word without a partner is its own global name, and global names
// beyond the local ones are ignored. Before a lone "_" every word is local
// as written, so "_A B _ _A B" offers the local words "_A" and "B"; a list
// whose first word starts with "_" has no global part ("_A _B" offers "_A"
// and "_B"). An answer is matched against the local names; one that starts
// with "_" and names no local word is then matched, without its "_", against
// the global names.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace torvel {

struct Keyword {
    std::string local;
    std::string global;
};

struct KeywordList {
    std::vector<Keyword> words;
};

KeywordList ParseKeywords(const std::string &list);

// The abbreviation of a keyword (see above); empty for a word without
// capital letters.
std::string KeywordAbbreviation(const std::string &word);

struct KeywordMatch {
    std::size_t index = 0;  // position in the list
    bool global = false;    // the answer began with "_"
    std::string keyword;    // the word as listed: global name for "_" answers
};

// The keyword that `input` selects, if any. Blanks around the input are
// ignored. A word typed whole wins over an abbreviation of an earlier word;
// otherwise the first word of the list that the input answers wins.
std::optional<KeywordMatch> FindKeyword(const KeywordList &list, const std::string &input);

// sds_initget bits.
constexpr int kInputNoNull = 1;       // Enter is not an answer
constexpr int kInputNoZero = 2;       // numbers: not 0
constexpr int kInputNoNegative = 4;   // numbers: not below 0
constexpr int kInputNoLimits = 8;     // points: do not check the drawing limits
constexpr int kInputDashed = 32;      // rubber band drawn dashed
constexpr int kInputArbitrary = 128;  // any text is answered as a keyword

// What one sds_initget sets for the next prompt.
struct InputRules {
    int bits = 0;
    KeywordList keywords;
};

InputRules MakeInputRules(int bits, const std::string &keywords);

// The keyword that answers `input`, as listed (see FindKeyword).
std::optional<std::string> MatchKeyword(const InputRules &rules, const std::string &input);

// For text that is not a value the prompt accepts: the keyword it selects,
// or, with kInputArbitrary, the text itself (blanks around it removed) when it
// is not empty. No value means the input is invalid.
std::optional<std::string> MatchKeywordOrText(const InputRules &rules, const std::string &input);

enum class InputProblem {
    None,
    NullNotAllowed,
    ZeroNotAllowed,      // kInputNoZero alone
    NegativeNotAllowed,  // kInputNoNegative alone
    NotPositive,         // both: 0 and below are refused
    OutsideLimits
};

// Enter at a prompt.
InputProblem CheckNullInput(const InputRules &rules);
// A number answered to sds_getint, sds_getreal or a distance prompt.
InputProblem CheckNumber(const InputRules &rules, double value);
// A point, against the drawing limits when LIMCHECK is on and the rules do
// not switch the check off. Only x and y are checked.
InputProblem CheckPoint(const InputRules &rules, const std::array<double, 3> &point, bool limcheck,
                        const std::array<double, 2> &limmin, const std::array<double, 2> &limmax);

// The message the host prints before asking again; empty for None.
std::string InputProblemMessage(InputProblem problem);

inline bool DashedRubberBand(const InputRules &rules) { return (rules.bits & kInputDashed) != 0; }

}  // namespace torvel
