// Text in code pages: the one place where the host turns bytes of one code
// page (or UTF-8) into characters and back.
//
// The database keeps its text in the host's own code page (--codepage), the
// code page the plug-in and the command line speak, so that names, filters
// and messages need no conversion inside the host. A character that code
// page lacks is kept as the drawing format's own escape "\U+XXXX", so no
// text is ever lost: what the plug-in reads and hands back unchanged is the
// same text. Drawing files are converted on reading and writing only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace torvel {

constexpr int kUtf8Codepage = 65001;

// The code page of the database's text (the host's own; 950 unless set).
int DatabaseCodepage();
void SetDatabaseCodepage(int codepage);

// Whether this system can convert the code page (kUtf8Codepage always can).
bool CodepageSupported(int codepage);

// The characters of `text` in `codepage`. "\U+XXXX" (a UTF-16 unit; a pair
// of them makes one character) and "\M+nXXXX" (double-byte character XXXX of
// code page n: 1 932, 2 950, 3 949, 4 1361, 5 936) stand for their
// character. A byte that starts no character becomes U+DC00 + the byte, so
// that damaged text still comes back byte for byte.
std::u32string TextToUnicode(const std::string &text, int codepage);

// Characters as bytes of `codepage`; a character the code page lacks is
// written "\U+XXXX" (two of them above U+FFFF) and U+DC80..U+DCFF as the
// byte they stand for, or as their escape where the code page would read
// that byte as a character (alone or with the bytes after it). An escape of a control character is no
// character: it stays as written.
std::string UnicodeToText(const std::u32string &chars, int codepage);

// Text of `codepage` in parts of at most maxBytes, each cut between two
// characters, never inside an escape or after the backslash of a code:
// how a long text is stored in a file's continued groups.
std::vector<std::string> SplitText(const std::string &text, int codepage, size_t maxBytes);

// Length of the escape that starts at text[pos] (a pair of "\U+" escapes
// for one character counts whole); 0 when none starts there.
size_t EscapeLengthAt(const std::string &text, size_t pos);

// Text of one code page as text of another. Text of one code page read as
// the same code page keeps every byte, but escapes of characters the code
// page has become those characters.
std::string RecodeText(const std::string &text, int from, int to);

// True when RecodeText leaves the text as it is whatever the code pages:
// bytes below 0x80 and no backslash.
bool PlainAscii(std::string_view text);

// A line typed at the command line as text of `codepage`: taken as UTF-8
// when it is valid UTF-8 (characters the code page lacks become escapes),
// else as bytes of the code page already.
std::string TypedTextToCodepage(const std::string &line, int codepage);

// The Windows code page of a drawing's $DWGCODEPAGE value ("ANSI_936" 936,
// "dos850" 850, "BIG5" 950 ...); 0 when unknown.
int CodepageOfDrawingName(const std::string &name);
// The $DWGCODEPAGE value of a code page (950 "ANSI_950").
std::string DrawingNameOfCodepage(int codepage);

}  // namespace torvel
