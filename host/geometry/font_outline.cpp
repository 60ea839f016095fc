/*
 * Loads up to two TrueType faces through stb_truetype, a Latin one scaled so its capital H stands
 * one unit tall and a CJK one scaled so a sample of ideographs spans one unit from the baseline,
 * and serves advance widths and flattened glyph contours from them, with a question mark for
 * glyphs no face has. DecodeText turns raw drawing text into code points: double-byte runs go
 * through the platform's code page converter and single bytes are ASCII or optional percent and
 * \U+ control codes. UseOutlineFontMeasure installs a text measure on these widths, and
 * LayOutMText places each MTEXT line in its corner box with the same widths.
 */
#include "geometry/font_outline.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "geometry/text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if __has_include(<stb/stb_truetype.h>)
#include <stb/stb_truetype.h>
#else
#include <stb_truetype.h>
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace torvel {

// One loaded font: info points into data, so data must stay alive and unmoved while info is used.
struct OutlineFonts::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
    double scale = 1;      // font units -> units of the cap height
    double shift = 0;      // added to y after scaling
};

namespace {

// Reads in 64 KiB chunks and stops after the chunk that passes 64 MiB; files under 12 bytes count
// as unreadable and leave *out untouched.
bool ReadFile(const std::string &path, std::vector<unsigned char> *out) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> data;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        data.insert(data.end(), buf, buf + n);
        if (data.size() > (size_t(64) << 20)) break;   // no font is this big
    }
    std::fclose(f);
    if (data.size() < 12) return false;
    *out = std::move(data);
    return true;
}

// Folders where the fonts are looked for: TORVEL_FONT_DIR first, then the
// Debian font packages' folders (also as Wine sees them).
std::vector<std::string> Candidates(const char *relative) {
    std::vector<std::string> out;
    // With TORVEL_FONT_DIR set the relative path loses its first folder, so a/b.ttf is sought as
    // <dir>/b.ttf; a name without a slash stays whole, since npos + 1 is 0.
    if (const char *dir = std::getenv("TORVEL_FONT_DIR")) {
        std::string d = dir;
        if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
        std::string r = relative;
        out.push_back(d + r.substr(r.find('/') + 1));
    }
    out.push_back(std::string("/usr/share/fonts/truetype/") + relative);
    out.push_back(std::string("Z:/usr/share/fonts/truetype/") + relative);
    return out;
}

// Returns the first candidate that reads and that stb_truetype accepts as the file's first font;
// the caller owns the returned face.
OutlineFonts::Face *LoadFace(const char *relative) {
    for (const std::string &path : Candidates(relative)) {
        auto face = std::make_unique<OutlineFonts::Face>();
        if (!ReadFile(path, &face->data)) continue;
        int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) continue;
        return face.release();
    }
    return nullptr;
}

// Height of a glyph's box above its base (font units); 0 when it has none.
bool GlyphBox(const stbtt_fontinfo &info, char32_t cp, int *y0, int *y1) {
    // Succeeds only when the code point has a glyph whose box has positive height; y0 and y1 are
    // then its bottom and top in font units.
    int g = stbtt_FindGlyphIndex(&info, int(cp));
    int x0, x1;
    if (!g || !stbtt_GetGlyphBox(&info, g, &x0, y0, &x1, y1) || *y1 <= *y0) return false;
    return true;
}

}  // namespace

// faces_ owns its raw pointers.
OutlineFonts::~OutlineFonts() {
    for (Face *f : faces_) delete f;
}

const OutlineFonts *OutlineFonts::Get() {
    // tried is set before loading, so later calls return the first call's result, null included,
    // without reading the files again.
    static std::unique_ptr<OutlineFonts> fonts;
    static bool tried = false;
    if (tried) return fonts.get();
    tried = true;
    auto f = std::unique_ptr<OutlineFonts>(new OutlineFonts());
    if (Face *latin = LoadFace("dejavu/DejaVuSans.ttf")) {
        int y0, y1;
        // The top of H lands at 1, e.g. a top at 1456 font units gives scale 1/1456; without a
        // usable H the em is taken as 1/0.7 cap heights.
        if (GlyphBox(latin->info, U'H', &y0, &y1) && y1 > 0) latin->scale = 1.0 / y1;
        else latin->scale = stbtt_ScaleForMappingEmToPixels(&latin->info, 1) / 0.7;   // caps: about 0.7 em
        f->faces_.push_back(latin);
    }
    if (Face *cjk = LoadFace("wqy/wqy-microhei.ttc")) {
        // ideographs stand one unit tall on the baseline: the extent of a few
        // common ones is the ideographic face
        int lo = 1 << 30, hi = -(1 << 30);
        // The lowest bottom and highest top over the sample glyphs the face has give the span
        // mapped onto 0..1.
        for (char32_t c : {U'\u4E2D', U'\u570B', U'\u65E5', U'\u6C38', U'\u53E3', U'\u7530', U'\u5DE5', U'\u6587', U'\u5B57'}) {
            int y0, y1;
            if (GlyphBox(cjk->info, c, &y0, &y1)) {
                lo = std::min(lo, y0);
                hi = std::max(hi, y1);
            }
        }
        if (hi > lo) {
            // shift lifts the lowest bottom to y = 0; e.g. lo = -100, hi = 900 give scale 1/1000
            // and shift 0.1.
            cjk->scale = 1.0 / (hi - lo);
            cjk->shift = -lo * cjk->scale;
        } else {
            cjk->scale = stbtt_ScaleForMappingEmToPixels(&cjk->info, 1);
        }
        f->faces_.push_back(cjk);
    }
    // Only a set with at least one face is kept, which lets FaceFor take faces_.front() without a
    // check.
    if (!f->faces_.empty()) fonts = std::move(f);
    return fonts.get();
}

const OutlineFonts::Face *OutlineFonts::FaceFor(char32_t cp, int *glyph) const {
    // Faces are tried in load order, so the Latin face wins for any code point both have.
    for (const Face *f : faces_) {
        int g = stbtt_FindGlyphIndex(&f->info, int(cp));
        if (g) {
            *glyph = g;
            return f;
        }
    }
    // a missing character shows as a question mark
    const Face *f = faces_.front();
    *glyph = stbtt_FindGlyphIndex(&f->info, '?');
    return f;
}

double OutlineFonts::Advance(char32_t cp) const {
    // Control characters other than tab take no width.
    if (cp < 0x20 && cp != U'\t') return 0;
    int g;
    const Face *f = FaceFor(cp, &g);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f->info, g, &advance, &lsb);
    // The scale turns font units into cap-height units; shift applies to heights only.
    return advance * f->scale;
}

double OutlineFonts::Width(const std::u32string &text) const {
    double w = 0;
    for (char32_t c : text) w += Advance(c);
    return w;
}

std::vector<std::vector<Vec2>> OutlineFonts::Outline(char32_t cp, double tolerance) const {
    std::vector<std::vector<Vec2>> out;
    // Space and control characters have no contours.
    if (cp <= 0x20) return out;
    int g;
    const Face *f = FaceFor(cp, &g);
    stbtt_vertex *v = nullptr;
    int n = stbtt_GetGlyphShape(&f->info, g, &v);
    if (n <= 0 || !v) return out;
    // A zero, negative or NaN tolerance falls back to 1e-3.
    if (!(tolerance > 0)) tolerance = 1e-3;
    auto pt = [&](double x, double y) { return Vec2(x * f->scale, y * f->scale + f->shift); };
    Vec2 cur;
    for (int i = 0; i < n; ++i) {
        const stbtt_vertex &s = v[i];
        Vec2 to = pt(s.x, s.y);
        if (s.type == STBTT_vmove) {
            // Each move starts a contour; a previous one with fewer than three points encloses
            // nothing and is dropped.
            if (!out.empty() && out.back().size() < 3) out.pop_back();
            out.emplace_back();
            out.back().push_back(to);
        } else if (out.empty()) {
            // Segments before the first move have no contour to join.
            continue;
        } else if (s.type == STBTT_vline) {
            out.back().push_back(to);
        } else if (s.type == STBTT_vcurve || s.type == STBTT_vcubic) {
            Vec2 c1 = pt(s.cx, s.cy);
            Vec2 c2 = s.type == STBTT_vcubic ? pt(s.cx1, s.cy1) : c1;
            // enough pieces that the chord error stays under the tolerance
            double spread = std::max(Distance(cur, c1) + Distance(c1, c2) + Distance(c2, to) - Distance(cur, to), 0.0);
            // spread is how much longer the control polygon is than the chord, zero for a straight
            // curve; e.g. spread 0.04 at tolerance 0.001 gives ceil(sqrt(40)) = 7 pieces, clamped
            // to 1..64.
            int pieces = std::clamp(int(std::ceil(std::sqrt(spread / tolerance))), 1, 64);
            for (int k = 1; k <= pieces; ++k) {
                // Samples t = 1/pieces up to 1 from the Bernstein form; t = 0 is cur, already in
                // the contour.
                double t = double(k) / pieces, u = 1 - t;
                Vec2 p = s.type == STBTT_vcubic
                             ? cur * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + to * (t * t * t)
                             : cur * (u * u) + c1 * (2 * u * t) + to * (t * t);
                out.back().push_back(p);
            }
        }
        // cur is the previous end point, the start of the next curve.
        cur = to;
    }
    stbtt_FreeShape(&f->info, v);
    for (auto &c : out)
        if (c.size() > 1 && c.front() == c.back()) c.pop_back();   // closing is implied
    while (!out.empty() && out.back().size() < 3) out.pop_back();
    return out;
}

// ---------------------------------------------------------------- decoding

namespace {

// A byte in 0x81..0xFE starts a two-byte character.
bool Lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

#if defined(_WIN32)
// Asks for the length first, then converts; on failure yields one question mark per byte pair. A
// high surrogate is joined with the next unit into one code point.
std::u32string DecodeRun(const std::string &bytes, int codepage) {
    std::u32string out;
    int n = MultiByteToWideChar(UINT(codepage), 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0) return std::u32string(bytes.size() / 2, U'?');
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(UINT(codepage), 0, bytes.data(), int(bytes.size()), &w[0], n);
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t c = char16_t(w[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size()) {
            // e.g. units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char16_t(w[i + 1]) - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}
#else
// Converts from the CP<codepage> charset to little-endian UTF-32 and assembles each four output
// bytes into a code point; an unknown code page yields one question mark per byte pair.
std::u32string DecodeRun(const std::string &bytes, int codepage) {
    std::u32string out;
    iconv_t cd = iconv_open("UTF-32LE", ("CP" + std::to_string(codepage)).c_str());
    if (cd == (iconv_t)-1) return std::u32string(bytes.size() / 2, U'?');
    std::string in = bytes;
    char *ip = &in[0];
    size_t il = in.size();
    while (il > 0) {
        char buf[256];
        char *op = buf;
        size_t ol = sizeof buf;
        // Output passes through a 256-byte buffer drained each round, so a full buffer just loops
        // again.
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        for (char *p = buf; p + 4 <= op; p += 4) {
            unsigned char *b = reinterpret_cast<unsigned char *>(p);
            out.push_back(char32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24)));
        }
        // A failed call that produced nothing is stuck on a byte, which becomes a question mark
        // and is stepped over, so the loop always moves on.
        if (r == (size_t)-1 && op == buf) {
            // a byte the code page does not know
            out.push_back(U'?');
            ++ip;
            --il;
        }
    }
    iconv_close(cd);
    return out;
}
#endif

bool IsHex(char c) { return std::isxdigit((unsigned char)c) != 0; }

}  // namespace

// Lead bytes with a following byte join the pending run, and any other byte first flushes it, so
// double-byte and single-byte text stay in order; a lead byte in the last position is read as a
// single byte.
std::u32string DecodeText(const std::string &raw, bool codes, int codepage) {
    std::u32string out;
    std::string run;   // double-byte characters waiting to be decoded
    auto flush = [&]() {
        if (!run.empty()) out += DecodeRun(run, codepage);
        run.clear();
    };
    size_t n = raw.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = (unsigned char)raw[i];
        if (Lead(c) && i + 1 < n) {
            run += raw.substr(i, 2);
            i += 2;
            continue;
        }
        flush();
        // The letter after %% is matched case-insensitively, and a code needs three bytes in the
        // string.
        if (codes && c == '%' && i + 2 < n && raw[i + 1] == '%') {
            char d = char(std::tolower((unsigned char)raw[i + 2]));
            if (d == 'd') { out += U'\u00B0'; i += 3; continue; }
            if (d == 'p') { out += U'\u00B1'; i += 3; continue; }
            if (d == 'c') { out += U'\u2205'; i += 3; continue; }
            if (d == '%') { out += U'%'; i += 3; continue; }
            if (d == 'u' || d == 'o' || d == 'k') { i += 3; continue; }
            if (std::isdigit((unsigned char)d)) {
                size_t j = i + 2;
                int v = 0;
                while (j < n && j < i + 5 && std::isdigit((unsigned char)raw[j])) v = v * 10 + (raw[j++] - '0');
                out += char32_t(v);
                i = j;
                continue;
            }
        }
        // All four hex digits after U+ must be present; the case of the U does not matter.
        if (codes && c == '\\' && i + 6 < n && (raw[i + 1] == 'U' || raw[i + 1] == 'u') && raw[i + 2] == '+' &&
            IsHex(raw[i + 3]) && IsHex(raw[i + 4]) && IsHex(raw[i + 5]) && IsHex(raw[i + 6])) {
            out += char32_t(std::stoul(raw.substr(i + 3, 4), nullptr, 16));
            i += 7;
            continue;
        }
        // Any other byte of 0x80 and above, including a lead byte at the very end, becomes a
        // question mark.
        out += char32_t(c < 0x80 ? c : U'?');
        ++i;
    }
    flush();
    return out;
}

// Turning off, or on without fonts, puts the default measure back; the result is whether the fonts
// exist.
bool UseOutlineFontMeasure(bool on, int codepage) {
    const OutlineFonts *fonts = OutlineFonts::Get();
    if (!on || !fonts) {
        SetTextMeasure(nullptr);
        return fonts != nullptr;
    }
    // The measure ignores its second argument and decodes without control codes; the captured
    // pointer comes from Get, which keeps its fonts for the rest of the process.
    SetTextMeasure([fonts, codepage](const std::string &visible, const std::string &) {
        return fonts->Width(DecodeText(visible, false, codepage));
    });
    return true;
}

std::vector<PlacedTextLine> LayOutMText(const GroupList &groups, const Vec3 corners[4], double heightScale,
                                        const OutlineFonts &fonts, int codepage) {
    constexpr double kLineSpacing = 5.0 / 3.0;   // of the text height, between lines
    std::vector<PlacedTextLine> placed;
    // The text height defaults to 2.5 when group 40 is missing, non-positive or not finite; a
    // non-positive or non-finite heightScale is ignored.
    double h = GroupReal(groups, 40, 2.5);
    if (!(h > 0) || !std::isfinite(h)) h = 2.5;
    if (heightScale > 0 && std::isfinite(heightScale)) h *= heightScale;
    double spacing = GroupReal(groups, 44, 1.0);
    if (!(spacing > 0) || !std::isfinite(spacing)) spacing = 1.0;
    // The spacing factor from group 44 is kept within 0.25..4.
    spacing = std::min(std::max(spacing, 0.25), 4.0);
    Vec3 X = corners[1] - corners[0], Y = corners[3] - corners[0];
    double w = Length(X), H = Length(Y);
    // A box without height places nothing; a zero width still lays lines along x.
    if (!(H > 0)) return placed;
    Vec3 ux = w > 0 ? X * (1 / w) : Vec3(1, 0, 0), uy = Y * (1 / H);
    int64_t attach = GroupInt(groups, 71, 1);
    if (attach < 1 || attach > 9) attach = 1;
    // Attachment from group 71, 1..9; e.g. 5 gives column 1 (centre) and 9 gives 2 (right).
    int col = int((attach - 1) % 3);   // left, centre, right
    std::string all;
    // Group 3 strings come first, then group 1, and the joined text is split by MTextLines.
    for (const Group &g : groups)
        if (g.code == 3 && g.kind == ValueKind::String) all += g.TextString();
    all += GroupString(groups, 1);
    std::vector<std::string> lines = MTextLines(all);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u32string text = DecodeText(lines[i], false, codepage);
        double lw = fonts.Width(text) * h;
        // The first baseline is one height below the top and each next drops h * 5/3 * spacing;
        // e.g. H = 10, h = 2.5, spacing 1 gives 7.5, about 3.33, about -0.83.
        double baseline = H - double(i) * h * kLineSpacing * spacing - h;
        // The start moves (w - lw) times 0, 1/2 or 1 along the line; along and up are unit vectors
        // scaled to one text height.
        placed.push_back({std::move(text), corners[0] + ux * ((w - lw) * col / 2.0) + uy * baseline, ux * h, uy * h});
    }
    return placed;
}

}  // namespace torvel
