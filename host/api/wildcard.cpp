/*
 * Decodes text and pattern into one code per character, so a double-byte character is a single
 * code. The pattern is compiled afresh on each WcMatch call into comma-separated alternatives of
 * tokens, plus one pool of bracket sets that all alternatives index into. Each alternative is then
 * tried with a scan that backtracks only to its last star. An alternative's ~ inverts its own
 * result, and the text matches as soon as any inverted-or-not result is true. The exported helpers
 * step character by character in the same way, so a trail byte is never read as ASCII.
 */
#include "api/wildcard.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace torvel {

bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

std::size_t CharLengthAt(const std::string &text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    // A lead byte in the last position counts as one byte, so a cut-off text still advances and
    // ends.
    if (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) return 2;
    return 1;
}

bool HasCharacter(const std::string &text, char c) {
    // Stepping by whole characters skips trail bytes: a lead byte followed by 0x5C does not report
    // a backslash.
    for (std::size_t i = 0; i < text.size(); i += CharLengthAt(text, i))
        if (text[i] == c) return true;
    return false;
}

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A character as one number: the byte for a single-byte character,
// lead * 256 + trail for a double-byte one (always 0x8100 or more).
using Code = std::uint32_t;

// Only ASCII letters change; double-byte codes are 0x8100 or more and pass through unchanged.
Code Lower(Code c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
Code Upper(Code c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
bool IsDigit(Code c) { return c >= '0' && c <= '9'; }
bool IsAlpha(Code c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

Code CodeAt(const std::string &text, std::size_t pos, std::size_t len) {
    Code c = static_cast<unsigned char>(text[pos]);
    // Bytes 0xA4 0x40 give 0xA440.
    if (len == 2) c = (c << 8) | static_cast<unsigned char>(text[pos + 1]);
    return c;
}

std::vector<Code> Decode(const std::string &text) {
    std::vector<Code> out;
    out.reserve(text.size());
    for (std::size_t pos = 0, len; (len = CharLengthAt(text, pos)) != 0; pos += len)
        out.push_back(CodeAt(text, pos, len));
    return out;
}

struct CharSet {
    bool negated = false;
    std::vector<std::pair<Code, Code>> ranges;  // single characters as [c, c]

    // Each range is tested against c, its lower form and its upper form, so [a-z] takes 'Q' and
    // [A] takes 'a'. The found flag is then inverted when the set is negated.
    bool Contains(Code c) const {
        bool in = false;
        for (const auto &r : ranges) {
            if ((c >= r.first && c <= r.second) || (Lower(c) >= r.first && Lower(c) <= r.second) ||
                (Upper(c) >= r.first && Upper(c) <= r.second)) {
                in = true;
                break;
            }
        }
        return in != negated;
    }
};

struct Token {
    enum Kind { Literal, Any, Digit, Alpha, NonAlnum, Star, Set } kind = Literal;
    // ch is used only by Literal tokens, and set only by Set tokens, as an index into
    // Pattern::sets.
    Code ch = 0;
    int set = -1;
};

struct Alternative {
    bool negated = false;
    std::vector<Token> tokens;
};

struct Pattern {
    std::vector<Alternative> alternatives;
    std::vector<CharSet> sets;
};

// Reads a bracket expression whose [ is at codes[start]. Returns the index
// after the closing ], or 0 when the bracket is not closed.
std::size_t ParseSet(const std::vector<Code> &codes, std::size_t start, CharSet &set) {
    std::size_t i = start + 1;
    if (i < codes.size() && codes[i] == '~') {
        set.negated = true;
        ++i;
    }
    struct Member {
        Code ch;
        bool escaped;
    };
    std::vector<Member> members;
    // The first member is read without the ']' test, so "[]]" and "[~]]" hold ']' instead of
    // closing empty.
    bool first = true;
    for (;; first = false) {
        if (i >= codes.size()) return 0;
        Code c = codes[i];
        if (c == ']' && !first) break;
        // A backquoted member is flagged so that an escaped '-' cannot form a range. A backquote
        // as the last code is kept plain, and the loop then reaches the end and returns 0.
        if (c == '`' && i + 1 < codes.size()) {
            members.push_back({codes[i + 1], true});
            i += 2;
        } else {
            members.push_back({c, false});
            ++i;
        }
    }
    for (std::size_t k = 0; k < members.size();) {
        // A range needs an unescaped '-' between two members: "[a-c]" gives (a, c), while in
        // "[-a]" and "[a-]" the '-' is an ordinary member.
        if (k + 2 < members.size() && members[k + 1].ch == '-' && !members[k + 1].escaped) {
            Code lo = members[k].ch, hi = members[k + 2].ch;
            if (lo > hi) std::swap(lo, hi);
            set.ranges.emplace_back(lo, hi);
            k += 3;
        } else {
            set.ranges.emplace_back(members[k].ch, members[k].ch);
            ++k;
        }
    }
    return i + 1;
}

Pattern Compile(const std::string &text) {
    std::vector<Code> codes = Decode(text);
    Pattern pattern;
    // There is always at least one alternative, so an empty pattern gives one empty alternative,
    // which matches only empty text.
    pattern.alternatives.emplace_back();
    bool atStart = true;
    for (std::size_t i = 0; i < codes.size();) {
        Alternative &alt = pattern.alternatives.back();
        Code c = codes[i];
        Token token;
        // Only one ~ per alternative is taken: in "~~a" the second ~ is a literal.
        if (atStart && c == '~') {
            alt.negated = true;
            atStart = false;
            ++i;
            continue;
        }
        atStart = false;
        switch (c) {
        case ',':
            // Commas inside brackets were already consumed by ParseSet, so only top-level commas
            // split.
            pattern.alternatives.emplace_back();
            atStart = true;
            ++i;
            continue;
        case '`':
            token.ch = (i + 1 < codes.size()) ? codes[++i] : c;
            break;
        case '#': token.kind = Token::Digit; break;
        case '@': token.kind = Token::Alpha; break;
        case '.': token.kind = Token::NonAlnum; break;
        case '?': token.kind = Token::Any; break;
        case '*':
            token.kind = Token::Star;
            // A run of stars keeps only the first; the match is the same and MatchTokens has fewer
            // tokens to step over.
            if (!alt.tokens.empty() && alt.tokens.back().kind == Token::Star) {
                ++i;
                continue;
            }
            break;
        case '[': {
            CharSet set;
            std::size_t next = ParseSet(codes, i, set);
            if (next != 0) {
                token.kind = Token::Set;
                token.set = static_cast<int>(pattern.sets.size());
                pattern.sets.push_back(std::move(set));
                alt.tokens.push_back(token);
                i = next;
                continue;
            }
            // An unclosed '[' becomes a literal '[' and scanning goes on at the next code, so the
            // rest of the pattern is parsed as ordinary tokens.
            token.ch = c;
            break;
        }
        default: token.ch = c; break;
        }
        alt.tokens.push_back(token);
        ++i;
    }
    return pattern;
}

bool MatchOne(const Token &token, const Pattern &pattern, Code c) {
    switch (token.kind) {
    case Token::Literal: return Lower(c) == Lower(token.ch);
    case Token::Any: return true;
    case Token::Digit: return IsDigit(c);
    case Token::Alpha: return IsAlpha(c);
    // Double-byte codes are neither digits nor letters, so '.' matches them.
    case Token::NonAlnum: return !IsDigit(c) && !IsAlpha(c);
    case Token::Set: return pattern.sets[static_cast<std::size_t>(token.set)].Contains(c);
    case Token::Star: return false;
    }
    return false;
}

// Greedy match that goes back only to the last star: every token but the
// star takes exactly one character, so this is exact, and bounded by
// text length times pattern length.
bool MatchTokens(const std::vector<Code> &text, const std::vector<Token> &tokens, const Pattern &pattern) {
    const std::size_t none = static_cast<std::size_t>(-1);
    // starP is the last star seen and starT the text position that star currently absorbs up to;
    // none means no star yet, so a mismatch fails outright.
    std::size_t t = 0, p = 0, starP = none, starT = 0;
    while (t < text.size()) {
        if (p < tokens.size() && tokens[p].kind == Token::Star) {
            starP = p++;
            starT = t;
        } else if (p < tokens.size() && MatchOne(tokens[p], pattern, text[t])) {
            ++p;
            ++t;
        } else if (starP != none) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == Token::Star) ++p;
    return p == tokens.size();
}

}  // namespace

bool EqualNoCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t pos = 0, len; (len = CharLengthAt(a, pos)) != 0; pos += len) {
        // Both texts must split into characters at the same positions; double-byte characters are
        // compared byte for byte, single bytes after ASCII folding.
        if (len != CharLengthAt(b, pos)) return false;
        if (len == 2) {
            if (a[pos] != b[pos] || a[pos + 1] != b[pos + 1]) return false;
        } else if (FoldAscii(a[pos]) != FoldAscii(b[pos])) {
            return false;
        }
    }
    return true;
}


bool WcMatch(const std::string &text, const std::string &pattern) {
    Pattern compiled = Compile(pattern);
    std::vector<Code> codes = Decode(text);
    for (const Alternative &alt : compiled.alternatives)
        if (MatchTokens(codes, alt.tokens, compiled) != alt.negated) return true;
    return false;
}

}  // namespace torvel
