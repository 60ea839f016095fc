// Angles in object lists. Files and the database keep the angle groups
// (50-58) in degrees; the API hands them to the plug-in in radians and takes
// them back in radians, as a host's entity lists carry them.
#pragma once

#include <string_view>

#include "database/group.h"

namespace torvel {

// Whether group `code` of an object of this type (upper case) is an angle kept
// in degrees. MTEXT's 50 (rotation or column heights) and LTYPE's 50 (the
// turn of an embedded shape or text) are radians in the file already.
bool IsDegreeAngleGroup(std::string_view type, int code);

// Degrees to radians and back. RadiansToDegrees(DegreesToRadians(d)) gives d
// again exactly for every angle the API handed out; for other values it
// gives the shortest decimal that converts to the same radians.
double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);

// The angle groups of an object's groups, in place. `type` is the object's
// type; groups after an extended-data marker (-3) are never angles.
void AnglesToRadians(std::string_view type, GroupList *groups);
void AnglesToDegrees(std::string_view type, GroupList *groups);

// Whether two angles in degrees are the same in radians.
bool SameRadians(double a, double b);

}  // namespace torvel
