// System variables, conversions and file search.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "api/conversions.h"
#include "api/host.h"
#include "api/host_internal.h"
#include "api/wildcard.h"
#include "database/file_names.h"

using namespace torvel;

namespace torvel {

// A function-local static, so one list is shared by every caller and exists before first use
// whatever the order of static initialization. sds_findfile tries its folders in list order, after
// the drawing's folder.
std::vector<std::string> &SearchPath() {
    static std::vector<std::string> path;
    return path;
}

}  // namespace torvel

extern "C" {

int SDS_CALL sds_getvar(const char *name, struct sds_resbuf *result) {
    Host &h = Host::Get();
    Group g;
    // A null name or result, or a name the host does not know, gives RTERROR before the result
    // buffer is touched.
    if (!name || !result || !h.GetVar(name, &g)) return RTERROR;
    result->rbnext = nullptr;
    result->restype = short(g.code);
    switch (g.code) {
    case RTSHORT: result->resval.rint = short(g.integer); break;
    case RTLONG: result->resval.rlong = long(g.integer); break;
    case RTREAL: result->resval.rreal = g.real; break;
    case RTPOINT:
    case RT3DPOINT:
        for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = g.point[i];
        break;
    // Any code other than the numeric and point codes comes back as text, and restype is forced to
    // RTSTR whatever g.code was.
    default:
        result->restype = RTSTR;
        result->resval.rstring = DupString(g.TextString());   // the caller frees it
    }
    return RTNORM;
}

int SDS_CALL sds_setvar(const char *name, const struct sds_resbuf *value) {
    Host &h = Host::Get();
    if (!name || !value) return RTERROR;
    Group g;
    // g.code keeps the caller's restype, so an RTANG value is stored as a Real but still carries
    // RTANG.
    g.code = value->restype;
    switch (value->restype) {
    case RTSHORT: g.kind = ValueKind::Int16; g.integer = value->resval.rint; break;
    case RTLONG: g.kind = ValueKind::Int32; g.integer = value->resval.rlong; break;
    case RTREAL:
    case RTANG: g.kind = ValueKind::Real; g.real = value->resval.rreal; break;
    case RTPOINT:
    case RT3DPOINT:
        g.kind = ValueKind::Point;
        for (int i = 0; i < 3; ++i) g.point[i] = value->resval.rpoint[i];
        break;
    case RTSTR:
        if (!value->resval.rstring) return RTERROR;
        g.kind = ValueKind::String;
        g.SetText(value->resval.rstring);
        break;
    default: return RTERROR;
    }
    std::string key = UpperAscii(name);
    // The name is compared upper-cased, so "clayer" gets the same layer checks.
    if (key == "CLAYER" && g.kind == ValueKind::String) {
        // the current layer must exist and must not be frozen
        ObjectId layer = h.Db().FindRecord("LAYER", g.TextString());
        if (!layer || (GroupInt(h.Db().Get(layer)->groups, 70) & 1)) return RTERROR;
        // Stores the name as the layer table holds it, not as the caller spelled it.
        g.SetText(h.Db().RecordName(layer));
    }
    return h.SetVar(name, g) == SysVars::SetResult::Ok ? RTNORM : RTERROR;
}

// A negative argument means "use the variable's current value"; zero and up are used as given, so
// units -1 with LUNITS at 2 gives 2.
static int ResolveUnits(int units, const char *var) {
    if (units >= 0) return units;
    Group g;
    Host::Get().GetVar(var, &g);
    return int(g.integer);
}

int SDS_CALL sds_rtos(sds_real value, int units, int precision, char *result) {
    units = ResolveUnits(units, "LUNITS");
    precision = ResolveUnits(precision, "LUPREC");
    if (!result || !IsDistanceUnits(units) || precision > 8) return RTERROR;
    std::string s = FormatDistance(value, units, precision);
    // strncpy writes no terminator when the text is too long, so the next line always adds one.
    // Longer text is cut to SDS_MAX_STRING - 1 bytes, and the buffer must hold SDS_MAX_STRING
    // bytes.
    std::strncpy(result, s.c_str(), SDS_MAX_STRING - 1);
    result[SDS_MAX_STRING - 1] = 0;
    return RTNORM;
}

int SDS_CALL sds_distof(const char *text, int units, sds_real *result) {
    units = ResolveUnits(units, "LUNITS");
    double v;
    // The result is written only after parsing succeeds; on any failure it keeps its old value.
    if (!text || !result || !IsDistanceUnits(units) || !ParseDistance(text, units, &v)) return RTERROR;
    *result = v;
    return RTNORM;
}

int SDS_CALL sds_angtos(sds_real angle, int units, int precision, char *result) {
    units = ResolveUnits(units, "AUNITS");
    precision = ResolveUnits(precision, "AUPREC");
    if (!result || !IsAngleUnits(units) || precision > 8) return RTERROR;
    std::string s = FormatAngle(angle, units, precision);
    std::strncpy(result, s.c_str(), SDS_MAX_STRING - 1);
    result[SDS_MAX_STRING - 1] = 0;
    return RTNORM;
}

int SDS_CALL sds_angtof(const char *text, int units, sds_real *result) {
    units = ResolveUnits(units, "AUNITS");
    double v;
    if (!text || !result || !IsAngleUnits(units) || !ParseAngle(text, units, &v)) return RTERROR;
    *result = v;
    return RTNORM;
}

sds_real SDS_CALL sds_distance(const sds_point a, const sds_point b) {
    double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

sds_real SDS_CALL sds_angle(const sds_point a, const sds_point b) {
    // atan2 ignores z and returns a value in (-pi, pi]; the next step maps it into [0, 2pi). For
    // a=(0,0), b=(0,-1): -pi/2 becomes 3pi/2. Equal points give 0.
    double t = std::atan2(b[1] - a[1], b[0] - a[0]);
    if (t < 0) t += 2 * M_PI;
    return t;
}

int SDS_CALL sds_wcmatch(const char *text, const char *pattern) {
    if (!text || !pattern) return RTERROR;
    // A text that does not match also gives RTERROR, the same code as null arguments.
    return WcMatch(text, pattern) ? RTNORM : RTERROR;
}

// The name as given when it has a folder, else each folder of the search
// path in turn (the drawing's folder first). Nothing is opened but tested.
// The name comes in the host's code page and the result goes back in it; the
// search is made with file system names.
int SDS_CALL sds_findfile(const char *name, char *result) {
    Host &h = Host::Get();
    if (!name || !*name || !result) return RTERROR;
    std::vector<std::string> candidates;
    for (const std::string &n : FileNamesToTry(name)) {
        // A name counts as having a folder when it holds either slash or has a drive form like
        // "C:" (a colon as its second byte).
        bool hasFolder = n.find('/') != std::string::npos || n.find('\\') != std::string::npos ||
                         (n.size() > 1 && n[1] == ':');
        if (hasFolder) {
            candidates.push_back(n);
            continue;
        }
        std::string prefix;
        // The drawing's folder is kept with its trailing separator. With no separator in
        // drawingPath, for example when it is empty, the prefix is empty and this candidate is the
        // bare name.
        size_t slash = h.drawingPath.find_last_of("/\\");
        if (slash != std::string::npos) prefix = h.drawingPath.substr(0, slash + 1);
        candidates.push_back(prefix + n);
        // For drawing "/w/plan.dxf", search path {"/lib"} and name "x.lin", the candidates are
        // "/w/x.lin", "/lib/x.lin" and "x.lin", in that order.
        for (const std::string &dir : SearchPath()) {
            std::string d = dir;
            if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
            candidates.push_back(d + n);
        }
        candidates.push_back(n);
    }
    for (const std::string &c : candidates) {
        std::string text = FileNameToText(c);
        // A candidate whose text form would not fit with its terminator is skipped even when the
        // file exists, so the strcpy below cannot overrun the result.
        if (text.size() >= SDS_MAX_STRING) continue;
        if (FileReadable(c)) {
            std::strcpy(result, text.c_str());
            return RTNORM;
        }
    }
    return RTERROR;
}

}  // extern "C"
