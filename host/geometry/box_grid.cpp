#include "geometry/box_grid.h"

#include <algorithm>
#include <cmath>

namespace torvel {

namespace {

constexpr long kMaxSide = 2048;          // cells along an axis
constexpr long kMaxCellsPerBox = 256;    // a larger box goes to the wide list

bool Meets(const BoxGrid::Box &a, const BoxGrid::Box &b) {
    return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0;
}

}  // namespace

BoxGrid::BoxGrid(std::vector<Box> boxes) : boxes_(std::move(boxes)), seen_(boxes_.size(), 0) {
    bool any = false;
    double x1 = 0, y1 = 0;
    for (const Box &b : boxes_) {
        if (!(std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1))) continue;
        if (!any) {
            x0_ = b.x0, y0_ = b.y0, x1 = b.x1, y1 = b.y1;
            any = true;
        }
        x0_ = std::min(x0_, b.x0), y0_ = std::min(y0_, b.y0);
        x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
    long side = std::clamp(long(std::ceil(std::sqrt(double(boxes_.size())))), 1L, kMaxSide);
    nx_ = ny_ = any ? side : 1;
    dx_ = (x1 - x0_) / double(nx_);
    dy_ = (y1 - y0_) / double(ny_);
    if (!(dx_ > 0) || !std::isfinite(dx_)) dx_ = 1, nx_ = 1;
    if (!(dy_ > 0) || !std::isfinite(dy_)) dy_ = 1, ny_ = 1;
    cells_.resize(size_t(nx_ * ny_));
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const Box &b = boxes_[i];
        long cx0 = Column(b.x0), cx1 = Column(b.x1), cy0 = Row(b.y0), cy1 = Row(b.y1);
        bool finite = std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
        if (!finite || (cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCellsPerBox) {
            wide_.push_back(uint32_t(i));
            continue;
        }
        for (long y = cy0; y <= cy1; ++y)
            for (long x = cx0; x <= cx1; ++x) cells_[size_t(y * nx_ + x)].push_back(uint32_t(i));
    }
}

long BoxGrid::Column(double x) const {
    double c = std::floor((x - x0_) / dx_);
    if (!(c >= 0)) return 0;   // NaN too
    return c >= double(nx_) ? nx_ - 1 : long(c);
}

long BoxGrid::Row(double y) const {
    double c = std::floor((y - y0_) / dy_);
    if (!(c >= 0)) return 0;
    return c >= double(ny_) ? ny_ - 1 : long(c);
}

void BoxGrid::Collect(long cx0, long cy0, long cx1, long cy1, const Box &q, std::vector<size_t> *out) const {
    out->clear();
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    auto take = [&](uint32_t i) {
        if (seen_[i] == stamp_) return;
        seen_[i] = stamp_;
        if (Meets(boxes_[i], q)) out->push_back(i);
    };
    for (uint32_t i : wide_) take(i);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > long(boxes_.size())) {
        // a query over most of the grid: every box once is cheaper
        for (size_t i = 0; i < boxes_.size(); ++i) take(uint32_t(i));
    } else {
        for (long y = cy0; y <= cy1; ++y)
            for (long x = cx0; x <= cx1; ++x)
                for (uint32_t i : cells_[size_t(y * nx_ + x)]) take(i);
    }
    std::sort(out->begin(), out->end());
}

void BoxGrid::Query(const Box &q, std::vector<size_t> *out) const {
    Collect(Column(q.x0), Row(q.y0), Column(q.x1), Row(q.y1), q, out);
}

void BoxGrid::QueryRay(double x, double y, std::vector<size_t> *out) const {
    Box q{x, y, HUGE_VAL, y};
    Collect(Column(x), Row(y), nx_ - 1, Row(y), q, out);
}

bool CurveBox(const Curve2d &c, BoxGrid::Box *box) {
    Vec2 lo, hi;
    if (!c.Bounded() || !c.Box(&lo, &hi)) return false;
    *box = {lo.x, lo.y, hi.x, hi.y};
    return true;
}

namespace {

std::vector<BoxGrid::Box> EdgeBoxes(const std::vector<Vec2> &poly) {
    std::vector<BoxGrid::Box> boxes;
    size_t n = poly.size();
    boxes.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 &a = poly[i], &b = poly[(i + 1) % n];
        boxes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    return boxes;
}

}  // namespace

PolygonTest::PolygonTest(const std::vector<Vec2> &polygon) : points_(polygon), grid_(EdgeBoxes(polygon)) {}

bool PolygonTest::Inside(Vec2 p, double tol) const {
    size_t n = points_.size();
    if (n == 0) return false;
    if (tol > 0) {
        grid_.Query({p.x - tol, p.y - tol, p.x + tol, p.y + tol}, &near_);
        for (size_t i : near_)
            if (DistanceTo(Curve2d::Line(points_[i], points_[(i + 1) % n]), p) <= tol) return true;
    }
    if (n < 3) return false;
    // edge i runs from point i to point i+1; the crossing rule and its
    // arithmetic are those of PointInPolygon
    bool in = false;
    grid_.QueryRay(p.x, p.y, &near_);
    for (size_t i : near_) {
        const Vec2 &a = points_[(i + 1) % n], &b = points_[i];
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) in = !in;
        }
    }
    return in;
}

}  // namespace torvel
