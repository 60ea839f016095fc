/*
 * Searches by byte offset for the find command: FindInText compares raw bytes after optional case
 * folding, stepping start positions with MbcsNext, and TextMatches builds the whole-text or
 * contains test on it.
 */
#include "text/text_search.h"

#include <cstring>

#include "frame/mbcs.h"

std::size_t FindInText(const std::string &text, const std::string &find, std::size_t start, bool matchCase) {
    // A `start` equal to the length is valid: an empty `find` is found there, a non-empty one is
    // not.
    if (start > text.size()) return std::string::npos;
    if (find.empty()) return start;
    // Upper-casing changes no byte count, so offsets in the folded copies are
    // offsets in the originals.
    const std::string hay = matchCase ? text : MbcsUpper(text);
    const std::string needle = matchCase ? find : MbcsUpper(find);
    const char *base = hay.c_str();
    for (const char *p = base + start; *p; p = MbcsNext(p)) {
        std::size_t offset = std::size_t(p - base);
        // The scan stops once fewer bytes remain than the needle holds.
        if (hay.size() - offset < needle.size()) break;
        if (std::memcmp(p, needle.data(), needle.size()) == 0) return offset;
    }
    return std::string::npos;
}

bool TextMatches(const std::string &text, const std::string &find, bool wholeWord, bool matchCase) {
    if (wholeWord) return matchCase ? text == find : MbcsEqualNoCase(text, find);
    return FindInText(text, find, 0, matchCase) != std::string::npos;
}
