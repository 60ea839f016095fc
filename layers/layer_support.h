// layer_support.h - small helpers the layer commands share: string
// variables, the layer of an entity, the viewport test and message
// formatting.
#pragma once

#include <string>

#include "frame/sds.h"

namespace layers {

// The value of a string system variable ("" when it cannot be read).
std::string StringVar(const char *name);

// The current layer's name.
inline std::string CurrentLayer() { return StringVar("clayer"); }

// True when the user works in model space through a layout viewport:
// "tilemode" is 0 and "cvport" is not 1.
bool InLayoutViewport();

// The value of string group `code` of an entity's list, or "" when the
// entity cannot be read or has no such group.
std::string EntityString(const sds_name entity, int code);

// The layer (group 8) of an entity.
inline std::string EntityLayer(const sds_name entity) { return EntityString(entity, 8); }

// printf-style formatting into a string.
std::string Format(const char *format, ...);

}  // namespace layers
