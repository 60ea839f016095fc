/*
 * Wraps the host calls the layer commands share: reading a string system variable, testing
 * tilemode and cvport, reading one string group of an entity's list, and printf-style formatting
 * into a std::string. Each host string or list these functions obtain is released before they
 * return, so callers get plain strings.
 */
#include "layers/layer_support.h"

#include <cstdarg>
#include <cstdio>

#include "frame/utilities.h"

namespace layers {

std::string StringVar(const char *name) {
    sds_resbuf value{};
    std::string text;
    if (sds_getvar(name, &value) != RTNORM) return text;
    if (value.restype == RTSTR && value.resval.rstring) {
        text = value.resval.rstring;
        sds_free(value.resval.rstring);
    }
    return text;
}

bool InLayoutViewport() {
    int tilemode = 1, cvport = 1;
    GetIntVar("tilemode", &tilemode);
    GetIntVar("cvport", &cvport);
    return tilemode == 0 && cvport != 1;
}

std::string EntityString(const sds_name entity, int code) {
    std::string value;
    sds_resbuf *list = sds_entget(entity);
    if (!list) return value;
    if (LocateGroupCode(list, code) == 0 && LastGroupNode->resval.rstring) value = LastGroupNode->resval.rstring;
    sds_relrb(list);
    return value;
}

std::string Format(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass uses a null buffer only to measure the output. It needs its own copy of the
    // argument list, because a va_list can be walked only once. Example: "%s!" with "ab" measures
    // 3, the buffer becomes 4 for the terminator, and the string is then cut back to 3.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

}  // namespace layers
