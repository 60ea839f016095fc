// sds_textexp: texts (rotated, justified, Chinese, paragraph) turned into
// closed glyph outlines inside the text's box; the box measured with the
// same font when the outline measure is in use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api/host.h"
#include "commands/engine.h"
#include "dxf/entity_schema.h"
#include "geometry/font_outline.h"
#include "geometry/geometry.h"

using namespace torvel;

namespace {

class TextExplode : public ::testing::Test {
protected:
    void SetUp() override {
        Host::Get().SetDrawing(Database::CreateEmpty());
        // Skipping here ends the test before its body runs, so the tests below can dereference
        // OutlineFonts::Get() without a null check.
        if (!OutlineFonts::Get()) GTEST_SKIP() << "no outline fonts on this machine";
    }
    // The outline measure is a global switch that outlives the test, so it is turned off here to
    // leave the next test's TextBox on the default model.
    void TearDown() override { UseOutlineFontMeasure(false); }
    Database &Db() { return Host::Get().Db(); }
    ObjectId Add(const std::string &type, GroupList g) {
        NormalizeEntity(type, g);
        return Db().AddEntity(type, std::move(g), 0);
    }
    // Puts the ids in a new selection set, runs sds_textexp on it with the given mode, frees the
    // set and returns the API's result code; in the tests below mode 1 erases the source text and
    // mode 0 keeps it.
    int Explode(std::vector<ObjectId> ids, int mode) {
        Host &h = Host::Get();
        long set = h.NewSet();
        sds_name ss;
        h.SetOf(set, ss);
        for (ObjectId id : ids) h.Set(ss)->Add(id);
        int r = sds_textexp(ss, mode);
        h.FreeSet(ss);
        return r;
    }
    // Every LWPOLYLINE in the drawing's spaces counts as an outline, so the drawing must hold no
    // other LWPOLYLINE before the explosion.
    std::vector<const DbObject *> Outlines() {
        std::vector<const DbObject *> out;
        Db().ForEachSpaceEntity([&](const DbObject &o) {
            if (o.type == "LWPOLYLINE") out.push_back(&o);
        });
        return out;
    }
};

// Coordinates of p in the box (0..1 along and up the text).
void InBox(const Vec3 c[4], const Vec3 &p, double *a, double *b) {
    // Solves p - c0 = a*u + b*v by Cramer's rule, with u running along the baseline edge c0 to c1
    // and v running up the edge c0 to c3. Example: corners (0,0), (10,0), (10,2), (0,2) and p =
    // (5,1) give det = 20, a = 0.5 and b = 0.5. A degenerate box gives det = 0.
    Vec3 u = c[1] - c[0], v = c[3] - c[0], d = p - c[0];
    double det = u.x * v.y - u.y * v.x;
    *a = (d.x * v.y - d.y * v.x) / det;
    *b = (u.x * d.y - u.y * d.x) / det;
}

// The extremes start at ±1e9 so the first vertex replaces all four of them.
struct Spread {
    double a0 = 1e9, a1 = -1e9, b0 = 1e9, b1 = -1e9;
    int contours = 0, vertices = 0;
};

// Checks that each outline has bit 1 set in group 70, has at least three 10 groups, and has a
// group 90 equal to that count. Every vertex's box position is then folded into the spread.
Spread Measure(const std::vector<const DbObject *> &outlines, const Vec3 c[4]) {
    Spread s;
    for (const DbObject *o : outlines) {
        ++s.contours;
        EXPECT_EQ(GroupInt(o->groups, 70, 0) & 1, 1) << "closed";
        int n = 0;
        for (const Group &g : o->groups) {
            if (g.code != 10) continue;
            ++n;
            double a, b;
            InBox(c, Vec3(g.point), &a, &b);
            s.a0 = std::min(s.a0, a);
            s.a1 = std::max(s.a1, a);
            s.b0 = std::min(s.b0, b);
            s.b1 = std::max(s.b1, b);
        }
        EXPECT_GE(n, 3);
        EXPECT_EQ(GroupInt(o->groups, 90, 0), n);
        s.vertices += n;
    }
    return s;
}

}  // namespace

TEST_F(TextExplode, RotatedJustifiedTextBecomesClosedOutlinesInItsBox) {
    // Both passes must land in the box that TextCorners reports under whichever model is switched
    // on. SetUp is called again so each pass starts on an empty drawing and Outlines sees only
    // that pass's four contours.
    for (bool fontMeasure : {false, true}) {
        SCOPED_TRACE(fontMeasure ? "font measure" : "default measure");
        SetUp();
        UseOutlineFontMeasure(fontMeasure);
        // The text is rotated and justified with an alignment point, so its box is not
        // axis-aligned and InBox has to undo the turn.
        GroupList g = {Group::Str(8, "NOTES"), Group::Int(62, 2), Group::Pt(10, 0, 0), Group::Real(40, 2.5),
                       Group::Str(1, "TEXT"), Group::Real(50, 30), Group::Real(51, 15), Group::Int(72, 1),
                       Group::Pt(11, 10, 5), Group::Int(73, 2)};
        ObjectId t = Add("TEXT", g);
        Vec3 c[4];
        ASSERT_TRUE(TextCorners("TEXT", Db().Get(t)->groups, c));
        ASSERT_EQ(Explode({t}, 1), RTNORM);
        EXPECT_TRUE(Db().Get(t)->erased) << "mode 1 deletes the text";
        auto outlines = Outlines();
        ASSERT_EQ(outlines.size(), 4u) << "T, E, X and T are one contour each";
        Spread s = Measure(outlines, c);
        // inside the box (a glyph may reach a hair past its advance)
        EXPECT_GE(s.a0, -0.005);
        EXPECT_LE(s.a1, 1.005);
        EXPECT_NEAR(s.b0, 0, 1e-6) << "on the baseline";
        EXPECT_NEAR(s.b1, 1, 1e-6) << "up to the cap height";
        // These checks tie the outlines to both ends of the box, so a run of glyphs that fits
        // inside but is squeezed too narrow still fails.
        EXPECT_LT(s.a0, 0.05);
        EXPECT_GT(s.a1, 0.95);
        // The outlines take the text's layer and colour.
        EXPECT_EQ(GroupString(outlines[0]->groups, 8), "NOTES");
        EXPECT_EQ(GroupInt(outlines[0]->groups, 62, 0), 2);
        // the outlines are the previous selection
        EXPECT_EQ(Host::Get().previousSelection.size(), 4u);
    }
}

// For "Wil" at height 2, the default model gives 3 characters × 0.9 × 2 = 5.4. With the font
// measure on, the width is the sum of the three advances × 2.
TEST_F(TextExplode, TextBoxMeasuresWithTheFont) {
    GroupList g = {Group::Pt(10, 0, 0), Group::Real(40, 2), Group::Str(1, "Wil")};
    double ll[3], ur[3];
    ASSERT_TRUE(TextBox(g, ll, ur, "TEXT"));
    EXPECT_NEAR(ur[0], 3 * 0.9 * 2, 1e-9) << "the default model";
    ASSERT_TRUE(UseOutlineFontMeasure(true));
    ASSERT_TRUE(TextBox(g, ll, ur, "TEXT"));
    const OutlineFonts &f = *OutlineFonts::Get();
    double w = (f.Advance(U'W') + f.Advance(U'i') + f.Advance(U'l')) * 2;
    EXPECT_NEAR(ur[0], w, 1e-9);
    EXPECT_GT(f.Advance(U'W'), 2 * f.Advance(U'i')) << "proportional widths";
    // and through the API
    sds_resbuf *list = sds_buildlist(RTDXF0, "TEXT", 10, std::vector<double>{0, 0, 0}.data(), 40, 2.0, 1, "Wil", 0);
    sds_point lo, hi;
    ASSERT_EQ(sds_textbox(list, lo, hi), RTNORM);
    sds_relrb(list);
    EXPECT_NEAR(hi[0], w, 1e-9);
}

TEST_F(TextExplode, ChineseAndParagraphTextKeepTheirOriginalsInModeZero) {
    UseOutlineFontMeasure(true);
    // "中文" in Big5
    ObjectId t = Add("TEXT", {Group::Pt(10, 0, 0), Group::Real(40, 3), Group::Str(1, "\xA4\xA4\xA4\xE5")});
    Vec3 c[4];
    ASSERT_TRUE(TextCorners("TEXT", Db().Get(t)->groups, c));
    ASSERT_EQ(Explode({t}, 0), RTNORM);
    EXPECT_FALSE(Db().Get(t)->erased);
    auto outlines = Outlines();
    // Only a lower bound is fixed, because the number of contours depends on the glyphs the
    // installed font holds.
    ASSERT_GE(outlines.size(), 3u);
    Spread s = Measure(outlines, c);
    EXPECT_GE(s.a0, -0.005);
    EXPECT_LE(s.a1, 1.005);
    // The vertical bounds are one-sided here: ideographs need not reach both the baseline and the
    // box top.
    EXPECT_GE(s.b0, -1e-9);
    EXPECT_LE(s.b1, 1 + 1e-9);
    EXPECT_GT(s.vertices, 40) << "the ideographs' strokes, not question marks";

    // two lines of paragraph text: two rows of outlines
    Host::Get().SetDrawing(Database::CreateEmpty());
    // Paragraph text has height 1, attachment 1 and a \P break between two lines of LL, so the
    // check expects four contours in two rows.
    ObjectId m = Add("MTEXT", {Group::Pt(10, 0, 10), Group::Real(40, 1), Group::Int(71, 1), Group::Str(1, "LL\\PLL")});
    ASSERT_TRUE(TextCorners("MTEXT", Db().Get(m)->groups, c));
    ASSERT_EQ(Explode({m}, 1), RTNORM);
    outlines = Outlines();
    ASSERT_EQ(outlines.size(), 4u);
    double top = -1e9, bottom = 1e9;
    for (const DbObject *o : outlines)
        for (const Group &g : o->groups)
            if (g.code == 10) {
                top = std::max(top, g.point[1]);
                bottom = std::min(bottom, g.point[1]);
            }
    EXPECT_NEAR(top, 10, 1e-6) << "first line's caps at the insertion point";
    // The first line's caps top out at 10 and its baseline sits 1 lower at 9. A
    // baseline-to-baseline spacing of 5/3 at height 1 puts the second baseline at 9 - 5/3 ≈ 7.333.
    EXPECT_NEAR(bottom, 10 - 1 - 5.0 / 3.0, 1e-6) << "second line's baseline";
}
