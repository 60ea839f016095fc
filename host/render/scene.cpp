/*
 * Turns one space of the database into a Scene of coloured plan strokes and filled rings, with its
 * extents. BuildScene makes an item for each top-level entity and lets Decompose feed its
 * primitives to a Collector. The Collector resolves colour and lineweight through layers and
 * enclosing inserts, joins touching strokes, replaces texts by font outlines and grows the
 * extents. Paper-space viewports rebuild the model scene with their own layer filter, map it onto
 * the sheet and clip it to their rectangle. BuildViewScene keeps only the items that reach the
 * view window.
 */
#include "render/scene.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>

#include "api/host.h"
#include "api/host_internal.h"
#include "database/text_codec.h"
#include "geometry/font_outline.h"
#include "geometry/shapes.h"
#include "geometry/text.h"
#include "geometry/transform.h"

namespace torvel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultLineweight = 0.25;   // mm

bool IsTextType(const std::string &t) { return t == "TEXT" || t == "ATTRIB" || t == "ATTDEF" || t == "MTEXT"; }

// sds_getrgbvalue gives red in the low byte. The bytes are swapped so red ends up high: 0x0000FF
// becomes 0xFF0000.
uint32_t RgbOfIndex(int index) {
    long v = sds_getrgbvalue(index);   // red in the low byte
    return uint32_t(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// Receives the primitives of one item at a time. Begin must name the item before Visit runs,
// because Visit writes into it; the extents go straight to the scene.
class Collector : public PrimVisitor {
public:
    Collector(const Database &db, Scene *scene) : db_(db), scene_(scene), fonts_(OutlineFonts::Get()) {}

    void Begin(SceneItem *item) {
        item_ = item;
        lastText_ = 0;
    }

    bool Visit(const Prim &p, const PrimContext &where) override {
        const DbObject *leaf = db_.Get(where.leaf);
        if (!leaf) return true;
        static const std::vector<ObjectId> none;
        const std::vector<ObjectId> &containers = where.containers ? *where.containers : none;
        if (fonts_ && IsTextType(leaf->type)) {
            // a text is drawn once with its glyphs in place of its box
            Mat4 m = where.matrix ? *where.matrix : Mat4::Identity();
            // Only the first primitive of a text under a given matrix reaches the glyph step.
            // Later primitives under the bytewise same matrix are skipped, while the same text
            // under another insert's matrix is handled again.
            if (lastText_ == leaf->id && std::memcmp(&m, &lastTextMatrix_, sizeof m) == 0) return true;
            lastText_ = leaf->id;
            lastTextMatrix_ = m;
            // When no glyphs can be made, the primitive itself is drawn below.
            if (Glyphs(*leaf, m, ColourOf(*leaf, containers, 0))) return true;
        }
        uint32_t rgb = ColourOf(*leaf, containers, 0);
        double width = LineweightOf(*leaf, containers, 0);
        switch (p.kind) {
        case Prim::Point:
            Add({Plan(p.a), Plan(p.a)}, false, rgb, width);
            break;
        case Prim::Segment:
            Add({Plan(p.a), Plan(p.b)}, false, rgb, width);
            break;
        case Prim::Arc: {
            double sweep = p.t1 - p.t0;
            if (!std::isfinite(sweep)) break;
            // Uses about one chord per two degrees, held to 2..720: a sweep of 1 radian gives 29
            // chords and 30 points. Only x and y are kept.
            int n = std::max(2, std::min(720, int(std::ceil(std::fabs(sweep) / (kPi / 90)))));
            std::vector<Vec2> pts;
            for (int i = 0; i <= n; ++i) {
                double t = p.t0 + sweep * i / n;
                pts.push_back(Plan(p.c + p.u * std::cos(t) + p.v * std::sin(t)));
            }
            Add(std::move(pts), false, rgb, width);
            break;
        }
        case Prim::Area: {
            // solids and solid hatches are filled; pattern hatches show their
            // boundary (which comes as its own primitives)
            bool filled = leaf->type == "SOLID" || leaf->type == "TRACE" ||
                          (leaf->type == "HATCH" && GroupInt(leaf->groups, 70) == 1);
            // Areas that are not filled add nothing, not even to the extents.
            if (!filled) break;
            SceneFill f;
            f.rgb = rgb;
            for (const auto &ring : p.rings) {
                std::vector<Vec2> r;
                for (const Vec3 &v : ring) r.push_back(Plan(v));
                f.rings.push_back(std::move(r));
            }
            Grow(f.rings);
            item_->fills.push_back(std::move(f));
            break;
        }
        case Prim::Ray:
        case Prim::XLine:
            break;   // unbounded: no part of the extents
        }
        return true;
    }

private:
    static Vec2 Plan(const Vec3 &v) { return {v.x, v.y}; }

    void Grow(const std::vector<std::vector<Vec2>> &rings) {
        for (const auto &r : rings)
            for (const Vec2 &p : r) Grow(p);
    }
    // Non-finite points are ignored. The first finite point sets both corners and clears empty.
    void Grow(const Vec2 &p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (scene_->empty) {
            scene_->lo[0] = scene_->hi[0] = p.x;
            scene_->lo[1] = scene_->hi[1] = p.y;
            scene_->empty = false;
            return;
        }
        scene_->lo[0] = std::min(scene_->lo[0], p.x);
        scene_->lo[1] = std::min(scene_->lo[1], p.y);
        scene_->hi[0] = std::max(scene_->hi[0], p.x);
        scene_->hi[1] = std::max(scene_->hi[1], p.y);
    }

    // Joins a stroke to the last one when it goes on from its end.
    void Add(std::vector<Vec2> pts, bool closed, uint32_t rgb, double width) {
        // All points count for the extents before any joining. A stroke joins only an open last
        // stroke of equal colour and width whose end equals its first point exactly. The shared
        // point is not repeated, so a chain of segments becomes one polyline.
        for (const Vec2 &p : pts) Grow(p);
        if (!item_->strokes.empty() && !closed) {
            SceneStroke &last = item_->strokes.back();
            const Vec2 &end = last.points.back();
            if (!last.closed && last.rgb == rgb && last.widthMm == width && end.x == pts.front().x &&
                end.y == pts.front().y && pts.size() > 1) {
                last.points.insert(last.points.end(), pts.begin() + 1, pts.end());
                return;
            }
        }
        SceneStroke s;
        s.points = std::move(pts);
        s.closed = closed;
        s.rgb = rgb;
        s.widthMm = width;
        item_->strokes.push_back(std::move(s));
    }

    const DbObject *LayerOf(const DbObject &o) const {
        return db_.Get(db_.FindRecord("LAYER", GroupString(o.groups, 8, "0")));
    }

    // An object on layer 0 inside a block takes the layer of the insert.
    const DbObject *EffectiveLayer(const DbObject &o, const std::vector<ObjectId> &containers, size_t depth) const {
        // Walks outwards while the layer name is "0" in any case. A line on layer 0 in a block
        // inserted on WALLS takes WALLS; if that insert were on 0 too, the next enclosing insert
        // would decide.
        if (depth < containers.size() && UpperAscii(GroupString(o.groups, 8, "0")) == "0")
            if (const DbObject *c = db_.Get(containers[depth])) return EffectiveLayer(*c, containers, depth + 1);
        return LayerOf(o);
    }

    // Group 420 on the object wins. Otherwise group 62, which defaults to 256, decides: 0 takes
    // the enclosing insert's colour, or index 7 at the top level. 256 or a negative value reads
    // the effective layer's 420, or else the absolute value of its 62. Any index left outside
    // 1..255 becomes 7.
    uint32_t ColourOf(const DbObject &o, const std::vector<ObjectId> &containers, size_t depth) const {
        if (depth > containers.size()) return RgbOfIndex(7);
        if (const Group *tc = FindGroup(o.groups, 420)) return uint32_t(tc->integer) & 0xFFFFFF;
        int c = int(GroupInt(o.groups, 62, 256));
        if (c == 0) {
            // by block: the colour of the insert holding it
            if (depth < containers.size())
                if (const DbObject *ins = db_.Get(containers[depth])) return ColourOf(*ins, containers, depth + 1);
            return RgbOfIndex(7);
        }
        if (c == 256 || c < 0) {
            const DbObject *layer = EffectiveLayer(o, containers, depth);
            if (!layer) return RgbOfIndex(7);
            if (const Group *tc = FindGroup(layer->groups, 420)) return uint32_t(tc->integer) & 0xFFFFFF;
            c = std::abs(int(GroupInt(layer->groups, 62, 7)));
        }
        return RgbOfIndex(c >= 1 && c <= 255 ? c : 7);
    }

    // Group 370 defaults to -1, which reads the effective layer's value. -2 takes the enclosing
    // insert's value and at the top level falls through to the default. Values 0..211 are
    // hundredths of a millimetre, so 50 gives 0.5 mm; anything else gives 0.25 mm.
    double LineweightOf(const DbObject &o, const std::vector<ObjectId> &containers, size_t depth) const {
        int lw = int(GroupInt(o.groups, 370, -1));
        if (lw == -2 && depth < containers.size())
            if (const DbObject *ins = db_.Get(containers[depth])) return LineweightOf(*ins, containers, depth + 1);
        if (lw == -1) {
            const DbObject *layer = EffectiveLayer(o, containers, depth);
            lw = layer ? int(GroupInt(layer->groups, 370, -3)) : -3;
        }
        return lw >= 0 && lw <= 211 ? lw / 100.0 : kDefaultLineweight;
    }

    // One line of glyphs: `origin` the start of its baseline, `ex`, `ey` one
    // font unit along and up the line (world).
    void GlyphLine(const std::u32string &text, const Vec3 &origin, const Vec3 &ex, const Vec3 &ey, uint32_t rgb,
                   double tolerance) {
        SceneFill f;
        // Nonzero winding keeps overlapping contours of neighbouring glyphs from cancelling out,
        // as they would under even-odd.
        f.nonZero = true;
        f.rgb = rgb;
        double x = 0;
        for (char32_t c : text) {
            for (const std::vector<Vec2> &contour : fonts_->Outline(c, tolerance)) {
                std::vector<Vec2> ring;
                // Outline points are in font units, shifted along the line by the sum of the
                // earlier advances.
                for (const Vec2 &p : contour) ring.push_back(Plan(origin + ex * (x + p.x) + ey * p.y));
                f.rings.push_back(std::move(ring));
            }
            x += fonts_->Advance(c);
        }
        if (f.rings.empty()) return;
        Grow(f.rings);
        item_->fills.push_back(std::move(f));
    }

    // Returning false leaves the caller to draw the text's own primitives.
    bool Glyphs(const DbObject &o, const Mat4 &m, uint32_t rgb) {
        int cp = DatabaseCodepage();
        Vec3 c[4];
        if (o.type == "MTEXT") {
            if (!TextCorners("MTEXT", o.groups, c)) return false;
            for (Vec3 &v : c) v = m.Point(v);
            std::vector<PlacedTextLine> lines =
                LayOutMText(o.groups, c, Length(m.Vector(Vec3(0, 1, 0))), *fonts_, cp);
            if (lines.empty()) return false;
            for (const PlacedTextLine &line : lines) GlyphLine(line.text, line.origin, line.along, line.up, rgb, 0.002);
            return true;
        }
        // An ATTDEF shows its group 2 when it has one; any other text shows group 1.
        std::string raw = o.type == "ATTDEF" && FindGroup(o.groups, 2) ? GroupString(o.groups, 2)
                                                                        : GroupString(o.groups, 1);
        std::u32string text = DecodeText(raw, true, cp);
        double w = fonts_->Width(text);
        if (!(w > 0) || !TextCorners(o.type, o.groups, c)) return false;
        for (Vec3 &v : c) v = m.Point(v);
        // Dividing the baseline edge by the text's font width stretches the glyphs to the text's
        // box. The edge from corner 0 to corner 3 serves as the up vector.
        GlyphLine(text, c[0], (c[1] - c[0]) * (1 / w), c[3] - c[0], rgb, 0.002);
        return true;
    }

    const Database &db_;
    Scene *scene_;
    const OutlineFonts *fonts_;
    SceneItem *item_ = nullptr;
    ObjectId lastText_ = 0;
    Mat4 lastTextMatrix_{};
};

// ---- paper-space viewports: the model seen through each of them

struct Rect {
    double x0, y0, x1, y1;
};

// The parts of a polyline inside the rectangle (Liang-Barsky per segment).
void ClipStroke(const SceneStroke &s, const Rect &r, std::vector<SceneStroke> *out) {
    // A closed stroke gets its first point again at the end. A single point is doubled, so a dot
    // inside the rectangle survives as a zero-length segment.
    std::vector<Vec2> pts = s.points;
    if (s.closed && pts.size() > 2) pts.push_back(pts.front());
    if (pts.size() == 1) pts.push_back(pts.front());
    SceneStroke run = s;
    run.closed = false;
    run.points.clear();
    // Runs of one point are dropped. Every output stroke is open and keeps the source's colour and
    // width.
    auto flush = [&]() {
        if (run.points.size() > 1) out->push_back(run);
        run.points.clear();
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[i + 1];
        double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
        double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
        bool inside = true;
        for (int k = 0; k < 4 && inside; ++k) {
            if (p[k] == 0) {
                inside = q[k] >= 0;
                continue;
            }
            double t = q[k] / p[k];
            if (p[k] < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
            inside = t0 <= t1;
        }
        if (!inside) {
            flush();
            continue;
        }
        Vec2 ca(a.x + dx * t0, a.y + dy * t0), cb(a.x + dx * t1, a.y + dy * t1);
        // A piece continues the current run only when it starts exactly where the run ended, so
        // re-entering the rectangle starts a new stroke.
        if (run.points.empty() || run.points.back().x != ca.x || run.points.back().y != ca.y) {
            flush();
            run.points.push_back(ca);
        }
        run.points.push_back(cb);
        if (t1 < 1) flush();
    }
    flush();
}

// A ring cut to the rectangle (Sutherland-Hodgman).
std::vector<Vec2> ClipRing(std::vector<Vec2> ring, const Rect &r) {
    // Makes one pass per side, in the order x0, x1, y0, y1. A ring wholly outside becomes empty
    // and the loop stops.
    for (int side = 0; side < 4 && !ring.empty(); ++side) {
        auto in = [&](const Vec2 &p) {
            return side == 0 ? p.x >= r.x0 : side == 1 ? p.x <= r.x1 : side == 2 ? p.y >= r.y0 : p.y <= r.y1;
        };
        auto cross = [&](const Vec2 &a, const Vec2 &b) {
            double t = side == 0 ? (r.x0 - a.x) / (b.x - a.x)
                     : side == 1 ? (r.x1 - a.x) / (b.x - a.x)
                     : side == 2 ? (r.y0 - a.y) / (b.y - a.y)
                                 : (r.y1 - a.y) / (b.y - a.y);
            return Vec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        };
        std::vector<Vec2> out;
        for (size_t i = 0; i < ring.size(); ++i) {
            const Vec2 &a = ring[(i + ring.size() - 1) % ring.size()], &b = ring[i];
            if (in(b)) {
                if (!in(a)) out.push_back(cross(a, b));
                out.push_back(b);
            } else if (in(a)) {
                out.push_back(cross(a, b));
            }
        }
        ring.swap(out);
    }
    return ring;
}

void AddViewport(const Database &db, const DbObject &vp, Scene *scene) {
    const GroupList &g = vp.groups;
    if (GroupInt(g, 68, 1) <= 0) return;   // off
    Vec3 centre = PointOf(g, 10);
    double w = GroupReal(g, 40), h = GroupReal(g, 41), viewHeight = GroupReal(g, 45);
    if (!(w > 0) || !(h > 0) || !(viewHeight > 0) || !std::isfinite(w * h * viewHeight)) return;
    // the view centre is in display coordinates, around the view target
    Vec3 viewCentre = PointOf(g, 12) + PointOf(g, 17);
    // Gives paper units per model unit. A viewport 100 high showing a view 500 high gives 0.2. The
    // view is turned by minus the twist.
    double scale = h / viewHeight, twist = GroupReal(g, 51);
    double c = std::cos(-twist), s = std::sin(-twist);
    if (!std::isfinite(c) || !std::isfinite(s)) c = 1, s = 0;
    Rect r{centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2};
    std::vector<uint64_t> frozen;
    // Layers listed by handle in group 331 are hidden in this viewport only.
    for (const Group &f : g)
        if (uint64_t hd; f.code == 331 && HexToHandle(f.Text(), &hd)) frozen.push_back(hd);
    // This filter replaces any other for the model. Objects on a missing layer are shown. Those on
    // a listed layer, or on one with the lowest bit of group 70 set or a negative group 62, are
    // not.
    std::function<bool(const DbObject &)> visible = [&db, &frozen](const DbObject &o) {
        const DbObject *layer = db.Get(db.FindRecord("LAYER", GroupString(o.groups, 8, "0")));
        if (!layer) return true;
        if (std::find(frozen.begin(), frozen.end(), layer->handle) != frozen.end()) return false;
        return !(GroupInt(layer->groups, 70) & 1) && GroupInt(layer->groups, 62, 7) >= 0;
    };
    Scene model = BuildScene(db, db.ModelSpace(), &visible);
    auto place = [&](const Vec2 &p) {
        double x = p.x - viewCentre.x, y = p.y - viewCentre.y;
        return Vec2(centre.x + (x * c - y * s) * scale, centre.y + (x * s + y * c) * scale);
    };
    // Points are moved in place in the local model copy. Items keep their type, layer and handle
    // and are dropped when nothing of them lies inside. The sheet's extents are not grown here.
    for (SceneItem &item : model.items) {
        SceneItem seen;
        seen.type = item.type;
        seen.layer = item.layer;
        seen.handle = item.handle;
        for (SceneStroke &st : item.strokes) {
            for (Vec2 &p : st.points) p = place(p);
            ClipStroke(st, r, &seen.strokes);
        }
        for (SceneFill &f : item.fills) {
            SceneFill cut = f;
            cut.rings.clear();
            for (auto &ring : f.rings) {
                for (Vec2 &p : ring) p = place(p);
                std::vector<Vec2> kept = ClipRing(ring, r);
                if (kept.size() > 2) cut.rings.push_back(std::move(kept));
            }
            if (!cut.rings.empty()) seen.fills.push_back(std::move(cut));
        }
        if (seen.strokes.empty() && seen.fills.empty()) continue;
        scene->items.push_back(std::move(seen));
    }
    for (const std::string &l : model.layers)
        if (std::find(scene->layers.begin(), scene->layers.end(), l) == scene->layers.end()) scene->layers.push_back(l);
}

}  // namespace

// The layer list holds the names of records that are not erased, lack the lowest bit of group 70
// and have a non-negative group 62. A null or empty visible shows all top-level objects.
Scene BuildScene(const Database &db, ObjectId space, const std::function<bool(const DbObject &)> *visible) {
    Scene scene;
    scene.space = space == db.PaperSpace() ? "Paper" : "Model";
    if (const SymbolTable *t = db.Table("LAYER"))
        for (ObjectId id : t->records) {
            const DbObject *layer = db.Get(id);
            if (!layer || layer->erased) continue;
            int flags = int(GroupInt(layer->groups, 70));
            if ((flags & 1) || GroupInt(layer->groups, 62, 7) < 0) continue;
            scene.layers.push_back(db.RecordName(id));
        }
    const BlockDef *block = db.Block(space);
    if (!block) return scene;
    Collector collector(db, &scene);
    for (ObjectId id : block->entities) {
        const DbObject *o = db.Get(id);
        if (!o || o->erased || o->owner != space) continue;   // parts come with their parent
        if (visible && *visible && !(*visible)(*o)) continue;
        // the paper-space viewport itself (id 1) is the sheet, not a drawn object
        if (o->type == "VIEWPORT" && GroupInt(o->groups, 69, 0) == 1) continue;
        SceneItem item;
        item.type = o->type;
        item.layer = GroupString(o->groups, 8, "0");
        item.handle = HandleToHex(o->handle);
        collector.Begin(&item);
        Decompose(db, id, collector, visible);
        // An object that gives no strokes or fills leaves no item, yet its viewport content below
        // is still added.
        if (!item.strokes.empty() || !item.fills.empty()) scene.items.push_back(std::move(item));
        // a layout's viewports show the model
        if (o->type == "VIEWPORT" && space == db.PaperSpace()) AddViewport(db, *o, &scene);
    }
    return scene;
}

Scene BuildCurrentScene() {
    Host &h = Host::Get();
    return BuildScene(h.Db(), CurrentSpace(), SelectableFilter());
}

namespace {

template <class Points>
bool Reaches(const Points &points, const double lo[2], const double hi[2]) {
    // Returns true when the box around the points touches or overlaps the window, edges included.
    // An empty list never reaches it.
    if (points.empty()) return false;
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vec2 &p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return x1 >= lo[0] && x0 <= hi[0] && y1 >= lo[1] && y0 <= hi[1];
}

// Any stroke or ring reaching the window keeps the item. The test uses bounding boxes, so a
// diagonal line passing beside a corner can count.
bool ItemReaches(const SceneItem &item, const double lo[2], const double hi[2]) {
    for (const SceneStroke &s : item.strokes)
        if (Reaches(s.points, lo, hi)) return true;
    for (const SceneFill &f : item.fills)
        for (const auto &ring : f.rings)
            if (Reaches(ring, lo, hi)) return true;
    return false;
}

}  // namespace

Scene BuildViewScene() {
    Scene scene = BuildCurrentScene();
    double lo[2], hi[2];
    // Without a view window, the whole current scene comes back with its own extents.
    if (!CurrentViewWindow(lo, hi)) return scene;
    std::vector<SceneItem> seen;
    for (SceneItem &item : scene.items)
        if (ItemReaches(item, lo, hi)) seen.push_back(std::move(item));
    scene.items = std::move(seen);
    // The extents become the window itself and window is set, so Fit adds no margin and the
    // picture shows exactly the view.
    for (int i = 0; i < 2; ++i) scene.lo[i] = lo[i], scene.hi[i] = hi[i];
    scene.empty = false;
    scene.window = true;
    return scene;
}

}  // namespace torvel
