// The grid of edges behind polygon and fence selection: queries find every
// box that meets them whatever the boxes' shape, and the inside test answers
// as PointInPolygon does, along whichever ray it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/box_grid.h"

using namespace torvel;

namespace {

// A comb of `teeth` teeth 1000 tall across 0..1000, closed below.
std::vector<Vec2> Comb(int teeth) {
    // Alternates the bottom (y 5) and the tip (y 1000) across x 0..1000, then closes with two
    // corners at y -10. With 2 teeth, x runs 0, 333.3, 666.7, 1000, and most edges are tall, thin
    // boxes.
    std::vector<Vec2> p;
    for (int i = 0; i < 2 * teeth; ++i) p.emplace_back(1000.0 * i / (2 * teeth - 1), (i & 1) ? 1000.0 : 5.0);
    p.emplace_back(1000, -10);
    p.emplace_back(0, -10);
    return p;
}

// A star of `points` spikes round (500, 500).
std::vector<Vec2> Star(int points) {
    // 2*points vertices at angle steps of pi/points, alternating radius 450 (tips) and 150
    // (notches), so every edge is slanted.
    std::vector<Vec2> p;
    for (int i = 0; i < 2 * points; ++i) {
        double a = 3.14159265358979 * i / points, r = (i & 1) ? 150 : 450;
        p.emplace_back(500 + r * std::cos(a), 500 + r * std::sin(a));
    }
    return p;
}

// Stairs of `steps` steps: horizontal and vertical edges only.
std::vector<Vec2> Stairs(int steps) {
    // Each step adds a rise to the next level and a tread along it, then the outline returns
    // through (1000,0). Every edge is vertical or horizontal, so every box has zero width or zero
    // height.
    std::vector<Vec2> p{{0, 0}};
    for (int i = 0; i < steps; ++i) {
        p.emplace_back(1000.0 * i / steps, 1000.0 * (i + 1) / steps);
        p.emplace_back(1000.0 * (i + 1) / steps, 1000.0 * (i + 1) / steps);
    }
    p.emplace_back(1000, 0);
    return p;
}

// One box per edge; the modulo makes the last box the closing edge from the final vertex back to
// the first.
std::vector<BoxGrid::Box> EdgeBoxes(const std::vector<Vec2> &poly) {
    std::vector<BoxGrid::Box> boxes;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 &a = poly[i], &b = poly[(i + 1) % poly.size()];
        boxes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    return boxes;
}

// The intervals are closed, so boxes that only touch count as meeting; the zero-thickness stairs
// boxes depend on this.
bool Meets(const BoxGrid::Box &a, const BoxGrid::Box &b) {
    return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0;
}

struct Shape {
    const char *name;
    std::vector<Vec2> polygon;
};

std::vector<Shape> Shapes() {
    return {{"comb of 2000 teeth", Comb(2000)}, {"comb of 50 teeth", Comb(50)}, {"star", Star(300)},
            {"stairs", Stairs(400)}};
}

}  // namespace

// Compares every query with a brute-force scan on an offset lattice. Since got must equal want
// exactly, Query has to return indices in ascending order without duplicates.
TEST(BoxGrid, QueriesFindEveryBoxThatMeetsThem) {
    for (const Shape &shape : Shapes()) {
        std::vector<BoxGrid::Box> boxes = EdgeBoxes(shape.polygon);
        BoxGrid grid(boxes);
        std::vector<size_t> got;
        for (double x = -50.37; x < 1060; x += 71.3)
            for (double y = -40.11; y < 1060; y += 83.9) {
                const BoxGrid::Box q{x, y, x + 3.1, y + 2.2};
                grid.Query(q, &got);
                std::vector<size_t> want;
                for (size_t i = 0; i < boxes.size(); ++i)
                    if (Meets(boxes[i], q)) want.push_back(i);
                ASSERT_EQ(got, want) << shape.name << " at " << x << "," << y;
                using Ray = BoxGrid::Ray;
                // Each ray is written as a box with one infinite side and indexed by int(ray), so
                // the brute force relies on PlusX, MinusX, PlusY and MinusY being 0 to 3 in that
                // order.
                const BoxGrid::Box rays[] = {{x, y, HUGE_VAL, y}, {-HUGE_VAL, y, x, y}, {x, y, x, HUGE_VAL}, {x, -HUGE_VAL, x, y}};
                for (Ray ray : {Ray::PlusX, Ray::MinusX, Ray::PlusY, Ray::MinusY}) {
                    grid.QueryRay(x, y, ray, &got);
                    want.clear();
                    for (size_t i = 0; i < boxes.size(); ++i)
                        if (Meets(boxes[i], rays[int(ray)])) want.push_back(i);
                    ASSERT_EQ(got, want) << shape.name << " ray " << int(ray) << " from " << x << "," << y;
                }
            }
    }
}

// Checks PolygonTest::Inside against the plain PointInPolygon on a lattice whose odd offsets keep
// points off the edges.
TEST(BoxGrid, InsideAnswersAsPointInPolygonAwayFromTheEdges) {
    for (const Shape &shape : Shapes()) {
        PolygonTest test(shape.polygon);
        int in = 0, out = 0;
        // points off the shapes' round coordinates: none lies on an edge
        for (double x = -20.123; x < 1020; x += 7.77)
            for (double y = -20.456; y < 1020; y += 9.31) {
                const Vec2 p(x, y);
                const bool want = PointInPolygon(shape.polygon, p, 0);
                ASSERT_EQ(test.Inside(p, 0), want) << shape.name << " at " << x << "," << y;
                (want ? in : out)++;
            }
        // Both counts must exceed 100, so each shape was checked with many inside and many outside
        // answers.
        EXPECT_GT(in, 100) << shape.name;
        EXPECT_GT(out, 100) << shape.name;
    }
}
