/*
 * Turns the bytes of a layer-state file into layers and records without touching the drawing, and
 * formats single pairs for the export. ParseLayerStateText first refuses oversized or binary
 * input, then scans the text line by line. A quoted line starts a layer and an opening pair starts
 * a record. Inside a record, every line must be a pair until a closing pair ends it. Finished
 * records are checked with ValidRecord, which relies on StorableLayPair, the same test the export
 * applies before it writes a pair.
 */
#include "layerstates/lay_parse.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "frame/mbcs.h"
#include "layerstates/record_markers.h"

namespace {

std::string TrimBlanks(const std::string &line) {
    std::size_t a = line.find_first_not_of(' '), b = line.find_last_not_of(' ');
    return a == std::string::npos ? "" : line.substr(a, b - a + 1);
}

// A decimal integer, the whole text; false when it is none or out of range.
bool ParseInteger(const std::string &text, long low, long high, long *value) {
    // Only digits after an optional sign, and at most 12 characters. "+07" gives 7, while "1e3"
    // and "-" are refused. The range check includes both bounds.
    if (text.empty() || text.size() > 12) return false;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

bool IsHexHandle(const std::string &text) {
    if (text.empty() || text.size() > 16) return false;
    for (char c : text)
        if (!std::strchr("0123456789ABCDEFabcdef", c)) return false;
    return true;
}

// Parses "(code . value)". False for a line that is no well-formed pair.
bool ParsePairLine(const std::string &line, LayPair *pair) {
    if (line.size() < 2 || line.front() != '(' || line.back() != ')') return false;
    std::string inner = line.substr(1, line.size() - 2);
    // The first " . " separates code and value, so a string value may itself contain " . ".
    std::size_t dot = inner.find(" . ");
    if (dot == std::string::npos) return false;
    long code = 0;
    // Codes are bounded to half the int range before the cast to int.
    if (!ParseInteger(inner.substr(0, dot), INT_MIN / 2, INT_MAX / 2, &code)) return false;
    pair->code = int(code);
    std::string value = inner.substr(dot + 3);
    // A value in double quotes is a string taken as it stands, without escapes: (1000 . "A"B")
    // keeps A"B.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        pair->isString = true;
        pair->text = value.substr(1, value.size() - 2);
        return true;
    }
    long number = 0;
    // Any other value must be an integer in the signed 16-bit range, so (1070 . 40000) is refused.
    if (!ParseInteger(value, -32768, 32767, &number)) return false;
    pair->isString = false;
    pair->value = int(number);
    return true;
}

}  // namespace

bool StorableLayPair(const LayPair &p) {
    if (p.isString) {
        // Strings over 255 bytes, or strings holding a line break, are refused.
        if (p.text.size() > 255 || p.text.find_first_of("\r\n") != std::string::npos) return false;
        if (p.code == 1000) return true;
        // Handle strings must be 1 to 16 hex digits.
        if (p.code == 1005 || p.code == 5) return IsHexHandle(p.text);
        return false;
    }
    // Integer values are storable for codes 1060 to 1070, and for 370 and 290.
    return (p.code >= 1060 && p.code <= 1070) || p.code == 370 || p.code == 290;
}

namespace {

bool IsOpeningPair(const LayPair &p) { return p.code == 1000 && p.isString && OpensLayerStateRecord(p.text.c_str()); }
bool IsClosingPair(const LayPair &p) { return p.code == 1000 && p.isString && ClosesLayerStateRecord(p.text.c_str()); }

// A finished record: every pair storable and both markers naming one state.
bool ValidRecord(const LayRecord &r) {
    // A record needs at least its opening and closing pairs. The opening text without its first
    // character must equal the name taken from the closing pair, as "{PLAN" and "PLAN}" do.
    if (r.pairs.size() < 2) return false;
    std::string opened = r.pairs.front().text.substr(1);
    if (opened.empty() || opened != r.stateName) return false;
    for (const LayPair &p : r.pairs)
        if (!StorableLayPair(p)) return false;
    return true;
}

bool LooksBinary(const std::string &bytes) {
    for (unsigned char c : bytes)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A) return true;
    return false;
}

}  // namespace

LayFile ParseLayerStateText(const std::string &bytes) {
    LayFile file;
    if (bytes.size() > kMaxLayFileSize) {
        file.status = LayFile::Status::kTooLarge;
        return file;
    }
    if (LooksBinary(bytes)) {
        file.status = LayFile::Status::kBinary;
        return file;
    }
    bool inRecord = false;
    LayRecord record;
    bool recordBad = false;
    // Names a dropped record by its opening pair's text without the first character, or with an
    // empty name when the record has no pairs.
    auto dropRecord = [&] {
        std::string name = record.pairs.empty() ? "" : record.pairs.front().text.substr(1);
        file.badRecords.push_back(name);
    };
    // editors that save as UTF-8 may put a byte-order mark first
    std::size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // as a text-mode read gives it
        line = TrimBlanks(line);
        LayPair pair;
        if (inRecord) {
            // inside a record every line is a pair line
            if (!ParsePairLine(line, &pair)) {
                recordBad = true;
                continue;
            }
            if (IsClosingPair(pair)) {
                record.pairs.push_back(pair);
                // The name is the closing text without its last character: "PLAN}" gives PLAN.
                record.stateName = pair.text.substr(0, pair.text.size() - 1);
                inRecord = false;
                // Such a record is discarded without being named in badRecords.
                if (file.layers.empty()) continue;  // before the first layer line
                if (recordBad || !ValidRecord(record)) dropRecord();
                else file.layers.back().records.push_back(record);
            } else if (IsOpeningPair(pair)) {
                // the record before had no closing pair
                if (!file.layers.empty()) dropRecord();
                // The unfinished record is replaced by a new one that starts at this opening pair.
                record = LayRecord();
                record.pairs.push_back(pair);
                recordBad = false;
            } else {
                record.pairs.push_back(pair);
            }
            continue;
        }
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            LayLayer layer;
            // Layer names are upper-cased here, so a layer spelled differently on two lines is
            // still one name for the drawing lookup.
            layer.name = MbcsUpper(line.substr(1, line.size() - 2));
            file.layers.push_back(layer);
        } else if (ParsePairLine(line, &pair) && IsOpeningPair(pair)) {
            inRecord = true;
            record = LayRecord();
            record.pairs.push_back(pair);
            recordBad = false;
        }
        // pairs outside a record belong to nothing; other lines are comments
    }
    // a record the file ends inside is dropped alone; the rest is kept
    if (inRecord && !file.layers.empty()) dropRecord();
    return file;
}

std::string FormatLayPair(const LayPair &pair) {
    // Strings are written between quotes without escaping, matching ParsePairLine. Code 1070 with
    // value -3 gives "(1070 . -3)".
    std::string value = pair.isString ? "\"" + pair.text + "\"" : std::to_string(pair.value);
    return "(" + std::to_string(pair.code) + " . " + value + ")";
}

