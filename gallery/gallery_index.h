// gallery_index.h - the pure parts of the Gallery's library index: category
// keys and their matching, the control file's root line, the category key of
// a drawing below the root, and the insert command text for a drawing. Texts
// are bytes of a double-byte code page: a second byte 0x5C is never taken
// for a backslash.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Category keys: "minor\middle\major"; the all-empty key is two backslashes.
// Splitting steps over double-byte characters whole, so a second byte 0x5C
// never splits a level.
std::string MakeCategoryKey(const std::string &minor, const std::string &middle, const std::string &major);
void SplitCategoryKey(const std::string &key, std::string *minor, std::string *middle, std::string *major);
bool IsEmptyCategoryKey(const std::string &key);
// True when the filter is empty (or the all-empty key) or each of its
// non-empty levels equals the key's level, ignoring case.
bool MatchCategory(const std::string &key, const std::string &filter);
// The same with the named levels compared exactly (loading entries).
bool MatchCategoryExactly(const std::string &key, const std::string &filter);

// The root folder a control file names: the first line that is neither empty
// nor (after leading blanks) a "//" comment, without its leading blanks and
// line end; empty when there is none.
std::string ControlFileRoot(const std::string &text);

// The head of every category list.
extern const char kAllCategories[];

// True for the file names the library lists: ".dwg" or ".dxf" at the end,
// in any letter case.
bool IsLibraryDrawing(const std::string &name);

// The category key of `path` below `root` (the path starts with the root).
// Folders are split at "/" and at backslashes that are characters of their
// own; the major level joins the outer folders with backslashes.
std::string DrawingCategoryKey(const std::string &root, const std::string &path);

// The positions of a path's folder separators: "/" and backslashes that
// are characters of their own.
std::vector<std::size_t> PathSeparators(const std::string &path);

// The text the Gallery posts to insert a drawing: "^C^C-INSERT;" and the
// path with its backslashes turned into slashes. A path the host's command
// line could not take as one answer is quoted when it holds blanks and
// refused (empty text) when it holds ";", a quote or a control character,
// or is longer than 511 bytes.
std::string InsertCommandText(const std::string &path);
