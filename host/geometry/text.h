// Text boxes: the size and placement of TEXT, ATTRIB, ATTDEF and MTEXT.
//
// Glyph widths come from a measure function; the default is a plain model
// (a single-byte character advances 0.9 of the height, a double-byte
// character a full height, control codes nothing). A host with real font
// metrics installs its own with SetTextMeasure, and every text box, extent,
// pick and selection follows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/group.h"
#include "geometry/transform.h"

namespace torvel {

// Width of a line of text in multiples of the text height (width factor 1),
// given the displayed characters (control codes already resolved) and the
// text style name.
using TextMeasure = std::function<double(const std::string &visible, const std::string &style)>;
void SetTextMeasure(TextMeasure measure);   // an empty function restores the default
TextMeasure GetTextMeasure();               // empty while the default is in use
double MeasureText(const std::string &visible, const std::string &style);

// The characters a single-line text shows: %%d, %%p, %%c, %%nnn become one
// character, %%% a percent sign, %%u/%%o/%%k (underline, overline, strike)
// vanish.
std::string VisibleText(const std::string &raw);
// The lines of an MTEXT value with its formatting codes removed (\P breaks
// lines; \~ is a space; \\, \{ and \} are literal; \A..; \C..; \F..; \H..;
// \Q..; \T..; \W..; \p..; are dropped, \S stacks show their longer part).
std::vector<std::string> MTextLines(const std::string &raw);

// Text box of a TEXT, ATTRIB, ATTDEF or MTEXT group list: lower-left and
// upper-right corners in the text's own coordinates, unrotated. For single
// line text the origin is the start of the baseline (group 10), so that
// ur[0] - ll[0] is the text's width; backward and upside-down text give
// negative coordinates, an oblique angle widens the box. For MTEXT the origin
// is the insertion point with the attachment applied. `type` is the entity
// type; when empty, group 0 of the list decides, else TEXT. False when the
// list has nothing to measure (no string group).
bool TextBox(const GroupList &groups, double ll[3], double ur[3], const std::string &type = "");

// The four corners of the text's box placed in the world (lower-left,
// lower-right, upper-right, upper-left as the text reads). False when there
// is no text to place.
bool TextCorners(const std::string &type, const GroupList &groups, Vec3 corners[4]);

}  // namespace torvel
