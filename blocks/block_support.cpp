/*
 * Reads string and 16-bit groups from a host list, falling back when the group is absent, and
 * implements HeldList's move assignment and release through sds_relrb.
 */
#include "blocks/block_support.h"

#include "frame/utilities.h"

namespace blocks {

std::string GroupText(const sds_resbuf *list, int code, const std::string &fallback) {
    const sds_resbuf *node = FindGroupCode(list, code);
    if (!node || !node->resval.rstring) return fallback;
    return node->resval.rstring;
}

int GroupShort(const sds_resbuf *list, int code, int fallback) {
    const sds_resbuf *node = FindGroupCode(list, code);
    return node ? node->resval.rint : fallback;
}

// Skipping self-assignment keeps the list from being released while still held; clearing other's
// pointer leaves one owner, so the list is released once.
HeldList &HeldList::operator=(HeldList &&other) noexcept {
    if (this != &other) {
        Reset(other.list_);
        other.list_ = nullptr;
    }
    return *this;
}

void HeldList::Reset(sds_resbuf *list) {
    if (list_) sds_relrb(list_);
    list_ = list;
}

}  // namespace blocks
