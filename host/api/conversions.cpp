/*
 * Converts distances and angles between doubles and the text of the host's unit modes.
 * FormatDistance and FormatAngle clamp the precision, dispatch on the mode and build the text with
 * Fixed, Decimal, Fraction and Dms. ParseDistance and ParseAngle trim the text, take an optional
 * sign and scan with a Cursor whose position is saved and restored wherever an attempt may fail.
 * Parsing succeeds only when the whole trimmed text is used and the result is finite; parsed
 * angles are normalized to 0..2π.
 */
#include "api/conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace torvel {

namespace {

constexpr double kPi = 3.14159265358979323846;

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// ---------------------------------------------------------------- output

std::string Fixed(double v, int decimals) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

// Whole number printed without decimals (v is integral or huge).
std::string Whole(double v) { return Fixed(std::floor(v), 0); }

// `value` rounded to `decimals`, halves away from zero, as text with
// trailing zeros. A result of zero carries no minus sign.
std::string Decimal(double value, int decimals) {
    // Infinities and NaN print through to_chars as they are.
    if (!std::isfinite(value)) return Fixed(value, 0);
    double scale = std::pow(10.0, decimals);
    double scaled = std::fabs(value) * scale;
    // A scaled magnitude of 1e15 or more is printed with to_chars' own fixed rounding.
    if (scaled >= 1e15) return Fixed(value, decimals);
    double r = std::round(scaled);
    // 1.25 at one decimal scales to 12.5 and rounds to 13, giving 1.3; -0.004 at two decimals
    // rounds to 0 and gives 0.00 with no sign.
    if (r == 0) return Fixed(0.0, decimals);
    return (value < 0 ? "-" : "") + Fixed(r / scale, decimals);
}

std::string Scientific(double value, int decimals) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, decimals);
    if (r.ec != std::errc()) return "0";
    std::string s(buf, r.ptr);
    std::size_t e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    // A mantissa with no nonzero digit before the E, such as a rounded -0.00E+00, loses its minus
    // sign.
    if (s[0] == '-' && s.find_first_of("123456789") > std::min(e, s.size())) s.erase(0, 1);
    return s;
}

std::string Fraction(double numerator, double denominator) {
    // Halves both while the numerator is even: 8/16 becomes 4/8, then 2/4, then 1/2.
    while (denominator > 1 && std::fmod(numerator, 2.0) == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    return Whole(numerator) + "/" + Whole(denominator);
}

std::string Engineering(double value, int decimals) {
    double a = std::fabs(value), scale = std::pow(10.0, decimals);
    double feet, inches;
    bool zero;
    // 26.5 at two decimals: n is 2650, feet 2 and inches 2.5, giving 2'-2.50"; a value that rounds
    // to n 0 prints without a minus.
    if (a * scale < 1e15) {
        double n = std::round(a * scale);
        feet = std::floor(n / (12 * scale));
        inches = (n - feet * 12 * scale) / scale;
        zero = n == 0;
    } else {
        feet = std::floor(a / 12);
        inches = a - feet * 12;
        zero = false;
    }
    std::string sign = (value < 0 && !zero) ? "-" : "";
    return sign + Whole(feet) + "'-" + Fixed(inches, decimals) + "\"";
}

// Splits |value| into whole units and a remainder in 1/denominator steps.
void SplitFraction(double a, double denominator, double *whole, double *numerator) {
    double n = a * denominator;
    // Written as a negated test, so NaN also takes this branch.
    if (!(n < 9007199254740992.0)) {  // no fraction is left at this size
        *whole = std::floor(a);
        *numerator = 0;
        return;
    }
    n = std::round(n);
    *whole = std::floor(n / denominator);
    *numerator = n - *whole * denominator;
}

std::string Architectural(double value, int precision) {
    double denominator = std::pow(2.0, precision), inches, numerator;
    SplitFraction(std::fabs(value), denominator, &inches, &numerator);
    double feet = std::floor(inches / 12);
    inches -= feet * 12;
    // 26.5 at precision 4 splits into 26 inches and numerator 8 of 16; that gives feet 2 and
    // inches 2, and 8/16 reduces, so the text is 2'-2 1/2".
    bool zero = feet == 0 && inches == 0 && numerator == 0;
    std::string s = (value < 0 && !zero) ? "-" : "";
    s += Whole(feet) + "'-" + Whole(inches);
    if (numerator != 0) s += " " + Fraction(numerator, denominator);
    return s + "\"";
}

std::string FractionalUnits(double value, int precision) {
    double denominator = std::pow(2.0, precision), whole, numerator;
    SplitFraction(std::fabs(value), denominator, &whole, &numerator);
    std::string s = (value < 0 && (whole != 0 || numerator != 0)) ? "-" : "";
    // The whole part is shown when it is nonzero or when there is no fraction: at precision 4, 0.5
    // gives 1/2, 0 gives 0 and 1.5 gives 1 1/2.
    if (whole != 0 || numerator == 0) s += Whole(whole);
    if (numerator != 0) s += (whole != 0 ? " " : "") + Fraction(numerator, denominator);
    return s;
}

// ---------------------------------------------------------------- input

struct Cursor {
    const std::string &s;
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= s.size(); }
    char Peek() const { return AtEnd() ? '\0' : s[pos]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos;
        return true;
    }
    bool TakeNoCase(char upper) {
        char c = Peek();
        // Expects an upper-case letter and also accepts its lower-case form.
        if (c != upper && c != upper - 'A' + 'a') return false;
        ++pos;
        return true;
    }
    void SkipBlanks() {
        while (Peek() == ' ' || Peek() == '\t') ++pos;
    }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Unsigned number: 12, 1.5, .5, 12., 1.5E+01. `integral` tells whether it
// was digits only.
bool ScanNumber(Cursor &c, double *out, bool *integral = nullptr) {
    std::size_t start = c.pos, p = c.pos;
    const std::string &s = c.s;
    std::size_t digits = 0;
    while (p < s.size() && IsDigit(s[p])) ++p, ++digits;
    bool whole = true;
    if (p < s.size() && s[p] == '.') {
        whole = false;
        ++p;
        while (p < s.size() && IsDigit(s[p])) ++p, ++digits;
    }
    // At least one digit is needed before or after the point, so "." alone fails while ".5" and
    // "12." pass.
    if (digits == 0) return false;
    // An exponent is taken only if digits follow its optional sign; in "12e" or "12e+" scanning
    // stops before the e.
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
        if (q < s.size() && IsDigit(s[q])) {
            while (q < s.size() && IsDigit(s[q])) ++q;
            p = q;
            whole = false;
        }
    }
    double v = 0;
    auto r = std::from_chars(s.data() + start, s.data() + p, v, std::chars_format::general);
    // On any failure, including an out-of-range or infinite value, the cursor stays where it was.
    if (r.ec != std::errc() || r.ptr != s.data() + p || !std::isfinite(v)) return false;
    c.pos = p;
    *out = v;
    if (integral) *integral = whole;
    return true;
}

// Digits only, then '/', then digits: a fraction whose numerator is already
// read as `numerator`.
bool ScanDenominator(Cursor &c, double numerator, double *out) {
    if (!c.Take('/')) return false;
    double d = 0;
    bool integral = false;
    // The denominator must be digits only and nonzero: 1/2 passes, while 1/2.5 and 1/0 fail.
    if (!ScanNumber(c, &d, &integral) || !integral || d == 0) return false;
    *out = numerator / d;
    return true;
}

// 3, 3.5, 1/2, 3 1/2, 3-1/2. Fractions only when `fractions`.
bool ScanInches(Cursor &c, bool fractions, double *out) {
    double v = 0;
    bool integral = false;
    if (!ScanNumber(c, &v, &integral)) return false;
    if (!fractions || !integral) {
        *out = v;
        return true;
    }
    // "3/4" is a lone fraction, so the numerator just read is divided directly.
    if (c.Peek() == '/') return ScanDenominator(c, v, out);
    std::size_t save = c.pos;
    // A dash or at least one blank must separate the whole part from its fraction: "3 1/2" and
    // "3-1/2" give 3.5, while "3 x" rewinds to just after the 3 and gives 3.
    if (!c.Take('-')) c.SkipBlanks();
    double num = 0, frac = 0;
    bool numIntegral = false;
    if (c.pos != save && ScanNumber(c, &num, &numIntegral) && numIntegral && ScanDenominator(c, num, &frac)) {
        *out = v + frac;
        return true;
    }
    c.pos = save;
    *out = v;
    return true;
}

// ---------------------------------------------------------------- angles

double Normalize(double r) {
    r = std::fmod(r, 2 * kPi);
    if (r < 0) r += 2 * kPi;
    // fmod keeps the sign, so negatives are shifted up; a tiny negative can round to exactly 2π
    // when shifted, and that is mapped to 0.
    if (r >= 2 * kPi) r = 0;
    return r;
}

// Steps of a degree shown by a degrees-minutes-seconds precision.
double DmsUnitsPerDegree(int precision) {
    if (precision == 0) return 1;
    if (precision <= 2) return 60;
    if (precision <= 4) return 3600;
    // Precision 0 counts whole degrees, 1-2 minutes and 3-4 seconds; each further place adds a
    // tenth of a second, so precision 6 gives 360000 steps a degree.
    return 3600 * std::pow(10.0, precision - 4);
}

// `n` steps of 1/DmsUnitsPerDegree(precision) degree as text.
std::string Dms(double n, int precision) {
    double perDegree = DmsUnitsPerDegree(precision);
    // At precision 4, 163800 steps are 45 degrees with 1800 left, which is 30 minutes and 0
    // seconds: 45d30'0".
    double degrees = std::floor(n / perDegree);
    double rest = n - degrees * perDegree;
    std::string s = Whole(degrees) + "d";
    if (precision == 0) return s;
    if (precision <= 2) return s + Whole(rest) + "'";
    double perMinute = perDegree / 60;
    double minutes = std::floor(rest / perMinute);
    double seconds = (rest - minutes * perMinute) / (perMinute / 60);
    return s + Whole(minutes) + "'" + Fixed(seconds, precision > 4 ? precision - 4 : 0) + "\"";
}

std::string DecimalAngle(double value, double full, int decimals, const char *suffix) {
    double scale = std::pow(10.0, decimals);
    double r = std::round(value * scale) / scale;
    // A value that rounds up to the full turn wraps: 359.9996 at three decimals prints 0.000.
    // Radians use a full turn of 1e300, so they never wrap.
    if (r >= full) r -= full;
    return Fixed(r, decimals) + suffix;
}

std::string Surveyor(double degrees, int precision) {
    double u = DmsUnitsPerDegree(precision);
    // Bearings count from north or south toward east or west: 30 degrees at precision 0 gives N
    // 60d E, 120 gives N 30d W, and exact axes print as a single letter.
    double n = std::round(degrees * u), quarter = 90 * u;
    if (n >= 4 * quarter) n -= 4 * quarter;
    if (n == 0) return "E";
    if (n == quarter) return "N";
    if (n == 2 * quarter) return "W";
    if (n == 3 * quarter) return "S";
    if (n < quarter) return "N " + Dms(quarter - n, precision) + " E";
    if (n < 2 * quarter) return "N " + Dms(n - quarter, precision) + " W";
    if (n < 3 * quarter) return "S " + Dms(3 * quarter - n, precision) + " W";
    return "S " + Dms(n - 3 * quarter, precision) + " E";
}

// An unsigned angle body in degrees-minutes-seconds or with a unit mark, or
// a plain number in the mode's unit. Result in radians.
bool ScanAngleBody(Cursor &c, int units, double *radians) {
    double v = 0;
    if (!ScanNumber(c, &v)) return false;
    // For 45d30'15", the 30 is added as 30/60 and the 15 as 15/3600; a minutes or seconds part
    // without its mark is rewound and left unread.
    if (c.TakeNoCase('D')) {
        double degrees = v, m = 0, sec = 0;
        std::size_t save = c.pos;
        if (ScanNumber(c, &m) && c.Take('\'')) {
            degrees += m / 60;
            save = c.pos;
            if (ScanNumber(c, &sec) && c.Take('"'))
                degrees += sec / 3600;
            else
                c.pos = save;
        } else {
            c.pos = save;
        }
        *radians = degrees * kPi / 180;
        return true;
    }
    if (c.TakeNoCase('G')) {
        *radians = v * kPi / 200;
        return true;
    }
    if (c.TakeNoCase('R')) {
        *radians = v;
        return true;
    }
    // Without a mark the number is in the mode's unit; every mode other than grads and radians
    // reads it as degrees.
    if (units == kAngleGrads)
        *radians = v * kPi / 200;
    else if (units == kAngleRadians)
        *radians = v;
    else
        *radians = v * kPi / 180;
    return true;
}

bool ScanBearing(Cursor &c, double *radians) {
    auto axis = [&](double degrees) {
        *radians = degrees * kPi / 180;
        return c.AtEnd();
    };
    if (c.TakeNoCase('E')) return axis(0);
    if (c.TakeNoCase('W')) return axis(180);
    bool north = c.TakeNoCase('N');
    if (!north && !c.TakeNoCase('S')) return false;
    c.SkipBlanks();
    if (c.AtEnd()) return axis(north ? 90 : 270);
    double b = 0;
    // The deviation from the meridian may not exceed 90 degrees, with a small tolerance for
    // rounding.
    if (!ScanAngleBody(c, kAngleDegrees, &b) || b > kPi / 2 + 1e-12) return false;
    c.SkipBlanks();
    bool east = c.TakeNoCase('E');
    if (!east && !c.TakeNoCase('W')) return false;
    if (!c.AtEnd()) return false;
    double base = north ? kPi / 2 : 3 * kPi / 2;
    *radians = (north == east) ? base - b : base + b;
    return true;
}

}  // namespace

std::string Trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

bool IsDistanceUnits(int units) { return units >= 1 && units <= 5; }
bool IsAngleUnits(int units) { return units >= 0 && units <= 4; }

std::string FormatDistance(double value, int units, int precision) {
    if (!std::isfinite(value)) return Fixed(value, 0);
    // Precision is clamped per mode: up to 16 decimals, or up to 8 for the power-of-two
    // denominators of the fractional modes (1/256 at most). Any other units value is formatted as
    // decimal.
    switch (units) {
    case kUnitsScientific: return Scientific(value, Clamp(precision, 0, 16));
    case kUnitsEngineering: return Engineering(value, Clamp(precision, 0, 16));
    case kUnitsArchitectural: return Architectural(value, Clamp(precision, 0, 8));
    case kUnitsFractional: return FractionalUnits(value, Clamp(precision, 0, 8));
    default: return Decimal(value, Clamp(precision, 0, 16));
    }
}

bool ParseDistance(const std::string &text, int units, double *value) {
    if (!IsDistanceUnits(units)) return false;
    std::string t = Trim(text);
    Cursor c{t};
    bool negative = c.Take('-');
    if (!negative) c.Take('+');
    double result = 0;
    if (units == kUnitsScientific || units == kUnitsDecimal) {
        if (!ScanNumber(c, &result)) return false;
    } else if (units == kUnitsFractional) {
        if (!ScanInches(c, true, &result)) return false;
    } else {
        double first = 0;
        if (!ScanInches(c, true, &first)) return false;
        std::size_t afterFirst = c.pos;
        if (c.Take('\'')) {
            // Feet are a plain number, not "3 1/2'".
            Cursor feet{t, (negative || t[0] == '+') ? std::size_t{1} : std::size_t{0}};
            double plain = 0;
            // The feet are rescanned from after the sign as a plain number that must end where the
            // first scan ended, so "3 1/2'" and "1/2'" fail.
            if (!ScanNumber(feet, &plain) || feet.pos != afterFirst) return false;
            result = plain * 12;
            bool dash = c.Take('-');
            if (!dash) c.SkipBlanks();
            // 2'-2 1/2" gives 24 + 2.5 = 26.5; 2' alone gives 24, and 2' 6 gives 30.
            if (dash || !c.AtEnd()) {
                double inches = 0;
                if (!ScanInches(c, true, &inches)) return false;
                result += inches;
                c.Take('"');
            }
        } else {
            result = first;
            c.Take('"');
        }
    }
    if (!c.AtEnd()) return false;
    // The sign applies to the whole result, so -2'-6 gives -30.
    if (negative) result = -result;
    if (!std::isfinite(result)) return false;
    *value = result;
    return true;
}

std::string FormatAngle(double radians, int units, int precision) {
    if (!std::isfinite(radians)) return Fixed(radians, 0);
    // Angles are normalized before formatting, so -90 degrees prints as 270 in the degree mode.
    double r = Normalize(radians);
    double degrees = r * 180 / kPi;
    switch (units) {
    case kAngleDms: {
        int p = Clamp(precision, 0, 8);
        double u = DmsUnitsPerDegree(p);
        double n = std::round(degrees * u);
        if (n >= 360 * u) n -= 360 * u;
        return Dms(n, p);
    }
    case kAngleGrads: return DecimalAngle(r * 200 / kPi, 400, Clamp(precision, 0, 16), "g");
    case kAngleRadians: return DecimalAngle(r, 1e300, Clamp(precision, 0, 16), "r");
    case kAngleSurveyor: return Surveyor(degrees, Clamp(precision, 0, 8));
    default: return DecimalAngle(degrees, 360, Clamp(precision, 0, 16), "");
    }
}

bool ParseAngle(const std::string &text, int units, double *radians) {
    if (!IsAngleUnits(units)) return false;
    std::string t = Trim(text);
    double result = 0;
    bool ok = false;
    // In surveyor mode a bearing is tried first; if that fails, the text is reread from the start
    // as a signed angle, where plain numbers are degrees.
    if (units == kAngleSurveyor) {
        Cursor c{t};
        ok = ScanBearing(c, &result);
    }
    if (!ok) {
        Cursor c{t};
        bool negative = c.Take('-');
        if (!negative) c.Take('+');
        ok = ScanAngleBody(c, units, &result) && c.AtEnd();
        if (negative) result = -result;
    }
    if (!ok || !std::isfinite(result)) return false;
    *radians = Normalize(result);
    return true;
}

}  // namespace torvel
