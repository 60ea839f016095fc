// Text forms of distances and angles (sds_rtos, sds_distof, sds_angtos,
// sds_angtof and the prompts that read numbers). The caller resolves the
// "current setting" value -1 of units and precision (LUNITS, LUPREC, AUNITS,
// AUPREC) before calling. Numbers use '.' whatever the C locale says.
#pragma once

#include <string>

namespace torvel {

// Linear units.
constexpr int kUnitsScientific = 1;     // 1.5500E+01
constexpr int kUnitsDecimal = 2;        // 15.5000
constexpr int kUnitsEngineering = 3;    // 1'-3.5000"   (feet and decimal inches)
constexpr int kUnitsArchitectural = 4;  // 1'-3 1/2"    (feet and fractional inches)
constexpr int kUnitsFractional = 5;     // 15 1/2

// Angular units.
constexpr int kAngleDegrees = 0;   // 45.0000
constexpr int kAngleDms = 1;       // 45d30'0"
constexpr int kAngleGrads = 2;     // 50.0000g
constexpr int kAngleRadians = 3;   // 0.7854r
constexpr int kAngleSurveyor = 4;  // N 45d0'0" E

// The text without the blanks (spaces, tabs, carriage returns) around it.
std::string Trim(const std::string &s);

bool IsDistanceUnits(int units);  // 1 to 5
bool IsAngleUnits(int units);     // 0 to 4

// The value as the host prints it. The precision is the number of decimals
// (0 to 16) for units 1 to 3 and 2 to the power of it is the largest
// denominator (0 to 8, 1/256) for units 4 and 5; values outside are clamped.
// Decimals keep their trailing zeros; halves round away from zero; a value
// that rounds to zero has no minus sign. Feet and inches are always both
// shown ("0'-6\"", "1'-0\""); a fraction alone is shown without a whole
// number ("1/2", "0'-0 1/2\""). Units outside 1 to 5 print as decimal.
std::string FormatDistance(double value, int units, int precision);

// Reads a distance. Blanks around the text are ignored; a leading + or - is
// allowed. Every mode reads plain numbers (12, 1.5, .5, 1.5E+01); fractional
// units also read "15 1/2", "15-1/2" and "1/2"; engineering and
// architectural units also read feet and inches: 1', 1'-3", 1'3", 1'-3 1/2",
// 1'3-1/2", 1'-3.5", 3", 3 1/2", 1.5' (the inch mark may be left out after
// feet). Anything else, an infinite result, or a zero denominator: false,
// with `value` untouched.
bool ParseDistance(const std::string &text, int units, double *value);

// The angle as the host prints it; it is first brought into [0, 2pi).
// Precision: decimals for units 0, 2 and 3 (0 to 16); for units 1 and 4,
// 0 gives degrees, 1-2 degrees and minutes, 3-4 degrees, minutes and seconds,
// 5-8 seconds with 1 to 4 decimals. Surveyor bearings: "N 45d0'0\" E", and
// the four axis directions "E", "N", "W", "S". Units outside 0 to 4 print as
// degrees.
std::string FormatAngle(double radians, int units, int precision);

// Reads an angle into radians, brought into [0, 2pi). Every mode reads a
// plain number in its own unit (degrees for 0, 1 and 4), and numbers marked
// with a unit: 45d30'15.5" (or 45d, 45d30', 45.5d), 50g, 0.7854r. Surveyor
// units also read bearings: "N 45d E", "n45d30'e", "S 10 W", and "N", "E",
// "S", "W" alone. Anything else: false, with `radians` untouched.
bool ParseAngle(const std::string &text, int units, double *radians);

}  // namespace torvel
