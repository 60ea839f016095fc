/*
 * Reorders the group lists of entities and table records into the subclass sections (100 markers)
 * of the exchange format, and fills in a new record's groups. SplitFrame first sets the frame
 * groups aside. These are the handles, reactor blocks, the first owner and extended data.
 * NormalizeEntity then sorts the rest into AcDbEntity and the sections that EntityLayout picks
 * from the type and its 70 flags, and reassembles them in that order. Records get the same frame
 * split with two fixed markers. DefaultRecordGroups builds per-table defaults, which
 * CompleteRecordGroups merges into an existing record. NormalPlotStyleHandle follows the root
 * dictionary to the "Normal" plot style entry.
 */
#include "dxf/entity_schema.h"

#include <algorithm>
#include <vector>

#include "database/database.h"

namespace torvel {

namespace {

// One output section: its 100 marker and the codes it claims ahead of the layout's fallback
// section.
struct Subclass {
    const char *marker;
    std::vector<int> codes;  // the codes this section takes
};

// Sections in output order; a group goes to the first section listing its code, otherwise to
// `fallback`.
struct Layout {
    std::vector<Subclass> sections;
    size_t fallback = 0;     // section for codes no section names
};

bool Has(const std::vector<int> &codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Groups of the AcDbEntity section.
const std::vector<int> kEntityCodes = {67, 410, 8, 6, 347, 348, 62, 370, 48, 60, 420, 430, 440, 390, 284};

// The AcDbText codes of ATTRIB and ATTDEF; their unlisted codes also fall back to section 0, so
// only the codes listed for the attribute section move after it.
const std::vector<int> kTextCodes = {39, 10, 40, 1, 50, 41, 51, 7, 71, 72, 11, 210};

// The 70 flags of the list, 0 when absent, so a type without flags takes its plain variant.
int Flags70(const GroupList &groups) {
    const Group *g = FindGroup(groups, 70);
    return g ? int(g->integer) : 0;
}

// Returns false for an unknown type and leaves *out untouched.
bool EntityLayout(const std::string &type, const GroupList &groups, Layout *out) {
    Layout l;
    // A single section with no codes: through fallback 0 it receives every group that is not an
    // AcDbEntity code.
    auto one = [&](const char *marker) { l.sections = {{marker, {}}}; };
    if (type == "LINE") one("AcDbLine");
    else if (type == "CIRCLE") one("AcDbCircle");
    else if (type == "ARC") l.sections = {{"AcDbCircle", {39, 10, 40, 210}}, {"AcDbArc", {50, 51}}};
    else if (type == "TEXT") l.sections = {{"AcDbText", {}}, {"AcDbText", {73}}};
    else if (type == "ATTRIB") l.sections = {{"AcDbText", kTextCodes}, {"AcDbAttribute", {2, 70, 73, 74, 280}}};
    else if (type == "ATTDEF")
        l.sections = {{"AcDbText", kTextCodes}, {"AcDbAttributeDefinition", {3, 2, 70, 73, 74, 280}}};
    else if (type == "MTEXT") one("AcDbMText");
    else if (type == "POINT") one("AcDbPoint");
    else if (type == "INSERT") one("AcDbBlockReference");
    else if (type == "LWPOLYLINE") one("AcDbPolyline");
    else if (type == "POLYLINE") {
        int f = Flags70(groups);
        // Bit 64 wins over 16, which wins over 8; flags 72 (64+8) give AcDbPolyFaceMesh.
        one(f & 64 ? "AcDbPolyFaceMesh" : f & 16 ? "AcDbPolygonMesh" : f & 8 ? "AcDb3dPolyline" : "AcDb2dPolyline");
    } else if (type == "VERTEX") {
        int f = Flags70(groups);
        // 128 without 64 is a face record, with one section.
        if ((f & 128) && !(f & 64)) {
            one("AcDbFaceRecord");
        } else {
            // Bit 32 is tested first; flags 192 (128+64) without 32 give AcDbPolyFaceMeshVertex.
            const char *sub = f & 32 ? "AcDb3dPolylineVertex"
                              : (f & 64) && (f & 128) ? "AcDbPolyFaceMeshVertex"
                              : f & 64 ? "AcDbPolygonMeshVertex"
                                       : "AcDb2dVertex";
            // The AcDbVertex section claims only code -999, and fallback 1 sends every other group
            // to the vertex-kind section, so AcDbVertex usually holds just its marker.
            l.sections = {{"AcDbVertex", {-999}}, {sub, {}}};
            l.fallback = 1;
        }
    } else if (type == "SEQEND") {
        // No sections: parts stays empty and NormalizeEntity puts every group after the AcDbEntity
        // marker.
        l.sections.clear();
    } else if (type == "ELLIPSE") one("AcDbEllipse");
    else if (type == "SOLID" || type == "TRACE") one("AcDbTrace");
    else if (type == "3DFACE") one("AcDbFace");
    else if (type == "DIMENSION") {
        l.sections.push_back({"AcDbDimension", {}});
        // The low four bits of 70 pick the kind; 70 = 32 gives 0, a rotated dimension, written as
        // AcDbAlignedDimension followed by AcDbRotatedDimension. Other kinds add no section, and
        // unlisted codes stay in AcDbDimension through fallback 0.
        switch (Flags70(groups) & 15) {
        case 0: l.sections.push_back({"AcDbAlignedDimension", {13, 14, 50}});
                l.sections.push_back({"AcDbRotatedDimension", {-999}}); break;
        case 1: l.sections.push_back({"AcDbAlignedDimension", {13, 14, 50}}); break;
        case 2: l.sections.push_back({"AcDb2LineAngularDimension", {13, 14, 15, 16}}); break;
        case 3: l.sections.push_back({"AcDbDiametricDimension", {15, 40}}); break;
        case 4: l.sections.push_back({"AcDbRadialDimension", {15, 40}}); break;
        case 5: l.sections.push_back({"AcDb3PointAngularDimension", {13, 14, 15, 16}}); break;
        case 6: l.sections.push_back({"AcDbOrdinateDimension", {13, 14}}); break;
        default: break;
        }
    } else if (type == "LEADER") one("AcDbLeader");
    else if (type == "HATCH") one("AcDbHatch");
    else if (type == "SPLINE") one("AcDbSpline");
    else if (type == "VIEWPORT") one("AcDbViewport");
    else if (type == "XLINE") one("AcDbXline");
    else if (type == "RAY") one("AcDbRay");
    else if (type == "SHAPE") one("AcDbShape");
    else if (type == "TOLERANCE") one("AcDbFcf");
    else if (type == "BLOCK") one("AcDbBlockBegin");
    else if (type == "ENDBLK") one("AcDbBlockEnd");
    else return false;
    *out = std::move(l);
    return true;
}

// Any 100 group counts as already structured, and the list is then left as it is.
bool HasMarkers(const GroupList &groups) {
    for (const Group &g : groups)
        if (g.code == 100) return true;
    return false;
}

// Splits off what precedes every subclass: the type and name codes (-1, 0),
// the handle, 102 reactor blocks and the owner; and what follows them all:
// extended data.
void SplitFrame(GroupList &groups, GroupList *head, GroupList *tail) {
    // The frame groups are moved into head or tail in their original order, and the remaining
    // groups end up in `groups`.
    GroupList body;
    bool in102 = false, ownerTaken = false;
    for (Group &g : groups) {
        // Extended data goes to the tail wherever it appears in the list.
        if (g.code >= 1000) { tail->push_back(std::move(g)); continue; }
        if (g.code == 102) {
            head->push_back(g);
            // An opening 102 (text starting with '{') sends the following groups to head; the
            // closing 102 clears the state.
            in102 = !g.Text().empty() && g.Text()[0] == '{';
            continue;
        }
        if (in102 || g.code <= 0 || g.code == 5 || g.code == 105) { head->push_back(std::move(g)); continue; }
        // Only the first 330 is the owner; later 330 groups stay in the body.
        if (g.code == 330 && !ownerTaken) { ownerTaken = true; head->push_back(std::move(g)); continue; }
        body.push_back(std::move(g));
    }
    groups = std::move(body);
}

}  // namespace

void NormalizeEntity(const std::string &rawType, GroupList &groups) {
    std::string type = UpperAscii(rawType);
    Layout layout;
    // A list that already has markers, or an unknown type, returns unchanged before any group is
    // moved.
    if (HasMarkers(groups) || !EntityLayout(type, groups, &layout)) return;
    GroupList head, tail;
    SplitFrame(groups, &head, &tail);
    GroupList entity;
    std::vector<GroupList> parts(layout.sections.size());
    for (Group &g : groups) {
        // AcDbEntity codes are taken before the layout is consulted, so no subclass section can
        // claim a code such as 8 or 62.
        if (Has(kEntityCodes, g.code)) { entity.push_back(std::move(g)); continue; }
        size_t at = layout.fallback;
        for (size_t i = 0; i < layout.sections.size(); ++i)
            if (Has(layout.sections[i].codes, g.code)) { at = i; break; }
        // Only SEQEND has no sections; its groups follow the AcDbEntity marker.
        if (parts.empty()) entity.push_back(std::move(g));
        else parts[at].push_back(std::move(g));
    }
    // Output order: frame head, AcDbEntity and its groups, each section's marker and groups, then
    // extended data.
    GroupList out = std::move(head);
    out.push_back(Group::Str(100, "AcDbEntity"));
    for (Group &g : entity) out.push_back(std::move(g));
    for (size_t i = 0; i < layout.sections.size(); ++i) {
        out.push_back(Group::Str(100, layout.sections[i].marker));
        for (Group &g : parts[i]) out.push_back(std::move(g));
    }
    for (Group &g : tail) out.push_back(std::move(g));
    groups = std::move(out);
}

// The match is case-insensitive because the table name is upper-cased first.
std::string RecordClassName(const std::string &table) {
    std::string t = UpperAscii(table);
    if (t == "LAYER") return "AcDbLayerTableRecord";
    if (t == "LTYPE") return "AcDbLinetypeTableRecord";
    if (t == "STYLE") return "AcDbTextStyleTableRecord";
    if (t == "APPID") return "AcDbRegAppTableRecord";
    if (t == "BLOCK_RECORD") return "AcDbBlockTableRecord";
    if (t == "DIMSTYLE") return "AcDbDimStyleTableRecord";
    if (t == "UCS") return "AcDbUCSTableRecord";
    if (t == "VIEW") return "AcDbViewTableRecord";
    if (t == "VPORT") return "AcDbViewportTableRecord";
    return "";
}

void NormalizeRecord(const std::string &table, GroupList &groups) {
    std::string cls = RecordClassName(table);
    // An unknown table or a list with markers is left untouched.
    if (cls.empty() || HasMarkers(groups)) return;
    GroupList head, tail;
    SplitFrame(groups, &head, &tail);
    GroupList out = std::move(head);
    out.push_back(Group::Str(100, "AcDbSymbolTableRecord"));
    out.push_back(Group::Str(100, cls));
    for (Group &g : groups) out.push_back(std::move(g));
    for (Group &g : tail) out.push_back(std::move(g));
    groups = std::move(out);
}

// Looks a key up in a DICTIONARY object's 3/350 (or 3/360) pairs.
static std::string DictionaryEntry(const DbObject &dict, const std::string &key) {
    const GroupList &g = dict.groups;
    // Scans adjacent pairs, so a key counts only when the handle group directly follows it; keys
    // match case-sensitively.
    for (size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i].code == 3 && g[i].TextString() == key && (g[i + 1].code == 350 || g[i + 1].code == 360))
            return g[i + 1].TextString();
    return "";
}

// Returns "" at any broken link: no root dictionary, no ACAD_PLOTSTYLENAME entry, an erased name
// dictionary, or a "Normal" handle that resolves to nothing.
std::string NormalPlotStyleHandle(const Database &db) {
    const DbObject *root = db.Get(db.rootDictionary);
    if (!root) return "";
    uint64_t h = 0;
    if (!HexToHandle(DictionaryEntry(*root, "ACAD_PLOTSTYLENAME"), &h)) return "";
    const DbObject *names = db.Get(db.ByHandle(h));
    if (!names || names->erased) return "";
    std::string normal = DictionaryEntry(*names, "Normal");
    if (!HexToHandle(normal, &h) || !db.ByHandle(h)) return "";
    return normal;
}

GroupList DefaultRecordGroups(const std::string &rawTable, const std::string &name, const Database *db) {
    std::string t = UpperAscii(rawTable);
    GroupList g;
    auto S = [&](int c, const std::string &s) { g.push_back(Group::Str(c, s)); };
    auto I = [&](int c, int64_t v) { g.push_back(Group::Int(c, v)); };
    auto R = [&](int c, double v) { g.push_back(Group::Real(c, v)); };
    auto P = [&](int c, double x, double y, double z = 0) { g.push_back(Group::Pt(c, x, y, z)); };
    S(2, name);
    if (t == "LAYER") {
        // Without a database the LAYER defaults get no 390 group.
        I(70, 0); I(62, 7); S(6, "Continuous"); I(370, -3);
        std::string normal = db ? NormalPlotStyleHandle(*db) : "";
        if (!normal.empty()) g.push_back(Group::Hnd(390, normal));
    } else if (t == "LTYPE") {
        I(70, 0); S(3, ""); I(72, 65); I(73, 0); R(40, 0);
    } else if (t == "STYLE") {
        I(70, 0); R(40, 0); R(41, 1); R(50, 0); I(71, 0); R(42, 2.5); S(3, "txt"); S(4, "");
    } else if (t == "APPID") {
        I(70, 0);
    } else if (t == "BLOCK_RECORD") {
        // no further groups: a layout pointer (340) only for layout blocks
    } else if (t == "DIMSTYLE") {
        I(70, 0); S(3, ""); S(4, "");
        R(40, 1); R(41, 2.5); R(42, 0.625); R(43, 3.75); R(44, 1.25); R(45, 0); R(46, 0); R(47, 0); R(48, 0);
        R(140, 2.5); R(141, 2.5); R(142, 0); R(143, 0.03937007874); R(144, 1); R(145, 0); R(146, 1); R(147, 0.625);
        I(71, 0); I(72, 0); I(73, 0); I(74, 0); I(75, 0); I(76, 0); I(77, 1); I(78, 8);
        I(170, 0); I(171, 3); I(172, 1); I(173, 0); I(174, 0); I(175, 0); I(176, 0); I(177, 0); I(178, 0);
        I(271, 2); I(272, 2); I(273, 2); I(274, 3); I(275, 0); I(276, 0); I(277, 2); I(278, 44); I(279, 0);
        I(280, 0); I(281, 0); I(282, 0); I(283, 0); I(284, 8); I(285, 0); I(286, 0); I(288, 0); I(289, 3);
    } else if (t == "UCS") {
        I(70, 0); P(10, 0, 0, 0); P(11, 1, 0, 0); P(12, 0, 1, 0); I(79, 0); R(146, 0);
    } else if (t == "VIEW") {
        I(70, 0); R(40, 297); P(10, 210, 148.5); R(41, 420); P(11, 0, 0, 1); P(12, 0, 0, 0);
        R(42, 50); R(43, 0); R(44, 0); R(50, 0); I(71, 0); I(281, 0); I(72, 0);
    } else if (t == "VPORT") {
        I(70, 0); P(10, 0, 0); P(11, 1, 1); P(12, 210, 148.5); P(13, 0, 0); P(14, 10, 10); P(15, 10, 10);
        P(16, 0, 0, 1); P(17, 0, 0, 0); R(40, 297); R(41, 1.414); R(42, 50); R(43, 0); R(44, 0); R(50, 0);
        R(51, 0); I(71, 0); I(72, 1000); I(73, 1); I(74, 3); I(75, 0); I(76, 0); I(77, 0); I(78, 0);
        I(281, 0); I(65, 1); R(146, 0);
    }
    // The list has no markers yet, so the record's markers are added here; an unknown table gets
    // only its 2 name.
    NormalizeRecord(t, g);
    return g;
}

void CompleteRecordGroups(const std::string &table, GroupList &groups, const Database *db) {
    // The defaults reuse the record's own 2 name, so a name group in them is never inserted.
    std::string name = GroupString(groups, 2);
    GroupList defaults = DefaultRecordGroups(table, name, db);
    // Normalizing first keeps the markers ahead of the inserted defaults, which then land at the
    // end of the class section.
    NormalizeRecord(table, groups);
    // missing groups go at the end of the record's data, before extended data
    size_t insertAt = groups.size();
    while (insertAt > 0 && groups[insertAt - 1].code >= 1000) --insertAt;
    for (const Group &d : defaults) {
        // Markers and codes already present anywhere in the list are skipped. A LAYER lacking 62
        // and 370 gets 62 7, then 370 -3, in the defaults' order, just before its first
        // extended-data group.
        if (d.code == 100 || FindGroup(groups, d.code)) continue;
        groups.insert(groups.begin() + long(insertAt), d);
        ++insertAt;
    }
}

}  // namespace torvel
