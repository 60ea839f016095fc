// centre_lines.cpp - dc, ddc and test: centre lines on circles, arcs and
// rectangles, a chamfer label on a leader, and two lines through three
// points.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/utilities.h"
#include "platform/geomlib/point3d.h"
#include "platform/ostsds/ostsds.h"
#include "platform/text_convert.h"
#include "shortcuts/shortcut_commands.h"

namespace {

const char kCentreLinePrompt[] = "\n请选择圆/弧/矩形:";
const char kChamferLinePrompt[] = "\n请选择倒角线:";
const char kLeaderEndPrompt[] = "\n点取第二点:";
const char kChamferValuePrompt[] = "输出角度请按A,请输入倒角值 <%.2f>";
const char kCentreLayer[] = "CENTER";
const char kDimensionLayer[] = "DIM";
constexpr int kByLayer = 256;
constexpr double kPi = 3.14159265358979323846;

// The two end points of one line that dc collected.
struct LineRecord {
    Point3d start, end;
};

// A horizontal line 2 * halfWidth long and a vertical one 2 * halfHeight
// long crossing at `centre`, on the centre-line layer.
void DrawCross(const Point3d &centre, double halfWidth, double halfHeight) {
    AdsFunc.MakeLine(Point3d(centre.x - halfWidth, centre.y, 0), Point3d(centre.x + halfWidth, centre.y, 0),
                     kCentreLayer, kByLayer);
    AdsFunc.MakeLine(Point3d(centre.x, centre.y - halfHeight, 0), Point3d(centre.x, centre.y + halfHeight, 0),
                     kCentreLayer, kByLayer);
}

// The cross of a box: each line overshoots the box by a tenth of its size
// on either side.
void DrawBoxCross(const Point3d &lower, const Point3d &upper) {
    DrawCross(lower.MidPoint(upper), 0.6 * (upper.x - lower.x), 0.6 * (upper.y - lower.y));
}

void CrossCircle(const sds_name entity) {
    ZRbList list(sds_entget(entity));
    Point3d centre;
    double radius = 0;
    if (AdsFunc.GetEntPoint(list.Get(), 10, centre) != RTNORM || AdsFunc.GetEntReal(list.Get(), 40, radius) != RTNORM)
        return;
    DrawCross(centre, 1.2 * radius, 1.2 * radius);
}

void CrossPolyline(const sds_name entity) {
    sds_point lower, upper;
    if (sds_getentext(entity, lower, upper) != RTNORM) return;
    DrawBoxCross(Point3d(lower), Point3d(upper));
}

void CollectLine(const sds_name entity, std::vector<LineRecord> &lines) {
    ZRbList list(sds_entget(entity));
    LineRecord line;
    if (AdsFunc.GetEntPoint(list.Get(), 10, line.start) == RTNORM && AdsFunc.GetEntPoint(list.Get(), 11, line.end) == RTNORM)
        lines.push_back(line);
}

// The cross of the lines' common box, when the box has both a width and a
// height.
void CrossLines(const std::vector<LineRecord> &lines) {
    if (lines.size() < 2) return;
    Point3d lower(1e20, 1e20, 1e20), upper(-1e20, -1e20, -1e20);
    for (const LineRecord &line : lines) {
        for (const Point3d &p : {line.start, line.end}) {
            lower = Point3d(std::fmin(lower.x, p.x), std::fmin(lower.y, p.y), std::fmin(lower.z, p.z));
            upper = Point3d(std::fmax(upper.x, p.x), std::fmax(upper.y, p.y), std::fmax(upper.z, p.z));
        }
    }
    if (upper.x - lower.x > 0.0001 && upper.y - lower.y > 0.0001) DrawBoxCross(lower, upper);
}

// `value` printed with the format, then trailing zeros and a trailing point
// taken off ("C2.00" is "C2", "C1.50" is "C1.5").
std::string TrimmedNumber(const char *format, double value) {
    int size = std::snprintf(nullptr, 0, format, value);
    if (size <= 0) return "";
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, value);
    text.resize(static_cast<std::size_t>(size));
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

void DcCommand() {
    ZRbList filter;
    filter.AddString(0, "CIRCLE,ARC,LINE,LWPOLYLINE");
    if (!filter.Ok()) return;
    sds_printf("%s", GbkForHost(kCentreLinePrompt).c_str());
    HeldSet chosen;
    if (chosen.Get(nullptr, nullptr, nullptr, filter.Get()) != RTNORM) return;

    std::vector<LineRecord> lines;
    const long count = chosen.Length();
    for (long i = 0; i < count; ++i) {
        sds_name entity;
        if (sds_ssname(chosen.Name(), i, entity) != RTNORM) continue;
        switch (sds_EntType(entity)) {
        case SDS_ET_CIRCLE:
        case SDS_ET_ARC: CrossCircle(entity); break;  // an arc gets the whole cross
        case SDS_ET_LWPOLYLINE: CrossPolyline(entity); break;
        case SDS_ET_LINE: CollectLine(entity, lines); break;
        default: break;
        }
    }
    chosen.Free();
    CrossLines(lines);
}

void DdcCommand() {
    ZRbList filter;
    filter.AddString(0, "LINE");
    ZEntity line;
    if (!filter.Ok() || AdsFunc.SelectEntity(GbkForHost(kChamferLinePrompt).c_str(), line, filter.Get()) != RTNORM) return;
    filter.Reset();

    Point3d first, second;
    if (AdsFunc.GetLine2P(line.name, first, second) != RTNORM) return;
    const Point3d middle = first.MidPoint(second);
    sds_point base, leaderEnd;
    middle.CopyTo(base);
    if (sds_getpoint(base, GbkForHost(kLeaderEndPrompt).c_str(), leaderEnd) != RTNORM) return;
    const Point3d end(leaderEnd);

    // the signed X extent of the line is the default size
    double size = second.x - first.x;
    char prompt[SDS_MAX_STRING];
    std::snprintf(prompt, sizeof prompt, GbkForHost(kChamferValuePrompt).c_str(), size);
    sds_initget(0, "A");
    int status = sds_getreal(prompt, &size);
    if (status == RTCAN) return;

    std::string label;
    std::size_t characters = 0;
    if (status == RTKWORD) {
        sds_point from, to;
        first.CopyTo(from);
        second.CopyTo(to);
        double angle = sds_angle(from, to);
        while (angle > kPi / 2) angle -= kPi / 2;
        label = TrimmedNumber("%.2f", angle * 180 / kPi);
        characters = label.size() + 1;  // the degree sign
        label += "%%d";
    } else {
        label = TrimmedNumber("C%.2f", size);
        characters = label.size();
    }

    sds_resbuf textHeight{};
    double height = 2.5;
    if (sds_getvar("DIMTXT", &textHeight) == RTNORM) height = textHeight.resval.rreal;
    const double shelf = static_cast<double>(characters) * height;

    AdsFunc.MakeLine(middle, end, kDimensionLayer, kByLayer);
    AdsFunc.MakeLine(end, Point3d(end.x + shelf, end.y, 0), kDimensionLayer, kByLayer);
    ZRbList text;
    text.AddString(0, "TEXT")
        .AddPoint(10, Point3d(end.x + 0.8 * height, end.y + 0.2 * height, end.z))
        .AddReal(40, height)
        .AddReal(50, 0.0)
        .AddReal(41, 1.0)
        .AddReal(51, 0.0)
        .AddString(8, kDimensionLayer)
        .AddString(1, label.c_str());
    if (text.Ok()) sds_entmake(text.Get());
}

void TestCommand() {
    sds_point first, next, last;
    // a cancelled or empty point ends the command before anything is drawn
    if (sds_getpoint(nullptr, "\nfirst point:", first) != RTNORM) return;
    if (sds_getpoint(first, "\nnext point:", next) != RTNORM) return;
    if (sds_getpoint(next, "\nlast point:", last) != RTNORM) return;
    sds_command(RTSTR, "_.line", RTPOINT, first, RTNONE);
    sds_command(RTPOINT, next, RTNONE);
    sds_command(RTPOINT, last, RTNONE);
    sds_command(RTSTR, "", RTNONE);
}
