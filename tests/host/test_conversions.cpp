// Distances and angles to text and back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api/conversions.h"

using namespace torvel;

namespace {

// Pi to more digits than a double holds, so the literal becomes the nearest double and Deg and the
// angle rows share one exact radian value.
const double kPi = 3.14159265358979323846;
// Converts degrees to radians for the angle rows, e.g. Deg(180) gives kPi and Deg(45) gives kPi /
// 4.
double Deg(double d) { return d * kPi / 180; }

// One row of a format table, used for both distances and angles: the value (inches for distances,
// since 12 prints as 1'-0", radians for angles), the units code and precision passed unchanged to
// the formatter, and the exact text expected.
struct FormatCase {
    double value;
    int units;
    int precision;
    const char *text;
};

}  // namespace

// The rows are grouped by units code. Code 1 prints an exponent form, 2 plain decimals, 3 feet and
// decimal inches, 4 feet and fractional inches, and 5 a bare fraction. An unknown code such as 9
// prints like 2.
TEST(FormatDistance, EachUnit) {
    // The edge rows show four rules. A minus sign appears only when a non-zero digit is printed
    // (-0.0001 gives 0.00). The exact half 0.125 rounds away from zero in both directions. A
    // negative precision acts like 0, so 1.5 gives 2. Rounding carries into the next unit, so
    // 11.9999 at two places gives 1'-0.00". For fractions, precision n means steps of 1/2^n, and
    // the fraction is reduced: 0.3125 at precision 2 is 1.25 quarters, which gives 1/4. At
    // precision 8, 2.999 is 0.999*256 = 255.7 steps, which rounds up to 256 and carries to 3.
    const FormatCase cases[] = {
        {17.5, 1, 4, "1.7500E+01"},
        {17.5, 2, 2, "17.50"},
        {17.5, 3, 2, "1'-5.50\""},
        {17.5, 4, 2, "1'-5 1/2\""},
        {17.5, 5, 2, "17 1/2"},
        {0.00012345, 1, 2, "1.23E-04"},
        {-0.0, 1, 2, "0.00E+00"},
        {-1234.5, 1, 3, "-1.234E+03"},
        {0.125, 2, 2, "0.13"},
        {-0.125, 2, 2, "-0.13"},
        {-0.0001, 2, 2, "0.00"},
        {15, 2, 0, "15"},
        {1.5, 2, -3, "2"},
        {1234.5678, 2, 4, "1234.5678"},
        {1.5, 9, 1, "1.5"},
        {6, 3, 4, "0'-6.0000\""},
        {11.9999, 3, 2, "1'-0.00\""},
        {-17.5, 3, 1, "-1'-5.5\""},
        {6, 4, 4, "0'-6\""},
        {12, 4, 4, "1'-0\""},
        {0.5, 4, 4, "0'-0 1/2\""},
        {11.99, 4, 2, "1'-0\""},
        {15.3125, 4, 4, "1'-3 5/16\""},
        {15.3125, 4, 2, "1'-3 1/4\""},
        {15.3125, 4, 0, "1'-3\""},
        {-15.5, 4, 2, "-1'-3 1/2\""},
        {-0.01, 4, 2, "0'-0\""},
        {0.5, 5, 4, "1/2"},
        {17, 5, 4, "17"},
        {-0.5, 5, 3, "-1/2"},
        {0.01, 5, 2, "0"},
        {2.999, 5, 8, "3"},
    };
    // The rows share one EXPECT, so each failure prints its value, units and precision to show
    // which row failed.
    for (const FormatCase &c : cases) {
        EXPECT_EQ(c.text, FormatDistance(c.value, c.units, c.precision))
            << c.value << " units " << c.units << " precision " << c.precision;
    }
}

// 1.2e20 is exact as a double and is exactly 1e19 times 12. The foot forms therefore print
// 10000000000000000000 feet with a zero inch part. The decimal form prints every integer digit.
TEST(FormatDistance, HugeAndNonFiniteValuesStillGiveText) {
    std::string huge = FormatDistance(1.2e20, 4, 8);
    EXPECT_EQ("10000000000000000000'-0\"", huge);
    EXPECT_EQ("10000000000000000000'-0.0000\"", FormatDistance(1.2e20, 3, 4));
    EXPECT_EQ("120000000000000000000.00", FormatDistance(1.2e20, 2, 2));
    // For every units code, NaN must still give some text. 1e308 at precision 16 must give text
    // that contains neither nan nor inf. Only those absences are checked, not the exact text.
    for (int units = 1; units <= 5; ++units) {
        EXPECT_FALSE(FormatDistance(std::nan(""), units, 2).empty());
        std::string text = FormatDistance(1e308, units, 16);
        EXPECT_EQ(std::string::npos, text.find("nan")) << text;
        EXPECT_EQ(std::string::npos, text.find("inf")) << text;
    }
}

// Parsing accepts more than formatting produces. Exponent forms are read under units 2 and 5, and
// decimals under 4. Surrounding spaces are trimmed. A foot mark alone means no inches. The dash
// between feet and inches, or between a whole number and its fraction, is optional, so 1'5-1/2"
// and 1'-5 1/2" both give 17.5.
TEST(ParseDistance, AcceptedForms) {
    struct Case {
        const char *text;
        int units;
        double value;
    } cases[] = {
        {"17.5", 2, 17.5},       {"1.75E+01", 2, 17.5},    {"  -3 ", 2, -3},       {".5", 2, 0.5},
        {"+4", 1, 4},            {"12.", 2, 12},           {"1.75e1", 1, 17.5},    {"1'-5 1/2\"", 4, 17.5},
        {"1'5-1/2\"", 4, 17.5},  {"1'5.5\"", 4, 17.5},     {"1'", 4, 12},          {"5\"", 4, 5},
        {"5 1/2\"", 4, 5.5},     {"1/2", 4, 0.5},          {"1.5'", 4, 18},        {"-1'-6\"", 4, -18},
        {"1'-3", 3, 15},         {"1'6 1/2", 4, 18.5},     {"1' 6\"", 3, 18},      {"17.5", 4, 17.5},
        {"17 1/2", 5, 17.5},     {"17-1/2", 5, 17.5},      {"1/2", 5, 0.5},        {"-3/4", 5, -0.75},
        {"1.5E+01", 5, 15},
    };
    for (const Case &c : cases) {
        // Starts from a value no row expects, so a parse that reports success without writing
        // fails the comparison.
        double v = -999;
        EXPECT_TRUE(ParseDistance(c.text, c.units, &v)) << c.text << " units " << c.units;
        EXPECT_DOUBLE_EQ(c.value, v) << c.text << " units " << c.units;
    }
}

// These rows are refused. Feet marks and fractions are refused under units 2, and a fraction with
// a decimal part under 5. Units codes 0 and 6 are refused outright. So is text that overflows
// (1e999), names nan or inf, divides by zero, repeats a mark, or leaves characters after a
// complete value.
TEST(ParseDistance, RejectedForms) {
    struct Case {
        const char *text;
        int units;
    } cases[] = {
        {"1'", 2},          {"1/2", 2},        {"abc", 2},           {"", 2},          {"   ", 4},
        {"1e999", 2},       {"nan", 2},        {"inf", 1},           {"1.2.3", 2},     {"--1", 2},
        {"1,5", 2},         {"1'-5 1/0\"", 4}, {"1 1/2'", 4},        {"1'2'", 4},      {"5\"\"", 4},
        {"1'", 5},          {"1/2/3", 5},      {"1.5/2", 5},         {"17.5", 0},      {"17.5", 6},
        {"e5", 2},          {"1'-5 1/2\"x", 4}, {"1'-", 4},          {"1'-\"", 3},
    };
    for (const Case &c : cases) {
        // The output starts at 42 and must still be 42 after each refusal, so a parse must not
        // write a partial result before it fails.
        double v = 42;
        EXPECT_FALSE(ParseDistance(c.text, c.units, &v)) << c.text << " units " << c.units;
        EXPECT_EQ(42, v) << c.text;
    }
}

// Every printed distance must parse back under the same units within 1e-9. The values are binary
// fractions such as 3.25, -42.75 and 0.0625 (1/16), so the fractional forms at precision 4 or 8
// can show them exactly.
TEST(ParseDistance, ReadsBackWhatFormatPrints) {
    for (int units = 1; units <= 5; ++units)
        for (double value : {0.0, 3.25, 1234.5, -42.75, 0.0625})
            for (int precision : {4, 8}) {
                std::string text = FormatDistance(value, units, precision);
                double back = 1e9;
                ASSERT_TRUE(ParseDistance(text, units, &back)) << text;
                EXPECT_NEAR(value, back, 1e-9) << text;
            }
}

// Angles are radians. Code 0 prints decimal degrees, 1 degrees-minutes-seconds, 2 grads with g, 3
// radians with r, and 4 bearings; an unknown code such as 7 prints like 0. Each angle is first
// brought into one turn, so -pi/2 prints 270 and 5pi prints 180. A value that rounds up to a full
// turn at the given precision prints as 0.
TEST(FormatAngle, EachUnit) {
    // Under code 1 the precision picks the smallest part shown. At 0, the 45.504 degrees round to
    // 46d. At 1, the 30.25 minutes round to 30'. At 4 whole seconds are shown, and at 6 seconds
    // with two decimals.
    const double a = Deg(45) + Deg(30.0 / 60) + Deg(15.0 / 3600);  // 45d30'15"
    // A bearing on an exact compass direction prints its letter alone. Otherwise it is the angle
    // from N or S toward E or W: Deg(30) is 60 from north toward east, and Deg(210) is 60 from
    // south toward west. Deg(89.9999) at precision 0 rounds onto north and prints N, so the lone
    // letter is chosen after rounding.
    const FormatCase cases[] = {
        {kPi / 4, 0, 4, "45.0000"},
        {kPi / 4, 1, 4, "45d0'0\""},
        {kPi / 4, 2, 4, "50.0000g"},
        {kPi / 4, 2, 0, "50g"},
        {kPi / 4, 3, 4, "0.7854r"},
        {kPi / 4, 4, 4, "N 45d0'0\" E"},
        {a, 1, 0, "46d"},
        {a, 1, 1, "45d30'"},
        {a, 1, 4, "45d30'15\""},
        {a, 1, 6, "45d30'15.00\""},
        {-kPi / 2, 0, 4, "270.0000"},
        {2 * kPi, 0, 0, "0"},
        {Deg(359.999999), 0, 2, "0.00"},
        {Deg(359.999999), 1, 4, "0d0'0\""},
        {Deg(359.999999), 2, 2, "0.00g"},
        {5 * kPi, 0, 1, "180.0"},
        {0, 4, 4, "E"},
        {kPi / 2, 4, 0, "N"},
        {kPi, 4, 2, "W"},
        {3 * kPi / 2, 4, 4, "S"},
        {Deg(30), 4, 0, "N 60d E"},
        {Deg(135), 4, 0, "N 45d W"},
        {Deg(210), 4, 2, "S 60d0' W"},
        {Deg(300), 4, 0, "S 30d E"},
        {Deg(89.9999), 4, 0, "N"},
        {Deg(45), 7, 1, "45.0"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(c.text, FormatAngle(c.value, c.units, c.precision))
            << c.value << " units " << c.units << " precision " << c.precision;
}

// A suffix d, g or r overrides the units code, in either case (45D under 3 is degrees). Bare
// numbers are read in the given units. Results are brought into [0, 2pi), so -90 gives 270 degrees
// and 450 gives 90. Under code 4 the letters may be any case, with or without spaces, and a lone
// letter is a compass direction: n45d30'w is 90 + 45.5 = 135.5 degrees. A bare number there is
// degrees. The code 4 bearing form is refused under other codes and when a letter is missing, the
// angle exceeds 90, or text trails. Code 7 parses nothing, even though it formats.
TEST(ParseAngle, AcceptedAndRejectedForms) {
    struct Case {
        const char *text;
        int units;
        // Every accepted result is non-negative, which leaves negative values free to mark
        // rejected rows.
        double radians;  // < 0: rejected
    } cases[] = {
        {"45", 0, Deg(45)},
        {"45.5", 1, Deg(45.5)},
        {"45d30'", 0, Deg(45.5)},
        {"45d30'15\"", 1, Deg(45 + 30.0 / 60 + 15.0 / 3600)},
        {"45D", 3, Deg(45)},
        {"50g", 0, kPi / 4},
        {"50", 2, kPi / 4},
        {"0.7854r", 0, 0.7854},
        {"0.7854", 3, 0.7854},
        {"-90", 0, Deg(270)},
        {"450", 0, Deg(90)},
        {"N 45d E", 4, Deg(45)},
        {"n45d30'w", 4, Deg(135.5)},
        {"S 10 W", 4, Deg(260)},
        {"S 10d E", 4, Deg(280)},
        {"N 0d E", 4, Deg(90)},
        {"N", 4, Deg(90)},
        {"W", 4, Deg(180)},
        {"e", 4, 0},
        {"30", 4, Deg(30)},
        {"N 45d E", 0, -1},
        {"N 95 E", 4, -1},
        {"N 45", 4, -1},
        {"N 45 E x", 4, -1},
        {"-N 45 E", 4, -1},
        {"abc", 0, -1},
        {"45x", 0, -1},
        {"45d30", 0, -1},
        {"", 0, -1},
        {"45", 7, -1},
        {"1e999", 0, -1},
    };
    for (const Case &c : cases) {
        // -7 lies outside [0, 2pi), so it cannot be a real result, and rejected rows must leave it
        // unchanged.
        double r = -7;
        bool ok = ParseAngle(c.text, c.units, &r);
        if (c.radians < 0) {
            EXPECT_FALSE(ok) << c.text << " units " << c.units;
            EXPECT_EQ(-7, r) << c.text;
        } else {
            EXPECT_TRUE(ok) << c.text << " units " << c.units;
            EXPECT_NEAR(c.radians, r, 1e-12) << c.text << " units " << c.units;
        }
    }
}

TEST(ParseAngle, ReadsBackWhatFormatPrints) {
    for (int units = 0; units <= 4; ++units)
        for (double radians : {0.0, 0.3, kPi / 2, 2.5, 4.0, 6.0})
            for (int precision : {4, 8}) {
                std::string text = FormatAngle(radians, units, precision);
                double back = -1;
                ASSERT_TRUE(ParseAngle(text, units, &back)) << text;
                // The tolerance matches what the text can resolve. At precision 8 it is 1e-8. At
                // precision 4, decimal degrees, grads and radians print four decimals of their
                // unit, allowing 1e-4. The degree-minute-second and bearing forms print whole
                // seconds, and one second is about 4.8e-6 rad, so half of it fits inside 1e-5.
                double tolerance = precision == 8 ? 1e-8 : (units == 2 || units == 3 || units == 0 ? 1e-4 : 1e-5);
                EXPECT_NEAR(radians, back, tolerance) << text << " units " << units;
            }
}
