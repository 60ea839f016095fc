// layer_support.h - small helpers the layer commands share: string
// variables, the layer of an entity, the viewport test, message formatting
// and a selection set that frees itself.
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

// A selection set the command holds and frees when it ends.
class HeldSet {
public:
    HeldSet() { name_[0] = name_[1] = 0; }
    ~HeldSet() { Free(); }
    HeldSet(const HeldSet &) = delete;
    HeldSet &operator=(const HeldSet &) = delete;

    // sds_ssget into this set, freeing what it held before. Returns the
    // host's status; the set is held only on RTNORM.
    int Get(const char *mode);
    bool Held() const { return held_; }
    long Length() const;
    const long *Name() const { return name_; }
    void Free();

private:
    sds_name name_;
    bool held_ = false;
};

}  // namespace layers
