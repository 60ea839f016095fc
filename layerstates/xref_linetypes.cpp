#include "layerstates/xref_linetypes.h"

#include <string>
#include <vector>

#include "frame/mbcs.h"
#include "frame/sds.h"
#include "frame/utilities.h"
#include "layerstates/table_names.h"
#include "layerstates/xdata_nodes.h"

int CopyXrefLinetypes() {
    std::vector<std::string> linetypes;
    CollectTableNames("ltype", linetypes);
    int made = 0;
    for (const std::string &name : linetypes) {
        if (sds_wcmatch(name.c_str(), "*|*") != RTNORM) continue;
        const char *bar = MbcsFindChar(name.c_str(), '|');
        std::string base = bar ? bar + 1 : "";
        sds_name existing;
        if (base.empty() || sds_tblobjname("ltype", base.c_str(), existing) == RTNORM) continue;
        sds_name ltype;
        if (sds_tblobjname("ltype", name.c_str(), ltype) != RTNORM) continue;
        sds_resbuf *record = sds_entget(ltype);
        if (!record) continue;
        const sds_resbuf *flags = FindGroupCode(record, 70);
        if (flags && (flags->resval.rint & 16)) {
            // the copy: the same definition under the base name, no longer
            // dependent on the reference; the host gives it a handle and owner
            NodeChain copy;
            for (const sds_resbuf *n = record; n; n = n->rbnext) {
                int code = n->restype;
                if (code == -1 || code == 5 || code == 330 || code == 102 || code == 360) continue;
                if (code == 2) {
                    copy.String(2, base);
                } else if (code == 70) {
                    copy.Short(70, n->resval.rint & ~(16 | 32));
                } else if (IsStringCode(code)) {
                    copy.String(code, n->resval.rstring ? n->resval.rstring : "");
                } else {
                    sds_resbuf *node = sds_newrb(code);
                    if (node) node->resval = n->resval;
                    copy.Append(node);
                }
            }
            sds_resbuf *list = copy.Release();
            if (list && sds_entmake(list) == RTNORM) ++made;
            sds_relrb(list);
        }
        sds_relrb(record);
    }
    return made;
}
