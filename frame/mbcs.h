// mbcs.h - multibyte text helpers for the double-byte code pages the plug-in
// stores its texts in (950, Big5, and 936, GBK).
//
// In both code pages a byte from 0x81 to 0xFE starts a two-byte character;
// the byte after it belongs to the same character whatever its value, even
// when it looks like a backslash or an ASCII letter. These helpers step over
// such characters whole. Only the ASCII letters A-Z and a-z fold case.
// A lead byte directly before the terminating zero is taken as a character on
// its own, so no helper ever reads past the end of a string. Null pointers
// are treated as empty strings.
#pragma once

#include <cstddef>
#include <string>

// True for a byte that starts a two-byte character.
bool MbcsIsLeadByte(unsigned char byte);

// The character after the one at `text` (one or two bytes further). At the
// terminating zero it returns `text` itself.
const char *MbcsNext(const char *text);
char *MbcsNext(char *text);

// Length in bytes of the character at `text`: 0 at the end, else 1 or 2.
std::size_t MbcsCharLength(const char *text);

// Case-insensitive three-way comparison, like strcmp: negative, zero or
// positive. ASCII letters compare as lower case; the bytes of double-byte
// characters compare as they are.
int MbcsCompareNoCase(const char *a, const char *b);

// The same, limited to the characters that start within the first `length`
// bytes of each string (a double-byte character that starts at the last of
// those bytes is compared whole).
int MbcsCompareNoCase(const char *a, const char *b, std::size_t length);

// True when the strings are equal without regard to case.
bool MbcsEqualNoCase(const char *a, const char *b);
bool MbcsEqualNoCase(const std::string &a, const std::string &b);

// Upper-cases the ASCII letters of `text` in place, leaving both bytes of
// every double-byte character untouched. Returns `text`.
char *MbcsUpper(char *text);
std::string MbcsUpper(const std::string &text);

// The first (or last) occurrence of the single-byte character `c` in `text`
// as a character of its own, never as the second byte of a double-byte
// character; null when there is none. `c` must not be a lead byte.
const char *MbcsFindChar(const char *text, char c);
const char *MbcsFindLastChar(const char *text, char c);
