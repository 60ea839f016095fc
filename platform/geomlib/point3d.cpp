/*
 * Euclidean distance between two points over all three coordinates.
 */
#include "platform/geomlib/point3d.h"

#include <cmath>

double Point3d::DistanceTo(const Point3d &o) const {
    return std::sqrt((x - o.x) * (x - o.x) + (y - o.y) * (y - o.y) + (z - o.z) * (z - o.z));
}
