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

// The median of the sizes above zero, or 0 when there is none.
double MedianAboveZero(std::vector<double> sizes) {
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](double v) { return !(v > 0); }), sizes.end());
    if (sizes.empty()) return 0;
    auto mid = sizes.begin() + long(sizes.size() / 2);
    std::nth_element(sizes.begin(), mid, sizes.end());
    return *mid;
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
    // About as many cells as boxes, shaped like a typical box, so that a box
    // falls in few cells whatever its shape: the tall thin teeth of a comb
    // get tall thin cells, not a column of square ones each.
    double cells = std::max(1.0, double(boxes_.size()));
    double across = std::ceil(std::sqrt(cells)), up = across;
    std::vector<double> widths, heights;
    widths.reserve(boxes_.size());
    heights.reserve(boxes_.size());
    for (const Box &b : boxes_) {
        widths.push_back(b.x1 - b.x0);
        heights.push_back(b.y1 - b.y0);
    }
    double w = MedianAboveZero(std::move(widths)), h = MedianAboveZero(std::move(heights));
    if (any && w > 0 && h > 0 && x1 > x0_ && y1 > y0_) {
        across = std::max(1.0, (x1 - x0_) / w);
        up = std::max(1.0, (y1 - y0_) / h);
        double scale = std::sqrt(cells / (across * up));
        if (scale < 1) {
            // fewer, larger cells: the shape stays while neither side ends below one cell
            if (across * scale < 1) across = 1, up = std::max(1.0, cells);
            else if (up * scale < 1) up = 1, across = std::max(1.0, cells);
            else across *= scale, up *= scale;
        }
        across = std::ceil(across), up = std::ceil(up);
    }
    nx_ = any ? long(std::min(across, double(kMaxSide))) : 1;
    ny_ = any ? long(std::min(up, double(kMaxSide))) : 1;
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
    rowSums_.assign(size_t(ny_ * (nx_ + 1)), 0);
    columnSums_.assign(size_t(nx_ * (ny_ + 1)), 0);
    for (long y = 0; y < ny_; ++y)
        for (long x = 0; x < nx_; ++x) {
            uint32_t n = uint32_t(cells_[size_t(y * nx_ + x)].size());
            rowSums_[size_t(y * (nx_ + 1) + x + 1)] = rowSums_[size_t(y * (nx_ + 1) + x)] + n;
            columnSums_[size_t(x * (ny_ + 1) + y + 1)] = columnSums_[size_t(x * (ny_ + 1) + y)] + n;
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

BoxGrid::Ray BoxGrid::CheapestRay(double x, double y) const {
    const long cx = Column(x), cy = Row(y);
    const uint32_t *row = &rowSums_[size_t(cy * (nx_ + 1))], *column = &columnSums_[size_t(cx * (ny_ + 1))];
    const uint32_t cost[4] = {row[nx_] - row[cx], row[cx + 1], column[ny_] - column[cy], column[cy + 1]};
    return Ray(std::min_element(cost, cost + 4) - cost);
}

void BoxGrid::QueryRay(double x, double y, Ray ray, std::vector<size_t> *out) const {
    const long cx = Column(x), cy = Row(y);
    switch (ray) {
    case Ray::PlusX: Collect(cx, cy, nx_ - 1, cy, {x, y, HUGE_VAL, y}, out); break;
    case Ray::MinusX: Collect(0, cy, cx, cy, {-HUGE_VAL, y, x, y}, out); break;
    case Ray::PlusY: Collect(cx, cy, cx, ny_ - 1, {x, y, x, HUGE_VAL}, out); break;
    case Ray::MinusY: Collect(cx, 0, cx, cy, {x, -HUGE_VAL, x, y}, out); break;
    }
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
    // edge i runs from point i to point i+1. Towards +X the crossing rule
    // and its arithmetic are those of PointInPolygon; the other rays are the
    // same rule turned, and they give the same answer away from the edges
    // (nearer than `tol` the answer is given above). The ray that passes the
    // fewest edges is taken: across the teeth of a comb that is thousands
    // fewer.
    const BoxGrid::Ray ray = grid_.CheapestRay(p.x, p.y);
    const bool alongX = ray == BoxGrid::Ray::PlusX || ray == BoxGrid::Ray::MinusX;
    const bool forward = ray == BoxGrid::Ray::PlusX || ray == BoxGrid::Ray::PlusY;
    // in the ray's frame: u along it, v across it
    const double pu = alongX ? p.x : p.y, pv = alongX ? p.y : p.x;
    bool in = false;
    grid_.QueryRay(p.x, p.y, ray, &near_);
    for (size_t i : near_) {
        const Vec2 &a = points_[(i + 1) % n], &b = points_[i];
        const double au = alongX ? a.x : a.y, av = alongX ? a.y : a.x;
        const double bu = alongX ? b.x : b.y, bv = alongX ? b.y : b.x;
        if ((av > pv) != (bv > pv)) {
            double u = au + (pv - av) * (bu - au) / (bv - av);
            if (forward ? pu < u : u < pu) in = !in;
        }
    }
    return in;
}

}  // namespace torvel
