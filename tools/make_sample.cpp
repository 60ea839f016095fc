// Builds samples/office.dxf, the drawing the host opens when it is given none:
// a small office floor plan in millimetres, made through the database and
// written by the host's own writer.
//
//   make_sample OUTPUT.dxf
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "database/database.h"
#include "dxf/dxf_writer.h"
#include "dxf/entity_schema.h"

using namespace torvel;

namespace {

// Set by main before Build runs; every helper below reads it, so none of them may be called
// earlier.
Database *db;
const double kPi = 3.14159265358979323846;

struct P2 {
    double x, y;
};

// Runs the groups through NormalizeEntity for their type before handing them, with block and owner
// unchanged, to the database.
ObjectId Add(const std::string &type, GroupList g, ObjectId block = 0, ObjectId owner = 0) {
    NormalizeEntity(type, g);
    return db->AddEntity(type, std::move(g), block, owner);
}

// Overwrites the first group with the same code in place, keeping the record's group order, and
// appends only when that code is absent.
void SetGroup(GroupList &g, const Group &value) {
    if (Group *old = FindGroup(g, value.code)) *old = value;
    else g.push_back(value);
}

// Starts from the database's default LAYER groups and overrides flags (70), colour (62), linetype
// (6) and lineweight (370); Build passes flag 1 for frozen, 4 for locked, and a negative colour
// for a layer that is off.
ObjectId Layer(const std::string &name, int color, const std::string &linetype = "Continuous", int flags = 0,
               int lineweight = -3, bool plot = true) {
    GroupList g = DefaultRecordGroups("LAYER", name, db);
    SetGroup(g, Group::Int(70, flags));
    SetGroup(g, Group::Int(62, color));
    SetGroup(g, Group::Str(6, linetype));
    SetGroup(g, Group::Int(370, lineweight));
    // SetGroup above guarantees a 370 group, so this loop always finds the spot for the 290 group.
    if (!plot) {
        // the plotting flag sits before the lineweight
        for (size_t i = 0; i < g.size(); ++i)
            if (g[i].code == 370) { g.insert(g.begin() + long(i), Group::Int(290, 0)); break; }
    }
    return db->AddRecord("LAYER", std::move(g));
}

// Group 67 with value 1 puts an entity in paper space, and it is pushed ahead of the layer name so
// it comes first.
GroupList Common(const std::string &layer, bool paper = false) {
    GroupList g;
    if (paper) g.push_back(Group::Int(67, 1));
    g.push_back(Group::Str(8, layer));
    return g;
}

// A negative colour leaves group 62 out, so the line keeps the colour it gets from its layer.
void Line(const std::string &layer, P2 a, P2 b, ObjectId block = 0, int color = -1) {
    GroupList g = Common(layer);
    if (color >= 0) g.push_back(Group::Int(62, color));
    g.push_back(Group::Pt(10, a.x, a.y));
    g.push_back(Group::Pt(11, b.x, b.y));
    Add("LINE", std::move(g), block);
}

// Extended data is attached through the stored object after Add, because Add takes only the
// entity's groups.
void Circle(const std::string &layer, P2 c, double r, ObjectId block = 0, GroupList xdata = {}) {
    GroupList g = Common(layer);
    g.push_back(Group::Pt(10, c.x, c.y));
    g.push_back(Group::Real(40, r));
    ObjectId id = Add("CIRCLE", std::move(g), block);
    if (!xdata.empty()) db->Get(id)->xdata = std::move(xdata);
}

// Start and end angles are in degrees, and DXF draws the arc counter-clockwise from a0 to a1.
void Arc(const std::string &layer, P2 c, double r, double a0, double a1, ObjectId block = 0) {
    GroupList g = Common(layer);
    g.push_back(Group::Pt(10, c.x, c.y));
    g.push_back(Group::Real(40, r));
    g.push_back(Group::Real(50, a0));
    g.push_back(Group::Real(51, a1));
    Add("ARC", std::move(g), block);
}

// vertices with their bulges
void Polyline(const std::string &layer, const std::vector<std::pair<P2, double>> &v, bool closed,
              ObjectId block = 0, bool paper = false) {
    // Group 90 is the vertex count, 70 bit 1 closes the outline, 43 sets a constant width of 0,
    // and a 42 bulge follows a vertex only when it is non-zero; bulge 1 is a half circle, so the
    // counter at 1024 bulges east, through (2400, 3400).
    GroupList g = Common(layer, paper);
    g.push_back(Group::Int(90, int64_t(v.size())));
    g.push_back(Group::Int(70, closed ? 1 : 0));
    g.push_back(Group::Real(43, 0));
    for (const auto &p : v) {
        g.push_back(Group::Pt(10, p.first.x, p.first.y));
        if (p.second != 0) g.push_back(Group::Real(42, p.second));
    }
    // The owner is the given block when there is one, otherwise paper space or model space.
    Add("LWPOLYLINE", std::move(g), block ? block : paper ? db->PaperSpace() : db->ModelSpace());
}

// a and b are opposite corners; the outline runs a, (b.x, a.y), b, (a.x, b.y) and is closed.
void Rect(const std::string &layer, P2 a, P2 b, ObjectId block = 0, bool paper = false) {
    Polyline(layer, {{{a.x, a.y}, 0}, {{b.x, a.y}, 0}, {{b.x, b.y}, 0}, {{a.x, b.y}, 0}}, true, block, paper);
}

// Text centred on `at` (alignment point 11 with horizontal 1, vertical 2).
void Text(const std::string &layer, P2 at, double height, const std::string &s, ObjectId block = 0,
          bool paper = false, bool centred = true) {
    GroupList g = Common(layer, paper);
    g.push_back(Group::Pt(10, at.x, at.y));
    g.push_back(Group::Real(40, height));
    g.push_back(Group::Str(1, s));
    g.push_back(Group::Str(7, "Standard"));
    // With centred false only point 10 is written, which leaves the text left-aligned, as in the
    // title block labels.
    if (centred) {
        g.push_back(Group::Int(72, 1));
        g.push_back(Group::Pt(11, at.x, at.y));
        g.push_back(Group::Int(73, 2));
    }
    Add("TEXT", std::move(g), block);
}

// Definitions always go on layer 0; group 1 is the default value, 3 the prompt, 2 the tag, and 70
// of 0 sets no attribute flags.
void AttDef(ObjectId block, P2 at, double height, const std::string &tag, const std::string &prompt,
            const std::string &deflt) {
    GroupList g = Common("0");
    g.push_back(Group::Pt(10, at.x, at.y));
    g.push_back(Group::Real(40, height));
    g.push_back(Group::Str(1, deflt));
    g.push_back(Group::Str(7, "Standard"));
    g.push_back(Group::Str(3, prompt));
    g.push_back(Group::Str(2, tag));
    g.push_back(Group::Int(70, 0));
    g.push_back(Group::Int(73, 0));
    Add("ATTDEF", std::move(g), block);
}

// local is measured from the block's insertion point and is rotated along with the insert.
struct Attr {
    P2 local;
    double height;
    std::string tag, value;
};

// A block reference; with attributes it becomes INSERT + ATTRIB... + SEQEND.
ObjectId Insert(const std::string &layer, const std::string &name, P2 at, double rotation,
                const std::vector<Attr> &attrs = {}, bool paper = false, ObjectId block = 0) {
    GroupList g = Common(layer, paper);
    // Group 66 of 1 tells readers that ATTRIB entities follow this INSERT.
    if (!attrs.empty()) g.push_back(Group::Int(66, 1));
    g.push_back(Group::Str(2, name));
    g.push_back(Group::Pt(10, at.x, at.y));
    g.push_back(Group::Real(41, 1));
    g.push_back(Group::Real(42, 1));
    g.push_back(Group::Real(43, 1));
    g.push_back(Group::Real(50, rotation));
    ObjectId space = block ? block : paper ? db->PaperSpace() : db->ModelSpace();
    ObjectId parent = Add("INSERT", std::move(g), space);
    if (attrs.empty()) return parent;
    // Turns each local offset by the insert's rotation; a desk at (1500, 6500) turned 180 degrees
    // puts NAME at (-700, 550) on (2200, 5950).
    double c = std::cos(rotation * kPi / 180), s = std::sin(rotation * kPi / 180);
    for (const Attr &a : attrs) {
        GroupList t = Common(layer, paper);
        double x = at.x + a.local.x * c - a.local.y * s, y = at.y + a.local.x * s + a.local.y * c;
        // Rounding to six decimals removes the residue of sin(180 degrees), about 1e-16, so the
        // written coordinates come out exact.
        x = std::round(x * 1e6) / 1e6;
        y = std::round(y * 1e6) / 1e6;
        t.push_back(Group::Pt(10, x, y));
        t.push_back(Group::Real(40, a.height));
        t.push_back(Group::Str(1, a.value));
        t.push_back(Group::Real(50, rotation));
        t.push_back(Group::Str(7, "Standard"));
        t.push_back(Group::Str(2, a.tag));
        t.push_back(Group::Int(70, 0));
        t.push_back(Group::Int(73, 0));
        // Each ATTRIB goes into the same space as its INSERT and names the INSERT as owner.
        Add("ATTRIB", std::move(t), space, parent);
    }
    // SEQEND closes the attribute sequence; it is written only when attributes exist, since the
    // function returns earlier otherwise.
    Add("SEQEND", Common(layer, paper), space, parent);
    return parent;
}

// A linear dimension from a to b with its dimension line through `line`,
// horizontal (angle 0) or vertical (90), and the anonymous block showing it.
void Dimension(P2 a, P2 b, P2 line, double angle, const std::string &style, double scale) {
    // Each dimension gets its own anonymous block, and the DIMENSION entity at the end names it in
    // group 2.
    std::string name = db->NewAnonymousBlockName("*D");
    ObjectId blk = db->CreateBlock(name, 1, {0, 0, 0});
    bool vertical = angle != 0;
    // Sizes scale with the dimension scale: at 100 the arrow is 250 long, extension lines start
    // 62.5 from the measured point and end 125 past the dimension line, and the text is 250 high.
    double arrow = 2.5 * scale, exo = 0.625 * scale, exe = 1.25 * scale, txt = 2.5 * scale, gap = 0.625 * scale;
    // points on the dimension line
    P2 p1 = vertical ? P2{line.x, a.y} : P2{a.x, line.y};
    P2 p2 = vertical ? P2{line.x, b.y} : P2{b.x, line.y};
    auto blockEntity = [&](const std::string &type, GroupList g) {
        GroupList c = Common("0");
        c.push_back(Group::Int(62, 0));
        c.insert(c.end(), g.begin(), g.end());
        Add(type, std::move(c), blk);
    };
    blockEntity("LINE", {Group::Pt(10, p1.x, p1.y), Group::Pt(11, p2.x, p2.y)});
    // Extension lines run from the measured point toward the dimension line; for a = (0, 0) and a
    // line at y = -1000, the unit direction is (0, -1) and the line runs from (0, -62.5) to (0,
    // -1125).
    for (P2 from : {a, b}) {
        P2 on = vertical ? P2{line.x, from.y} : P2{from.x, line.y};
        double dx = on.x - from.x, dy = on.y - from.y, len = std::hypot(dx, dy);
        double ux = dx / len, uy = dy / len;
        blockEntity("LINE", {Group::Pt(10, from.x + ux * exo, from.y + uy * exo),
                             Group::Pt(11, on.x + ux * exe, on.y + uy * exe)});
    }
    // filled arrowheads pointing outwards to the extension lines
    for (int end = 0; end < 2; ++end) {
        // Each arrow's base lies one arrow length inwards from its tip (dir +1 at p1, -1 at p2)
        // with half width arrow / 6; at p1 = (0, -1000) and scale 100 the corners are (250,
        // -1041.67) and (250, -958.33), and point 13 repeats 12 so the SOLID is a triangle.
        P2 tip = end == 0 ? p1 : p2;
        double dir = end == 0 ? 1 : -1;
        double bx = vertical ? tip.x : tip.x + dir * arrow, by = vertical ? tip.y + dir * arrow : tip.y;
        double half = arrow / 6;
        P2 s1 = vertical ? P2{bx - half, by} : P2{bx, by - half};
        P2 s2 = vertical ? P2{bx + half, by} : P2{bx, by + half};
        blockEntity("SOLID", {Group::Pt(10, tip.x, tip.y), Group::Pt(11, s1.x, s1.y), Group::Pt(12, s2.x, s2.y),
                              Group::Pt(13, s2.x, s2.y)});
    }
    double measured = vertical ? std::fabs(b.y - a.y) : std::fabs(b.x - a.x);
    char value[32];
    // "%.0f" prints the length rounded to a whole number, so 12000 becomes "12000".
    std::snprintf(value, sizeof value, "%.0f", measured);
    P2 mid = {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    // The text sits one gap above the midpoint of a horizontal dimension, (6000, -937.5) for the
    // 12000 width, or one gap left of a vertical one.
    P2 textAt = vertical ? P2{mid.x - gap, mid.y} : P2{mid.x, mid.y + gap};
    // Attachment 8 in group 71 anchors the MTEXT at its bottom centre, so the text grows away from
    // the dimension line.
    blockEntity("MTEXT", {Group::Pt(10, textAt.x, textAt.y), Group::Real(40, txt), Group::Real(41, 0),
                          Group::Int(71, 8), Group::Int(72, 1), Group::Str(1, value),
                          Group::Str(7, "Standard"), Group::Real(50, vertical ? 90 : 0)});
    // The measured points and p2 are stored as POINTs on the Defpoints layer, which Build creates
    // as non-plotting.
    for (P2 d : {a, b, p2}) {
        GroupList g = Common("Defpoints");
        g.push_back(Group::Pt(10, d.x, d.y));
        Add("POINT", std::move(g), blk);
    }
    // Group 70 holds 32, the flag for a block used by this dimension alone, plus 0 for a rotated
    // linear type; 42 stores the measurement, and the empty group 1 leaves the shown text to it.
    GroupList g = Common("DIMS");
    g.push_back(Group::Str(2, name));
    g.push_back(Group::Pt(10, p2.x, p2.y));
    g.push_back(Group::Pt(11, textAt.x, textAt.y));
    g.push_back(Group::Int(70, 32));
    g.push_back(Group::Int(71, 5));
    g.push_back(Group::Real(42, measured));
    g.push_back(Group::Str(1, ""));
    g.push_back(Group::Str(3, style));
    g.push_back(Group::Pt(13, a.x, a.y));
    g.push_back(Group::Pt(14, b.x, b.y));
    g.push_back(Group::Real(50, angle));
    Add("DIMENSION", std::move(g));
}

// One boundary path of a HATCH given as a polyline: group 72 of 0 means no bulges, 73 of 1 closes
// it, 93 counts the vertices and 97 of 0 lists no source objects; Build passes flags 3 for the
// outer path and 2 for the inner one.
GroupList PolylinePath(int flags, const std::vector<P2> &pts) {
    GroupList g;
    g.push_back(Group::Int(92, flags));
    g.push_back(Group::Int(72, 0));
    g.push_back(Group::Int(73, 1));
    g.push_back(Group::Int(93, int64_t(pts.size())));
    for (P2 p : pts) g.push_back(Group::Pt(10, p.x, p.y));
    g.push_back(Group::Int(97, 0));
    return g;
}

// A paper-space viewport on the VPORTS layer: 68 is its status, 69 its id, 12 the model point
// shown at its centre and 45 the model height it shows, so 200 sheet units showing 10000 give the
// 1:50 of viewport 2.
void Viewport(int id, P2 centre, double w, double h, P2 view, double viewHeight, int status) {
    GroupList g = Common("VPORTS", true);
    g.push_back(Group::Pt(10, centre.x, centre.y));
    g.push_back(Group::Real(40, w));
    g.push_back(Group::Real(41, h));
    g.push_back(Group::Int(68, status));
    g.push_back(Group::Int(69, id));
    g.push_back(Group::Pt(12, view.x, view.y));
    g.push_back(Group::Pt(13, 0, 0));
    g.push_back(Group::Pt(14, 10, 10));
    g.push_back(Group::Pt(15, 10, 10));
    g.push_back(Group::Pt(16, 0, 0, 1));
    g.push_back(Group::Pt(17, 0, 0, 0));
    g.push_back(Group::Real(42, 50));
    g.push_back(Group::Real(43, 0));
    g.push_back(Group::Real(44, 0));
    g.push_back(Group::Real(45, viewHeight));
    g.push_back(Group::Real(50, 0));
    g.push_back(Group::Real(51, 0));
    g.push_back(Group::Int(72, 1000));
    g.push_back(Group::Int(90, 32864));
    g.push_back(Group::Str(1, ""));
    g.push_back(Group::Int(281, 0));
    g.push_back(Group::Int(71, 1));
    g.push_back(Group::Int(74, 0));
    g.push_back(Group::Pt(110, 0, 0, 0));
    g.push_back(Group::Pt(111, 1, 0, 0));
    g.push_back(Group::Pt(112, 0, 1, 0));
    g.push_back(Group::Int(79, 0));
    g.push_back(Group::Real(146, 0));
    Add("VIEWPORT", std::move(g), db->PaperSpace());
}

void Build() {
    // ---- drawing settings
    db->SetHeaderVar("$LTSCALE", {Group::Real(40, 20)});
    db->SetHeaderVar("$TEXTSIZE", {Group::Real(40, 250)});
    db->SetHeaderVar("$DIMSCALE", {Group::Real(40, 100)});
    db->SetHeaderVar("$LIMMAX", {Group::Pt(10, 15000, 10000)});
    db->SetHeaderVar("$EXTMIN", {Group::Pt(10, -1500, -3000, 0)});
    db->SetHeaderVar("$EXTMAX", {Group::Pt(10, 14000, 9000, 0)});
    // Only when an active VPORT record exists: it centres the model view on (6250, 3000) with a
    // height of 13000 and an aspect of 1.5.
    if (ObjectId vp = db->FindRecord("VPORT", "*Active")) {
        GroupList &g = db->Get(vp)->groups;
        SetGroup(g, Group::Pt(12, 6250, 3000));
        SetGroup(g, Group::Real(40, 13000));
        SetGroup(g, Group::Real(41, 1.5));
    }

    // ---- layers
    Layer("WALLS", 7, "Continuous", 0, 50);
    Layer("WINDOWS", 4);
    Layer("DOORS", 3);
    Layer("FURNITURE", 30);
    Layer("TEXT", 2);
    Layer("DIMS", 1);
    Layer("CENTER", 6, "CENTER");
    Layer("GRID", -9);                 // off
    Layer("HATCH", 253, "Continuous", 1);  // frozen
    Layer("TITLE", 7, "Continuous", 4);    // locked
    // Passing plot false adds the 290 flag of 0, so these two layers do not plot.
    Layer("VPORTS", 5, "Continuous", 0, -3, false);
    Layer("Defpoints", 7, "Continuous", 0, -3, false);

    // The PLAN100 style sets DIMSCALE (group 40) to 100; both Dimension calls below refer to it by
    // name.
    GroupList dim = DefaultRecordGroups("DIMSTYLE", "PLAN100", db);
    SetGroup(dim, Group::Real(40, 100));
    db->AddRecord("DIMSTYLE", std::move(dim));
    // The application is registered before the table circle's extended data names it in group
    // 1001.
    db->RegisterApp("OFFICE_PLAN");

    // ---- blocks: a door, a chair, a desk holding a chair, a title block
    ObjectId door = db->CreateBlock("DOOR", 0, {0, 0, 0});
    Line("0", {0, 0}, {0, 900}, door);
    Arc("0", {0, 0}, 900, 0, 90, door);

    ObjectId chair = db->CreateBlock("CHAIR", 0, {0, 0, 0});
    Circle("0", {0, 0}, 250, chair);
    Arc("0", {0, 0}, 320, 200, 340, chair);

    ObjectId desk = db->CreateBlock("DESK", 2, {0, 0, 0});
    Rect("0", {-800, 0}, {800, 800}, desk);
    Insert("0", "CHAIR", {0, -350}, 0, {}, false, desk);
    // These positions and tags match the Attr entries given at each desk insert, so the stored
    // attributes sit where the definitions do.
    AttDef(desk, {-700, 550}, 120, "NAME", "Occupant", "VACANT");
    AttDef(desk, {-700, 300}, 100, "EXT", "Extension", "000");

    ObjectId title = db->CreateBlock("TITLEBLOCK", 2, {0, 0, 0});
    Rect("0", {-180, 0}, {0, 40}, title);
    Line("0", {-180, 20}, {0, 20}, title);
    Line("0", {-60, 0}, {-60, 20}, title);
    Line("0", {-120, 0}, {-120, 20}, title);
    Text("0", {-178, 36}, 2.5, "PROJECT", title, false, false);
    Text("0", {-178, 16}, 2.5, "DRAWN", title, false, false);
    Text("0", {-118, 16}, 2.5, "DATE", title, false, false);
    Text("0", {-58, 16}, 2.5, "SCALE / SHEET", title, false, false);
    AttDef(title, {-175, 25}, 5, "TITLE", "Drawing title", "FLOOR PLAN");
    AttDef(title, {-175, 6}, 3.5, "DRAWN", "Drawn by", "");
    AttDef(title, {-115, 6}, 3.5, "DATE", "Date", "");
    AttDef(title, {-55, 6}, 3.5, "SCALE", "Scale", "1:50");
    AttDef(title, {-25, 6}, 3.5, "SHEET", "Sheet", "A-101");

    // ---- walls (200 thick, an entry opening in the south wall)
    const std::string W = "WALLS";
    Line(W, {0, 0}, {3000, 0});
    Line(W, {3900, 0}, {12000, 0});
    Line(W, {12000, 0}, {12000, 8000});
    Line(W, {12000, 8000}, {0, 8000});
    Line(W, {0, 8000}, {0, 0});
    Line(W, {200, 200}, {3000, 200});
    Line(W, {3900, 200}, {11800, 200});
    Line(W, {11800, 200}, {11800, 7800});
    Line(W, {11800, 7800}, {200, 7800});
    Line(W, {200, 7800}, {200, 200});
    Line(W, {3000, 0}, {3000, 200});
    Line(W, {3900, 0}, {3900, 200});
    // partition between the open office and the meeting room, with a door opening
    Polyline(W, {{{7000, 200}, 0}, {{7000, 3500}, 0}, {{7100, 3500}, 0}, {{7100, 200}, 0}}, false);
    Polyline(W, {{{7000, 7800}, 0}, {{7000, 4400}, 0}, {{7100, 4400}, 0}, {{7100, 7800}, 0}}, false);

    // ---- windows in the north wall
    for (double x0 : {1000.0, 4000.0, 8500.0}) {
        double x1 = x0 + (x0 == 8500.0 ? 2000 : 1500);
        for (double y : {7800.0, 7900.0, 8000.0}) Line("WINDOWS", {x0, y}, {x1, y});
        Line("WINDOWS", {x0, 7800}, {x0, 8000});
        Line("WINDOWS", {x1, 7800}, {x1, 8000});
    }

    // ---- doors
    Insert("DOORS", "DOOR", {3000, 200}, 0);
    // Turned 90 degrees, the leaf runs from (7100, 3500) to (6200, 3500) and the swing ends at
    // (7100, 4400), across the partition opening.
    Insert("DOORS", "DOOR", {7100, 3500}, 90);

    // ---- furniture: four desks with their occupants, a reception counter,
    // the meeting table with chairs, a plant, a curved screen
    struct Seat { P2 at; double rot; const char *name, *ext; };
    // The north row is turned 180 degrees; each insert supplies the two attributes its desk block
    // defines.
    for (const Seat &s : {Seat{{1500, 1500}, 0, "A. CHEN", "101"}, Seat{{4500, 1500}, 0, "B. LIN", "102"},
                          Seat{{1500, 6500}, 180, "C. WANG", "103"}, Seat{{4500, 6500}, 180, "D. HUANG", "104"}})
        Insert("FURNITURE", "DESK", s.at, s.rot,
               {{{-700, 550}, 120, "NAME", s.name}, {{-700, 300}, 100, "EXT", s.ext}});
    Polyline("FURNITURE", {{{800, 3000}, 0}, {{2000, 3000}, 1}, {{2000, 3800}, 0}, {{800, 3800}, 0}}, true);
    // Extended data starts with the registered application name in 1001, followed by a string, an
    // integer and a real value.
    GroupList tableData = {Group::Str(1001, "OFFICE_PLAN"), Group::Str(1000, "Round meeting table"),
                           Group::Int(1070, 6), Group::Real(1040, 1.4)};
    Circle("FURNITURE", {9500, 4000}, 700, 0, tableData);
    // Six chairs 60 degrees apart at radius 1100, each turned a - 90 degrees; i = 1 puts one at
    // (10050, 4952.627944), rounded to six decimals.
    for (int i = 0; i < 6; ++i) {
        double a = i * 60.0, r = 1100;
        P2 at = {9500 + r * std::cos(a * kPi / 180), 4000 + r * std::sin(a * kPi / 180)};
        at.x = std::round(at.x * 1e6) / 1e6;
        at.y = std::round(at.y * 1e6) / 1e6;
        Insert("FURNITURE", "CHAIR", at, a - 90);
    }
    Circle("FURNITURE", {11400, 600}, 300);
    // A quarter arc centred on the inner north-east wall corner, running from 180 to 270 degrees.
    Arc("FURNITURE", {11800, 7800}, 1200, 180, 270);

    // ---- centre lines and the structural grid (grid layer is off)
    Line("CENTER", {7050, -500}, {7050, 8500});
    Line("CENTER", {-500, 4000}, {12500, 4000});
    // Grid lines at x 0, 6000 and 12000, each with a bubble at y 9800 labelled '1', '2' or '3'.
    for (int i = 0; i < 3; ++i) {
        double x = i * 6000.0;
        Line("GRID", {x, -1500}, {x, 9500});
        Circle("GRID", {x, 9800}, 300);
        Text("GRID", {x, 9800}, 300, std::string(1, char('1' + i)));
    }

    // ---- wall hatch (hatch layer is frozen)
    {
        // Group 2 names the SOLID pattern, 70 of 1 makes it a solid fill, 71 of 0 leaves it
        // non-associative and 91 of 2 announces the two paths; the band between the outer and
        // inner outlines is what gets filled.
        GroupList g = Common("HATCH");
        g.push_back(Group::Pt(10, 0, 0, 0));
        g.push_back(Group::Pt(210, 0, 0, 1));
        g.push_back(Group::Str(2, "SOLID"));
        g.push_back(Group::Int(70, 1));
        g.push_back(Group::Int(71, 0));
        g.push_back(Group::Int(91, 2));
        GroupList outer = PolylinePath(3, {{0, 0}, {12000, 0}, {12000, 8000}, {0, 8000}});
        GroupList inner = PolylinePath(2, {{200, 200}, {11800, 200}, {11800, 7800}, {200, 7800}});
        g.insert(g.end(), outer.begin(), outer.end());
        g.insert(g.end(), inner.begin(), inner.end());
        // After the paths come hatch style 0, pattern type 1 (predefined) and zero seed points.
        g.push_back(Group::Int(75, 0));
        g.push_back(Group::Int(76, 1));
        g.push_back(Group::Int(98, 0));
        Add("HATCH", std::move(g));
    }

    // ---- room names and notes
    Text("TEXT", {3500, 4000}, 250, "OPEN OFFICE");
    Text("TEXT", {9500, 6500}, 250, "MEETING ROOM");
    Text("TEXT", {3450, 800}, 150, "ENTRY");
    {
        // Group 41 wraps the note at a width of 7000, 71 of 1 anchors it at its top left, and each
        // "\\P" in the source becomes the MTEXT paragraph break \P.
        GroupList g = Common("TEXT");
        g.push_back(Group::Pt(10, 0, -2000));
        g.push_back(Group::Real(40, 180));
        g.push_back(Group::Real(41, 7000));
        g.push_back(Group::Int(71, 1));
        g.push_back(Group::Int(72, 1));
        g.push_back(Group::Str(1, "GENERAL NOTES:\\P1. All dimensions are in millimetres.\\P"
                                  "2. Do not scale from this drawing.\\P3. Check all dimensions on site."));
        g.push_back(Group::Str(7, "Standard"));
        Add("MTEXT", std::move(g));
    }

    // ---- dimensions
    Dimension({0, 0}, {12000, 0}, {0, -1000}, 0, "PLAN100", 100);
    Dimension({12000, 0}, {12000, 8000}, {13000, 0}, 90, "PLAN100", 100);

    // ---- the A3 sheet: border, title block, viewports (1:50)
    Rect("TITLE", {10, 10}, {410, 287}, 0, true);
    // Inserted at the border's lower right corner, since the block's geometry extends to negative
    // x; the local points match the block's AttDef positions.
    Insert("TITLE", "TITLEBLOCK", {410, 10}, 0,
           {{{-175, 25}, 5, "TITLE", "OFFICE FLOOR PLAN"}, {{-175, 6}, 3.5, "DRAWN", "TOLLEX"},
            {{-115, 6}, 3.5, "DATE", "2024-05-01"}, {{-55, 6}, 3.5, "SCALE", "1:50"},
            {{-25, 6}, 3.5, "SHEET", "A-101"}},
           true);
    // Viewport 1 covers the whole sheet; viewport 2 shows the model view centred at (6250, 3500).
    Viewport(1, {210, 148.5}, 520, 370, {210, 148.5}, 370, 1);
    Viewport(2, {175, 160}, 300, 200, {6250, 3500}, 10000, 2);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample OUTPUT.dxf\n");
        return 2;
    }
    // drawing owns the database; db only borrows the pointer, which stays valid until main
    // returns.
    auto drawing = Database::CreateEmpty();
    db = drawing.get();
    Build();
    std::string error;
    // On failure the writer's message is printed and the exit code is 1; a wrong argument count
    // gives 2.
    if (!SaveDxfFile(*db, argv[1], &error)) {
        std::fprintf(stderr, "make_sample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
