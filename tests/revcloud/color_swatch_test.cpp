// The colour swatch button's colour tables, against a host colour scheme of
// the test's own and without one, and what it paints.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/color_swatch.h"
#include "ui/ui_test_support.h"

using ui::ColorSwatchButton;
using ui::Colour;

namespace {

// A host whose colour i is 0x010101 * i (index 256 gives 0x202020) and whose
// "BKGCOLOR" the test sets.
int gBackground = 7;
// When false, FakeGetvar fails the BKGCOLOR lookup, so the code under test has to fall back to its
// default background index.
bool gBackgroundReadable = true;

// Answers only "BKGCOLOR", as a short with RTNORM; any other name, or a background made
// unreadable, returns RTERROR so the lookup is seen to fail.
int SDS_CALL FakeGetvar(const char *name, sds_resbuf *result) {
    if (std::string(name) != "BKGCOLOR" || !gBackgroundReadable) return RTERROR;
    result->restype = RTSHORT;
    result->resval.rint = short(gBackground);
    return RTNORM;
}

// For example, index 30 gives 0x1E1E1E, the value the table expects for the name "30".
long SDS_CALL FakeRgb(int colour) { return colour == 256 ? 0x202020L : 0x010101L * colour; }

class Swatch : public ::testing::Test {
protected:
    // Both globals are reset here because several tests change them, and the fake functions are
    // installed before any test creates a button.
    void SetUp() override {
        gBackground = 7;
        gBackgroundReadable = true;
        ui::HostColourServices host;
        host.getvar = FakeGetvar;
        host.getrgbvalue = FakeRgb;
        ui::OverrideHostColourServices(&host);
        ColorSwatchButton::ForceResolve = 4;
    }
    // Clears the override that SetUp installed.
    void TearDown() override { ui::OverrideHostColourServices(nullptr); }
    // Installs a default-constructed service table with none of the fake functions set, so a test
    // can see which colours resolve without the host.
    void WithoutHost() {
        ui::HostColourServices none;
        ui::OverrideHostColourServices(&none);
    }
};

// Put into contrastColour before each call, so the test can tell whether the call wrote that
// field.
constexpr Colour kUnchanged = 0x123456;

struct Case {
    const char *name;
    Colour colour;
    Colour contrast;  // kUnchanged: left as it was
};

}  // namespace

// Names and their digit strings resolve alike, and leading zeros are accepted ("07", "003");
// unknown names and the empty string give white and leave the contrast alone; "-2" behaves like
// "graphics_background"; "300" gives the background's complement, and "256" gives 0.
TEST_F(Swatch, ResolveColorNameByTheTable) {
    const Case cases[] = {
        {"black", 0x000000, 0xFFFFFF},   {"0", 0x000000, 0xFFFFFF},       {"red", 0x0000FF, 0x00FFFF},
        {"1", 0x0000FF, 0x00FFFF},       {"yellow", 0x00FFFF, 0xFFFFFF},  {"2", 0x00FFFF, 0xFFFFFF},
        {"green", 0x00FF00, 0x000000},   {"3", 0x00FF00, 0x000000},       {"cyan", 0xFFFF00, 0xFFFFFF},
        {"4", 0xFFFF00, 0xFFFFFF},       {"blue", 0xFF0000, 0xFFFFFF},    {"5", 0xFF0000, 0xFFFFFF},
        {"magenta", 0xFF00FF, 0xFF32FF}, {"6", 0xFF00FF, 0xFF32FF},       {"white", 0xFFFFFF, kUnchanged},
        {"7", 0xFFFFFF, kUnchanged},     {"07", 0xFFFFFF, kUnchanged},    {"003", 0x00FF00, 0x000000},
        {"plaid", 0xFFFFFF, kUnchanged}, {"", 0xFFFFFF, kUnchanged},
        // the drawing area: BKGCOLOR 7 is not 256, so the complement of 7
        {"graphics_background", 0xFFFFFF - 0x070707, 0xFFFFFF}, {"-2", 0xFFFFFF - 0x070707, 0xFFFFFF},
        // other indices through the host
        {"30", 0x1E1E1E, kUnchanged},    {"300", 0xFFFFFF - 0x070707, kUnchanged}, {"256", 0, kUnchanged},
    };
    // A fresh button for each case keeps one case's contrast from carrying into the next.
    for (const Case &c : cases) {
        ColorSwatchButton button;
        button.contrastColour = kUnchanged;
        EXPECT_EQ(button.ResolveColorName(c.name), c.colour) << c.name;
        EXPECT_EQ(button.contrastColour, c.contrast) << c.name;
    }
}

TEST_F(Swatch, TheDrawingAreaAndTheBackgroundIndex) {
    ColorSwatchButton button;
    // With BKGCOLOR at 256, the drawing area takes the host's colour for 256 as it is, without
    // inverting it.
    gBackground = 256;
    EXPECT_EQ(button.ResolveColorName("graphics_background"), 0x202020u) << "by layer: the host's own colour";
    gBackground = 9;
    // Index 9 is now the background, so it is inverted: 0xFFFFFF - 0x090909 = 0xF6F6F6, while the
    // neighbouring index 10 passes through unchanged.
    EXPECT_EQ(button.ResolveColorName("9"), 0xFFFFFF - 0x090909u) << "the background's own index is inverted";
    EXPECT_EQ(button.ResolveColorName("10"), 0x0A0A0Au);
    // without BKGCOLOR the host's default index 7 stands in
    gBackgroundReadable = false;
    EXPECT_EQ(button.ResolveColorName("graphics_background"), 0xFFFFFF - 0x070707u);
    // "7" still gives white from the basic table even though 7 is now the assumed background.
    EXPECT_EQ(button.ResolveColorName("7"), 0xFFFFFFu);
}

// With no host, the drawing area resolves to 0 and a host index such as "30" to white, while the
// inverse of "30" gives 0.
TEST_F(Swatch, WithoutTheHostsFunctions) {
    WithoutHost();
    ColorSwatchButton button;
    EXPECT_EQ(button.ResolveColorName("graphics_background"), 0u);
    EXPECT_EQ(button.ResolveColorName("30"), 0xFFFFFFu);
    EXPECT_EQ(button.ResolveColorName("red"), 0x0000FFu) << "the basic colours need no host";
    EXPECT_EQ(button.ResolveInverseColorName("30"), 0u);
    EXPECT_EQ(button.ResolveInverseColorName("red"), 0xFFFF00u);
}

// Each of the seven basic colours turns into its opposite, and colourName is rewritten to the
// opposite's name; any other name keeps both its name and the preset contrast.
TEST_F(Swatch, ResolveInverseColorNameRenamesTheBasicColours) {
    struct InverseCase {
        const char *name;
        Colour colour;
        const char *newName;
        Colour contrast;
    } cases[] = {
        {"black", 0xFFFFFF, "white", 0x000000},   {"0", 0xFFFFFF, "white", 0x000000},
        {"red", 0xFFFF00, "cyan", 0x00FFFF},      {"1", 0xFFFF00, "cyan", 0x00FFFF},
        {"yellow", 0xFF0000, "blue", 0xFFFFFF},   {"green", 0xFF00FF, "magenta", 0x000000},
        {"cyan", 0x0000FF, "red", 0xFFFFFF},      {"blue", 0x00FFFF, "yellow", 0xFFFFFF},
        {"magenta", 0x00FF00, "green", 0xFF32FF}, {"6", 0x00FF00, "green", 0xFF32FF},
        {"white", 0x000000, "black", kUnchanged}, {"07", 0x000000, "black", kUnchanged},
        // not renamed
        {"graphics_background", 0xFFFFFF, "graphics_background", kUnchanged},
        {"30", 0x1E1E1E, "30", kUnchanged},
        {"plaid", 0, "plaid", kUnchanged},
    };
    for (const InverseCase &c : cases) {
        ColorSwatchButton button;
        // colourName is set first because the call rewrites this field, not just the colour it
        // returns.
        button.colourName = c.name;
        button.contrastColour = kUnchanged;
        EXPECT_EQ(button.ResolveInverseColorName(c.name), c.colour) << c.name;
        EXPECT_EQ(button.colourName, c.newName) << c.name;
        EXPECT_EQ(button.contrastColour, c.contrast) << c.name;
    }
}

// The static dot-colour table; the two colours outside the basic set here, 0x808080 and 0x0A0A0A,
// both map to black.
TEST_F(Swatch, ContrastDotColorByTheTable) {
    const std::pair<Colour, Colour> cases[] = {
        {0x0000FF, 0x00FF00}, {0x00FFFF, 0xFFFFFF}, {0xFF0000, 0xFFFFFF}, {0x00FF00, 0x000000}, {0xFFFF00, 0xFFFF0A},
        {0xFF00FF, 0xFF32FF}, {0xFFFFFF, 0x0A0A0A}, {0x000000, 0xFFFFFF}, {0x808080, 0x000000}, {0x0A0A0A, 0x000000},
    };
    for (const auto &c : cases) EXPECT_EQ(ColorSwatchButton::ContrastDotColor(c.first), c.second) << std::hex << c.first;
}

TEST_F(Swatch, PaintSwatchFillsWithTheInverseAndFramesInBlack) {
    ui_test::Canvas canvas(8, 6);
    ColorSwatchButton button;
    button.colourName = "red";
    // Painting red fills with its inverse, cyan, inside a one-pixel black frame, and leaves the
    // new name and resolved colour on the button.
    button.PaintSwatch(canvas.dc(), {0, 0, 8, 6});
    EXPECT_EQ(canvas.Picture(), ui_test::Rows({"########", "#cccccc#", "#cccccc#", "#cccccc#", "#cccccc#", "########"}));
    EXPECT_EQ(button.colourName, "cyan");
    EXPECT_EQ(button.resolvedColour, 0xFFFF00u);

    // frame style 0: the frame is the fill; the drawing-area mode shows the
    // background whatever the name
    ui_test::Canvas area(4, 3);
    // Frame style 0 draws no separate frame, so corner pixel (0,0) shows the fill; graphics mode
    // ignores the current name "cyan" and shows the 256 background, 0x202020.
    button.frameStyle = 0;
    button.mode = ColorSwatchButton::GraphicsModeValue;
    gBackground = 256;
    button.PaintSwatch(area.dc(), {0, 0, 4, 3});
    EXPECT_EQ(area.dc().GetPixel(0, 0), 0x202020u);
    EXPECT_EQ(area.dc().GetPixel(2, 1), 0x202020u);
    EXPECT_EQ(button.colourName, "graphics_background");
}

TEST_F(Swatch, AFocusedWhiteSwatchGetsDarkDots) {
    // drawn without an off-screen picture: the inverse colour through an
    // inverting pen, so "white" shows white
    ui_test::Canvas canvas(10, 8);
    ColorSwatchButton button;
    button.colourName = "white";
    ui::DrawItemInfo info;
    info.dc = &canvas.dc();
    info.rect = {0, 0, 10, 8};
    info.focused = true;
    // The centre pixel stays white, and a dark dot appears at every second pixel of the ring one
    // pixel inside the edge.
    button.DrawItem(info);
    ui::DeviceContext &dc = canvas.dc();
    EXPECT_EQ(dc.GetPixel(4, 4), 0xFFFFFFu);
    EXPECT_EQ(dc.GetRop2(), ui::Rop2::kCopyPen) << "the mix mode is put back";
    // the dotted frame: every second pixel one inside the edge
    EXPECT_EQ(dc.GetPixel(1, 1), 0x0A0A0Au);
    EXPECT_EQ(dc.GetPixel(2, 1), 0xFFFFFFu);
    EXPECT_EQ(dc.GetPixel(3, 1), 0x0A0A0Au);
    EXPECT_EQ(dc.GetPixel(1, 4), 0x0A0A0Au);
    EXPECT_EQ(dc.GetPixel(4, 6), 0x0A0A0Au);
    EXPECT_EQ(dc.GetPixel(8, 4), 0x0A0A0Au);
    // not focused, or another frame style: no dots
    for (int style : {0, 1}) {
        ui_test::Canvas plain(10, 8);
        ColorSwatchButton other;
        other.colourName = "white";
        other.frameStyle = style;
        // The shared info is pointed at each new canvas, since it still holds the first one.
        info.dc = &plain.dc();
        info.focused = style == 0;
        other.DrawItem(info);
        EXPECT_EQ(plain.dc().GetPixel(3, 1), 0xFFFFFFu) << style;
    }
}
