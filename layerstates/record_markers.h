// record_markers.h - how the strings that open and close a layer-state
// record are told apart from the strings inside it: "{NAME" opens, "NAME}"
// closes. The brace must be a character of its own: many double-byte names
// end in a trail byte 0x7D (開, 并, 陣 ...), which is no closing brace.
#pragma once

#include <cstring>
#include <string>

#include "frame/mbcs.h"

inline bool OpensLayerStateRecord(const char *text) { return text && text[0] == '{'; }

inline bool ClosesLayerStateRecord(const char *text) {
    if (!text || !*text) return false;
    const char *brace = MbcsFindLastChar(text, '}');
    return brace && brace[1] == '\0';
}

// A name that a record can carry: not empty, within one extended-data string
// with its brace (255 bytes), and not itself read as a marker.
inline bool StorableLayerStateName(const std::string &name) {
    return !name.empty() && name.size() <= 254 && name.find('\0') == std::string::npos &&
           !OpensLayerStateRecord(name.c_str()) && !ClosesLayerStateRecord(name.c_str());
}
