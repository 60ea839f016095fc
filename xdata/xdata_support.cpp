#include "xdata/xdata_support.h"

namespace xdata {

bool PickHighlighted(sds_name entity) {
    sds_point pick;
    for (;;) {
        int status = sds_entsel(nullptr, entity, pick);
        if (status == RTNORM) break;
        // RTERROR is a missed pick or Enter: ask again. Cancel (and anything
        // the host may add later) ends the command.
        if (status != RTERROR) return false;
    }
    sds_redraw(entity, 3);
    return true;
}

sds_resbuf *ReadWithXData(const sds_name entity, const char *pattern) {
    sds_resbuf application{};
    application.restype = RTSTR;
    application.resval.rstring = const_cast<char *>(pattern);
    return sds_entgetx(entity, &application);
}

}  // namespace xdata
