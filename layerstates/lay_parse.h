// lay_parse.h - the text of a layer-state file (".lay") read into layers
// and records without touching the drawing; see lay_file.h for the layout.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct LayPair {
    int code = 0;
    bool isString = false;
    std::string text;  // a string value
    int value = 0;     // an integer value (16 bits)
};

struct LayRecord {
    std::string stateName;
    std::vector<LayPair> pairs;  // opening to closing pair
};

struct LayLayer {
    std::string name;  // upper case
    std::vector<LayRecord> records;
};

struct LayFile {
    enum class Status { kOk, kTooLarge, kBinary };
    Status status = Status::kOk;
    std::vector<LayLayer> layers;          // in file order, one per layer line
    std::vector<std::string> badRecords;   // states of records that were dropped
};

// Files larger than this are refused unread.
constexpr std::size_t kMaxLayFileSize = 8u << 20;

// Parses a file's bytes. A record holding a pair that extended data cannot
// carry (or a value of the wrong kind) is dropped and named in badRecords;
// records before the first layer line are dropped silently.
LayFile ParseLayerStateText(const std::string &bytes);

// One pair line as the file writes it, "(code . value)".
std::string FormatLayPair(const LayPair &pair);

// Whether extended data can carry the pair (the older codes 370, 290 and 5
// are stored as 1070, 1070 and 1005).
bool StorableLayPair(const LayPair &pair);
