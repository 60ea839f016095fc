// dimension_helpers.cpp - ac, init, ccc and cd: the house standard's
// dimension scale, layers, linetype scales and tolerance presets.
#include <cmath>
#include <cstdio>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "platform/ostsds/ostsds.h"
#include "platform/text_convert.h"
#include "shortcuts/shortcut_commands.h"

namespace {

const char kFactorPrompt[] = "\n请输入dimlfac的系数<%f>:";
const char kInitialising[] = "\n初始化一些图层...";
const char kCccSelectPrompt[] = "\n选择要进行线型比例修改的实体:";
const char kCountPrompt[] = "\n请输入线段数<%d>:";
const char kToleranceTypes[] = "\n公差类型A:(+0.01 +0.005)  B:(-0.005 -0.01)  C:(+0.01 0) d:(+0.01 -0.01)";
const char kUpperPrompt[] = "\n请输入上差 A /B /C <0.01>:";
const char kLowerPrompt[] = "\n请输入下差<0.0>:";
const char kSelectDimensions[] = "\n请选择标注:";

// The dash count ccc offers: the last count typed since the library was
// loaded, whatever it was.
int SegmentCount = 3;

// Linetype patterns in millimetres: one repeat and the first dash, for the
// centre lines and for the other lines (hidden).
constexpr double kCenterRepeat = 50.8, kCenterFirstDash = 31.5;
constexpr double kHiddenRepeat = 9.525, kHiddenFirstDash = 6.35;

// The dimensions the user selects.
int SelectDimensions(HeldSet &dimensions) {
    ZRbList filter;
    filter.AddString(0, "DIMENSION");
    if (!filter.Ok()) return RTERROR;
    return dimensions.Get(nullptr, nullptr, nullptr, filter.Get());
}

struct TolerancePreset {
    double upper, lower, factor;
    int precision;
};

}  // namespace

void AcCommand() {
    sds_resbuf current{};
    if (sds_getvar("DIMLFAC", &current) != RTNORM) return;
    double factor = current.resval.rreal;
    char prompt[SDS_MAX_STRING];
    std::snprintf(prompt, sizeof prompt, GbkForHost(kFactorPrompt).c_str(), factor);
    // a factor of 0 would measure every dimension as 0: the host refuses it
    sds_initget(SDS_RSG_NOZERO, nullptr);
    if (sds_getreal(prompt, &factor) != RTNORM) return;

    HeldSet dimensions;
    if (SelectDimensions(dimensions) != RTNORM) return;
    sds_command(RTSTR, "DIMOVERRIDE", RTSTR, "DIMLFAC", RTREAL, factor, RTSTR, "", RTPICKS, dimensions.Name(), RTSTR,
                "", RTNONE);
}

void InitCommand() {
    sds_printf("%s", GbkForHost(kInitialising).c_str());
    // metric drawing: the linetypes below load with millimetre dashes
    sds_resbuf metric{};
    metric.restype = RTSHORT;
    metric.resval.rint = 1;
    sds_setvar("MEASUREMENT", &metric);

    sds_command(RTSTR, "-LAYER", RTSTR, "M", RTSTR, "2", RTSTR, "", RTNONE);
    sds_command(RTSTR, "-LAYER", RTSTR, "M", RTSTR, "CENTER", RTSTR, "C", RTSTR, "1", RTSTR, "", RTSTR, "L", RTSTR,
                "CENTER", RTSTR, "", RTSTR, "", RTNONE);
    sds_command(RTSTR, "-LAYER", RTSTR, "M", RTSTR, "CON", RTSTR, "C", RTSTR, "2", RTSTR, "", RTSTR, "L", RTSTR,
                "HIDDEN", RTSTR, "", RTSTR, "", RTNONE);
    sds_command(RTSTR, "-LAYER", RTSTR, "M", RTSTR, "DIM", RTSTR, "C", RTSTR, "3", RTSTR, "", RTSTR, "", RTNONE);
}

void CccCommand() {
    ZRbList filter;
    filter.AddString(8, "CENTER,CON");
    if (!filter.Ok()) return;
    sds_printf("%s", GbkForHost(kCccSelectPrompt).c_str());
    HeldSet chosen;
    if (chosen.Get(nullptr, nullptr, nullptr, filter.Get()) != RTNORM) return;

    char prompt[SDS_MAX_STRING];
    std::snprintf(prompt, sizeof prompt, GbkForHost(kCountPrompt).c_str(), SegmentCount);
    if (sds_getint(prompt, &SegmentCount) != RTNORM || SegmentCount <= 1) return;

    const long count = chosen.Length();
    for (long i = 0; i < count; ++i) {
        sds_name entity;
        double length = 0;
        if (sds_ssname(chosen.Name(), i, entity) != RTNORM || sds_getlength(entity, &length) != RTNORM) continue;
        // a linetype scale must be positive: a curve of no length keeps its own
        if (!(length > 0)) continue;
        ZRbList list(sds_entget(entity));
        if (list.Empty()) continue;
        char layer[SDS_MAX_STRING] = {};
        AdsFunc.GetEntString(list.Get(), 8, layer);
        const double dashes = SegmentCount - 1;
        const double divisor = MbcsEqualNoCase(layer, "CENTER") ? dashes * kCenterRepeat + kCenterFirstDash
                                                                : dashes * kHiddenRepeat + kHiddenFirstDash;
        if (AdsFunc.SetEntReal(list.Get(), 48, length / divisor) == RTNORM) sds_entmod(list.Get());
    }
}

void CdCommand() {
    sds_printf("%s", GbkForHost(kToleranceTypes).c_str());
    TolerancePreset preset = {0.01, 0.0, 0.6, 3};

    sds_initget(0, "A B C");
    int status = sds_getreal(GbkForHost(kUpperPrompt).c_str(), &preset.upper);
    if (status == RTNORM || status == RTNONE) {
        status = sds_getreal(GbkForHost(kLowerPrompt).c_str(), &preset.lower);
        if (status != RTNORM && status != RTNONE) return;
        // equal magnitudes show as one plus-minus value at full text size
        if (std::fabs(std::fabs(preset.upper) - std::fabs(preset.lower)) < 0.00001) preset.factor = 1.0;
        preset.precision = 5;
    } else if (status == RTKWORD) {
        char keyword[SDS_MAX_STRING] = {};
        sds_getinput(keyword);
        if (MbcsEqualNoCase(keyword, "A")) preset = {0.01, 0.005, 0.6, 3};
        else if (MbcsEqualNoCase(keyword, "B")) preset = {-0.005, -0.01, 0.6, 3};
        else if (MbcsEqualNoCase(keyword, "C")) preset = {0.01, 0.0, 0.6, 3};  // as the list of types shows it
        else return;
    } else {
        return;
    }

    sds_printf("%s", GbkForHost(kSelectDimensions).c_str());
    HeldSet dimensions;
    if (SelectDimensions(dimensions) != RTNORM) return;
    sds_command(RTSTR, "DIMOVERRIDE", RTSTR, "DIMTP", RTREAL, preset.upper, RTSTR, "DIMTM", RTREAL, preset.lower,
                RTSTR, "DIMTOL", RTSTR, "ON", RTSTR, "DIMTFAC", RTREAL, preset.factor, RTSTR, "DIMTDEC", RTSHORT,
                preset.precision, RTSTR, "DIMAZIN", RTSTR, "0", RTSTR, "", RTPICKS, dimensions.Name(), RTSTR, "",
                RTNONE);
}
