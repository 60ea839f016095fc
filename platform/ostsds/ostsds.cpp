/*
 * Implements the drafting helpers on the host's result-buffer lists. ZRbList builds and owns a
 * list: each Add call allocates a node from the host and records a failure in ok_ instead of
 * stopping the chain, so callers check Ok() once at the end. The ZAdsFunc methods fetch an entity
 * list with sds_entget into a ZRbList and look up groups with FindCode, which stops at the -3
 * marker so extended data is never read or changed. They write the list back with sds_entmod or
 * sds_entmake, and the list is released when the ZRbList leaves scope.
 */
#include "platform/ostsds/ostsds.h"

#include <cstring>
#include <string>

// The one shared instance that the header declares; ZAdsFunc holds no state of its own.
ZAdsFunc AdsFunc;

namespace {

// Group codes whose value is a string (names, texts, handles), as the host
// hands them out.
bool IsStringCode(int code) {
    return code == RTDXF0 || (code >= 0 && code <= 9) || (code >= 100 && code <= 102) || code == 105 ||
           (code >= 300 && code <= 309) || (code >= 410 && code <= 419) || (code >= 430 && code <= 439) ||
           (code >= 470 && code <= 479) || (code >= 999 && code <= 1003) || code == 1005;
}

// The copy comes from the host's allocator, like the nodes that will hold it; null when that
// allocation fails.
char *CopyToHost(const char *text) {
    std::size_t length = std::strlen(text);
    char *copy = static_cast<char *>(sds_malloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

void CopyOut(const char *text, char *buffer, std::size_t size) {
    if (!buffer || size == 0) return;
    std::size_t length = text ? std::strlen(text) : 0;
    // Cuts the text to size-1 bytes so the terminator always fits: "LAYER1" into a 4-byte buffer
    // gives "LAY".
    if (length >= size) length = size - 1;
    if (length) std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

sds_resbuf *FindCode(const sds_resbuf *list, int code) {
    for (const sds_resbuf *node = list; node; node = node->rbnext) {
        // Groups after the -3 marker belong to extended data and are never matched, so
        // extended-data codes cannot shadow entity groups.
        if (node->restype == -3) break;  // extended data follows
        // Group 0 may be stored as RTDXF0, so a request for code 0 matches either form.
        if (node->restype == code || (code == 0 && node->restype == RTDXF0)) return const_cast<sds_resbuf *>(node);
    }
    return nullptr;
}

// Links `node` before the extended data of the list, or at its end.
void InsertBeforeXData(sds_resbuf *list, sds_resbuf *node) {
    sds_resbuf *last = list;
    while (last->rbnext && last->rbnext->restype != -3) last = last->rbnext;
    node->rbnext = last->rbnext;
    last->rbnext = node;
}

std::string Upper(const char *text) {
    std::string s = text ? text : "";
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// True when the entity list meets every string condition of the filter.
bool PassesFilter(const sds_resbuf *list, const sds_resbuf *filter) {
    for (const sds_resbuf *condition = filter; condition; condition = condition->rbnext) {
        // An RTDXF0 condition is compared as group 0. Conditions that are not string groups are
        // skipped, so a filter with no string conditions passes every entity.
        int code = condition->restype == RTDXF0 ? 0 : condition->restype;
        if (!IsStringCode(code)) continue;
        const sds_resbuf *group = FindCode(list, code);
        const char *value = group ? group->resval.rstring : nullptr;
        // Both sides are upper-cased so that the wildcard match ignores ASCII case. An entity
        // lacking the group fails the condition.
        if (!value || sds_wcmatch(Upper(value).c_str(), Upper(condition->resval.rstring).c_str()) != RTNORM)
            return false;
    }
    return true;
}

}  // namespace

// ---- ZRbList -------------------------------------------------------------

ZRbList &ZRbList::Append(sds_resbuf *node) {
    // A failed allocation reaches here as null. The list is left unchanged and is only marked not
    // Ok.
    if (!node) {
        ok_ = false;
        return *this;
    }
    if (!head_) {
        head_ = node;
    } else {
        sds_resbuf *last = head_;
        while (last->rbnext) last = last->rbnext;
        last->rbnext = node;
    }
    return *this;
}

ZRbList &ZRbList::AddString(int code, const char *text) {
    sds_resbuf *node = sds_newrb(code == 0 ? RTDXF0 : code);
    if (node) {
        node->resval.rstring = CopyToHost(text ? text : "");
        // A node whose string could not be copied is released rather than appended, so Append sees
        // null and marks the list not Ok.
        if (!node->resval.rstring) {
            sds_relrb(node);
            node = nullptr;
        }
    }
    return Append(node);
}

ZRbList &ZRbList::AddReal(int code, double value) {
    sds_resbuf *node = sds_newrb(code);
    if (node) node->resval.rreal = value;
    return Append(node);
}

ZRbList &ZRbList::AddShort(int code, int value) {
    sds_resbuf *node = sds_newrb(code);
    if (node) node->resval.rint = static_cast<short>(value);
    return Append(node);
}

ZRbList &ZRbList::AddPoint(int code, const Point3d &point) {
    sds_resbuf *node = sds_newrb(code);
    if (node) point.CopyTo(node->resval.rpoint);
    return Append(node);
}

sds_resbuf *ZRbList::Release() {
    // After Release the destructor frees nothing; releasing the list becomes the caller's job.
    sds_resbuf *list = head_;
    head_ = nullptr;
    return list;
}

void ZRbList::Reset(sds_resbuf *list) {
    // Frees the whole held list before taking the new one, and ok_ starts over as true.
    if (head_) sds_relrb(head_);
    head_ = list;
    ok_ = true;
}

// ---- ZAdsFunc --------------------------------------------------------------

int ZAdsFunc::GetEntString(const sds_name entity, int code, char *buffer, std::size_t size) {
    // The list is released when `list` leaves scope, after the overload below has copied the
    // string out.
    ZRbList list(sds_entget(entity));
    if (list.Empty()) {
        CopyOut("", buffer, size);
        return RTERROR;
    }
    return GetEntString(list.Get(), code, buffer, size);
}

int ZAdsFunc::GetEntString(const sds_resbuf *list, int code, char *buffer, std::size_t size) {
    const sds_resbuf *group = IsStringCode(code) ? FindCode(list, code) : nullptr;
    if (!group || !group->resval.rstring) {
        CopyOut("", buffer, size);
        return RTERROR;
    }
    CopyOut(group->resval.rstring, buffer, size);
    return RTNORM;
}

int ZAdsFunc::SetEntString(const sds_name entity, int code, const char *text) {
    // Group 0 holds the entity type, so it is refused here, as is a null text.
    if (!text || !IsStringCode(code) || code == 0) return RTERROR;
    ZRbList list(sds_entget(entity));
    if (list.Empty()) return RTERROR;
    char *copy = CopyToHost(text);
    if (!copy) return RTERROR;
    if (sds_resbuf *group = FindCode(list.Get(), code)) {
        // The old string is freed before the copy takes its place, so each string in the list has
        // one owner.
        sds_free(group->resval.rstring);
        group->resval.rstring = copy;
    } else {
        sds_resbuf *node = sds_newrb(code);
        if (!node) {
            sds_free(copy);
            return RTERROR;
        }
        node->resval.rstring = copy;
        InsertBeforeXData(list.Get(), node);
    }
    // The host's status of the write is returned as it is.
    return sds_entmod(list.Get());
}

int ZAdsFunc::SetEntReal(sds_resbuf *list, int code, double value) {
    if (!list) return RTERROR;
    if (sds_resbuf *group = FindCode(list, code)) {
        // Only the list changes here; writing it back with sds_entmod is up to the caller.
        group->resval.rreal = value;
        return RTNORM;
    }
    sds_resbuf *node = sds_newrb(code);
    if (!node) return RTERROR;
    node->resval.rreal = value;
    InsertBeforeXData(list, node);
    return RTNORM;
}

int ZAdsFunc::GetEntPoint(const sds_resbuf *list, int code, Point3d &point) {
    const sds_resbuf *group = FindCode(list, code);
    if (!group) return RTERROR;
    point = Point3d(group->resval.rpoint);
    return RTNORM;
}

int ZAdsFunc::GetEntReal(const sds_resbuf *list, int code, double &value) {
    const sds_resbuf *group = FindCode(list, code);
    if (!group) return RTERROR;
    value = group->resval.rreal;
    return RTNORM;
}

int ZAdsFunc::MakeLine(const Point3d &start, const Point3d &end, const char *layer, int colour) {
    ZRbList line;
    // Every Add runs even after an earlier failure, and the single Ok check below catches any of
    // them.
    line.AddString(0, "LINE").AddPoint(10, start).AddPoint(11, end).AddString(8, layer).AddShort(62, colour);
    if (!line.Ok()) return RTERROR;
    return sds_entmake(line.Get());
}

int ZAdsFunc::SelectEntity(const char *prompt, ZEntity &entity, const sds_resbuf *filter) {
    // A cancelled or missed pick returns its own status before any entity list is read.
    int status = sds_entsel(prompt, entity.name, entity.pick);
    if (status != RTNORM) return status;
    ZRbList list(sds_entget(entity.name));
    if (list.Empty()) return RTERROR;
    // RTREJ tells an entity that was picked but filtered out apart from a pick that failed.
    return PassesFilter(list.Get(), filter) ? RTNORM : RTREJ;
}

int ZAdsFunc::GetLine2P(const sds_name entity, Point3d &first, Point3d &second) {
    ZRbList list(sds_entget(entity));
    if (list.Empty()) return RTERROR;
    // The entity type is not checked, so any entity with both point groups 10 and 11 is accepted.
    if (GetEntPoint(list.Get(), 10, first) != RTNORM || GetEntPoint(list.Get(), 11, second) != RTNORM) return RTERROR;
    return RTNORM;
}
