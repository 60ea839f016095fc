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

int HeldSet::Get(const char *mode, const sds_resbuf *filter) {
    Free();
    int status = sds_ssget(mode, nullptr, nullptr, filter, name_);
    held_ = status == RTNORM;
    return status;
}

bool HeldSet::MakeEmpty() {
    Free();
    held_ = sds_ssadd(nullptr, nullptr, name_) == RTNORM;
    return held_;
}

bool HeldSet::Add(const sds_name entity) {
    return held_ && sds_ssadd(entity, name_, name_) == RTNORM;
}

long HeldSet::Length() const {
    long length = 0;
    if (!held_ || sds_sslength(name_, &length) != RTNORM) return 0;
    return length;
}

void HeldSet::Free() {
    if (held_) sds_ssfree(name_);
    held_ = false;
    name_[0] = name_[1] = 0;
}

}  // namespace blocks
