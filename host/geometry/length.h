// Lengths of curves.
#pragma once

#include "database/database.h"

namespace torvel {

// Length of a LINE, ARC, CIRCLE, ELLIPSE (numerical), LWPOLYLINE and 2D or
// 3D POLYLINE (bulge arcs exact, closing segment included when closed) or
// SPLINE (along a fine approximation). False for anything else (meshes,
// rays, texts ...).
bool CurveLength(const Database &db, ObjectId id, double *length);

}  // namespace torvel
