// text_search.h - finding a string in a text the way the find command does:
// occurrences start only at character boundaries of the double-byte code
// pages (a trail byte that looks like an ASCII letter or a backslash never
// starts one), and ignoring case folds only the ASCII letters.
#pragma once

#include <cstddef>
#include <string>

// The byte offset of the first occurrence of `find` in `text` that starts at
// a character boundary at or after `start`, or std::string::npos. `start`
// itself is taken as a boundary. An empty `find` occurs at `start`.
std::size_t FindInText(const std::string &text, const std::string &find, std::size_t start, bool matchCase);

// The match test of a whole text: with `wholeWord` the text must equal
// `find` as a whole, else `find` must occur somewhere in it.
bool TextMatches(const std::string &text, const std::string &find, bool wholeWord, bool matchCase);
