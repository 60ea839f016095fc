// Small text and colour helpers shared by the slide reader, the item
// libraries and the Gallery previews.
#ifndef TOLLEX_GALLERY_SLIDE_UTIL_H
#define TOLLEX_GALLERY_SLIDE_UTIL_H

#include <cstddef>
#include <string>

// Drawing colour index 0..255 to red, green and blue 0..255. Indexes outside
// 0..255 give black.
void AciToRgb(int index, int *red, int *green, int *blue);

// The same as one Windows RGB value (red in the low byte).
unsigned long AciToColorRef(int index);

// True when the extension of `path` (the text after the last "." that follows
// the last folder separator) equals `extension`, ignoring case, a leading "."
// and all blanks on both sides.
bool HasExtension(const char *path, const char *extension);

// Removes blanks (spaces and tabs) as the option letters say, in either case:
// "b" leading blanks, "m" blanks between words, "e" trailing blanks.
std::string TrimBlanks(const std::string &text, const char *options);

// Byte-string helpers that step over double-byte characters (a lead byte
// 0x81..0xFE and its trail byte) whole and fold only ASCII letters.
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Position of the last `ch` (an ASCII character) that is not a trail byte, or
// npos.
size_t FindLastChar(const std::string &text, char ch);

// Position of the first `ch` at or after `from` that is not a trail byte.
size_t FindFirstChar(const std::string &text, char ch, size_t from = 0);

// Position of the last folder separator ("\\" or "/"), or npos.
size_t FindLastSeparator(const std::string &text);

// Case-insensitive equality of two byte strings.
bool EqualNoCase(const char *a, size_t alen, const char *b, size_t blen);
inline bool EqualNoCase(const std::string &a, const std::string &b) {
    return EqualNoCase(a.data(), a.size(), b.data(), b.size());
}

#endif
