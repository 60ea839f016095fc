#include "api/angle_groups.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace torvel {
namespace {

constexpr double kPi = 3.14159265358979323846;

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Many doubles in degrees give the same double in radians, so the way back
// cannot tell them apart by arithmetic alone. The degrees each handed-out
// angle came from are remembered, keyed by the radians given; a plug-in that
// writes back what it read gets the drawing's own value, to the last bit.
std::unordered_map<uint64_t, double> &HandedOut() {
    static std::unordered_map<uint64_t, double> map;
    return map;
}
constexpr size_t kHandedOutLimit = size_t(1) << 18;

size_t DecimalLength(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return size_t(r.ptr - buf);
}

}  // namespace

bool IsDegreeAngleGroup(std::string_view type, int code) {
    if (code < 50 || code > 58) return false;
    if (code == 50 && (type == "MTEXT" || type == "LTYPE")) return false;
    return true;
}

// Over 180 first: right angles come out as the doubles of pi/2, pi ...
static double ToRadians(double degrees) { return degrees / 180 * kPi; }

double DegreesToRadians(double degrees) {
    double radians = ToRadians(degrees);
    if (std::isfinite(radians)) {
        auto &map = HandedOut();
        if (map.size() >= kHandedOutLimit) map.clear();
        map[Bits(radians)] = degrees;
    }
    return radians;
}

double RadiansToDegrees(double radians) {
    if (!std::isfinite(radians)) return radians;
    auto &map = HandedOut();
    if (auto it = map.find(Bits(radians)); it != map.end()) return it->second;
    // A new angle: of the degrees near the quotient that convert back to
    // exactly these radians, the one with the shortest decimal form (30, not
    // 29.999999999999996), the nearest when several are as short.
    const double guess = radians / kPi * 180;
    double best = guess;
    size_t bestLength = SIZE_MAX;
    double below = guess, above = guess;
    // (a few doubles of degrees at most meet at one of radians)
    for (int step = 0; step <= 8; ++step) {
        for (double d : {below, above}) {
            if (ToRadians(d) != radians) continue;
            size_t length = DecimalLength(d);
            if (length < bestLength) {
                best = d;
                bestLength = length;
            }
        }
        below = std::nextafter(below, -HUGE_VAL);
        above = std::nextafter(above, HUGE_VAL);
    }
    return best;
}

void AnglesToRadians(std::string_view type, GroupList *groups) {
    for (Group &g : *groups) {
        if (g.code == -3) break;
        if (g.kind == ValueKind::Real && IsDegreeAngleGroup(type, g.code)) g.real = DegreesToRadians(g.real);
    }
}

void AnglesToDegrees(std::string_view type, GroupList *groups) {
    for (Group &g : *groups) {
        if (g.code == -3) break;
        if (g.kind == ValueKind::Real && IsDegreeAngleGroup(type, g.code)) g.real = RadiansToDegrees(g.real);
    }
}

bool SameRadians(double a, double b) { return ToRadians(a) == ToRadians(b); }

}  // namespace torvel
