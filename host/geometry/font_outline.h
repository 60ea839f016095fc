// Outline fonts for texts turned into geometry: glyph outlines and advance
// widths from TrueType fonts (DejaVu Sans for Latin, Greek and symbols,
// WenQuanYi Micro Hei for Chinese), read with stb_truetype.
//
// Units: one unit is the cap height of the Latin font (the height of "H"),
// which is what a text's height means; the baseline is y = 0. Chinese
// glyphs are scaled so that an ideograph stands one unit tall on the
// baseline.
#pragma once

#include <string>
#include <vector>

#include "database/group.h"
#include "geometry/curve2d.h"
#include "geometry/transform.h"

namespace torvel {

class OutlineFonts {
public:
    // The fonts of this machine, loaded on first use; null when no font
    // could be read.
    static const OutlineFonts *Get();

    // Advance width of a code point.
    double Advance(char32_t cp) const;
    // Closed contours of a glyph, flattened so that no point of a curve is
    // farther than `tolerance` from its chord.
    std::vector<std::vector<Vec2>> Outline(char32_t cp, double tolerance) const;
    // Width of a line of code points.
    double Width(const std::u32string &text) const;

    struct Face;
    ~OutlineFonts();

private:
    OutlineFonts() = default;
    const Face *FaceFor(char32_t cp, int *glyph) const;
    std::vector<Face *> faces_;
};

// Code points of a text in a code page (950 Big5, 936 GBK, ...; ASCII is
// read directly). With `codes`, the single-line control codes
// become their characters (%%d degree, %%p plus-minus, %%c diameter,
// %%nnn, %%% percent; %%u, %%o, %%k vanish) and \U+XXXX its code point.
std::u32string DecodeText(const std::string &bytes, bool codes, int codepage = 950);

// One line of an MTEXT laid out in its box: its code points, the start of
// its baseline, and one text height along and up the line.
struct PlacedTextLine {
    std::u32string text;
    Vec3 origin, along, up;
};

// The lines of an MTEXT laid out in the four corners of its box (as
// TextCorners gives them, possibly transformed since), following its
// attachment and line spacing. `heightScale` turns the text height into the
// corners' units. Empty when the box is flat.
std::vector<PlacedTextLine> LayOutMText(const GroupList &groups, const Vec3 corners[4], double heightScale,
                                        const OutlineFonts &fonts, int codepage);

// Makes text boxes (sds_textbox, extents, picking) measure with the outline
// fonts' advance widths (texts read in `codepage`); false puts the default
// measure back. Returns whether the fonts are available.
bool UseOutlineFontMeasure(bool on, int codepage = 950);

}  // namespace torvel
