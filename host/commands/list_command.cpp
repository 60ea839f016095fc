// LIST: the properties of the selected objects, one block of lines each, as
// a CAD host prints them: type, layer, space, handle, colour, linetype,
// then the geometry of the type (points, lengths, radii, texts, block and
// attribute values, vertices).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api/conversions.h"
#include "api/host.h"
#include "commands/engine.h"

namespace torvel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads LUNITS and LUPREC on every call, so output follows the drawing's current unit settings.
std::string Num(double v) {
    Group lu, lp;
    Host::Get().GetVar("LUNITS", &lu);
    Host::Get().GetVar("LUPREC", &lp);
    return FormatDistance(v, int(lu.integer), int(lp.integer));
}

std::string Ang(double radians) {
    Group au, ap;
    Host::Get().GetVar("AUNITS", &au);
    Host::Get().GetVar("AUPREC", &ap);
    return FormatAngle(radians, int(au.integer), int(ap.integer));
}

// Formats the result as, for example, "X=1.0000  Y=2.0000  Z=0.0000", with each coordinate
// formatted by `Num`.
std::string Pt(const std::array<double, 3> &p) {
    return "X=" + Num(p[0]) + "  Y=" + Num(p[1]) + "  Z=" + Num(p[2]);
}

// A missing point group reads as the origin rather than failing.
std::array<double, 3> PointOf(const GroupList &g, int code) {
    const Group *p = FindGroup(g, code);
    return p ? p->point : std::array<double, 3>{0, 0, 0};
}

// Right-aligns the label in 18 columns and starts a new line. For example, "Length =" (8
// characters) gets 10 leading spaces. Labels of 18 characters or more are not padded.
std::string Row(const std::string &label, const std::string &value) {
    std::string l = label.size() < 18 ? std::string(18 - label.size(), ' ') + label : label;
    return "\n" + l + "  " + value;
}

// Maps 256 to BYLAYER and 0 to BYBLOCK, and gives 1–7 with their names. Every other value is
// printed as a bare number. `names[0]` is never reached.
std::string ColorText(int c) {
    static const char *const names[] = {"", "1 (red)", "2 (yellow)", "3 (green)", "4 (cyan)",
                                        "5 (blue)", "6 (magenta)", "7 (white)"};
    if (c == 256) return "BYLAYER";
    if (c == 0) return "BYBLOCK";
    if (c >= 1 && c <= 7) return names[c];
    return std::to_string(c);
}

// The space comes from the object's owning block; any block other than the two spaces is reported
// as "Block". A missing layer, colour or linetype group is shown as "0", BYLAYER and BYLAYER.
std::string Common(const Database &db, const DbObject &o) {
    const GroupList &g = o.groups;
    std::string space = o.block == db.PaperSpace() ? "Paper space" : o.block == db.ModelSpace() ? "Model space"
                                                                                               : "Block";
    // The type name is right-aligned in the same 18 columns that `Row` uses for its labels.
    std::string out = "\n" + std::string(18 - std::min<size_t>(18, o.type.size()), ' ') + o.type +
                      "  Layer: \"" + GroupString(g, 8, "0") + "\"";
    out += "\n" + std::string(18, ' ') + "  Space: " + space;
    out += Row("Handle =", HandleToHex(o.handle));
    out += Row("Color:", ColorText(int(GroupInt(g, 62, 256))));
    out += Row("Linetype:", GroupString(g, 6, "BYLAYER"));
    if (const Group *w = FindGroup(g, 370)) {
        int lw = int(w->integer);
        // Group 370 is in hundredths of a millimetre, so 25 is passed to `Num` as 0.25. The values
        // -1, -2 and -3 are shown by name.
        out += Row("Lineweight:", lw == -1 ? "BYLAYER" : lw == -2 ? "BYBLOCK" : lw == -3 ? "Default"
                                                                                         : Num(lw / 100.0) + " mm");
    }
    if (const Group *s = FindGroup(g, 48)) out += Row("Linetype scale:", Num(s->real));
    if (const Group *t = FindGroup(g, 39)) out += Row("Thickness:", Num(t->real));
    return out;
}

// Adds the rows for each type. A type not listed here adds nothing, so only the common block is
// printed for it.
std::string Geometry(const Database &db, const DbObject &o) {
    const GroupList &g = o.groups;
    const std::string &t = o.type;
    std::string out;
    if (t == "LINE") {
        auto a = PointOf(g, 10), b = PointOf(g, 11);
        double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        out += Row("from point,", Pt(a)) + Row("to point,", Pt(b));
        out += Row("Length =", Num(std::sqrt(dx * dx + dy * dy + dz * dz))) +
               Row("Angle in XY Plane =", Ang(std::atan2(dy, dx) < 0 ? std::atan2(dy, dx) + 2 * kPi : std::atan2(dy, dx)));
        out += Row("Delta X =", Num(dx)) + Row("Delta Y =", Num(dy));
    } else if (t == "CIRCLE" || t == "ARC") {
        double r = GroupReal(g, 40);
        out += Row("center point,", Pt(PointOf(g, 10))) + Row("radius", Num(r));
        if (t == "CIRCLE") {
            out += Row("circumference", Num(2 * kPi * r)) + Row("area", Num(kPi * r * r));
        } else {
            // Groups 50 and 51 are in degrees. The sweep wraps to a positive value: start 350° and
            // end 10° give -340°, which becomes 20°. Equal angles give a full 2π.
            double s = GroupReal(g, 50) * kPi / 180, e = GroupReal(g, 51) * kPi / 180;
            double sweep = e - s;
            while (sweep <= 0) sweep += 2 * kPi;
            out += Row("start angle", Ang(s)) + Row("end angle", Ang(e)) + Row("length", Num(r * sweep));
        }
    } else if (t == "POINT") {
        out += Row("at point,", Pt(PointOf(g, 10)));
    } else if (t == "ELLIPSE") {
        auto m = PointOf(g, 11);
        double major = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        out += Row("center point,", Pt(PointOf(g, 10))) + Row("major radius", Num(major)) +
               Row("minor radius", Num(major * GroupReal(g, 40, 1)));
    } else if (t == "TEXT" || t == "ATTRIB" || t == "ATTDEF" || t == "MTEXT") {
        out += Row("Style =", "\"" + GroupString(g, 7, "Standard") + "\"");
        out += Row("insertion point,", Pt(PointOf(g, 10)));
        out += Row("height", Num(GroupReal(g, 40)));
        if (t == "MTEXT") {
            // The group 3 text is placed before the group 1 text to form the contents.
            std::string text = GroupString(g, 3) + GroupString(g, 1);
            out += Row("contents", "\"" + text + "\"");
        } else {
            out += Row("text", "\"" + GroupString(g, 1) + "\"");
            out += Row("rotation angle", Ang(GroupReal(g, 50) * kPi / 180));
        }
        // Only ATTRIB and ATTDEF carry a tag.
        if (t != "TEXT" && t != "MTEXT") out += Row("tag", GroupString(g, 2));
    } else if (t == "INSERT") {
        out += Row("Block Name:", "\"" + GroupString(g, 2) + "\"");
        out += Row("at point,", Pt(PointOf(g, 10)));
        out += Row("X scale factor:", Num(GroupReal(g, 41, 1))) + Row("Y scale factor:", Num(GroupReal(g, 42, 1))) +
               Row("Z scale factor:", Num(GroupReal(g, 43, 1)));
        out += Row("rotation angle:", Ang(GroupReal(g, 50) * kPi / 180));
        // the attributes follow their insert up to its SEQEND
        for (ObjectId id = db.NextEntity(o.id); id; id = db.NextEntity(id)) {
            const DbObject *a = db.Get(id);
            if (!a || a->owner != o.id || a->type != "ATTRIB") break;
            out += Row("Attribute:", GroupString(a->groups, 2) + " = \"" + GroupString(a->groups, 1) + "\"");
        }
    } else if (t == "LWPOLYLINE" || t == "POLYLINE") {
        int flags = int(GroupInt(g, 70));
        // Bit 1 of group 70 marks a closed polyline.
        out += Row(flags & 1 ? "Closed" : "Open", "");
        std::vector<std::array<double, 3>> pts;
        if (t == "LWPOLYLINE") {
            for (const Group &v : g)
                if (v.code == 10) pts.push_back(v.point);
        } else {
            // A POLYLINE keeps its points in the following VERTEX entities that it owns, each
            // vertex point read from group 10.
            for (ObjectId id = db.NextEntity(o.id); id; id = db.NextEntity(id)) {
                const DbObject *v = db.Get(id);
                if (!v || v->owner != o.id || v->type != "VERTEX") break;
                pts.push_back(PointOf(v->groups, 10));
            }
        }
        double length = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            out += Row("at point", Pt(pts[i]));
            // The length is the 2D sum of straight segments; bulges and Z are ignored. For
            // example, a closed unit square gives 3, plus 1 for the closing segment, so 4.
            if (i) length += std::hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]);
        }
        if ((flags & 1) && pts.size() > 1) length += std::hypot(pts[0][0] - pts.back()[0], pts[0][1] - pts.back()[1]);
        out += Row("length (straight)", Num(length));
    } else if (t == "HATCH") {
        out += Row("pattern", GroupString(g, 2)) + Row("solid", GroupInt(g, 70) ? "yes" : "no");
    } else if (t == "DIMENSION") {
        out += Row("block", GroupString(g, 2)) + Row("style", GroupString(g, 3, "Standard"));
        if (const Group *m = FindGroup(g, 42)) out += Row("measurement", Num(m->real));
        if (const Group *x = FindGroup(g, 1)) out += Row("text", "\"" + x->TextString() + "\"");
    } else if (t == "SOLID" || t == "TRACE" || t == "3DFACE") {
        // Only the corner groups 10–13 that are present get a row.
        for (int c = 10; c <= 13; ++c)
            if (FindGroup(g, c)) out += Row("point,", Pt(PointOf(g, c)));
    } else if (t == "VIEWPORT") {
        out += Row("center point,", Pt(PointOf(g, 10))) + Row("width", Num(GroupReal(g, 40))) +
               Row("height", Num(GroupReal(g, 41)));
    }
    return out;
}

void ListCommand(CommandRun &run) {
    std::vector<ObjectId> ids;
    // A cancelled or empty selection prints nothing.
    if (!run.Objects(&ids) || ids.empty()) return;
    Database &db = Host::Get().Db();
    for (ObjectId id : ids) {
        const DbObject *o = db.Get(id);
        // Ids that are missing or erased by the time of listing are skipped silently.
        if (!o || o->erased) continue;
        run.Print(Common(db, *o) + Geometry(db, *o) + "\n");
    }
}

// Registers the command under the names LIST, LI and LS.
void RegisterListCommand() { HostCommands::Get().Register({"LIST", "LI", "LS"}, ListCommand, false); }

CommandRegistrar registrar(RegisterListCommand);

}  // namespace

}  // namespace torvel
