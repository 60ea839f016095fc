/*
 * Keeps each system variable's current value in a name-keyed map, filled from the static
 * definition table's text defaults when a SysVars is built. Every entry point first goes through
 * Find, so names outside the table are never stored. Set converts a typed Group into the
 * variable's existing kind, SetFromText parses text into a Group and hands it to Set, and Format
 * turns a stored value back into text. LoadFromHeader and StoreToHeader copy only the variables
 * flagged as kept in the drawing between the map and the database header's $NAME entries.
 */
#include "database/sysvars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "database/database.h"
#include "frame/sds.h"

namespace torvel {

namespace {
// Flags for the table rows: the fourth field is readOnly (RO or RW), the fifth inDrawing (DWG or
// CFG).
const bool RO = true, RW = false, DWG = true, CFG = false;
}

// Built once on first call as a function-local static, so SysVarDef pointers from Find stay valid
// for the whole run. Names must be upper case because Find compares them to an upper-cased key;
// point defaults are comma-separated numbers for DefaultValue.
const std::vector<SysVarDef> &SysVars::Table() {
    static const std::vector<SysVarDef> table = {
        {"ACADVER", RTSTR, "AC1015", RO, CFG},
        {"ANGBASE", RTREAL, "0", RW, DWG},
        {"ANGDIR", RTSHORT, "0", RW, DWG},
        {"APERTURE", RTSHORT, "10", RW, CFG},
        {"ATTDIA", RTSHORT, "0", RW, CFG},
        {"ATTMODE", RTSHORT, "1", RW, DWG},
        {"ATTREQ", RTSHORT, "1", RW, CFG},
        {"AUNITS", RTSHORT, "0", RW, DWG},
        {"AUPREC", RTSHORT, "0", RW, DWG},
        {"BKGCOLOR", RTSHORT, "7", RW, CFG},
        {"BLIPMODE", RTSHORT, "0", RW, CFG},
        {"CECOLOR", RTSTR, "BYLAYER", RW, DWG},
        {"CELTSCALE", RTREAL, "1", RW, DWG},
        {"CELTYPE", RTSTR, "BYLAYER", RW, DWG},
        {"CHAMFERA", RTREAL, "0", RW, DWG},
        {"CHAMFERB", RTREAL, "0", RW, DWG},
        {"CIRCLERAD", RTREAL, "0", RW, CFG},
        {"CLAYER", RTSTR, "0", RW, DWG},
        {"CMDACTIVE", RTSHORT, "0", RO, CFG},
        {"CMDDIA", RTSHORT, "1", RW, CFG},
        {"CMDNAMES", RTSTR, "", RO, CFG},
        {"CMDECHO", RTSHORT, "1", RW, CFG},
        {"CTAB", RTSTR, "Model", RW, CFG},
        {"CVPORT", RTSHORT, "2", RW, CFG},
        {"DATE", RTREAL, "0", RO, CFG},
        {"DELOBJ", RTSHORT, "1", RW, CFG},
        {"DIMASZ", RTREAL, "2.5", RW, DWG},
        {"DIMAZIN", RTSHORT, "0", RW, DWG},
        {"DIMDEC", RTSHORT, "4", RW, DWG},
        {"DIMEXE", RTREAL, "1.25", RW, DWG},
        {"DIMEXO", RTREAL, "0.625", RW, DWG},
        {"DIMGAP", RTREAL, "0.625", RW, DWG},
        {"DIMLFAC", RTREAL, "1", RW, DWG},
        {"DIMSCALE", RTREAL, "1", RW, DWG},
        {"DIMSTYLE", RTSTR, "Standard", RO, DWG},
        {"DIMTDEC", RTSHORT, "4", RW, DWG},
        {"DIMTFAC", RTREAL, "1", RW, DWG},
        {"DIMTM", RTREAL, "0", RW, DWG},
        {"DIMTOL", RTSHORT, "0", RW, DWG},
        {"DIMTP", RTREAL, "0", RW, DWG},
        {"DIMTXT", RTREAL, "2.5", RW, DWG},
        {"DWGNAME", RTSTR, "Drawing1.dxf", RO, CFG},
        {"DWGPREFIX", RTSTR, "", RO, CFG},
        {"ELEVATION", RTREAL, "0", RW, DWG},
        {"ERRNO", RTSHORT, "0", RW, CFG},
        {"EXPERT", RTSHORT, "0", RW, CFG},
        {"EXTMAX", RT3DPOINT, "0,0,0", RO, DWG},
        {"EXTMIN", RT3DPOINT, "0,0,0", RO, DWG},
        {"FILEDIA", RTSHORT, "1", RW, CFG},
        {"FILLETRAD", RTREAL, "0", RW, DWG},
        {"FILLMODE", RTSHORT, "1", RW, DWG},
        // 1: the whole drawing is open (this host never opens part of one)
        {"FULLOPEN", RTSHORT, "1", RO, CFG},
        {"GRIDMODE", RTSHORT, "0", RW, CFG},
        {"HANDSEED", RTSTR, "20", RO, CFG},
        {"HIGHLIGHT", RTSHORT, "1", RW, CFG},
        {"INSBASE", RT3DPOINT, "0,0,0", RW, DWG},
        {"INSUNITS", RTSHORT, "4", RW, DWG},
        {"LASTPOINT", RT3DPOINT, "0,0,0", RW, CFG},
        {"LIMCHECK", RTSHORT, "0", RW, DWG},
        {"LIMMAX", RTPOINT, "420,297", RW, DWG},
        {"LIMMIN", RTPOINT, "0,0", RW, DWG},
        {"LTSCALE", RTREAL, "1", RW, DWG},
        {"LUNITS", RTSHORT, "2", RW, DWG},
        {"LUPREC", RTSHORT, "4", RW, DWG},
        {"LWDISPLAY", RTSHORT, "0", RW, CFG},
        {"MEASUREMENT", RTSHORT, "1", RW, DWG},
        {"MIRRTEXT", RTSHORT, "0", RW, DWG},
        {"ORTHOMODE", RTSHORT, "0", RW, DWG},
        {"OSMODE", RTSHORT, "0", RW, CFG},
        {"PDMODE", RTSHORT, "0", RW, DWG},
        {"PDSIZE", RTREAL, "0", RW, DWG},
        {"PICKADD", RTSHORT, "1", RW, CFG},
        {"PICKBOX", RTSHORT, "3", RW, CFG},
        {"PICKFIRST", RTSHORT, "1", RW, CFG},
        {"PICKSTYLE", RTSHORT, "1", RW, CFG},
        {"PLINEGEN", RTSHORT, "0", RW, DWG},
        {"PLINEWID", RTREAL, "0", RW, DWG},
        {"QTEXTMODE", RTSHORT, "0", RW, DWG},
        {"REGENMODE", RTSHORT, "1", RW, DWG},
        {"SNAPANG", RTREAL, "0", RW, DWG},
        {"SNAPMODE", RTSHORT, "0", RW, CFG},
        {"TEXTSIZE", RTREAL, "2.5", RW, DWG},
        {"TEXTSTYLE", RTSTR, "Standard", RW, DWG},
        {"THICKNESS", RTREAL, "0", RW, DWG},
        {"TILEMODE", RTSHORT, "1", RW, DWG},
        {"UCSFOLLOW", RTSHORT, "0", RW, DWG},
        {"UCSICON", RTSHORT, "3", RW, CFG},
        {"UCSORG", RT3DPOINT, "0,0,0", RO, DWG},
        {"UCSXDIR", RT3DPOINT, "1,0,0", RO, DWG},
        {"UCSYDIR", RT3DPOINT, "0,1,0", RO, DWG},
        {"UNDOCTL", RTSHORT, "5", RO, CFG},
        {"VIEWCTR", RT3DPOINT, "210,148.5,0", RO, CFG},
        {"VIEWDIR", RT3DPOINT, "0,0,1", RO, CFG},
        {"VIEWSIZE", RTREAL, "297", RO, CFG},
    };
    return table;
}

const SysVarDef *SysVars::Find(const std::string &name) {
    // Upper-casing the query makes 'clayer' and 'CLAYER' find the same row; the scan is linear
    // over the table.
    std::string key = UpperAscii(name);
    for (const SysVarDef &d : Table())
        if (key == d.name) return &d;
    return nullptr;
}

// Reads up to want comma-separated numbers, allowing spaces after each. With want 3, '420, 297'
// gives 420 and 297 with *got 2; '1,2,3,4' fails on the leftover '4'; '1;2' fails at ';'. Infinite
// or NaN values fail, and empty text fails with *got 0.
static bool ParseNumbers(const std::string &text, double *out, int want, int *got) {
    int n = 0;
    const char *p = text.c_str();
    while (*p && n < want) {
        char *end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        out[n++] = v;
        p = end;
        while (*p == ' ') ++p;
        if (*p == ',') ++p;
        else if (*p) return false;
    }
    if (*p) return false;
    *got = n;
    return n > 0;
}

// The group code is set to the API type, so the Group records its own type. RTLONG becomes Int32
// and RTSHORT Int16; a point default with two numbers, such as '420,297' for LIMMAX, leaves z at 0
// from the array's initializer.
Group DefaultValue(const SysVarDef &def) {
    Group g;
    g.code = def.type;
    switch (def.type) {
    case RTSHORT:
    case RTLONG:
        g.kind = def.type == RTSHORT ? ValueKind::Int16 : ValueKind::Int32;
        g.integer = std::atol(def.deflt);
        break;
    case RTREAL:
        g.kind = ValueKind::Real;
        g.real = std::atof(def.deflt);
        break;
    case RTPOINT:
    case RT3DPOINT: {
        g.kind = ValueKind::Point;
        double v[3] = {0, 0, 0};
        int n = 0;
        ParseNumbers(def.deflt, v, 3, &n);
        g.point = {v[0], v[1], v[2]};
        break;
    }
    default:
        g.kind = ValueKind::String;
        g.SetText(def.deflt);
    }
    return g;
}

// An entry for every table row is what lets Get and StoreToHeader use map::at without a missing
// key.
SysVars::SysVars() {
    for (const SysVarDef &d : Table()) values_[d.name] = DefaultValue(d);
}

bool SysVars::Get(const std::string &name, Group *value) const {
    const SysVarDef *d = Find(name);
    if (!d) return false;
    *value = values_.at(d->name);
    return true;
}

// Works on a copy of the stored value, keeping its code and kind, and writes it back only at the
// end, so every rejection leaves the variable unchanged. force skips only the read-only check.
SysVars::SetResult SysVars::Set(const std::string &name, const Group &value, bool force) {
    const SysVarDef *d = Find(name);
    if (!d) return SetResult::Unknown;
    if (d->readOnly && !force) return SetResult::ReadOnly;
    Group g = values_[d->name];
    switch (d->type) {
    case RTSHORT:
    case RTLONG:
        // Integers of any width are taken as they are; a real converts only when whole and below
        // 2^31 in magnitude, so 3.0 sets 3 while 3.5 or 3e10 is BadType.
        if (value.kind == ValueKind::Int16 || value.kind == ValueKind::Int32 || value.kind == ValueKind::Int64)
            g.integer = value.integer;
        else if (value.kind == ValueKind::Real && value.real == std::floor(value.real) && std::fabs(value.real) < 2147483648.0)
            g.integer = int64_t(value.real);
        else
            return SetResult::BadType;
        // Only RTSHORT is range-checked: 40000 gives BadValue, while -32768 and 32767 pass.
        if (d->type == RTSHORT && (g.integer < -32768 || g.integer > 32767)) return SetResult::BadValue;
        break;
    // Real, Int16 and Int32 values are accepted, the integers converted to double; any other kind,
    // Int64 included, is BadType.
    case RTREAL:
        if (value.kind == ValueKind::Real) g.real = value.real;
        else if (value.kind == ValueKind::Int16 || value.kind == ValueKind::Int32) g.real = double(value.integer);
        else return SetResult::BadType;
        break;
    case RTPOINT:
    case RT3DPOINT:
        if (value.kind != ValueKind::Point) return SetResult::BadType;
        g.point = value.point;
        // A 2D variable drops the given z, so LIMMAX set to (5,6,7) stores (5,6,0).
        if (d->type == RTPOINT) g.point[2] = 0;
        break;
    default:
        if (value.kind != ValueKind::String) return SetResult::BadType;
        g.SetText(value.TextString());
    }
    values_[d->name] = g;
    return SetResult::Ok;
}

// Goes through Set without force, so read-only variables still refuse. LIMMAX with '2,3' becomes
// (2,3,0); a point given one number, '7', is BadValue.
SysVars::SetResult SysVars::SetFromText(const std::string &name, const std::string &text) {
    const SysVarDef *d = Find(name);
    if (!d) return SetResult::Unknown;
    Group v;
    switch (d->type) {
    case RTSHORT:
    case RTLONG: {
        char *end = nullptr;
        long n = std::strtol(text.c_str(), &end, 10);
        // strtol must consume every character: '12abc' and empty text are BadValue; out-of-range
        // shorts are caught later by Set.
        if (text.empty() || *end) return SetResult::BadValue;
        v = Group::Int(70, n);
        v.kind = ValueKind::Int32;
        break;
    }
    case RTREAL: {
        double x[3];
        int n = 0;
        // Exactly one number: '1,2' fails because text remains after the first.
        if (!ParseNumbers(text, x, 1, &n)) return SetResult::BadValue;
        v = Group::Real(40, x[0]);
        break;
    }
    case RTPOINT:
    case RT3DPOINT: {
        double x[3] = {0, 0, 0};
        int n = 0;
        if (!ParseNumbers(text, x, 3, &n) || n < 2) return SetResult::BadValue;
        v = Group::Pt(10, x[0], x[1], x[2]);
        break;
    }
    default:
        v = Group::Str(1, text);
    }
    return Set(name, v);
}

// Integers print plain, reals and each point coordinate with four decimals (2.5 gives '2.5000',
// default VIEWCTR '210.0000,148.5000,0.0000'), text in double quotes; an unknown name gives an
// empty string.
std::string SysVars::Format(const std::string &name) const {
    Group g;
    if (!Get(name, &g)) return "";
    char buf[128];
    switch (g.kind) {
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64: std::snprintf(buf, sizeof buf, "%lld", (long long)g.integer); return buf;
    case ValueKind::Real: std::snprintf(buf, sizeof buf, "%.4f", g.real); return buf;
    case ValueKind::Point:
        std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f", g.point[0], g.point[1], g.point[2]);
        return buf;
    default: return "\"" + g.TextString() + "\"";
    }
}

// For each kept variable, takes the first group of header entry $NAME and copies its value only
// when its kind matches the stored kind; a missing, empty or mismatched entry leaves the current
// value.
void SysVars::LoadFromHeader(const Database &db) {
    for (const SysVarDef &d : Table()) {
        if (!d.inDrawing) continue;
        const GroupList *h = const_cast<Database &>(db).HeaderVar(std::string("$") + d.name);
        if (!h || h->empty()) continue;
        const Group &src = h->front();
        Group v = values_[d.name];
        switch (v.kind) {
        case ValueKind::Int16:
        case ValueKind::Int32: if (src.kind == ValueKind::Int16 || src.kind == ValueKind::Int32) v.integer = src.integer; break;
        case ValueKind::Real: if (src.kind == ValueKind::Real) v.real = src.real; break;
        case ValueKind::Point: if (src.kind == ValueKind::Point) v.point = src.point; break;
        // CECOLOR is text here but may arrive as a number: 256 becomes 'BYLAYER', 0 'BYBLOCK', any
        // other such as 3 its decimal text '3'.
        case ValueKind::String:
            if (src.kind == ValueKind::String || src.kind == ValueKind::Handle) v.SetText(src.TextString());
            else if (std::string(d.name) == "CECOLOR" && src.kind == ValueKind::Int16)
                v.SetText(src.integer == 256 ? "BYLAYER" : src.integer == 0 ? "BYBLOCK" : std::to_string(src.integer));
            break;
        default: break;
        }
        values_[d.name] = v;
    }
}

// DXF header group codes for the kept variables.
static Group HeaderGroup(const SysVarDef &d, const Group &v) {
    // Integers get code 70, reals 40 except ANGBASE at 50, points 10, text 8 unless the name picks
    // 6, 62, 7 or 2; among the kept string variables that leaves CLAYER on 8.
    std::string n = d.name;
    switch (v.kind) {
    case ValueKind::Int16:
    case ValueKind::Int32: return Group::Int(70, v.integer);
    case ValueKind::Real: return Group::Real(n == "ANGBASE" ? 50 : 40, v.real);
    case ValueKind::Point: return Group::Pt(10, v.point[0], v.point[1], v.point[2]);
    default: {
        int code = 8;
        if (n == "CELTYPE") code = 6;
        else if (n == "CECOLOR") code = 62;
        else if (n == "TEXTSTYLE") code = 7;
        else if (n == "DIMSTYLE") code = 2;
        return Group::Str(code, v.TextString());
    }
    }
}

// Replaces each kept variable's header entry with a single group.
void SysVars::StoreToHeader(Database &db) const {
    for (const SysVarDef &d : Table()) {
        if (!d.inDrawing) continue;
        const Group &v = values_.at(d.name);
        std::string key = std::string("$") + d.name;
        if (std::string(d.name) == "CECOLOR") {
            // the header keeps the colour as a number
            int c = 256;
            std::string t = UpperAscii(v.TextString());
            if (t == "BYBLOCK") c = 0;
            else if (t != "BYLAYER") c = std::atoi(t.c_str());
            db.SetHeaderVar(key, {Group::Int(62, c)});
            continue;
        }
        // LIMMIN and LIMMAX are written with z 0, whatever z a header load left in the stored
        // point.
        if (v.kind == ValueKind::Point && d.type == RTPOINT) {
            db.SetHeaderVar(key, {Group::Pt(10, v.point[0], v.point[1])});
            continue;
        }
        db.SetHeaderVar(key, {HeaderGroup(d, v)});
    }
}

}  // namespace torvel
