// revcloud_command.h - the revision cloud: a closed polyline of arcs drawn
// along the cursor path by the host's polyline command.
#pragma once

#include <string>

// Arc length in drawing units and arc style ("Normal" or "Calligraphy"),
// kept while the library is loaded.
extern double CloudArcLength;
extern std::string CloudArcStyle;

// The included angle of every arc for a "dimscale" value, in degrees: 110
// times the scale (0 counts as 1), kept a valid arc angle.
double CloudIncludedAngle(double dimscale);

void RevcloudCommand();
