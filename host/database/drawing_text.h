// A drawing's text between the encoding of its file and the database's own
// code page (see text_codec.h): the readers and writers of drawing files
// call these and nothing else converts text.
#pragma once

#include "database/database.h"

namespace torvel {

// The code page the drawing's file keeps its text in: UTF-8 from R2007
// ($ACADVER AC1021) on, before that its $DWGCODEPAGE; the database's own
// when the drawing names none, or one this system cannot convert.
int FileCodepageOf(const Database &db);

// Every text of the drawing (groups, extended data, header, kept sections)
// from one code page to the other; table and block names are indexed anew.
// objectText false: no object holds a text to recode (all plain ASCII).
void RecodeDrawingText(Database &db, int from, int to, bool objectText = true);

// After reading a file: its text in the database's code page. A drawing
// before R2007 that names no code page is in the database's own and now
// says so, so that other programs read its saved file right.
void TextFromFile(Database &db, bool objectText = true);

}  // namespace torvel
