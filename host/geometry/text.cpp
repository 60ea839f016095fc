/*
 * Computes the boxes of TEXT, ATTRIB, ATTDEF and MTEXT entities from their groups. Widths come
 * from MeasureText, which asks the TextMeasure held in one static slot and otherwise falls back to
 * a byte-counting model. Strings first pass through VisibleText (single-line) or MTextLines
 * (MTEXT), so only displayed characters are measured. PlaceLineText lays out a single-line text
 * into a LineText and Local shears and mirrors its corners, while MTextBlock sizes MTEXT. TextBox
 * reports the box in the text's own axes, and TextCorners places it in world coordinates.
 */
#include "geometry/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace torvel {

namespace {

constexpr double kSingleAdvance = 0.9;   // of the height, width factor 1
constexpr double kDoubleAdvance = 1.0;
constexpr double kDefaultHeight = 2.5;
constexpr double kLineSpacing = 5.0 / 3.0;
const char kWidePlaceholder[] = "\xA1\x40";   // a full-width space in Big5

// Bytes 0x81..0xFE open a two-byte character. Each scanner here copies such a pair whole when a
// second byte follows, so that byte is never read as a code.
bool LeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// A function-local static, so one measure is shared by every call and SetTextMeasure replaces it
// for all of them.
TextMeasure &MeasureSlot() {
    static TextMeasure measure;
    return measure;
}

// Counts widths in text heights. "AB" plus one two-byte pair gives 0.9 + 0.9 + 1.0 = 2.8. Bytes
// below 0x20 other than tab add nothing, and a lead byte with nothing after it counts as single.
double DefaultMeasure(const std::string &s) {
    double w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = (unsigned char)s[i];
        if (LeadByte(c) && i + 1 < s.size()) {
            w += kDoubleAdvance;
            ++i;
        } else if (c >= 0x20 || c == '\t') {
            w += kSingleAdvance;
        }
    }
    return w;
}

bool IsHex(char c) { return std::isxdigit((unsigned char)c) != 0; }

// Falls back unless the group exists, is Real, finite and strictly positive, so a zero or negative
// height or factor never reaches the width math.
double PositiveReal(const GroupList &g, int code, double fallback) {
    const Group *p = FindGroup(g, code);
    if (!p || p->kind != ValueKind::Real || !std::isfinite(p->real) || !(p->real > 0)) return fallback;
    return p->real;
}

double FiniteReal(const GroupList &g, int code, double fallback) {
    const Group *p = FindGroup(g, code);
    if (!p || p->kind != ValueKind::Real || !std::isfinite(p->real)) return fallback;
    return p->real;
}

// Group 3 chunks are joined in list order, then group 1 is appended after them.
std::string MTextString(const GroupList &g) {
    std::string s;
    for (const Group &x : g)
        if (x.code == 3 && x.kind == ValueKind::String) s += x.TextString();
    if (const Group *one = FindGroup(g, 1)) s += one->TextString();
    return s;
}

// A string group that exists but is empty still counts as text.
bool HasString(const GroupList &g, const std::string &type) {
    if (type == "ATTDEF") return FindGroup(g, 2) || FindGroup(g, 1);
    if (type == "MTEXT") return FindGroup(g, 1) || FindGroup(g, 3);
    return FindGroup(g, 1) != nullptr;
}

// What a single-line text shows: an ATTDEF outside a block shows its tag.
std::string SingleLineString(const std::string &type, const GroupList &g) {
    if (type == "ATTDEF") {
        if (const Group *tag = FindGroup(g, 2)) return tag->TextString();
    }
    return GroupString(g, 1);
}

// An explicit type wins, uppercased. Otherwise group 0 decides, and otherwise the type is TEXT.
std::string ResolveType(const GroupList &g, const std::string &type) {
    if (!type.empty()) return UpperAscii(type);
    if (const Group *t = FindGroup(g, 0)) return UpperAscii(t->TextString());
    return "TEXT";
}

// Size of an MTEXT block and its lower-left corner relative to the insertion
// point, along the text's own axes.
void MTextBlock(const GroupList &g, double *x0, double *y0, double *width, double *height) {
    double h = PositiveReal(g, 40, kDefaultHeight);
    double ref = PositiveReal(g, 41, 0);
    // The spacing factor defaults to 1 and is held to 0.25..4.
    double spacing = std::clamp(PositiveReal(g, 44, 1.0), 0.25, 4.0);
    std::string style = GroupString(g, 7, "STANDARD");
    std::vector<std::string> lines = MTextLines(MTextString(g));
    double w = 0;
    double count = 0;
    bool any = false;
    for (const std::string &line : lines) {
        double lw = MeasureText(line, style) * h;
        if (!line.empty()) any = true;
        // With a reference width, an overlong line counts as several wrapped lines: lw 25 with ref
        // 10 gives ceil(2.5) = 3 lines of width 10. The 1e-9 stops an exact multiple such as 20/10
        // from rounding up to an extra line.
        if (ref > 0 && lw > ref) {
            count += std::ceil(lw / ref - 1e-9);
            lw = ref;
        } else {
            count += 1;
        }
        w = std::max(w, lw);
    }
    // When every line is empty, the box is all zero, yet TextBox still returns true.
    if (!any) {
        *x0 = *y0 = *width = *height = 0;
        return;
    }
    // Height is one text height plus spacing for each further line. With h 2.5, 3 lines and
    // spacing 1, that is 2.5 + 2 × 2.5 × 5/3 ≈ 10.83.
    double H = h + (std::max(count, 1.0) - 1) * h * kLineSpacing * spacing;
    int64_t attach = GroupInt(g, 71, 1);
    if (attach < 1 || attach > 9) attach = 1;
    // Attachment 1..9 forms a 3x3 grid: col 0 left, 1 centre, 2 right; row 0 top, 1 middle, 2
    // bottom. Attach 5 gives col 1, row 1, so x0 = -w/2 and y0 = -H/2.
    int col = int((attach - 1) % 3), row = int((attach - 1) / 3);
    *x0 = -w * col / 2.0;
    *y0 = row == 0 ? -H : (row == 1 ? -H / 2 : 0);
    *width = w;
    *height = H;
}

// A single-line text's frame: origin (OCS), rotation, and its box in the
// text's axes relative to the origin (before shear and mirroring).
struct LineText {
    Vec3 origin;
    double rotation = 0;
    // Box edges along the text's x and y axes, relative to origin; the anchor sits at (0,0).
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double shear = 0;           // tan of the oblique angle
    // Set from bits 2 and 4 of group 71.
    bool backward = false, upsideDown = false;
};

void PlaceLineText(const std::string &type, const GroupList &g, LineText *t) {
    double h = PositiveReal(g, 40, kDefaultHeight);
    double wf = PositiveReal(g, 41, 1.0);
    // Limiting to ±85 degrees keeps the tangent finite, at about 11.4 at the limit.
    double obl = std::clamp(FiniteReal(g, 51, 0), -85.0, 85.0);
    t->shear = std::tan(Radians(obl));
    t->rotation = Radians(FiniteReal(g, 50, 0));
    int64_t gen = GroupInt(g, 71, 0);
    t->backward = (gen & 2) != 0;
    t->upsideDown = (gen & 4) != 0;
    std::string visible = VisibleText(SingleLineString(type, g));
    // Width is measured heights × height × width factor. Empty visible text gives zero width and,
    // through top, zero height.
    double w = visible.empty() ? 0 : MeasureText(visible, GroupString(g, 7, "STANDARD")) * h * wf;
    double top = visible.empty() ? 0 : h;
    int64_t hj = GroupInt(g, 72, 0);
    // ATTRIB and ATTDEF read their vertical alignment from group 74; other types read group 73.
    int64_t vj = GroupInt(g, (type == "ATTRIB" || type == "ATTDEF") ? 74 : 73, 0);
    Vec3 p10 = PointOf(g, 10);
    const Group *g11 = FindGroup(g, 11);
    bool has11 = g11 && g11->kind == ValueKind::Point;
    Vec3 p11 = has11 ? Vec3(g11->point) : p10;
    // For hj 3 the height scales with the stretch: top 2.5, w 10 and len 20 give y1 = 5. For hj 5
    // the height stays at top.
    if ((hj == 3 || hj == 5) && has11) {
        Vec3 d = p11 - p10;
        double len = std::hypot(d.x, d.y);
        // When the two points coincide, this falls through to ordinary justification below.
        if (len > 0) {
            // aligned and fit texts run from the first to the second point
            t->origin = p10;
            t->rotation = std::atan2(d.y, d.x);
            t->x0 = 0;
            t->x1 = len;
            t->y0 = 0;
            t->y1 = (hj == 3 && w > 0) ? top * len / w : top;
            return;
        }
    }
    // The anchor is group 11 only when some justification is set and that point exists. Otherwise
    // group 10 is the anchor and no offset applies.
    bool justified = hj != 0 || vj != 0;
    t->origin = (justified && has11) ? p11 : p10;
    double ox = 0, oy = 0;
    if (justified && has11) {
        // Shifts the box so the anchor lands on the justified spot: w 10 with hj 2 gives x0 -10,
        // x1 0. hj 4 also centres vertically, ahead of vj.
        if (hj == 1 || hj == 4) ox = w / 2;
        else if (hj == 2) ox = w;
        if (hj == 4) oy = top / 2;
        else if (vj == 2) oy = top / 2;
        else if (vj == 3) oy = top;
    }
    t->x0 = -ox;
    t->x1 = w - ox;
    t->y0 = -oy;
    t->y1 = top - oy;
}

// A point of the text's box in its own axes, sheared and mirrored.
void Local(const LineText &t, double x, double y, double *lx, double *ly) {
    // Shear is applied first (x moves by y × tan). Backward then negates x and upside-down negates
    // y, both about the anchor.
    x += y * t.shear;
    if (t.backward) x = -x;
    if (t.upsideDown) y = -y;
    *lx = x;
    *ly = y;
}

}  // namespace

void SetTextMeasure(TextMeasure measure) { MeasureSlot() = std::move(measure); }

TextMeasure GetTextMeasure() { return MeasureSlot(); }

double MeasureText(const std::string &visible, const std::string &style) {
    const TextMeasure &m = MeasureSlot();
    // A negative, NaN or infinite result from the installed measure is ignored in favour of the
    // default model.
    if (m) {
        double w = m(visible, style);
        if (std::isfinite(w) && w >= 0) return w;
    }
    return DefaultMeasure(visible);
}

// Copies two-byte pairs whole before any code check, so a trailing byte that equals '%' or '\' is
// never taken as a code.
std::string VisibleText(const std::string &raw) {
    std::string out;
    size_t n = raw.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = (unsigned char)raw[i];
        if (LeadByte(c) && i + 1 < n) {
            out += raw.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == '%' && i + 2 < n && raw[i + 1] == '%') {
            char d = raw[i + 2];
            char ld = char(std::tolower((unsigned char)d));
            // Each becomes one '*' so it is measured as one single-byte character.
            if (ld == 'd' || ld == 'p' || ld == 'c') { out += '*'; i += 3; continue; }
            if (d == '%') { out += '%'; i += 3; continue; }
            // The toggles take no width, so they are dropped entirely.
            if (ld == 'u' || ld == 'o' || ld == 'k') { i += 3; continue; }
            // Takes at most three digits, since j stops at i+5: "%%1234" becomes '*' followed by
            // '4'.
            if (std::isdigit((unsigned char)d)) {
                size_t j = i + 2;
                while (j < n && j < i + 5 && std::isdigit((unsigned char)raw[j])) ++j;
                out += '*';
                i = j;
                continue;
            }
        }
        // Requires four hex digits after \U+. An ASCII code point becomes that byte ("\U+0041"
        // gives "A"); any other becomes the two-byte placeholder, measured as one double-byte
        // character.
        if (c == '\\' && i + 6 < n && (raw[i + 1] == 'U' || raw[i + 1] == 'u') && raw[i + 2] == '+' &&
            IsHex(raw[i + 3]) && IsHex(raw[i + 4]) && IsHex(raw[i + 5]) && IsHex(raw[i + 6])) {
            unsigned long cp = std::stoul(raw.substr(i + 3, 4), nullptr, 16);
            if (cp < 0x80) out += char(cp);
            else out += kWidePlaceholder;
            i += 7;
            continue;
        }
        out += char(c);
        ++i;
    }
    return out;
}

std::vector<std::string> MTextLines(const std::string &s) {
    // Starts with one empty line, so the result is never empty and text without breaks is a single
    // line.
    std::vector<std::string> lines(1);
    size_t n = s.size();
    // Returns the index just past the next ';', or n when there is none, so an unterminated code
    // swallows the rest.
    auto skipTo = [&](size_t i) {   // past the next ';'
        while (i < n && s[i] != ';') ++i;
        return i < n ? i + 1 : n;
    };
    for (size_t i = 0; i < n;) {
        unsigned char c = (unsigned char)s[i];
        if (LeadByte(c) && i + 1 < n) {
            lines.back() += s.substr(i, 2);
            i += 2;
            continue;
        }
        // Unescaped braces only group formatting, so they are dropped.
        if (c == '{' || c == '}') { ++i; continue; }
        if (c == '\n') { lines.emplace_back(); ++i; continue; }
        if (c == '^' && i + 1 < n && (s[i + 1] == 'J' || s[i + 1] == 'I')) {
            if (s[i + 1] == 'J') lines.emplace_back();
            else lines.back() += ' ';
            i += 2;
            continue;
        }
        // A plain byte, or a backslash that is the last byte, is copied unchanged.
        if (c != '\\' || i + 1 >= n) {
            lines.back() += char(c);
            ++i;
            continue;
        }
        char d = s[i + 1];
        switch (d) {
        case 'P':
        case 'N':
        case 'X': lines.emplace_back(); i += 2; break;
        case '~': lines.back() += ' '; i += 2; break;
        case '\\':
        case '{':
        case '}': lines.back() += d; i += 2; break;
        case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'h':
        case 'Q': case 'q': case 'T': case 't': case 'W': case 'w': case 'p':
            i = skipTo(i + 2);
            break;
        // The underline, overline and strike toggles take no argument.
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': i += 2; break;
        // Keeps the longer side of the stack, a on ties. "1/2;" keeps "1" and "12^3;" keeps "12".
        // Without a ';' the stack runs to the end.
        case 'S': {
            size_t semi = s.find(';', i + 2);
            size_t end = semi == std::string::npos ? n : semi + 1;
            std::string stack = s.substr(i + 2, (semi == std::string::npos ? n : semi) - (i + 2));
            size_t sep = stack.find_first_of("^/#");
            std::string a = stack.substr(0, sep), b = sep == std::string::npos ? "" : stack.substr(sep + 1);
            lines.back() += a.size() >= b.size() ? a : b;
            i = end;
            break;
        }
        case 'U':
        case 'u':
            // Hands the seven bytes to VisibleText. A valid \U+XXXX is replaced there; with bad
            // hex digits the seven bytes are copied as they are.
            if (i + 6 < n && s[i + 2] == '+') {
                lines.back() += VisibleText(s.substr(i, 7));
                i += 7;
            } else {
                lines.back() += d;
                i += 2;
            }
            break;
        case 'M':
        case 'm':
            // Replaces \M+ and the five bytes after it (eight in all) by one placeholder, without
            // looking at them.
            if (i + 7 < n && s[i + 2] == '+') {
                lines.back() += kWidePlaceholder;
                i += 8;
            } else {
                lines.back() += d;
                i += 2;
            }
            break;
        // Any other escaped character is kept literally, without its backslash.
        default: lines.back() += d; i += 2; break;
        }
    }
    return lines;
}

// Both corners are zeroed first, so a false return leaves zeros and z is always 0.
bool TextBox(const GroupList &groups, double ll[3], double ur[3], const std::string &typeIn) {
    std::string type = ResolveType(groups, typeIn);
    ll[0] = ll[1] = ll[2] = ur[0] = ur[1] = ur[2] = 0;
    if (!HasString(groups, type)) return false;
    if (type == "MTEXT") {
        double x0, y0, w, h;
        MTextBlock(groups, &x0, &y0, &w, &h);
        ll[0] = x0;
        ll[1] = y0;
        ur[0] = x0 + w;
        ur[1] = y0 + h;
        return true;
    }
    LineText t;
    PlaceLineText(type, groups, &t);
    // relative to the start of the baseline, whatever the justification
    double w = t.x1 - t.x0, h = t.y1 - t.y0;
    // Uses only width and height, so the justification offsets drop out and (0,0) is the baseline
    // start. With w 10, h 2.5 and shear 0.5, the x values are 0, 10, 11.25, 1.25, giving ll[0] 0
    // and ur[0] 11.25.
    double xs[4], ys[4];
    Local(t, 0, 0, &xs[0], &ys[0]);
    Local(t, w, 0, &xs[1], &ys[1]);
    Local(t, w, h, &xs[2], &ys[2]);
    Local(t, 0, h, &xs[3], &ys[3]);
    ll[0] = *std::min_element(xs, xs + 4);
    ll[1] = *std::min_element(ys, ys + 4);
    ur[0] = *std::max_element(xs, xs + 4);
    ur[1] = *std::max_element(ys, ys + 4);
    return true;
}

// The type is only uppercased; unlike TextBox, group 0 is never consulted.
bool TextCorners(const std::string &typeIn, const GroupList &g, Vec3 corners[4]) {
    std::string type = UpperAscii(typeIn);
    if (!HasString(g, type)) return false;
    Vec3 n = ExtrusionOf(g);
    if (type == "MTEXT") {
        double x0, y0, w, h;
        MTextBlock(g, &x0, &y0, &w, &h);
        Vec3 ax, ay, az;
        ArbitraryAxis(n, &ax, &ay, &az);
        Vec3 xdir;
        const Group *d = FindGroup(g, 11);
        // Group 11 is projected into the text plane. A direction along n shrinks to zero length,
        // Normalized then gives the zero vector, and the rotation from group 50 is used instead.
        if (d && d->kind == ValueKind::Point && IsFinite(Vec3(d->point))) {
            Vec3 v(d->point);
            v = v - n * Dot(v, n);   // into the text's plane
            xdir = Normalized(v, Vec3());
        }
        if (Length(xdir) == 0) {
            double rot = FiniteReal(g, 50, 0);   // radians for MTEXT
            xdir = ax * std::cos(rot) + ay * std::sin(rot);
        }
        // n × xdir is perpendicular to both, so the box lies in the text plane.
        Vec3 ydir = Cross(n, xdir);
        Vec3 o = PointOf(g, 10);
        double xs[4] = {x0, x0 + w, x0 + w, x0}, ys[4] = {y0, y0, y0 + h, y0 + h};
        for (int i = 0; i < 4; ++i) corners[i] = o + xdir * xs[i] + ydir * ys[i];
        return true;
    }
    LineText t;
    PlaceLineText(type, g, &t);
    // Corners are mirrored and sheared in text axes, rotated about the origin in the OCS at the
    // origin's elevation, then mapped through the extrusion's matrix.
    double c = std::cos(t.rotation), s = std::sin(t.rotation);
    double xs[4] = {t.x0, t.x1, t.x1, t.x0}, ys[4] = {t.y0, t.y0, t.y1, t.y1};
    Mat4 toWcs = OcsToWcsMatrix(n);
    for (int i = 0; i < 4; ++i) {
        double lx, ly;
        Local(t, xs[i], ys[i], &lx, &ly);
        Vec3 ocs(t.origin.x + lx * c - ly * s, t.origin.y + lx * s + ly * c, t.origin.z);
        corners[i] = toWcs.Point(ocs);
    }
    return true;
}

}  // namespace torvel
