// Pixel rules of the device contexts: the same expectations hold for the
// simulated window system and for the Windows graphics engine (the suite
// runs under Wine too).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/ui/gdi.h"
#include "ui/ui_test_support.h"

using ui::Colour;
using ui::DeviceContext;
using ui_test::Canvas;
using ui_test::Rows;

namespace {

// Colours are 0x00BBGGRR, so red is the low byte. In the pictures, '#' is black, '.' white, 'r'
// red, 'g' green, 'b' blue and 'c' cyan.
const Colour kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

// Selects a pen and a brush for the life of the object.
class Tools {
public:
    // Takes ownership of the given pen and brush. The destructor reselects the previous tools
    // first, so the created ones are deleted only once no longer selected.
    Tools(DeviceContext &dc, ui::Pen pen, ui::Brush brush) : dc_(dc), pen_(pen), brush_(brush) {
        oldPen_ = dc.SelectPen(pen);
        oldBrush_ = dc.SelectBrush(brush);
    }
    ~Tools() {
        dc_.SelectPen(oldPen_);
        dc_.SelectBrush(oldBrush_);
        ui::DeleteObject(pen_);
        ui::DeleteObject(brush_);
    }

private:
    DeviceContext &dc_;
    ui::Pen pen_, oldPen_;
    ui::Brush brush_, oldBrush_;
};

// Collects the coordinates of every black pixel, scanning row by row.
std::set<std::pair<int, int>> BlackPixels(Canvas &c) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.dc().GetPixel(x, y) == kBlack) s.insert({x, y});
    return s;
}

}  // namespace

// A line covers its start but not its end. (0,0)-(4,2) sets (0,0), (1,0), (2,1) and (3,1). The
// current position still moves to the end point, here (5,4).
TEST(DeviceContext, LinesStopOnePixelShortOfTheirEnd) {
    Canvas c(10, 7);
    Tools t(c.dc(), ui::CreatePen(ui::PenStyle::kSolid, 1, kBlack), ui::CreateSolidBrush(kWhite));
    c.dc().MoveTo(0, 0);
    c.dc().LineTo(4, 2);
    c.dc().MoveTo(9, 6);
    c.dc().LineTo(5, 4);
    EXPECT_EQ(c.dc().CurrentPosition().x, 5);
    EXPECT_EQ(c.Picture(), Rows({"##........",
                                 "..##......",
                                 "..........",
                                 "..........",
                                 "......#...",
                                 ".......##.",
                                 ".........#"}));
}

TEST(DeviceContext, ALineAndItsReverseCoverTheSamePixelsButTheirEnds) {
    // A fixed seed gives the same 200 lines on every run and on both graphics engines.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 23);
    for (int round = 0; round < 200; ++round) {
        int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
        if (x1 == x2 && y1 == y2) continue;
        Canvas forward(24, 24), backward(24, 24);
        for (Canvas *c : {&forward, &backward}) {
            Tools t(c->dc(), ui::CreatePen(ui::PenStyle::kSolid, 1, kBlack), ui::CreateSolidBrush(kWhite));
            bool fw = c == &forward;
            c->dc().MoveTo(fw ? x1 : x2, fw ? y1 : y2);
            c->dc().LineTo(fw ? x2 : x1, fw ? y2 : y1);
            // Both ends are set by hand after drawing, so the comparison does not depend on which
            // end a line leaves out.
            c->dc().SetPixel(x1, y1, kBlack);
            c->dc().SetPixel(x2, y2, kBlack);
        }
        auto a = BlackPixels(forward), b = BlackPixels(backward);
        ASSERT_EQ(a, b) << x1 << "," << y1 << " - " << x2 << "," << y2;
        int longest = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        // One pixel per step along the longer axis: (0,0)-(4,2) has longest 4, so 5 pixels.
        ASSERT_EQ(int(a.size()), longest + 1) << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
}

TEST(DeviceContext, RectangleOutlinesAndFillsInclusiveExclusive) {
    Canvas c(8, 6);
    {
        Tools t(c.dc(), ui::CreatePen(ui::PenStyle::kSolid, 1, kBlack), ui::CreateSolidBrush(kRed));
        // The corners are sorted to (1,1)-(6,5). The outline covers x 1..5 and y 1..4, leaving out
        // the right and bottom edges, and the fill lies inside it.
        c.dc().Rectangle(6, 5, 1, 1);  // corners in any order
    }
    EXPECT_EQ(c.Picture(), Rows({"........",
                                 ".#####..",
                                 ".#rrr#..",
                                 ".#rrr#..",
                                 ".#####..",
                                 "........"}));
    Canvas bare(8, 6);
    // With the null pen, only the brush draws.
    ui::Pen old = bare.dc().SelectPen(ui::StockNullPen());
    ui::Brush brush = ui::CreateSolidBrush(kRed);
    ui::Brush oldBrush = bare.dc().SelectBrush(brush);
    // Here the fill covers x 1..4 and y 1..3.
    bare.dc().Rectangle(1, 1, 6, 5);  // without a pen: one pixel less on the right and below
    bare.dc().SelectBrush(oldBrush);
    bare.dc().SelectPen(old);
    ui::DeleteObject(brush);
    EXPECT_EQ(bare.Picture(), Rows({"........",
                                    ".rrrr...",
                                    ".rrrr...",
                                    ".rrrr...",
                                    "........",
                                    "........"}));
}

TEST(DeviceContext, PolygonIsFilledThenOutlined) {
    Canvas c(9, 9);
    {
        Tools t(c.dc(), ui::CreatePen(ui::PenStyle::kSolid, 1, kBlack), ui::CreateSolidBrush(kBlue));
        const ui::Point triangle[] = {{1, 1}, {7, 1}, {1, 7}};
        c.dc().Polygon(triangle, 3);
    }
    // The fill is drawn first and the outline over it, so the edge pixels are black, not blue.
    EXPECT_EQ(c.Picture(), Rows({".........",
                                 ".#######.",
                                 ".#bbbb#..",
                                 ".#bbb#...",
                                 ".#bb#....",
                                 ".#b#.....",
                                 ".##......",
                                 ".#.......",
                                 "........."}));
    Canvas bare(9, 9);
    ui::Pen old = bare.dc().SelectPen(ui::StockNullPen());
    ui::Brush brush = ui::CreateSolidBrush(kBlue);
    ui::Brush oldBrush = bare.dc().SelectBrush(brush);
    const ui::Point diamond[] = {{4, 0}, {8, 4}, {4, 8}, {0, 4}};
    bare.dc().Polygon(diamond, 4);
    bare.dc().SelectBrush(oldBrush);
    bare.dc().SelectPen(old);
    ui::DeleteObject(brush);
    // Without a pen, the rightmost vertex (8,4) and the bottom vertex (4,8) stay unfilled, while
    // the left and top edges are filled.
    EXPECT_EQ(bare.Picture(), Rows({".........",
                                    "...bb....",
                                    "..bbbb...",
                                    ".bbbbbb..",
                                    "bbbbbbbb.",
                                    ".bbbbbb..",
                                    "..bbbb...",
                                    "...bb....",
                                    "........."}));
}

TEST(DeviceContext, BitBltCopiesAndInvertsTheSource) {
    Canvas source(4, 2), target(6, 3);
    source.dc().FillSolidRect({0, 0, 2, 2}, kRed);
    source.dc().FillSolidRect({2, 0, 4, 2}, kBlack);
    // kNotSrcCopy inverts each source pixel: red becomes cyan and black becomes white. The 4x2
    // block lands at (1,1), giving cyan in columns 1-2 and white in 3-4.
    EXPECT_TRUE(target.dc().BitBlt(1, 1, 4, 2, source.dc(), 0, 0, ui::Rop::kNotSrcCopy));
    EXPECT_EQ(target.Picture(), Rows({"......",
                                      ".cc...",
                                      ".cc..."}));
    // Copies the source's pixels (1,0) and (2,0), red then black, to the top-left corner.
    EXPECT_TRUE(target.dc().BitBlt(0, 0, 2, 1, source.dc(), 1, 0, ui::Rop::kSrcCopy));
    EXPECT_EQ(target.Picture(), Rows({"r#....",
                                      ".cc...",
                                      ".cc..."}));
}

TEST(DeviceContext, PixelsMixModeAndOutsideThePicture) {
    Canvas c(4, 2);
    // SetPixel returns the colour actually set; GetPixel returns kInvalidColour one past the right
    // edge and left of zero.
    EXPECT_EQ(c.dc().SetPixel(1, 1, kRed), kRed);
    EXPECT_EQ(c.dc().GetPixel(1, 1), kRed);
    EXPECT_EQ(c.dc().GetPixel(4, 0), ui::kInvalidColour);
    EXPECT_EQ(c.dc().GetPixel(-1, 0), ui::kInvalidColour);
    Tools t(c.dc(), ui::CreatePen(ui::PenStyle::kSolid, 1, kRed), ui::CreateSolidBrush(kWhite));
    // SetRop2 returns the mode it replaces, so the second call gives back kNotCopyPen.
    EXPECT_EQ(c.dc().SetRop2(ui::Rop2::kNotCopyPen), ui::Rop2::kCopyPen);
    c.dc().MoveTo(0, 0);
    c.dc().LineTo(4, 0);  // a red pen drawn inverted: cyan
    EXPECT_EQ(c.dc().SetRop2(ui::Rop2::kCopyPen), ui::Rop2::kNotCopyPen);
    EXPECT_EQ(c.Picture(), Rows({"cccc",
                                 ".r.."}));
}

namespace {

// A packed bitmap: information header, colour table, rows.
std::vector<uint8_t> Dib(int width, int height, int bits, const std::vector<Colour> &table,
                         const std::vector<std::vector<uint8_t>> &rows) {
    // BITMAPINFOHEADER layout: size 40 at 0, width at 4, height at 8 (positive means bottom-up),
    // planes at 12 and bit count at 14. Compression at 16 stays 0. The colour-table count is at
    // 32.
    std::vector<uint8_t> d(40, 0);
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    d[12] = 1;
    d[14] = uint8_t(bits);
    put32(32, uint32_t(table.size()));
    // Table entries are stored blue, green, red, then a zero byte.
    for (Colour c : table) {
        d.push_back(uint8_t(ui::BlueOf(c)));
        d.push_back(uint8_t(ui::GreenOf(c)));
        d.push_back(uint8_t(ui::RedOf(c)));
        d.push_back(0);
    }
    for (const auto &row : rows) {
        std::vector<uint8_t> r = row;
        while (r.size() % 4) r.push_back(0);
        d.insert(d.end(), r.begin(), r.end());
    }
    return d;
}

}  // namespace

TEST(DeviceContext, StretchDIBitsScalesABottomUpBitmap) {
    // rows from the bottom: blue green, then red white (24 bits, B G R)
    std::vector<uint8_t> dib = Dib(2, 2, 24, {}, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}});
    ui::DibLayout layout;
    ASSERT_TRUE(ui::ParsePackedDib(dib.data(), dib.size(), &layout));
    EXPECT_EQ(layout.bitsOffset, 40u);
    Canvas c(5, 4);
    c.dc().SetStretchMode(ui::StretchMode::kColorOnColor);
    // Returns the number of scan lines copied, 2. Each source pixel becomes a 2x2 block, and
    // column 4 stays white.
    EXPECT_EQ(c.dc().StretchDIBits(0, 0, 4, 4, 0, 0, 2, 2, dib.data() + layout.bitsOffset, dib.data(),
                                   ui::DibColours::kRgb, ui::Rop::kSrcCopy),
              2);
    EXPECT_EQ(c.Picture(), Rows({"rr...",
                                 "rr...",
                                 "bbgg.",
                                 "bbgg."}));
    // shrinking blocks of one colour keeps each block's colour
    std::vector<uint8_t> big = Dib(4, 4, 8, {kRed, kBlue, kBlack, kWhite},
                                   {{0, 0, 1, 1}, {0, 0, 1, 1}, {2, 2, 3, 3}, {2, 2, 3, 3}});
    ASSERT_TRUE(ui::ParsePackedDib(big.data(), big.size(), &layout));
    Canvas small(2, 2);
    small.dc().SetStretchMode(ui::StretchMode::kColorOnColor);
    EXPECT_EQ(small.dc().StretchDIBits(0, 0, 2, 2, 0, 0, 4, 4, big.data() + layout.bitsOffset, big.data(),
                                       ui::DibColours::kRgb, ui::Rop::kSrcCopy),
              4);
    EXPECT_EQ(small.Picture(), Rows({"#.", "rb"}));

    // uneven ratios take the source pixels the Windows nearest-pixel stretch takes
    std::vector<uint8_t> row = Dib(5, 1, 8, {kRed, 0x00FF00, kBlue, kBlack, kWhite}, {{0, 1, 2, 3, 4}});
    ASSERT_TRUE(ui::ParsePackedDib(row.data(), row.size(), &layout));
    Canvas wide(7, 2);
    wide.dc().SetStretchMode(ui::StretchMode::kColorOnColor);
    // Three source pixels over seven become runs of 2, 3 and 2.
    wide.dc().StretchDIBits(0, 0, 7, 1, 0, 0, 3, 1, row.data() + layout.bitsOffset, row.data(), ui::DibColours::kRgb,
                            ui::Rop::kSrcCopy);
    // Five source pixels over three take source columns 1, 2 and 4, which are green, blue and
    // white.
    wide.dc().StretchDIBits(0, 1, 3, 1, 0, 0, 5, 1, row.data() + layout.bitsOffset, row.data(), ui::DibColours::kRgb,
                            ui::Rop::kSrcCopy);
    EXPECT_EQ(wide.Picture(), Rows({"rrgggbb", "gb....."}));
}

TEST(DeviceContext, SetDIBitsToDeviceCopiesOneToOne) {
    // one bit a pixel, a red and blue palette, rows from the bottom
    std::vector<uint8_t> dib = Dib(8, 2, 1, {kRed, kBlue}, {{0xF0}, {0x0F}});
    ui::DibLayout layout;
    ASSERT_TRUE(ui::ParsePackedDib(dib.data(), dib.size(), &layout));
    EXPECT_EQ(layout.colourCount, 2);
    Canvas c(9, 3);
    // Copies 2 lines at (1,1) without scaling and returns that count.
    EXPECT_EQ(c.dc().SetDIBitsToDevice(1, 1, 8, 2, 0, 0, 0, 2, dib.data() + layout.bitsOffset, dib.data(),
                                       ui::DibColours::kRgb),
              2);
    EXPECT_EQ(c.Picture(), Rows({".........",
                                 ".rrrrbbbb",
                                 ".bbbbrrrr"}));
}

TEST(DeviceContext, PackedBitmapsAreCheckedAgainstTheirSize) {
    std::vector<uint8_t> dib = Dib(8, 2, 1, {kRed, kBlue}, {{0xF0}, {0x0F}});
    ui::DibLayout layout;
    // The header and table are 48 bytes and the rows 8, so dropping one byte leaves the last row
    // short.
    EXPECT_FALSE(ui::ParsePackedDib(dib.data(), dib.size() - 1, &layout));  // last row short
    std::vector<uint8_t> rle = dib;
    // Offset 16 is the compression field.
    rle[16] = 1;  // run-length encoded
    EXPECT_FALSE(ui::ParsePackedDib(rle.data(), rle.size(), &layout));
    std::vector<uint8_t> huge = dib;
    huge[4] = 0xFF;
    huge[5] = 0xFF;
    huge[6] = 0xFF;
    huge[7] = 0x7F;  // width 2^31 - 1
    EXPECT_FALSE(ui::ParsePackedDib(huge.data(), huge.size(), &layout));
    // Ten bytes cannot hold the 40-byte header.
    EXPECT_FALSE(ui::ParsePackedDib(dib.data(), 10, &layout));
}

TEST(DeviceContext, MemoryContextsStartMonochrome) {
    DeviceContext screen = DeviceContext::ForWindow(nullptr);
    DeviceContext memory = DeviceContext::CreateCompatible(&screen);
    // Per the expectations below, the bitmap from a fresh memory context holds only black and
    // white.
    ui::Bitmap mono = memory.CreateCompatibleBitmap(2, 1);
    ui::Bitmap old = memory.SelectBitmap(mono);
    // SetPixel returns the colour actually stored. Red goes to black and light grey 0xE0E0E0 to
    // white.
    EXPECT_EQ(memory.SetPixel(0, 0, kRed), kBlack);   // red is nearer black
    EXPECT_EQ(memory.SetPixel(1, 0, 0xE0E0E0), kWhite);
    memory.SelectBitmap(old);
    EXPECT_TRUE(ui::DeleteObject(mono));
    int w = 0, h = 0;
    // A null bitmap makes BitmapSize return false.
    EXPECT_FALSE(ui::BitmapSize(nullptr, &w, &h));
}
