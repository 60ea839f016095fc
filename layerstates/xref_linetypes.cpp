#include "layerstates/xref_linetypes.h"

#include <string>
#include <vector>

#include "frame/mbcs.h"
#include "frame/sds.h"
#include "frame/utilities.h"
#include "layerstates/table_names.h"
#include "layerstates/xdata_nodes.h"

namespace {

// The description and pattern of a linetype record, as text.
std::string Definition(const sds_resbuf *record) {
    std::string out;
    for (const sds_resbuf *n = record; n; n = n->rbnext) {
        if (n->restype == 3) out += std::string("3=") + (n->resval.rstring ? n->resval.rstring : "") + ";";
        else if (n->restype == 73) out += "73=" + std::to_string(n->resval.rint) + ";";
        else if (n->restype == 40 || n->restype == 49) out += std::to_string(n->restype) + "=" + std::to_string(n->resval.rreal) + ";";
    }
    return out;
}

// Whether the linetype `other` has the description and pattern of `record`.
bool SameDefinition(const sds_resbuf *record, const sds_name other) {
    sds_resbuf *list = sds_entget(other);
    bool same = list && Definition(list) == Definition(record);
    sds_relrb(list);
    return same;
}

}  // namespace

int CopyXrefLinetypes() {
    std::vector<std::string> linetypes;
    CollectTableNames("ltype", linetypes);
    int made = 0;
    for (const std::string &name : linetypes) {
        if (sds_wcmatch(name.c_str(), "*|*") != RTNORM) continue;
        const char *bar = MbcsFindChar(name.c_str(), '|');
        std::string base = bar ? bar + 1 : "";
        std::string xref = bar ? name.substr(0, std::size_t(bar - name.c_str())) : "";
        sds_name existing;
        if (base.empty() || sds_tblobjname("ltype", base.c_str(), existing) != RTNORM) continue;
        sds_name ltype;
        if (sds_tblobjname("ltype", name.c_str(), ltype) != RTNORM) continue;
        sds_resbuf *record = sds_entget(ltype);
        if (!record) continue;
        const sds_resbuf *flags = FindGroupCode(record, 70);
        if (flags && (flags->resval.rint & 16) && FindGroupCode(record, 340)) {
            // The base name is taken by a local linetype, so the reference's
            // own definition is kept as a bound copy "XREF$0$NAME" (the number
            // steps past names in use), no longer dependent on the reference;
            // the host gives it a handle and owner.
            std::string bound;
            bool alreadyBound = false;
            for (int number = 0;; ++number) {
                bound = xref + "$" + std::to_string(number) + "$" + base;
                if (sds_tblobjname("ltype", bound.c_str(), existing) != RTNORM) break;
                // bound by an earlier run: not bound again
                alreadyBound = alreadyBound || SameDefinition(record, existing);
            }
            if (alreadyBound) {
                sds_relrb(record);
                continue;
            }
            NodeChain copy;
            for (const sds_resbuf *n = record; n; n = n->rbnext) {
                int code = n->restype;
                if (code == -1 || code == 5 || code == 330 || code == 102 || code == 360) continue;
                if (code == 2) {
                    copy.String(2, bound);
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
