#include "layerstates/table_names.h"

#include "frame/sds.h"
#include "frame/utilities.h"

void CollectTableNames(const char *table, std::vector<std::string> &names) {
    // sds_tblnext with rewind 1 gives the first record, then 0 the next one.
    for (sds_resbuf *record = sds_tblnext(table, 1); record != nullptr; record = sds_tblnext(table, 0)) {
        const sds_resbuf *name = FindGroupCode(record, 2);
        if (name != nullptr && name->resval.rstring != nullptr) names.emplace_back(name->resval.rstring);
        sds_relrb(record);
    }
}
