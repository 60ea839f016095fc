// sds_textexp: texts turned into the outlines of their glyphs.
//
// Every TEXT, ATTDEF and MTEXT of the set, and the visible attributes of its
// inserts, becomes closed light-weight polylines that follow the glyph
// outlines of the host's outline fonts, placed in the text's box: its
// position, height, width factor, rotation, oblique angle, justification
// and mirroring all come from the box, so that the outlines lie where the
// text is seen. Mode 1 deletes the texts afterwards (attributes stay with
// their inserts).
#include <cmath>
#include <cstdlib>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/explode_command.h"
#include "database/text_codec.h"
#include "dxf/entity_schema.h"
#include "geometry/font_outline.h"
#include "geometry/geometry.h"

using namespace torvel;

namespace {

constexpr double kTolerance = 0.002;   // of the text height

class Outliner {
public:
    Outliner(Database &db, const OutlineFonts &fonts, int codepage)
        : db_(db), fonts_(fonts), codepage_(codepage) {}

    // One line of text: `origin` is the start of its baseline, `ex` and
    // `ey` one unit (the cap height) along and up the line.
    void Line(const DbObject &source, const std::u32string &text, const Vec3 &origin, const Vec3 &ex, const Vec3 &ey) {
        Vec3 n = ExtrusionOf(source.groups);
        GroupList props = EntityProperties(source.groups);
        for (auto it = props.begin(); it != props.end();) it = it->code == 67 ? props.erase(it) : it + 1;
        if (db_.Get(source.block) && source.block == db_.PaperSpace()) props.push_back(Group::Int(67, 1));
        double x = 0;
        for (char32_t c : text) {
            for (const std::vector<Vec2> &contour : fonts_.Outline(c, kTolerance)) {
                GroupList g = props;
                g.push_back(Group::Int(90, int64_t(contour.size())));
                g.push_back(Group::Int(70, 1));
                std::vector<Vec3> ocs;
                for (const Vec2 &p : contour) ocs.push_back(WcsToOcs(origin + ex * (x + p.x) + ey * p.y, n));
                if (ocs.front().z != 0) g.push_back(Group::Real(38, ocs.front().z));
                for (const Vec3 &p : ocs) g.push_back(Group::Pt(10, p.x, p.y, 0));
                if (!(n.x == 0 && n.y == 0 && n.z > 0)) g.push_back(Group::Pt(210, n.x, n.y, n.z));
                NormalizeEntity("LWPOLYLINE", g);
                made_.push_back(db_.AddEntity("LWPOLYLINE", std::move(g), source.block));
            }
            x += fonts_.Advance(c);
        }
    }

    // A single-line text (TEXT, ATTRIB, ATTDEF) in its box.
    bool SingleLine(const DbObject &o) {
        const std::string raw = o.type == "ATTDEF" && FindGroup(o.groups, 2) ? GroupString(o.groups, 2)
                                                                             : GroupString(o.groups, 1);
        std::u32string text = DecodeText(raw, true, codepage_);
        double w = fonts_.Width(text);
        Vec3 c[4];
        if (!(w > 0) || !TextCorners(o.type, o.groups, c)) return false;
        Line(o, text, c[0], (c[1] - c[0]) * (1 / w), c[3] - c[0]);
        return true;
    }

    bool Paragraph(const DbObject &o) {
        Vec3 c[4];
        if (!TextCorners("MTEXT", o.groups, c)) return false;
        std::vector<PlacedTextLine> lines = LayOutMText(o.groups, c, 1, fonts_, codepage_);
        if (lines.empty()) return false;
        for (const PlacedTextLine &line : lines) Line(o, line.text, line.origin, line.along, line.up);
        return true;
    }

    std::vector<ObjectId> made_;

private:
    Database &db_;
    const OutlineFonts &fonts_;
    int codepage_;
};

}  // namespace

extern "C" {

int SDS_CALL sds_textexp(const sds_name ss, int mode) {
    Host &h = Host::Get();
    SelectionSet *set = h.Set(ss);
    if (!set) return RTERROR;
    const OutlineFonts *fonts = OutlineFonts::Get();
    if (!fonts) {
        h.Print("\nNo outline font is available for text explode.");
        return RTERROR;
    }
    Database &db = h.Db();
    // the database keeps its text in the host's code page, whatever the file used
    Outliner out(db, *fonts, DatabaseCodepage());
    for (ObjectId id : set->Members()) {
        const DbObject *o = db.Get(id);
        if (!o || o->erased || IsLayerLockedId(id)) continue;
        DbObject copy = *o;
        bool done = false;
        if (copy.type == "TEXT" || copy.type == "ATTDEF" || copy.type == "ATTRIB") {
            done = out.SingleLine(copy);
        } else if (copy.type == "MTEXT") {
            done = out.Paragraph(copy);
        } else if (copy.type == "INSERT") {
            for (ObjectId sub : SubEntities(db, copy)) {
                const DbObject *a = db.Get(sub);
                if (a && a->type == "ATTRIB" && !(GroupInt(a->groups, 70, 0) & 1)) {
                    DbObject ac = *a;
                    ac.block = copy.block;
                    out.SingleLine(ac);
                }
            }
            continue;
        }
        if (done && mode == 1) db.SetErased(id, true);
    }
    RememberPrevious(out.made_);
    return RTNORM;
}

}  // extern "C"
