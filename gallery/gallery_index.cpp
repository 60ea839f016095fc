/*
 * Holds the Gallery index's text helpers: building, splitting and matching three-level category
 * keys, reading the control file's root line, finding a drawing's key from its folders, and
 * building the insert command. Each byte-walking loop steps by MbcsNext and falls back to a single
 * byte when the step does not advance or runs past the end. This keeps double-byte characters
 * whole and ensures each loop ends.
 */
#include "gallery/gallery_index.h"

#include <algorithm>

#include "frame/mbcs.h"

const char kAllCategories[] = "<ALL...>";

namespace {

// The longest path the insert takes, as the command text's buffer.
const std::size_t kLongestInsertPath = 511;

bool IsSeparator(const char *p) { return *p == '/' || *p == '\\'; }

}  // namespace

std::vector<std::size_t> PathSeparators(const std::string &path) {
    std::vector<std::size_t> at;
    const char *start = path.c_str(), *end = start + path.size();
    for (const char *p = start; p < end;) {
        if (IsSeparator(p)) at.push_back(std::size_t(p - start));
        const char *next = MbcsNext(p);
        // Falls back to one byte when MbcsNext stalls or overruns.
        p = next == p || next > end ? p + 1 : next;
    }
    return at;
}

// ---- category keys -------------------------------------------------------------

std::string MakeCategoryKey(const std::string &minor, const std::string &middle, const std::string &major) {
    // Three empty levels give the two-backslash key that IsEmptyCategoryKey recognises.
    return minor + "\\" + middle + "\\" + major;
}

void SplitCategoryKey(const std::string &key, std::string *minor, std::string *middle, std::string *major) {
    std::string parts[3];
    int level = 0;
    const char *p = key.c_str();
    const char *end = p + key.size();
    while (p < end) {
        // Only the first two single-byte backslashes split the key, so later ones stay in major:
        // "a\b\c\d" gives minor "a", middle "b" and major "c\d".
        if (*p == '\\' && level < 2) {
            ++level;
            ++p;
            continue;
        }
        const char *next = MbcsNext(p);
        if (next == p || next > end) next = p + 1;
        parts[level].append(p, next);
        p = next;
    }
    *minor = parts[0];
    *middle = parts[1];
    *major = parts[2];
}

bool IsEmptyCategoryKey(const std::string &key) { return key.empty() || key == "\\\\"; }

namespace {
bool MatchLevels(const std::string &key, const std::string &filter, bool ignoreCase) {
    // An empty filter matches every key.
    if (IsEmptyCategoryKey(filter)) return true;
    std::string k[3], f[3];
    SplitCategoryKey(key, &k[0], &k[1], &k[2]);
    SplitCategoryKey(filter, &f[0], &f[1], &f[2]);
    for (int i = 0; i < 3; ++i) {
        // An empty filter level matches anything, so the filter "\mid\" matches each key whose
        // middle level is "mid".
        if (f[i].empty()) continue;
        if (ignoreCase ? !MbcsEqualNoCase(f[i], k[i]) : f[i] != k[i]) return false;
    }
    return true;
}
}  // namespace

bool MatchCategory(const std::string &key, const std::string &filter) { return MatchLevels(key, filter, true); }
bool MatchCategoryExactly(const std::string &key, const std::string &filter) {
    return MatchLevels(key, filter, false);
}

std::string ControlFileRoot(const std::string &text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Handles CRLF line ends; trailing blanks are kept.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        // A line is a comment only if "//" comes first after the leading blanks.
        if (line.compare(0, 2, "//") == 0) continue;
        return line;
    }
    return "";
}

// ---- drawings below the root ------------------------------------------------------

bool IsLibraryDrawing(const std::string &name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    return MbcsEqualNoCase(tail, ".dwg") || MbcsEqualNoCase(tail, ".dxf");
}

std::string DrawingCategoryKey(const std::string &root, const std::string &path) {
    // The root is compared byte for byte and case-sensitively; a path that does not start with it
    // is split whole.
    std::string rest = path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at : PathSeparators(rest)) {
        parts.push_back(rest.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(rest.substr(from));
    // empty parts: the separator after the root, doubled separators
    parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
    if (parts.empty()) return MakeCategoryKey("", "", "");
    // Drops the last part, the file name.
    parts.pop_back();  // the file name
    std::string minor, middle, major;
    std::size_t n = parts.size();
    // The innermost folder is minor and the next is middle, while the outer folders join into
    // major. Below root "C:\Lib", "C:\Lib\X\Furn\Office\Chairs\a.dwg" gives minor "Chairs", middle
    // "Office" and major "X\Furn".
    if (n >= 1) minor = parts[n - 1];
    if (n >= 2) middle = parts[n - 2];
    for (std::size_t i = 0; i + 2 < n; ++i) major += (i ? "\\" : "") + parts[i];
    return MakeCategoryKey(minor, middle, major);
}

std::string InsertCommandText(const std::string &path) {
    // Empty or over-long paths are refused with empty text.
    if (path.empty() || path.size() > kLongestInsertPath) return "";
    // the command line takes ";" and line ends as Enter wherever they stand
    // (after a lead byte too), and a quote would end the quoted answer
    for (char ch : path) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Every byte is checked, the second bytes of double-byte characters included.
        if (c == ';' || c == '"' || c < 0x20 || c == 0x7F) return "";
    }
    std::string converted;
    bool blank = false;
    const char *p = path.c_str(), *end = p + path.size();
    while (p < end) {
        const char *next = MbcsNext(p);
        if (next == p || next > end) next = p + 1;
        // Only single-byte characters are converted; double-byte characters are copied whole, so a
        // second byte 0x5C never becomes a slash.
        if (next - p == 1) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c == ' ') blank = true;
            converted += c == '\\' ? '/' : char(c);
        } else {
            converted.append(p, next);
        }
        p = next;
    }
    // Quoted when any single-byte blank was seen.
    if (blank) converted = "\"" + converted + "\"";
    return "^C^C-INSERT;" + converted;
}

