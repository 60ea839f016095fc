// The text a dimension shows, kept in step with the dimension: its block
// (*D...) holds the picture, and the TEXT or MTEXT there that shows the
// measurement must say what the dimension's override (group 1) says.
#include <cmath>
#include <cstdio>
#include <string>

#include "api/host_internal.h"
#include "database/database.h"

namespace torvel {

namespace {

const double kPi = 3.14159265358979323846;

// A dimension variable: the dimension's own override (extended data of ACAD,
// 1000 DSTYLE, 1002 {, pairs of 1070 code and value, 1002 }), else its
// dimension style, else the drawing's header, else `fallback`.
const Group *OverrideOf(const GroupList &xdata, int code) {
    bool acad = false, inStyle = false;
    for (size_t i = 0; i < xdata.size(); ++i) {
        const Group &g = xdata[i];
        if (g.code == 1001) {
            acad = UpperAscii(g.TextString()) == "ACAD";
            inStyle = false;
        } else if (acad && g.code == 1000 && UpperAscii(g.TextString()) == "DSTYLE") {
            inStyle = true;
        } else if (inStyle && g.code == 1070 && g.integer == code && i + 1 < xdata.size()) {
            return &xdata[i + 1];
        }
    }
    return nullptr;
}

double NumberOf(const Group &g) { return g.kind == ValueKind::Real ? g.real : double(g.integer); }

double DimReal(Database &db, const DbObject &dim, int code, const char *header, double fallback) {
    if (const Group *g = OverrideOf(dim.xdata, code)) return NumberOf(*g);
    if (const DbObject *style = db.Get(db.FindRecord("DIMSTYLE", GroupString(dim.groups, 3, "Standard"))))
        if (const Group *g = FindGroup(style->groups, code)) return NumberOf(*g);
    if (const GroupList *h = db.HeaderVar(header))
        if (!h->empty()) return NumberOf(h->front());
    return fallback;
}

std::string DimText(Database &db, const DbObject &dim, int code, const char *header) {
    if (const Group *g = OverrideOf(dim.xdata, code)) return g->TextString();
    if (const DbObject *style = db.Get(db.FindRecord("DIMSTYLE", GroupString(dim.groups, 3, "Standard"))))
        if (FindGroup(style->groups, code)) return GroupString(style->groups, code);
    if (const GroupList *h = db.HeaderVar(header))
        if (!h->empty()) return h->front().TextString();
    return "";
}

double Distance(const GroupList &g, int a, int b) {
    const Group *p = FindGroup(g, a), *q = FindGroup(g, b);
    if (!p || !q) return 0;
    double dx = p->point[0] - q->point[0], dy = p->point[1] - q->point[1], dz = p->point[2] - q->point[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The measured value as the dimension shows it (decimal units).
std::string MeasuredText(Database &db, const DbObject &dim) {
    const GroupList &g = dim.groups;
    int kind = int(GroupInt(g, 70)) & 15;
    bool angular = kind == 2 || kind == 5;
    double value;
    if (FindGroup(g, 42)) value = GroupReal(g, 42);
    else if (kind == 3 || kind == 4) value = Distance(g, 10, 15);
    else value = Distance(g, 13, 14);
    int decimals;
    if (angular) {
        value *= 180 / kPi;
        decimals = int(DimReal(db, dim, 179, "$DIMADEC", 0));
        if (decimals < 0) decimals = int(DimReal(db, dim, 271, "$DIMDEC", 2));
    } else {
        value *= DimReal(db, dim, 144, "$DIMLFAC", 1);
        decimals = int(DimReal(db, dim, 271, "$DIMDEC", 2));
    }
    decimals = decimals < 0 ? 0 : decimals > 8 ? 8 : decimals;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    int zin = int(DimReal(db, dim, angular ? 79 : 78, angular ? "$DIMAZIN" : "$DIMZIN", 0));
    bool trailing = angular ? (zin & 2) : (zin & 8);
    bool leading = angular ? (zin & 1) : (zin & 4);
    if (trailing && text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (leading) {
        size_t at = text[0] == '-' ? 1 : 0;
        if (text.compare(at, 2, "0.") == 0) text.erase(at, 1);
    }
    if (text == "-0") text = "0";
    if (angular) return text + "%%d";
    // DIMPOST: a prefix and suffix around "<>", or a suffix
    std::string post = DimText(db, dim, 3, "$DIMPOST");
    size_t mark = post.find("<>");
    if (mark != std::string::npos) return post.substr(0, mark) + text + post.substr(mark + 2);
    return text + post;
}

// Every "<>" of `text` replaced by the measurement.
std::string Expand(const std::string &text, const std::string &measured) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "<>") == 0) {
            out += measured;
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The format codes an MTEXT of a dimension block starts with ("\A1;"),
// which stay in front of a new text.
std::string LeadingAlignment(const std::string &text) {
    size_t at = 0;
    while (text.compare(at, 2, "\\A") == 0) {
        size_t end = text.find(';', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return text.substr(0, at);
}

}  // namespace

void RedrawDimensionText(ObjectId id) {
    Database &db = Host::Get().Db();
    const DbObject *dim = db.Get(id);
    if (!dim || dim->erased || dim->type != "DIMENSION") return;
    const BlockDef *def = db.Block(db.BlockByName(GroupString(dim->groups, 2)));
    if (!def) return;
    // the text of the measurement: the block's MTEXT, else its TEXT
    ObjectId shown = 0;
    for (const char *type : {"MTEXT", "TEXT"}) {
        for (ObjectId e : def->entities) {
            const DbObject *o = db.Get(e);
            if (o && !o->erased && o->type == type) { shown = e; break; }
        }
        if (shown) break;
    }
    if (!shown) return;
    std::string override = GroupString(dim->groups, 1);
    std::string text;
    if (override == " ") text = "";   // a single blank: no text
    else text = Expand(override.empty() ? "<>" : override, MeasuredText(db, *dim));
    const DbObject *o = db.Get(shown);
    GroupList groups;
    bool placed = false;
    for (const Group &g : o->groups) {
        if (o->type == "MTEXT" && g.code == 3) continue;   // the parts of the old text
        if (g.code == 1 && !placed) {
            placed = true;
            std::string prefix = o->type == "MTEXT" ? LeadingAlignment(g.TextString()) : std::string();
            groups.push_back(Group::Str(1, prefix + text));
            continue;
        }
        if (g.code == 1) continue;
        groups.push_back(g);
    }
    if (!placed) return;
    if (groups == o->groups) return;
    db.SetGroups(shown, std::move(groups));
}

}  // namespace torvel
