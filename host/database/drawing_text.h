// A drawing's text between the encoding of its file and the database's own
// code page (see text_codec.h): the readers and writers of drawing files
// call these and nothing else converts text.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/database.h"

namespace torvel {

// A long text (an MTEXT's 3 groups and its 1) is stored in parts of at most
// this many bytes.
constexpr size_t kTextPartBytes = 250;

// The texts of a loaded drawing that converting back would not give as the
// file held them (an escape of a character the code page has, a byte that is
// no character, parts cut elsewhere). A text still as it was loaded goes back
// to a file of the same encoding as these bytes, so that an object no command
// touched is saved as it came.
struct FileTexts {
    struct Text {
        std::string db;                  // the text as the database holds it
        std::vector<std::string> file;   // the file's bytes: one value, or the parts of a long text
    };
    int codepage = 0;                    // the encoding of the file they came from
    std::unordered_map<uint64_t, Text> texts;
};

// Where a text sits: an object's group, one of its extended data, the long
// text starting at a group, a header variable's group, a kept section's group.
enum class TextPlace : uint8_t { Group, XData, LongText, Header, Section };
uint64_t TextKey(uint32_t owner, TextPlace place, size_t index);

// The file bytes of the text at `key` when it is still `dbText` and the file
// is in `codepage`; null otherwise.
const std::vector<std::string> *FileTextOf(const Database &db, int codepage, uint64_t key, const std::string &dbText);

// The end of the long text that starts at groups[i] of an object of `type`
// (MTEXT: 3 groups, then its 1); i when none starts there.
size_t LongTextEnd(const std::string &type, const GroupList &groups, size_t i);

// The code page the drawing's file keeps its text in: UTF-8 from R2007
// ($ACADVER AC1021) on, before that its $DWGCODEPAGE; the database's own
// when the drawing names none, or one this system cannot convert.
int FileCodepageOf(const Database &db);

// Every text of the drawing (groups, extended data, header, kept sections)
// from one code page to the other; table and block names are indexed anew.
// A long text is joined before it is converted and cut again between
// characters. keepFileTexts: remember what does not convert back as it was.
// objectText false: no object holds a text to recode (all plain ASCII).
void RecodeDrawingText(Database &db, int from, int to, bool objectText = true, bool keepFileTexts = false);

// After reading a file: its text in the database's code page. A drawing
// before R2007 that names no code page keeps naming none: it is saved in
// the code page it was read in, its bytes as they came.
void TextFromFile(Database &db, bool objectText = true);

}  // namespace torvel
