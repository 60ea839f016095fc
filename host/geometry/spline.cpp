/*
 * Reads a SPLINE entity's groups into SplineData and samples the curve into a polyline.
 * SplinePolyline first checks the definition with Usable. A usable curve is walked span by span,
 * and Evaluate computes each sample with de Boor's scheme on weighted points. An unusable one is
 * replaced by its control points or, failing those, its fit points. kMaxSamples caps the output in
 * both paths.
 */
#include "geometry/spline.h"

#include <algorithm>
#include <cmath>

namespace torvel {

namespace {

constexpr size_t kMaxSamples = 20000;

// Accepts only curves Evaluate can handle: degree 1 to 25, at least degree+1 control points,
// exactly n+p+1 finite non-decreasing knots, a non-empty range knots[p] < knots[n], and either no
// weights or one finite positive weight per control point.
bool Usable(const SplineData &s) {
    size_t n = s.control.size();
    int p = s.degree;
    if (p < 1 || p > 25 || n < size_t(p) + 1) return false;
    if (s.knots.size() != n + size_t(p) + 1) return false;
    for (size_t i = 0; i < s.knots.size(); ++i) {
        if (!std::isfinite(s.knots[i])) return false;
        if (i && s.knots[i] < s.knots[i - 1]) return false;
    }
    if (!(s.knots[size_t(p)] < s.knots[n])) return false;
    if (!s.weights.empty()) {
        if (s.weights.size() != n) return false;
        for (double w : s.weights)
            if (!std::isfinite(w) || !(w > 0)) return false;
    }
    return true;
}

// de Boor's algorithm in homogeneous coordinates, for u in span k.
Vec3 Evaluate(const SplineData &s, size_t k, double u) {
    int p = s.degree;
    struct H {
        double x, y, z, w;
    };
    std::vector<H> d(size_t(p) + 1);
    for (int j = 0; j <= p; ++j) {
        // Span k uses control points k-p..k. SplinePolyline only passes k in [p, n), so i stays
        // within 0..n-1.
        size_t i = k - size_t(p) + size_t(j);
        double w = s.weights.empty() ? 1 : s.weights[i];
        const Vec3 &c = s.control[i];
        d[size_t(j)] = {c.x * w, c.y * w, c.z * w, w};
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            size_t i = k - size_t(p) + size_t(j);
            double den = s.knots[i + size_t(p - r) + 1] - s.knots[i];
            // Repeated knots give den 0, and a = 0 then keeps the left point instead of dividing
            // by zero.
            double a = den > 0 ? (u - s.knots[i]) / den : 0;
            H &dj = d[size_t(j)];
            const H &dm = d[size_t(j) - 1];
            dj = {(1 - a) * dm.x + a * dj.x, (1 - a) * dm.y + a * dj.y, (1 - a) * dm.z + a * dj.z,
                  (1 - a) * dm.w + a * dj.w};
        }
    const H &r = d[size_t(p)];
    // Dividing by the accumulated weight gives rational coordinates. With all weights 1, every
    // blend is an affine mix of 1s, so w stays 1.
    double w = r.w != 0 ? r.w : 1;
    return {r.x / w, r.y / w, r.z / w};
}

}  // namespace

SplineData SplineFromGroups(const GroupList &g) {
    SplineData s;
    s.degree = int(GroupInt(g, 71, 3));
    for (const Group &x : g) {
        if (x.code == 40 && x.kind == ValueKind::Real) s.knots.push_back(x.real);
        else if (x.code == 41 && x.kind == ValueKind::Real) s.weights.push_back(x.real);
        else if (x.code == 10 && x.kind == ValueKind::Point) s.control.push_back(Vec3(x.point));
        else if (x.code == 11 && x.kind == ValueKind::Point) s.fit.push_back(Vec3(x.point));
    }
    return s;
}

std::vector<Vec3> SplinePolyline(const SplineData &s, int perSpan) {
    std::vector<Vec3> out;
    if (!Usable(s)) {
        const std::vector<Vec3> &pts = s.control.empty() ? s.fit : s.control;
        out.assign(pts.begin(), pts.begin() + long(std::min(pts.size(), kMaxSamples)));
        return out;
    }
    size_t n = s.control.size(), p = size_t(s.degree);
    size_t spans = 0;
    for (size_t k = p; k < n; ++k)
        if (s.knots[k] < s.knots[k + 1]) ++spans;
    // A degree 1 span is straight, so its end point alone is enough.
    size_t per = s.degree == 1 ? 1 : size_t(std::max(1, perSpan));
    // Keeps spans*per within kMaxSamples. For example, 100 spans with perSpan 500 give per =
    // min(500, 200) = 200.
    per = std::max<size_t>(1, std::min(per, kMaxSamples / std::max<size_t>(spans, 1)));
    for (size_t k = p; k < n; ++k) {
        double a = s.knots[k], b = s.knots[k + 1];
        if (!(a < b)) continue;
        // Only the first span emits its start (j = 0), because each later span starts where the
        // previous one ended. With per 2 over [0,1] and [1,2], u runs 0, 0.5, 1, 1.5, 2.
        for (size_t j = out.empty() ? 0 : 1; j <= per; ++j) out.push_back(Evaluate(s, k, a + (b - a) * double(j) / double(per)));
    }
    return out;
}

}  // namespace torvel
