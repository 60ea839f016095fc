// The host's geometry services in one include.
#pragma once

#include "geometry/curve2d.h"
#include "geometry/extents.h"
#include "geometry/index.h"
#include "geometry/length.h"
#include "geometry/select.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "geometry/text.h"
#include "geometry/transform.h"
