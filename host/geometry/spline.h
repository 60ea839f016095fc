// B-spline and NURBS curves: evaluation into a polyline that follows the
// curve closely, for drawing-related geometry (extents, picks, lengths).
#pragma once

#include <vector>

#include "database/group.h"
#include "geometry/transform.h"

namespace torvel {

struct SplineData {
    int degree = 3;
    std::vector<double> knots;
    std::vector<double> weights;   // empty: all 1
    std::vector<Vec3> control;
    std::vector<Vec3> fit;
};

// A SPLINE entity's data: degree 71, knots 40, weights 41, control points
// 10, fit points 11.
SplineData SplineFromGroups(const GroupList &groups);

// Points along the curve, `perSpan` per knot span. When the definition is
// unusable (bad knot vector, no control points) the control polygon or, when
// there are no control points, the fit points stand in for the curve.
std::vector<Vec3> SplinePolyline(const SplineData &s, int perSpan);

}  // namespace torvel
