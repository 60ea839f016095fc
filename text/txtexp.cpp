// txtexp: hands the selected texts to the host's text-explode service,
// which turns them into geometry. Only in a plan view.
#include <cmath>

#include "frame/utilities.h"
#include "text/text_commands.h"

namespace {

const char kNotPlan[] = "\n視圖需在平面 (0 0 1)。";
const char kSelectPrompt[] = "\n選擇要分解的文字: ";

bool InPlanView() {
    sds_resbuf viewdir{};
    if (sds_getvar("viewdir", &viewdir) != RTNORM) return false;
    const double *d = viewdir.resval.rpoint;
    return std::fabs(d[0]) < 1e-5 && std::fabs(d[1]) < 1e-5 && d[2] > 0;
}

}  // namespace

void TxtexpCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    if (!InPlanView()) {
        sds_printf(kNotPlan);
        return;
    }
    sds_prompt(kSelectPrompt);
    sds_resbuf *filter = sds_buildlist(-4, "<OR", RTDXF0, "MTEXT", RTDXF0, "TEXT", -4, "OR>", RTNONE);
    HeldSet texts;
    int status = texts.Get(nullptr, nullptr, nullptr, filter);
    if (filter) sds_relrb(filter);
    if (status == RTNORM) sds_textexp(texts.Name(), 1);
}
