// Plane curve intersections and distances: the helpers that selection uses
// and that cutting and extending commands build on.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/curve2d.h"

using namespace torvel;

namespace {

constexpr double kEps = 1e-9;
const double kPiD = std::acos(-1.0);

void ExpectPoint(const CurveHit &h, double x, double y, double eps = kEps) {
    EXPECT_NEAR(h.point.x, x, eps);
    EXPECT_NEAR(h.point.y, y, eps);
}

}  // namespace

TEST(GeometryCurves, SegmentsAndLines) {
    auto hits = Intersect(Curve2d::Line({0, 0}, {2, 2}), Curve2d::Line({0, 2}, {2, 0}));
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 1, 1);
    EXPECT_NEAR(hits[0].ta, 0.5, kEps);
    EXPECT_NEAR(hits[0].tb, 0.5, kEps);

    // short of each other; extending the first reaches the second
    Curve2d a = Curve2d::Line({0, 0}, {1, 0}), b = Curve2d::Line({2, -1}, {2, 1});
    EXPECT_TRUE(Intersect(a, b).empty());
    hits = Intersect(a, b, true, false);
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 2, 0);
    EXPECT_NEAR(hits[0].ta, 2, kEps);
    // extending the second does not help: a still ends at x = 1
    EXPECT_TRUE(Intersect(a, b, false, true).empty());

    // parallel, and collinear overlapping (the ends of the overlap)
    EXPECT_TRUE(Intersect(Curve2d::Line({0, 0}, {4, 0}), Curve2d::Line({0, 1}, {4, 1})).empty());
    hits = Intersect(Curve2d::Line({0, 0}, {4, 0}), Curve2d::Line({6, 0}, {2, 0}));
    ASSERT_EQ(hits.size(), 2u);
    ExpectPoint(hits[0], 2, 0);
    ExpectPoint(hits[1], 4, 0);
    // touching end to end
    hits = Intersect(Curve2d::Line({0, 0}, {1, 1}), Curve2d::Line({1, 1}, {2, 0}));
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 1, 1);

    // rays and construction lines
    Curve2d ray = Curve2d::RayFrom({0, 0}, {1, 0});
    EXPECT_EQ(Intersect(ray, Curve2d::Line({5, -1}, {5, 1})).size(), 1u);
    EXPECT_TRUE(Intersect(ray, Curve2d::Line({-5, -1}, {-5, 1})).empty());
    EXPECT_EQ(Intersect(Curve2d::XLineThrough({0, 0}, {1, 0}), Curve2d::Line({-5, -1}, {-5, 1})).size(), 1u);
}

TEST(GeometryCurves, SegmentsAgainstArcs) {
    Curve2d circle = Curve2d::Circle({0, 0}, 1);
    auto hits = Intersect(Curve2d::Line({-2, 0}, {2, 0}), circle);
    ASSERT_EQ(hits.size(), 2u);
    ExpectPoint(hits[0], -1, 0);
    ExpectPoint(hits[1], 1, 0);
    EXPECT_NEAR(hits[0].tb, kPiD, kEps);

    // the quarter arc 0..90 degrees keeps only (1,0)
    Curve2d quarter = Curve2d::ArcOf({0, 0}, 1, 0, kPiD / 2);
    hits = Intersect(Curve2d::Line({-2, 0}, {2, 0}), quarter);
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 1, 0);
    // extended, the arc is its whole circle
    EXPECT_EQ(Intersect(Curve2d::Line({-2, 0}, {2, 0}), quarter, false, true).size(), 2u);
    // the arc first: parameters swap places
    hits = Intersect(quarter, Curve2d::Line({0.5, -2}, {0.5, 2}));
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 0.5, std::sqrt(0.75));
    EXPECT_NEAR(hits[0].ta, kPiD / 3, kEps);
    EXPECT_NEAR(hits[0].tb, (std::sqrt(0.75) + 2) / 4, kEps);

    // a tangent line touches once
    hits = Intersect(Curve2d::Line({-2, 1}, {2, 1}), circle);
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 0, 1);

    // an arc crossing the zero angle: 300 to 60 degrees
    Curve2d wrap = Curve2d::ArcOf({0, 0}, 1, 300 * kPiD / 180, 60 * kPiD / 180);
    EXPECT_EQ(Intersect(Curve2d::Line({0.9, -2}, {0.9, 2}), wrap).size(), 2u);
    EXPECT_TRUE(Intersect(Curve2d::Line({-0.9, -2}, {-0.9, 2}), wrap).empty());
}

TEST(GeometryCurves, ArcsAndBulges) {
    auto hits = Intersect(Curve2d::Circle({0, 0}, 1), Curve2d::Circle({1, 0}, 1));
    ASSERT_EQ(hits.size(), 2u);
    for (const CurveHit &h : hits) {
        EXPECT_NEAR(h.point.x, 0.5, kEps);
        EXPECT_NEAR(std::fabs(h.point.y), std::sqrt(0.75), kEps);
    }
    // the upper halves only share the upper point
    hits = Intersect(Curve2d::ArcOf({0, 0}, 1, 0, kPiD), Curve2d::ArcOf({1, 0}, 1, 0, kPiD));
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 0.5, std::sqrt(0.75));
    // apart, nested, touching
    EXPECT_TRUE(Intersect(Curve2d::Circle({0, 0}, 1), Curve2d::Circle({5, 0}, 1)).empty());
    EXPECT_TRUE(Intersect(Curve2d::Circle({0, 0}, 3), Curve2d::Circle({0.5, 0}, 1)).empty());
    hits = Intersect(Curve2d::Circle({0, 0}, 1), Curve2d::Circle({2, 0}, 1));
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 1, 0);

    // bulge 1 from (0,0) to (2,0): the lower half circle around (1,0)
    bool reversed = true;
    Curve2d lower = Curve2d::Bulge({0, 0}, {2, 0}, 1, &reversed);
    EXPECT_FALSE(reversed);
    ASSERT_EQ(lower.kind, Curve2d::Arc);
    EXPECT_NEAR(lower.radius, 1, kEps);
    ExpectPoint({lower.Start(), 0, 0}, 0, 0);
    ExpectPoint({lower.End(), 0, 0}, 2, 0);
    hits = Intersect(Curve2d::Line({1, -2}, {1, 2}), lower);
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 1, -1);
    // a clockwise bulge keeps counter-clockwise orientation, running backwards
    Curve2d upper = Curve2d::Bulge({0, 0}, {2, 0}, -1, &reversed);
    EXPECT_TRUE(reversed);
    ExpectPoint({upper.Start(), 0, 0}, 2, 0);
    hits = Intersect(Curve2d::Line({1, -2}, {1, 2}), upper);
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 1, 1);
    // bulge tan(110/4 degrees): an included angle of 110 degrees
    Curve2d b110 = Curve2d::Bulge({0, 0}, {1, 0}, std::tan(110 * kPiD / 180 / 4));
    EXPECT_NEAR(b110.sweep, 110 * kPiD / 180, kEps);
    EXPECT_NEAR(b110.radius, 0.5 / std::sin(55 * kPiD / 180), kEps);
    // no bulge: a segment
    EXPECT_EQ(Curve2d::Bulge({0, 0}, {1, 0}, 0).kind, Curve2d::Segment);
    // two bulge arcs of neighbouring polylines
    hits = Intersect(Curve2d::Bulge({0, 0}, {2, 0}, 1), Curve2d::Bulge({1, 0}, {3, 0}, 1));
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0], 1.5, -std::sqrt(0.75));
}

TEST(GeometryCurves, Ellipses) {
    // x^2/4 + y^2 = 1
    Curve2d e = Curve2d::EllipseOf({0, 0}, {2, 0}, {0, 1}, 0, 2 * kPiD);
    EXPECT_TRUE(e.Closed());
    auto hits = Intersect(Curve2d::Line({-3, 0.5}, {3, 0.5}), e);
    ASSERT_EQ(hits.size(), 2u);
    ExpectPoint(hits[0], -std::sqrt(3.0), 0.5);
    ExpectPoint(hits[1], std::sqrt(3.0), 0.5);

    // against a circle of radius 1.5: x^2 = 5/3, y^2 = 7/12
    hits = Intersect(Curve2d::Circle({0, 0}, 1.5), e);
    ASSERT_EQ(hits.size(), 4u);
    for (const CurveHit &h : hits) {
        EXPECT_NEAR(std::fabs(h.point.x), std::sqrt(5.0 / 3), 1e-9);
        EXPECT_NEAR(std::fabs(h.point.y), std::sqrt(7.0 / 12), 1e-9);
    }
    // against itself turned a quarter: x^2 = y^2 = 4/5
    Curve2d turned = Curve2d::EllipseOf({0, 0}, {0, 2}, {-1, 0}, 0, 2 * kPiD);
    hits = Intersect(e, turned);
    ASSERT_EQ(hits.size(), 4u);
    for (const CurveHit &h : hits) {
        EXPECT_NEAR(std::fabs(h.point.x), std::sqrt(0.8), 1e-9);
        EXPECT_NEAR(std::fabs(h.point.y), std::sqrt(0.8), 1e-9);
    }
    // a unit circle touches it at (0, 1) and (0, -1)
    hits = Intersect(Curve2d::Circle({0, 0}, 1), e);
    ASSERT_EQ(hits.size(), 2u);
    for (const CurveHit &h : hits) {
        EXPECT_NEAR(h.point.x, 0, 1e-6);
        EXPECT_NEAR(std::fabs(h.point.y), 1, 1e-9);
    }
    // the upper half only
    Curve2d half = Curve2d::EllipseOf({0, 0}, {2, 0}, {0, 1}, 0, kPiD);
    EXPECT_EQ(Intersect(Curve2d::Line({-3, 0.5}, {3, 0.5}), half).size(), 2u);
    EXPECT_TRUE(Intersect(Curve2d::Line({-3, -0.5}, {3, -0.5}), half).empty());

    double t = 0;
    EXPECT_NEAR(DistanceTo(e, {0, 3}, &t), 2, 1e-9);
    EXPECT_NEAR(t, kPiD / 2, 1e-6);
    EXPECT_NEAR(e.Length(), 9.688448220547675, 1e-9);
    Vec2 lo, hi;
    ASSERT_TRUE(half.Box(&lo, &hi));
    EXPECT_NEAR(lo.x, -2, kEps);
    EXPECT_NEAR(lo.y, 0, kEps);
    EXPECT_NEAR(hi.y, 1, kEps);

    // an ellipse seen edge-on (its axes parallel) is still intersected
    Curve2d flat = Curve2d::EllipseOf({0, 0}, {2, 0}, {1, 0}, 0, 2 * kPiD);
    EXPECT_FALSE(Intersect(Curve2d::Line({1, -1}, {1, 1}), flat).empty());
}

TEST(GeometryCurves, DistancesAndContainment) {
    double t = 0;
    EXPECT_NEAR(DistanceTo(Curve2d::Line({0, 0}, {4, 0}), {2, 3}, &t), 3, kEps);
    EXPECT_NEAR(t, 0.5, kEps);
    EXPECT_NEAR(DistanceTo(Curve2d::Line({0, 0}, {4, 0}), {7, 4}), 5, kEps);
    Curve2d quarter = Curve2d::ArcOf({0, 0}, 2, 0, kPiD / 2);
    EXPECT_NEAR(DistanceTo(quarter, {3, 3}), std::sqrt(18.0) - 2, kEps);
    EXPECT_NEAR(DistanceTo(quarter, {0, -1}), std::sqrt(5.0), kEps);   // nearest is the end (2,0)
    EXPECT_NEAR(DistanceTo(quarter, {0, 0}), 2, kEps);

    std::vector<Vec2> u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
    EXPECT_TRUE(PointInPolygon(u, {1, 5}));
    EXPECT_FALSE(PointInPolygon(u, {5, 5}));
    EXPECT_TRUE(PointInPolygon(u, {5, 3}, 1e-9));  // with tolerance: in
    EXPECT_FALSE(PointInPolygon({}, {0, 0}, 1));
}
