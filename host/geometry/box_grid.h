// A uniform grid over a fixed set of plan boxes (the edges of a selection
// polygon or fence, the cutting edges of a trim), so that a test against
// "every edge" looks only at the edges near the place in question: the cost
// of a query follows what lies near it, not the number of edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/curve2d.h"

namespace torvel {

class BoxGrid {
public:
    struct Box {
        double x0, y0, x1, y1;
    };
    explicit BoxGrid(std::vector<Box> boxes);

    // Indexes of the boxes that meet `q`, each once, in increasing order.
    void Query(const Box &q, std::vector<size_t> *out) const;
    // The four rays of a crossing-number test, and the one from (x, y) that
    // passes the fewest boxes' cells.
    enum class Ray { PlusX, MinusX, PlusY, MinusY };
    Ray CheapestRay(double x, double y) const;
    // Indexes of the boxes that meet the ray from (x, y), each once, in
    // increasing order.
    void QueryRay(double x, double y, Ray ray, std::vector<size_t> *out) const;
    size_t Size() const { return boxes_.size(); }

private:
    void Collect(long cx0, long cy0, long cx1, long cy1, const Box &q, std::vector<size_t> *out) const;
    long Column(double x) const;
    long Row(double y) const;

    std::vector<Box> boxes_;
    std::vector<uint32_t> wide_;           // boxes over too many cells: always looked at
    std::vector<std::vector<uint32_t>> cells_;
    // boxes listed in the cells of a row before each column, and of a column
    // below each row: what a ray costs
    std::vector<uint32_t> rowSums_, columnSums_;
    long nx_ = 0, ny_ = 0;
    double x0_ = 0, y0_ = 0, dx_ = 1, dy_ = 1;
    mutable std::vector<uint32_t> seen_;   // query stamps, one per box
    mutable uint32_t stamp_ = 0;
};

// The plan box of a bounded curve (false for rays and construction lines).
bool CurveBox(const Curve2d &c, BoxGrid::Box *box);

// Points inside a polygon as PointInPolygon decides, with the polygon's
// edges in a grid: for polygons of many points tested many times.
class PolygonTest {
public:
    explicit PolygonTest(const std::vector<Vec2> &polygon);
    bool Inside(Vec2 p, double tol) const;
    const BoxGrid &Edges() const { return grid_; }

private:
    std::vector<Vec2> points_;
    BoxGrid grid_;
    mutable std::vector<size_t> near_;
};

}  // namespace torvel
