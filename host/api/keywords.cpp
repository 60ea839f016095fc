/*
 * Splits a keyword list into local and global names, works out which keyword a typed answer
 * selects, and checks prompt answers against the rule bits. ParseKeywords builds the KeywordList,
 * and MakeInputRules stores it with the bits. FindKeyword trims the answer and tries the local
 * names through FindAmong. An answer starting with "_" is then tried against the global names,
 * without its "_". MatchKeyword and MatchKeywordOrText build on FindKeyword. The Check functions
 * turn bits into an InputProblem, which InputProblemMessage turns into text.
 */
#include "api/keywords.h"

#include "api/wildcard.h"

namespace torvel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string &text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

struct WordShape {
    std::string abbreviation;
    std::size_t required = 0;  // bytes up to and including the last capital
};

// A word with no single-byte capital gets an empty shape. Otherwise every capital and digit joins
// the abbreviation, and required ends just past the last one of either. So "Layer2" gives "L2"
// with required 6, and "eXit" gives "X" with required 2.
WordShape ShapeOf(const std::string &word) {
    WordShape shape;
    bool letters = false;
    // The walk stops when CharLengthAt gives 0, and each step moves by whole characters, so
    // double-byte characters are never split.
    for (std::size_t pos = 0, len; (len = CharLengthAt(word, pos)) != 0; pos += len)
        if (len == 1 && IsCapital(word[pos])) letters = true;
    if (!letters) return shape;
    for (std::size_t pos = 0, len; (len = CharLengthAt(word, pos)) != 0; pos += len) {
        if (len == 1 && (IsCapital(word[pos]) || IsDigitChar(word[pos]))) {
            shape.abbreviation += word[pos];
            shape.required = pos + 1;
        }
    }
    return shape;
}

// True when `prefix` is a beginning of `word` that ends on a character
// boundary, without regard to case.
bool IsPrefixNoCase(const std::string &prefix, const std::string &word) {
    if (prefix.empty() || prefix.size() > word.size()) return false;
    std::size_t pos = 0;
    while (pos < prefix.size()) pos += CharLengthAt(word, pos);
    return pos == prefix.size() && EqualNoCase(prefix, word.substr(0, prefix.size()));
}

const std::string &NameOf(const Keyword &k, bool global) { return global ? k.global : k.local; }

}  // namespace

KeywordList ParseKeywords(const std::string &list) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && IsBlank(list[pos])) ++pos;
        std::size_t start = pos;
        while (pos < list.size() && !IsBlank(list[pos])) pos += CharLengthAt(list, pos);
        if (pos > start) words.push_back(list.substr(start, pos - start));
    }
    std::vector<std::string> locals, globals;
    std::size_t separator = words.size();
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == "_") {
            separator = i;
            break;
        }
    if (separator < words.size()) {
        // the explicit separator: every word stands as written on its side
        locals.assign(words.begin(), words.begin() + long(separator));
        // Any further lone "_" words are dropped.
        for (std::size_t i = separator + 1; i < words.size(); ++i)
            if (words[i] != "_") globals.push_back(words[i]);
    } else {
        // a "_" word after the local words starts the global part; a list
        // that starts with one has no global part
        const bool mayHaveGlobals = !words.empty() && words[0][0] != '_';
        bool inGlobal = false;
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::string word = words[i];
            // The first word that starts with "_" switches to the global part. From then on each
            // word loses a leading "_". For "Yes No _Yes No", the locals are Yes and No, and so
            // are the globals.
            if (mayHaveGlobals && word[0] == '_') {
                inGlobal = true;
                word.erase(0, 1);
            }
            (inGlobal ? globals : locals).push_back(word);
        }
    }
    KeywordList out;
    for (std::size_t i = 0; i < locals.size(); ++i)
        out.words.push_back({locals[i], i < globals.size() ? globals[i] : locals[i]});
    return out;
}

std::string KeywordAbbreviation(const std::string &word) { return ShapeOf(word).abbreviation; }

namespace {

// The word that `answer` selects among the local names, or the global ones.
std::optional<KeywordMatch> FindAmong(const KeywordList &list, const std::string &answer, bool global) {
    auto result = [&](std::size_t i) {
        KeywordMatch m;
        m.index = i;
        m.global = global;
        m.keyword = NameOf(list.words[i], global);
        return m;
    };
    // Whole-word matches are tried over the entire list first, so a word typed whole beats an
    // abbreviation of an earlier word.
    for (std::size_t i = 0; i < list.words.size(); ++i)
        if (EqualNoCase(answer, NameOf(list.words[i], global))) return result(i);

    for (std::size_t i = 0; i < list.words.size(); ++i) {
        const std::string &word = NameOf(list.words[i], global);
        WordShape shape = ShapeOf(word);
        if (!shape.abbreviation.empty()) {
            // For "eXit", "x" matches the abbreviation, and "ex" matches because its 2 bytes reach
            // required.
            if (EqualNoCase(answer, shape.abbreviation) ||
                (answer.size() >= shape.required && IsPrefixNoCase(answer, word)))
                return result(i);
            // A word with capitals never falls back to the unique-prefix rule.
            continue;
        }
        if (!IsPrefixNoCase(answer, word)) continue;
        // A word without capitals needs a prefix that no other word shares, capitalised words
        // included. With "reset" and "redo", "re" fails but "res" selects "reset".
        bool shared = false;
        for (std::size_t j = 0; j < list.words.size() && !shared; ++j)
            shared = j != i && IsPrefixNoCase(answer, NameOf(list.words[j], global));
        if (!shared) return result(i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<KeywordMatch> FindKeyword(const KeywordList &list, const std::string &input) {
    std::string answer = Trim(input);
    if (answer.empty()) return std::nullopt;
    // a local word may itself start with "_" (an attribute tag, say)
    if (std::optional<KeywordMatch> local = FindAmong(list, answer, false)) return local;
    // Global names are reached only through a leading "_".
    if (answer[0] != '_') return std::nullopt;
    answer.erase(0, 1);
    // A bare "_" selects nothing.
    if (answer.empty()) return std::nullopt;
    return FindAmong(list, answer, true);
}

InputRules MakeInputRules(int bits, const std::string &keywords) {
    InputRules rules;
    rules.bits = bits;
    rules.keywords = ParseKeywords(keywords);
    return rules;
}

std::optional<std::string> MatchKeyword(const InputRules &rules, const std::string &input) {
    std::optional<KeywordMatch> m = FindKeyword(rules.keywords, input);
    if (!m) return std::nullopt;
    return m->keyword;
}

std::optional<std::string> MatchKeywordOrText(const InputRules &rules, const std::string &input) {
    if (std::optional<std::string> k = MatchKeyword(rules, input)) return k;
    std::string text = Trim(input);
    // Without kInputArbitrary, or for blank input, the answer is invalid.
    if ((rules.bits & kInputArbitrary) && !text.empty()) return text;
    return std::nullopt;
}

InputProblem CheckNullInput(const InputRules &rules) {
    return (rules.bits & kInputNoNull) ? InputProblem::NullNotAllowed : InputProblem::None;
}

InputProblem CheckNumber(const InputRules &rules, double value) {
    bool noZero = (rules.bits & kInputNoZero) != 0;
    bool noNegative = (rules.bits & kInputNoNegative) != 0;
    bool bad = (noZero && value == 0) || (noNegative && value < 0);
    if (!bad) return InputProblem::None;
    // With both bits set, 0 and negative values get the same problem.
    if (noZero && noNegative) return InputProblem::NotPositive;
    return noZero ? InputProblem::ZeroNotAllowed : InputProblem::NegativeNotAllowed;
}

InputProblem CheckPoint(const InputRules &rules, const std::array<double, 3> &point, bool limcheck,
                        const std::array<double, 2> &limmin, const std::array<double, 2> &limmax) {
    // The check is skipped when LIMCHECK is off or the rules set kInputNoLimits. The z coordinate
    // is ignored.
    if (!limcheck || (rules.bits & kInputNoLimits)) return InputProblem::None;
    bool inside = point[0] >= limmin[0] && point[0] <= limmax[0] && point[1] >= limmin[1] &&
                  point[1] <= limmax[1];
    return inside ? InputProblem::None : InputProblem::OutsideLimits;
}

std::string InputProblemMessage(InputProblem problem) {
    switch (problem) {
    case InputProblem::None: return "";
    case InputProblem::NullNotAllowed: return "\nA value is required.";
    case InputProblem::ZeroNotAllowed: return "\nValue must be nonzero.";
    case InputProblem::NegativeNotAllowed: return "\nValue must be positive.";
    case InputProblem::NotPositive: return "\nValue must be positive and nonzero.";
    case InputProblem::OutsideLimits: return "\n**Outside limits";
    }
    // Reached only for a value that is none of the listed enumerators.
    return "";
}

}  // namespace torvel
