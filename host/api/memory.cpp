// Memory shared with the plug-in. Every block the host hands out comes from
// sds_malloc, and every block the plug-in puts into a host list must too, so
// that sds_free/sds_relrb release it exactly once. Live blocks are tracked:
// freeing a block twice, or one that did not come from here, is reported
// (and aborts when TORVEL_STRICT_MEMORY is set) instead of corrupting the heap.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "api/host.h"

namespace torvel {
namespace {

std::unordered_set<void *> &LiveBlocks() {
    static std::unordered_set<void *> live;
    return live;
}

void ReportBadFree(void *p, const char *what) {
    Host &h = Host::Get();
    ++h.badFrees;
    std::fprintf(stderr, "torvel: %s of %p (not a live block from sds_malloc)\n", what, p);
    if (h.strictMemory) std::abort();
}

}  // namespace

bool IsPointerCode(int code) {
    return code == -1 || code == -2 || (code >= 330 && code <= 369) || (code >= 390 && code <= 399) ||
           code == 480 || code == 481;
}

bool IsBinaryType(int t) { return t == 1004 || (t >= 310 && t <= 319); }

bool IsStringType(int t) {
    if (t == RTSTR || t == RTDXF0) return true;
    if (t >= 5000) return false;
    if (IsPointerCode(t) || IsBinaryType(t)) return false;
    ValueKind k = KindOfCode(t);
    return k == ValueKind::String || k == ValueKind::Handle;
}

int RestypeOfCode(int code) {
    if (IsPointerCode(code)) return RTENAME;
    if (IsPointCode(code)) return RT3DPOINT;
    switch (KindOfCode(code)) {
    case ValueKind::String:
    case ValueKind::Handle: return RTSTR;
    case ValueKind::Real: return RTREAL;
    case ValueKind::Int16: return RTSHORT;
    case ValueKind::Int32: return RTLONG;
    default: return RTNONE;
    }
}

char *DupString(std::string_view s) {
    char *p = static_cast<char *>(sds_malloc(s.size() + 1));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = 0;
    return p;
}

sds_resbuf *NewNode(int type) { return sds_newrb(type); }

}  // namespace torvel

using namespace torvel;

extern "C" {

void *SDS_CALL sds_malloc(size_t size) {
    void *p = std::malloc(size ? size : 1);
    if (p) LiveBlocks().insert(p);
    return p;
}

void SDS_CALL sds_free(void *block) {
    if (!block) return;
    if (LiveBlocks().erase(block) == 0) {
        ReportBadFree(block, "sds_free");
        return;
    }
    std::free(block);
}

struct sds_resbuf *SDS_CALL sds_newrb(int type) {
    sds_resbuf *rb = static_cast<sds_resbuf *>(sds_malloc(sizeof(sds_resbuf)));
    if (!rb) return nullptr;
    std::memset(rb, 0, sizeof *rb);
    rb->restype = short(type);
    return rb;
}

int SDS_CALL sds_relrb(struct sds_resbuf *list) {
    while (list) {
        sds_resbuf *next = list->rbnext;
        if (IsStringType(list->restype)) sds_free(list->resval.rstring);
        else if (IsBinaryType(list->restype)) sds_free(list->resval.rbinary.buf);
        sds_free(list);
        list = next;
    }
    return RTNORM;
}

// Pairs of (type, value) ended by 0 or RTNONE. Group codes take the value
// their range carries; RTDXF0 stands for group 0.
struct sds_resbuf *SDS_CALL sds_buildlist(int type, ...) {
    va_list ap;
    va_start(ap, type);
    sds_resbuf *head = nullptr, *tail = nullptr;
    bool ok = true;
    while (type != 0 && type != RTNONE) {
        sds_resbuf *rb = sds_newrb(type);
        if (!rb) { ok = false; break; }
        int rt = type;
        if (type < 5000 || type > 5100) rt = (type == 0) ? RTSTR : RestypeOfCode(type);
        switch (rt) {
        case RTDXF0:
        case RTSTR: {
            const char *s = va_arg(ap, const char *);
            rb->resval.rstring = DupString(s ? s : "");
            break;
        }
        case RTREAL:
        case RTANG: rb->resval.rreal = va_arg(ap, double); break;
        case RTPOINT:
        case RT3DPOINT: {
            const double *pt = va_arg(ap, const double *);
            rb->resval.rpoint[0] = pt ? pt[0] : 0;
            rb->resval.rpoint[1] = pt ? pt[1] : 0;
            rb->resval.rpoint[2] = (pt && rt == RT3DPOINT) ? pt[2] : 0;
            break;
        }
        case RTSHORT: rb->resval.rint = short(va_arg(ap, int)); break;
        case RTLONG: rb->resval.rlong = va_arg(ap, long); break;
        case RTENAME:
        case RTPICKS: {
            const long *n = va_arg(ap, const long *);
            rb->resval.rlname[0] = n ? n[0] : 0;
            rb->resval.rlname[1] = n ? n[1] : 0;
            break;
        }
        case RTLB:
        case RTLE:
        case RTDOTE:
        case RTNIL:
        case RTT:
        case RTVOID: break;
        default:
            if (type == -3) break;  // extended-data marker has no value
            ok = false;
        }
        if (!ok) { sds_relrb(rb); break; }
        if (tail) tail->rbnext = rb;
        else head = rb;
        tail = rb;
        type = va_arg(ap, int);
    }
    va_end(ap);
    if (!ok) {
        sds_relrb(head);
        return nullptr;
    }
    return head;
}

}  // extern "C"
