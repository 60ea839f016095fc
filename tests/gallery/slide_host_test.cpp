// Slides found through the real host's search path, the way the
// revision-cloud options dialog asks for its previews.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "gallery/slide_paint.h"

namespace {

class CountingCanvas : public SlideCanvas {
public:
    void FillRect(const SlideRect &, unsigned long c) override { fills.push_back(c); }
    void SelectColour(unsigned long) override { ++colours; }
    void MoveTo(int, int) override { ++moves; }
    void LineTo(int x, int y) override {
        ++lines;
        inside = inside && x >= 0 && x <= 75 && y >= 0 && y <= 69;
    }
    void Polygon(const int *, int) override { ++polygons; }
    std::vector<unsigned long> fills;
    int colours = 0, moves = 0, lines = 0, polygons = 0;
    bool inside = true;
};

TEST(PaintSlideOnHost, PreviewSlidesAreFoundOnTheSearchPath) {
    torvel::Host &host = torvel::Host::Get();
    host.SetDrawing(torvel::Database::CreateEmpty());
    std::vector<std::string> &path = torvel::SearchPath();
    path.push_back(std::string(TOLLEX_SOURCE_DIR) + "/samples/slides");

    for (const char *name : {"rev_norm", "rev_clfy", "rev_lgth"}) {
        CountingCanvas canvas;
        PaintSlide(name, canvas, 0, SlideRect{0, 0, 75, 68});
        EXPECT_EQ(canvas.fills, std::vector<unsigned long>{0}) << name;
        EXPECT_GT(canvas.moves, 20) << name;
        EXPECT_EQ(canvas.lines, 2 * canvas.moves) << name << ": every vector sets its end pixel";
        EXPECT_TRUE(canvas.inside) << name;
        EXPECT_GE(canvas.colours, 1) << name;
    }

    CountingCanvas missing;
    PaintSlide("no_such_preview", missing, 0xFFFFFF, SlideRect{0, 0, 75, 68});
    EXPECT_EQ(missing.fills, std::vector<unsigned long>{0xFFFFFF}) << "only the background";
    EXPECT_EQ(missing.moves + missing.polygons, 0);

    path.pop_back();
}

}  // namespace
