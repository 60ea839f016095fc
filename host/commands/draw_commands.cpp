// PLINE and LINE.
//
// PLINE builds a light-weight polyline in the plane of the current user
// coordinate system. Segments are kept as vertices with the bulge (tan of a
// quarter of the included angle, positive counter-clockwise) and the start
// and end width of the segment that begins there. The polyline is in the
// drawing from its first segment on and follows every change, so that a
// cancelled command leaves what was drawn so far, as drafters expect.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/engine.h"
#include "commands/explode_command.h"
#include "dxf/entity_schema.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

// A full turn in radians, used as the exclusive limit on the included angle of an arc.
constexpr double kTwoPi = 2 * kPi;

// Four decimals for prompt defaults, so 0.5 shows as "0.5000".
std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// Layer, colour and linetype of a new object from the current settings.
GroupList CurrentProperties() {
    Host &h = Host::Get();
    GroupList g;
    Group v;
    h.GetVar("CLAYER", &v);
    // An empty CLAYER falls back to layer "0". EnsureLayer is called before the layer name goes
    // into group 8.
    std::string layer = v.Text().empty() ? "0" : v.TextString();
    EnsureLayer(layer);
    g.push_back(Group::Str(8, layer));
    if (h.GetVar("CECOLOR", &v)) {
        std::string c = UpperAscii(v.TextString());
        // BYBLOCK becomes colour 0. BYLAYER, an empty value, or text whose atoi is not positive
        // adds no 62 group, which leaves the colour by layer. A value of "5" gives group 62 with
        // 5.
        if (c == "BYBLOCK") g.push_back(Group::Int(62, 0));
        else if (c != "BYLAYER" && !c.empty() && std::atoi(c.c_str()) > 0) g.push_back(Group::Int(62, std::atoi(c.c_str())));
    }
    // A linetype group is written only when CELTYPE is set and is not BYLAYER.
    if (h.GetVar("CELTYPE", &v) && !v.Text().empty() && UpperAscii(v.TextString()) != "BYLAYER") g.push_back(Group::Str(6, v.TextString()));
    return g;
}

// Reads a numeric host variable, converting the integer kinds to double. A missing or non-numeric
// variable gives fallback.
double Var(const char *name, double fallback) {
    Group v;
    if (!Host::Get().GetVar(name, &v)) return fallback;
    if (v.kind == ValueKind::Real) return v.real;
    if (v.kind == ValueKind::Int16 || v.kind == ValueKind::Int32) return double(v.integer);
    return fallback;
}

// Trailing blanks are allowed here, so "2.5 " parses while "2.5x" and "" do not. Infinite and NaN
// results are rejected.
bool ParseReal(const std::string &s, double *out) {
    if (s.empty()) return false;
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (!end || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// The direction of v from the positive x axis, in radians.
double Angle2(const Vec2 &v) { return std::atan2(v.y, v.x); }

Vec2 Rotate(const Vec2 &v, double a) {
    double c = std::cos(a), s = std::sin(a);
    return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

Vec2 Unit(const Vec2 &v) {
    double l = Length(v);
    // A zero vector gives east (1, 0), so callers always get a unit direction.
    return l > 0 ? v * (1 / l) : Vec2(1, 0);
}

// Signed angle from a to b in (-pi, pi].
double Turn(const Vec2 &a, const Vec2 &b) { return std::atan2(Cross(a, b), Dot(a, b)); }

// Keyword matching: `typed` (without "_") is one of the accepted spellings.
bool Is(const std::string &typed, std::initializer_list<const char *> spellings) {
    // Leading underscores are stripped and the rest is compared exactly after upper-casing. So
    // "_close" matches CLOSE, but only abbreviations in the list are accepted.
    std::string u = UpperAscii(typed);
    while (!u.empty() && u[0] == '_') u.erase(0, 1);
    for (const char *s : spellings)
        if (u == s) return true;
    return false;
}

// segs_[i] describes the segment from pts_[i] to pts_[i + 1]. sw and ew are full start and end
// widths.
struct Seg {
    double bulge = 0, sw = 0, ew = 0;
};

// Once started, pts_ holds one vertex more than segs_. Every change to the segments, widths or
// closing state goes through Update, which rewrites the one database entity in id_.
class Pline {
public:
    explicit Pline(CommandRun &run) : run_(run), db_(Host::Get().Db()) {}

    void Run();

private:
    // ---- input
    // An answer at a prompt: a point (UCS, plane coordinates) or text.
    bool Ask(const std::string &prompt, bool *isPoint, Vec2 *pt, std::string *text) {
        Answer a;
        // Returns false only when Next fails, which is a cancel. Otherwise exactly one of pt or
        // text is filled, and answers that are neither point nor text become "?" so they are
        // reported as invalid rather than read as Enter.
        if (!run_.Next(prompt, &a)) return false;
        double p[3];
        *isPoint = false;
        text->clear();
        // Points typed as coordinate text are accepted through ParsePoint. In both cases z is
        // dropped, because the polyline lies in the UCS plane.
        if (a.kind == Answer::Point) {
            *pt = Vec2(a.point[0], a.point[1]);
            *isPoint = true;
        } else if (a.kind == Answer::Text && ParsePoint(a.text, p)) {
            *pt = Vec2(p[0], p[1]);
            *isPoint = true;
        } else if (a.kind == Answer::Text) {
            *text = a.text;
        } else {
            *text = "?";
        }
        // Each point answer becomes the host's last point.
        if (*isPoint) Host::Get().lastPoint = {pt->x, pt->y, 0};
        return true;
    }
    // A distance: a number, or a point whose distance from the current point
    // counts; Enter keeps `current`.
    bool AskDistance(const std::string &prompt, double current, double *out) {
        // On invalid input the prompt repeats only when Interactive. Unechoed plugin input ends
        // instead of looping.
        for (;;) {
            bool isPoint;
            Vec2 p;
            std::string t;
            if (!Ask(prompt, &isPoint, &p, &t)) return false;
            if (isPoint) {
                *out = Distance(p, Last());
                return true;
            }
            if (t.empty()) {
                *out = current;
                return true;
            }
            if (ParseReal(t, out)) return true;
            run_.Print("\nRequires numeric distance or point.");
            if (!Interactive()) return false;
        }
    }
    bool AskAngle(const std::string &prompt, double *degrees) {
        for (;;) {
            bool isPoint;
            Vec2 p;
            std::string t;
            if (!Ask(prompt, &isPoint, &p, &t)) return false;
            // A point gives the direction from the last vertex in degrees, so (3,3) from (0,0)
            // gives 45. Enter is invalid here because ParseReal rejects empty text.
            if (isPoint) {
                *degrees = Angle2(p - Last()) * 180 / kPi;
                return true;
            }
            if (ParseReal(t, degrees)) return true;
            run_.Print("\nRequires valid numeric angle or second point.");
            if (!Interactive()) return false;
        }
    }
    bool AskPoint(const std::string &prompt, Vec2 *p) {
        for (;;) {
            bool isPoint;
            std::string t;
            if (!Ask(prompt, &isPoint, p, &t)) return false;
            if (isPoint) return true;
            run_.Print("\nInvalid point.");
            if (!Interactive()) return false;
        }
    }
    // True for normal input, and for plugin input that is being echoed.
    bool Interactive() const { return !HostCommands::Get().feedingFromPlugin || run_.Echoing(); }

    // ---- the polyline
    Vec2 Last() const { return pts_.back(); }
    // Direction at the end of the last segment (east before any).
    static bool Same(const Vec2 &a, const Vec2 &b) { return Distance(a, b) <= 1e-12 * std::max(1.0, Length(a)); }
    // Direction at the end of the last segment that has a length (east
    // before any).
    Vec2 Tangent() const {
        // Walks back from the last segment, skipping segments of no length.
        for (size_t i = segs_.size(); i-- > 0;) {
            Vec2 chord = pts_[i + 1] - pts_[i];
            if (Same(pts_[i + 1], pts_[i])) continue;
            // A bulge b spans an included angle of 4·atan(b), and the end tangent is the chord
            // turned by half that angle. For example, bulge 1 on chord (2,0) turns it by pi/2,
            // giving (0,1).
            double theta = 4 * std::atan(segs_[i].bulge);
            return Unit(Rotate(chord, theta / 2));
        }
        // lastDir_ is set only at its declaration, so this is east.
        return lastDir_;
    }
    // A segment to p. One of no length draws nothing but is kept, so that
    // Undo takes it back like any other (a program may end an arc where it
    // began and then undo it).
    void Add(const Vec2 &p, double bulge) {
        Seg s;
        // A segment of no length gets bulge 0, because an arc between equal points has no shape.
        s.bulge = Same(p, Last()) ? 0 : bulge;
        s.sw = sw_;
        s.ew = ew_;
        segs_.push_back(s);
        pts_.push_back(p);
        // For example, widths 0 to 2 on one segment make the next segment start at 2.
        sw_ = ew_;   // the end width carries on
        Update();
    }
    void AddArc(const Vec2 &p, double includedRadians) {
        // Rejects 0, a full turn or more, and NaN (through the negated test). The bulge tan(θ/4)
        // is 1 for 180° and about 0.4142 for 90°.
        if (!(std::fabs(includedRadians) < kTwoPi - 1e-12) || includedRadians == 0) {
            run_.Print("\nInvalid arc.");
            return;
        }
        Add(p, std::tan(includedRadians / 4));
    }
    void Undo() {
        if (segs_.empty()) {
            run_.Print("\nAll segments already undone.");
            return;
        }
        segs_.pop_back();
        pts_.pop_back();
        Update();
    }
    void Close(bool arc) {
        size_t drawn = 0;
        // Counts the segments that have length. When the pen is back at the start, the last
        // segment becomes the closing one, so two drawn segments are needed; otherwise one is
        // enough.
        for (size_t i = 0; i < segs_.size(); ++i) drawn += Same(pts_[i + 1], pts_[i]) ? 0 : 1;
        Vec2 first = pts_.front();
        bool home = Same(Last(), first);
        if (drawn < (home ? 2u : 1u)) {
            run_.Print("\nCannot close a polyline of one segment.");
            return;
        }
        // ending where it began, the last segment is the closing one (see
        // Update); otherwise a line or a tangent arc goes back
        closing_ = Seg{0, sw_, ew_};
        // The closing arc's included angle is twice the turn from the end tangent to the line back
        // to the start, so it leaves tangent. For example, heading east with the start due north
        // gives a turn of pi/2, an included angle of pi and a bulge of 1.
        if (!home && arc) closing_.bulge = std::tan(2 * Turn(Tangent(), first - Last()) / 4);
        // closed_ is set only here, and only after the segment-count check passes.
        closed_ = true;
        Update();
    }

    // Writes the polyline to the drawing (made, changed or erased).
    void Update() {
        // the vertices that are drawn: segments of no length fall out
        std::vector<Vec2> pts{pts_.front()};
        // Zero-length segments are compared against the last vertex kept, so a run of duplicates
        // collapses to one vertex.
        std::vector<Seg> segs;
        for (size_t i = 0; i < segs_.size(); ++i) {
            if (Same(pts_[i + 1], pts.back())) continue;
            segs.push_back(segs_[i]);
            pts.push_back(pts_[i + 1]);
        }
        Seg closing = closing_;
        // When a closed polyline already ends on its start vertex, that last segment's bulge and
        // widths become the closing segment and the duplicate vertex is dropped.
        if (closed_ && pts.size() > 1 && Same(pts.back(), pts.front())) {
            pts.pop_back();
            closing = segs.back();
            segs.pop_back();
        }
        // With fewer than two distinct vertices nothing can be drawn, so an existing entity is
        // erased rather than deleted and can be restored later.
        if (pts.size() < 2) {
            if (id_ && !db_.Get(id_)->erased) db_.SetErased(id_, true);
            return;
        }
        // Vertices go from UCS to WCS to the OCS of the UCS normal. The elevation is written once
        // as group 38, because an LWPOLYLINE stores flat vertices.
        Vec3 n = UcsNormal();
        std::vector<Vec3> ocs;
        for (const Vec2 &p : pts) ocs.push_back(WcsToOcs(UcsToWcs(Vec3(p.x, p.y, elevation_)), n));
        // An open polyline still needs a row for its last vertex. It gets no bulge and takes the
        // last end width for both of its widths.
        if (closed_) segs.push_back(closing);
        else segs.push_back(Seg{0, segs.back().ew, segs.back().ew});
        bool constant = true;
        // Width is constant only when every start and end width equals the first start width. Then
        // a single group 43 replaces the per-vertex 40 and 41 groups.
        for (const Seg &s : segs) constant &= s.sw == segs[0].sw && s.ew == segs[0].sw;
        GroupList g = props_;
        g.push_back(Group::Int(90, int64_t(ocs.size())));
        g.push_back(Group::Int(70, closed_ ? 1 : 0));
        if (constant) g.push_back(Group::Real(43, segs[0].sw));
        if (ocs[0].z != 0) g.push_back(Group::Real(38, ocs[0].z));
        for (size_t i = 0; i < ocs.size(); ++i) {
            g.push_back(Group::Pt(10, ocs[i].x, ocs[i].y, 0));
            if (!constant) {
                g.push_back(Group::Real(40, segs[i].sw));
                g.push_back(Group::Real(41, segs[i].ew));
            }
            if (segs[i].bulge != 0) g.push_back(Group::Real(42, segs[i].bulge));
        }
        // An extrusion group is written only when the normal is not +Z.
        if (!(n.x == 0 && n.y == 0 && n.z > 0)) g.push_back(Group::Pt(210, n.x, n.y, n.z));
        NormalizeEntity("LWPOLYLINE", g);
        // The first drawable state creates the entity in the current space; later calls rewrite
        // its groups in place.
        if (!id_) {
            id_ = db_.AddEntity("LWPOLYLINE", std::move(g), CurrentSpace());
            return;
        }
        const DbObject *o = db_.Get(id_);
        // keep the handle and owner the database gave it
        GroupList keep;
        // Handle (5) and owner (330) groups are kept only from the front of the list; the scan
        // stops at the first other group.
        for (const Group &x : o->groups)
            if (x.code == 5 || x.code == 330) keep.push_back(x);
            else break;
        keep.insert(keep.end(), g.begin(), g.end());
        // An entity erased for having too few vertices is restored once it can be drawn again.
        if (o->erased) db_.SetErased(id_, false);
        db_.SetGroups(id_, std::move(keep));
    }

    void ArcMode(bool *done);
    void LineMode(bool *done);
    bool Width(bool half);

    CommandRun &run_;
    Database &db_;
    GroupList props_;
    // Vertices in UCS plane coordinates, starting with the start point.
    std::vector<Vec2> pts_;
    std::vector<Seg> segs_;
    // The segment from the last vertex back to the first, used only once closed_ is set.
    Seg closing_;
    bool closed_ = false;
    bool arcMode_ = false;
    // Widths for the next segment, stored as full widths even when entered as half-widths.
    double sw_ = 0, ew_ = 0;
    // The UCS z of every vertex; nothing here changes it from 0.
    double elevation_ = 0;
    Vec2 lastDir_{1, 0};
    // 0 until Update first creates the entity.
    ObjectId id_ = 0;
};

// Returns false only on cancel. Negative values print a message and leave both widths unchanged,
// but the command goes on.
bool Pline::Width(bool half) {
    double s, e;
    const char *what = half ? "half-width" : "width";
    // The half-width prompts show and take halves. The ending default is the starting value just
    // entered.
    if (!AskDistance(std::string("\nSpecify starting ") + what + " <" + Num(half ? sw_ / 2 : sw_) + ">: ",
                     half ? sw_ / 2 : sw_, &s))
        return false;
    if (!AskDistance(std::string("\nSpecify ending ") + what + " <" + Num(s) + ">: ", s, &e)) return false;
    if (s < 0 || e < 0) {
        run_.Print("\nValue must be positive or zero.");
        return true;
    }
    sw_ = half ? 2 * s : s;
    ew_ = half ? 2 * e : e;
    return true;
}

void Pline::LineMode(bool *done) {
    bool isPoint;
    Vec2 p;
    std::string t;
    // Close is offered once any segment exists; Close itself checks the real minimum.
    std::string prompt = segs_.size() >= 1 ? "\nSpecify next point or [Arc/Close/Halfwidth/Length/Undo/Width]: "
                                           : "\nSpecify next point or [Arc/Halfwidth/Length/Undo/Width]: ";
    if (!Ask(prompt, &isPoint, &p, &t)) {
        *done = true;
        return;
    }
    if (isPoint) {
        Add(p, 0);
        return;
    }
    // Enter ends the command and leaves the polyline as drawn.
    if (t.empty()) {
        *done = true;
    } else if (Is(t, {"A", "ARC"})) {
        arcMode_ = true;
    } else if (Is(t, {"C", "CL", "CLO", "CLOS", "CLOSE"})) {
        Close(false);
        // closed_ is set only when Close succeeded; after a refusal the loop continues.
        if (closed_) *done = true;
    } else if (Is(t, {"H", "HALFWIDTH"})) {
        if (!Width(true)) *done = true;
    } else if (Is(t, {"W", "WIDTH"})) {
        if (!Width(false)) *done = true;
    } else if (Is(t, {"U", "UNDO"})) {
        Undo();
    } else if (Is(t, {"L", "LENGTH"})) {
        double len;
        if (!AskDistance("\nSpecify length of line: ", 0, &len)) {
            *done = true;
            return;
        }
        // Length continues along the current tangent: from (1,1) heading east, 3 gives (4,1).
        // After an arc it follows the arc's end direction.
        Add(Last() + Tangent() * len, 0);
    } else {
        run_.Print("\nInvalid point or option keyword.");
    }
}

void Pline::ArcMode(bool *done) {
    bool isPoint;
    Vec2 p;
    std::string t;
    const std::string prompt =
        "\nSpecify endpoint of arc or\n[Angle/CEnter/CLose/Direction/Halfwidth/Line/Radius/Second pt/Undo/Width]: ";
    if (!Ask(prompt, &isPoint, &p, &t)) {
        *done = true;
        return;
    }
    Vec2 p0 = Last();
    // The included angle is twice the turn from the start direction to the chord: heading east
    // from (0,0) to (1,1) turns 45°, giving 90°. An end on the start point is ignored.
    auto tangentArc = [&](const Vec2 &dir, const Vec2 &end) {
        if (Distance(end, p0) <= 0) return;
        AddArc(end, 2 * Turn(dir, end - p0));
    };
    if (isPoint) {
        tangentArc(Tangent(), p);
        return;
    }
    if (t.empty()) {
        *done = true;
        return;
    }
    // Marks the command done. The options end with return cancelled() when one of their prompts is
    // cancelled.
    auto cancelled = [&]() { *done = true; };
    if (Is(t, {"A", "ANGLE"})) {
        double deg;
        if (!AskAngle("\nSpecify included angle: ", &deg)) return cancelled();
        double theta = deg * kPi / 180;
        if (theta == 0 || !(std::fabs(theta) < kTwoPi)) {
            run_.Print("\nValue must be nonzero and between -360 and 360.");
            return;
        }
        if (!Ask("\nSpecify endpoint of arc or [CEnter/Radius]: ", &isPoint, &p, &t)) return cancelled();
        if (isPoint) {
            AddArc(p, theta);
        } else if (t.empty()) {
            // Enter ends the polyline as drawn so far, as at the arc prompt
            *done = true;
        } else if (Is(t, {"CE", "CENTER", "CENTRE"})) {
            Vec2 c;
            if (!AskPoint("\nSpecify center point of arc: ", &c)) return cancelled();
            // The endpoint is the start point rotated about the centre by θ.
            AddArc(c + Rotate(p0 - c, theta), theta);
        } else if (Is(t, {"R", "RADIUS"})) {
            double r;
            if (!AskDistance("\nSpecify radius of arc: ", 0, &r)) return cancelled();
            double deg2;
            // The default chord direction, the tangent turned by half the angle, would make the
            // arc tangent to the previous segment.
            Vec2 chordDir = Rotate(Tangent(), theta / 2);
            if (!AskAngle("\nSpecify direction of chord for arc <" + Num(Angle2(chordDir) * 180 / kPi) + ">: ", &deg2))
                return cancelled();
            chordDir = Vec2(std::cos(deg2 * kPi / 180), std::sin(deg2 * kPi / 180));
            // The chord length comes from the radius and angle as 2|r|·sin(|θ|/2); r = 5 and 90°
            // give about 7.071. The sign of r is ignored.
            AddArc(p0 + chordDir * (2 * std::fabs(r) * std::sin(std::fabs(theta) / 2)), theta);
        } else if (!t.empty()) {
            run_.Print("\nInvalid point or option keyword.");
        }
    } else if (Is(t, {"CE", "CENTER", "CENTRE"})) {
        Vec2 c;
        if (!AskPoint("\nSpecify center point of arc: ", &c)) return cancelled();
        // The radius is the distance from the centre to the start. A centre on the start point
        // abandons the arc.
        double r = Distance(c, p0);
        if (!(r > 0)) return;
        if (!Ask("\nSpecify endpoint of arc or [Angle/Length]: ", &isPoint, &p, &t)) return cancelled();
        double theta;
        if (isPoint) {
            // A point only sets the angle, because the endpoint is recomputed below. The arc ends
            // on the ray from the centre through p, not necessarily at p.
            theta = NormalizeAngle(Angle2(p - c) - Angle2(p0 - c));
            if (theta == 0) return;
        } else if (Is(t, {"A", "ANGLE"})) {
            double deg;
            if (!AskAngle("\nSpecify included angle: ", &deg)) return cancelled();
            theta = deg * kPi / 180;
        } else if (Is(t, {"L", "LENGTH"})) {
            double len;
            if (!AskDistance("\nSpecify length of chord: ", 0, &len)) return cancelled();
            if (std::fabs(len) > 2 * r) {
                run_.Print("\nInvalid chord length.");
                return;
            }
            // For example, r = 5 and a chord of 5 give 60°. A negative length gives a negative
            // angle, so the arc turns clockwise.
            theta = 2 * std::asin(len / (2 * r));
        } else {
            // Any other answer, Enter included, abandons this arc and returns to the arc prompt.
            return;
        }
        AddArc(c + Rotate(p0 - c, theta), theta);
    } else if (Is(t, {"CL", "CLO", "CLOS", "CLOSE"})) {
        Close(true);
        if (closed_) *done = true;
    } else if (Is(t, {"D", "DIRECTION"})) {
        double deg;
        if (!AskAngle("\nSpecify the tangent direction for the start point of arc: ", &deg)) return cancelled();
        Vec2 dir(std::cos(deg * kPi / 180), std::sin(deg * kPi / 180));
        Vec2 e;
        if (!AskPoint("\nSpecify endpoint of the arc: ", &e)) return cancelled();
        tangentArc(dir, e);
    } else if (Is(t, {"H", "HALFWIDTH"})) {
        if (!Width(true)) *done = true;
    } else if (Is(t, {"W", "WIDTH"})) {
        if (!Width(false)) *done = true;
    } else if (Is(t, {"L", "LINE"})) {
        arcMode_ = false;
    } else if (Is(t, {"R", "RADIUS"})) {
        double r;
        if (!AskDistance("\nSpecify radius of arc: ", 0, &r)) return cancelled();
        if (!Ask("\nSpecify endpoint of arc or [Angle]: ", &isPoint, &p, &t)) return cancelled();
        if (isPoint) {
            double d = Distance(p, p0);
            // The chord may not exceed the diameter beyond a tiny tolerance. The asin argument is
            // clamped to 1 for chords at that limit.
            if (!(d > 0) || d > 2 * std::fabs(r) * (1 + 1e-12)) {
                run_.Print("\nInvalid arc.");
                return;
            }
            // This always takes the minor arc: a chord of 2r gives 180°, and shorter chords give
            // less.
            double theta = 2 * std::asin(std::min(1.0, d / (2 * std::fabs(r))));
            // An endpoint to the right of the tangent makes the arc turn clockwise.
            if (Cross(Tangent(), p - p0) < 0) theta = -theta;
            AddArc(p, theta);
        } else if (Is(t, {"A", "ANGLE"})) {
            double deg;
            if (!AskAngle("\nSpecify included angle: ", &deg)) return cancelled();
            double theta = deg * kPi / 180;
            Vec2 chordDir = Rotate(Tangent(), theta / 2);
            AddArc(p0 + chordDir * (2 * std::fabs(r) * std::sin(std::fabs(theta) / 2)), theta);
        }
    } else if (Is(t, {"S", "SECOND", "SECOND PT"})) {
        Vec2 s, e;
        if (!AskPoint("\nSpecify second point on arc: ", &s)) return cancelled();
        if (!AskPoint("\nSpecify end point of arc: ", &e)) return cancelled();
        // the included angle of the arc from p0 through s to e
        double c = Cross(s - p0, e - s);
        // A zero cross product means the three points are collinear, so a straight segment is
        // drawn to e.
        if (c == 0) {
            Add(e, 0);
            return;
        }
        double inscribed = Turn(p0 - s, e - s);   // angle at s between the chords
        // The arc not containing s spans 2(π − angle at s). For example, (0,0), (1,1), (2,0) give
        // 90° at s, so 180°, and the negative cross product makes it clockwise.
        double theta = 2 * (kPi - std::fabs(inscribed));
        AddArc(e, c > 0 ? theta : -theta);
    } else if (Is(t, {"U", "UNDO"})) {
        Undo();
    } else {
        run_.Print("\nInvalid point or option keyword.");
    }
}

void Pline::Run() {
    // Layer, colour and linetype are read once, so later changes to the variables do not affect
    // this polyline.
    props_ = CurrentProperties();
    Vec2 start;
    bool isPoint;
    std::string t;
    for (;;) {
        if (!Ask("\nSpecify start point: ", &isPoint, &start, &t)) return;
        if (isPoint) break;
        if (t.empty()) return;
        run_.Print("\nInvalid point.");
        if (!Interactive()) return;
    }
    pts_.push_back(start);
    // PLINEWID gives both starting widths, with negative values clamped to 0.
    sw_ = ew_ = std::max(0.0, Var("PLINEWID", 0));
    run_.Prompt("\nCurrent line-width is " + Num(sw_));
    bool done = false;
    // The loop ends on Enter, on a cancel or on a successful Close; arcMode_ picks which prompt
    // runs.
    while (!done && !closed_) {
        if (arcMode_) ArcMode(&done);
        else LineMode(&done);
    }
    // The last point is updated only when an entity was created.
    if (id_) Host::Get().lastPoint = {Last().x, Last().y, 0};
}

// ---------------------------------------------------------------- LINE

void LineCommand(CommandRun &run) {
    Database &db = Host::Get().Db();
    GroupList props = CurrentProperties();
    std::vector<Vec3> pts;
    std::vector<ObjectId> lines;
    // Returns false only on cancel. The text "\x01" marks that a point arrived, other text is
    // passed on, and answers that are neither become "?".
    auto point = [&](const std::string &prompt, Vec3 *out, std::string *text) {
        Answer a;
        if (!run.Next(prompt, &a)) return false;
        double p[3];
        text->clear();
        if (a.kind == Answer::Point) {
            *out = Vec3(a.point[0], a.point[1], a.point[2]);
        } else if (a.kind == Answer::Text && ParsePoint(a.text, p)) {
            *out = Vec3(p[0], p[1], p[2]);
        } else {
            *text = a.kind == Answer::Text ? a.text : "?";
            return true;
        }
        Host::Get().lastPoint = {out->x, out->y, out->z};
        *text = "\x01";   // a point
        return true;
    };
    // Each segment is a separate LINE in WCS, keeping the z of the points, unlike PLINE.
    auto make = [&](const Vec3 &a, const Vec3 &b) {
        Vec3 wa = UcsToWcs(a), wb = UcsToWcs(b);
        GroupList g = props;
        g.push_back(Group::Pt(10, wa.x, wa.y, wa.z));
        g.push_back(Group::Pt(11, wb.x, wb.y, wb.z));
        NormalizeEntity("LINE", g);
        lines.push_back(db.AddEntity("LINE", std::move(g), CurrentSpace()));
    };
    Vec3 p;
    std::string t;
    for (;;) {
        if (!point("\nSpecify first point: ", &p, &t)) return;
        if (t == "\x01") break;
        if (t.empty()) return;
        run.Print("\nInvalid point.");
    }
    pts.push_back(p);
    for (;;) {
        // Close is offered once two lines exist.
        std::string prompt = lines.size() >= 2 ? "\nSpecify next point or [Close/Undo]: " : "\nSpecify next point or [Undo]: ";
        if (!point(prompt, &p, &t)) return;
        if (t == "\x01") {
            make(pts.back(), p);
            pts.push_back(p);
            continue;
        }
        if (t.empty()) return;
        // Undo erases the last line and drops its endpoint, so the next line starts from the
        // previous point.
        if (Is(t, {"U", "UNDO"})) {
            if (lines.empty()) {
                run.Print("\nAll segments already undone.");
                continue;
            }
            db.SetErased(lines.back(), true);
            lines.pop_back();
            pts.pop_back();
        } else if (Is(t, {"C", "CL", "CLOSE"}) && lines.size() >= 2) {
            // The line back to the first point ends the command.
            make(pts.back(), pts.front());
            return;
        } else {
            run.Print("\nInvalid point or option keyword.");
        }
    }
}

void RegisterDrawCommands() {
    HostCommands &c = HostCommands::Get();
    c.Register({"PLINE"}, [](CommandRun &run) {
        // Each PLINE run builds a new Pline, so no state carries over between runs.
        Pline p(run);
        p.Run();
    });
    c.Register({"LINE"}, LineCommand);
}

CommandRegistrar registrar(RegisterDrawCommands);

}  // namespace

}  // namespace torvel
