// Wildcard matching as the host's API offers it (sds_wcmatch, selection
// filters), and the few multibyte text helpers it is built on.
//
// Texts are bytes in a double-byte code page (950 or 936): a byte from 0x81
// to 0xFE starts a two-byte character and the byte after it belongs to that
// character whatever its value. Such a character is never split, and its
// second byte is never taken for an ASCII letter or a special character.
// Only the ASCII letters fold case.
#pragma once

#include <cstddef>
#include <string>

#include "database/group.h"  // UpperAscii

namespace torvel {

bool IsLeadByte(unsigned char byte);

// Length in bytes of the character that starts at `pos`: 0 at or past the
// end, 2 for a lead byte with a byte after it, else 1.
std::size_t CharLengthAt(const std::string &text, std::size_t pos);

// True when `c` (an ASCII character) stands in `text` as a character of its
// own, not as the second byte of a double-byte character.
bool HasCharacter(const std::string &text, char c);

// True when the two texts are equal without regard to case.
bool EqualNoCase(const std::string &a, const std::string &b);


// True when `text` matches `pattern`, compared without regard to case.
//
//   #      one digit             @      one ASCII letter
//   .      one character that is neither letter nor digit (double-byte
//          characters count as such)
//   *      any sequence, the empty one included
//   ?      any one character     ~      at the start of a pattern: not
//   [...]  one of the characters listed; a-z style ranges; [~...] none of
//          them; a ] directly after [ or [~ is one of the characters
//   ,      separates alternative patterns; the text matches when it
//          matches any of them (each may start with its own ~)
//   `      the next character stands for itself
//
// An unclosed [ stands for itself, and so does a ~ that is not the first
// character of an alternative. A reversed range ([z-a]) is taken as [a-z].
// Commas inside brackets are characters of the set. Matching takes time in
// proportion to text length times pattern length at worst.
bool WcMatch(const std::string &text, const std::string &pattern);

}  // namespace torvel
