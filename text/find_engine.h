// find_engine.h - the search core of the find command: which objects are
// searched, what text of each object is searched, when a text matches, how a
// text is rewritten by a replacement and how a changed text goes back into
// the drawing (a long paragraph text as 250-byte group-3 parts and a group-1
// remainder). Nothing here prints.
#pragma once

#include <string>
#include <vector>

#include "frame/sds.h"

// What the find command searches and how it compares. One record lives as
// long as the library and is shared by every run of the command.
struct FindOptionSet {
    bool attributes = true;        // block attribute values
    bool dimensions = true;        // dimension override texts
    bool texts = true;             // single-line and paragraph texts
    bool hyperlinkDescriptions = true;  // kept only
    bool hyperlinks = true;             // kept only
    bool matchCase = false;
    bool wholeWord = false;        // the whole text must equal the find string
};
extern FindOptionSet FindOptions;

// The objects to search, in selection order: the first word of each
// entity name (the second is the same for every object of the drawing).
using CandidateList = std::vector<long>;

// Bytes of one full group-3 part of a long paragraph text.
constexpr std::size_t kMTextPartBytes = 250;

// Fills `candidates` from the whole drawing (`wholeDrawing`) or from the
// host's previous selection, filtered by the kinds FindOptions includes; an
// insert enters as the attributes that follow it. Returns the status of the
// host selection (RTERROR when every kind is switched off).
int BuildCandidates(bool wholeDrawing, CandidateList &candidates);

// Searches from candidate `*index` on. 1 with `match` set to the matching
// object, `*index` one past its candidate; 0 when the list is exhausted,
// `*index` past its end.
int FindNextMatch(int *index, const std::string &find, bool wholeWord, bool matchCase,
                  const CandidateList &candidates, sds_name match);

// 1 and the searchable text (all group-3 values, then group 1) for a
// paragraph text, 0 for anything else.
int GetMTextContents(const sds_name entity, std::string *text);

// The searchable text of an entity list: group-3 values and group 1 for a
// paragraph text, group 1 for anything else (empty when missing).
std::string SearchableText(const sds_resbuf *entity);

// `text` with every match of `find` replaced by `replace` under the current
// FindOptions; the number of replacements is added to `*count`.
std::string ReplaceAllInText(const std::string &text, const std::string &find, const std::string &replace,
                             int *count);

// Stores `text` in the entity list (the paragraph-text layout for MTEXT,
// group 1 otherwise) and writes the object back when anything changed.
// Group-3 nodes behind the list's first node may be added or removed; the
// caller releases the list afterwards. Returns 1 when the object was
// written.
int WriteEntityText(sds_resbuf *entity, const sds_name name, const std::string &text);

// The entity name of a candidate, completed with the drawing's second word.
// False when the drawing has no entity to take it from.
bool CandidateName(long candidate, sds_name name);
