// block_support.h - small helpers the block commands share: reading groups
// of an entity list, a list that is released when it goes out of scope, and
// entity names as values.
#pragma once

#include <string>

#include "frame/sds.h"

namespace blocks {

// The string of group `code` of a list, or `fallback` when the list has no
// such group (or the group holds no string).
std::string GroupText(const sds_resbuf *list, int code, const std::string &fallback = std::string());

// The 16-bit value of group `code`, or `fallback` when it is missing.
int GroupShort(const sds_resbuf *list, int code, int fallback);

// The entity type (group 0) of a list, "" when it has none.
inline std::string EntityType(const sds_resbuf *list) { return GroupText(list, 0); }

// A list from the host (sds_entget, sds_tblsearch, sds_buildlist) released
// with sds_relrb when the holder goes.
class HeldList {
public:
    explicit HeldList(sds_resbuf *list = nullptr) : list_(list) {}
    ~HeldList() { Reset(); }
    HeldList(HeldList &&other) noexcept : list_(other.list_) { other.list_ = nullptr; }
    HeldList &operator=(HeldList &&other) noexcept;
    HeldList(const HeldList &) = delete;
    HeldList &operator=(const HeldList &) = delete;

    sds_resbuf *get() const { return list_; }
    explicit operator bool() const { return list_ != nullptr; }
    void Reset(sds_resbuf *list = nullptr);

private:
    sds_resbuf *list_;
};

// Copies an entity name.
inline void CopyName(sds_name to, const sds_name from) {
    to[0] = from[0];
    to[1] = from[1];
}

}  // namespace blocks
