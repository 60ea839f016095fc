// The revcloud command. The plug-in computes no arc geometry: it feeds the
// host's PLINE, waiting in arc mode with a fixed included angle, end points
// from the cursor stream. A move within one arc length previews an arc (drawn
// and taken back), a move beyond it or a pick fixes one, and coming nearer to
// the first point than to the current arc's start closes the cloud.
#include "revcloud/revcloud_command.h"

#include <cmath>
#include <cstring>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "revcloud/cloud_options_dialog.h"

double CloudArcLength = 15.0;
std::string CloudArcStyle;

namespace {

const double kBaseAngle = 110.0;

// What sds_grread answers.
enum : int {
    kInputKey = 2,
    kInputPick = 3,
    kInputMove = 5,
    kInputAuxButton = 11,
};

// A host command still waits for input after what was sent (PLINE left at
// one of its prompts).
bool HostCommandActive() {
    sds_resbuf value{};
    if (sds_getvar("cmdnames", &value) != RTNORM || value.restype != RTSTR) return false;
    bool active = value.resval.rstring && value.resval.rstring[0];
    if (value.resval.rstring) sds_free(value.resval.rstring);
    return active;
}

// Ends the polyline as drawn so far: Enter, and more Enters while the host
// still waits at one of PLINE's nested prompts.
void EndPolyline() {
    sds_command(RTSTR, "", RTNONE);
    for (int tries = 0; tries < 4 && HostCommandActive(); ++tries) sds_command(RTSTR, "", RTNONE);
}

// One cloud: PLINE is fed from the first point on.
class CloudRun {
public:
    CloudRun(double angle, const sds_point first) : angle_(angle) {
        Copy(first, first_);
        Copy(first, arcStart_);
    }

    // Starts PLINE and follows the cursor until the cloud closes, the user
    // ends it open, or cancels.
    void Track();

private:
    static void Copy(const sds_point from, sds_point to) {
        for (int i = 0; i < 3; ++i) to[i] = from[i];
    }
    static bool Calligraphy() { return MbcsEqualNoCase(CloudArcStyle, "Calligraphy"); }
    // Ends the arc at the cursor; PLINE then waits for the next arc's end
    // point, with the same included angle.
    void FixArc(const sds_point cursor) {
        sds_command(RTPOINT, cursor, RTSTR, "_a", RTREAL, angle_, RTNONE);
        Copy(cursor, arcStart_);
    }
    // The host draws the arc to the cursor and takes it back.
    void PreviewArc(const sds_point cursor) {
        sds_command(RTPOINT, cursor, RTSTR, "_u", RTNONE);
        if (Calligraphy()) sds_command(RTSTR, "_w", RTSTR, "0", RTREAL, 0.1 * CloudArcLength, RTNONE);
        sds_command(RTSTR, "_a", RTREAL, angle_, RTNONE);
    }

    double angle_;
    sds_point first_ = {0, 0, 0};
    sds_point arcStart_ = {0, 0, 0};
};

void CloudRun::Track() {
    sds_prompt("\n沿云線路徑引導十字光標...");
    sds_command(RTSTR, "_.pline", RTPOINT, first_, RTSTR, "_a", RTSTR, "_a", RTREAL, angle_, RTPOINT, first_, RTSTR,
                "_a", RTREAL, angle_, RTNONE);
    for (;;) {
        int kind = 0;
        sds_resbuf input{};
        int status = sds_grread(1, &kind, &input);
        if (status != RTNORM) {
            // the arcs fixed so far stay as an open cloud: say so
            EndPolyline();
            sds_prompt("\n云線未閉合即結束。");
            return;
        }
        if (kind == kInputPick || kind == kInputMove) {
            sds_point cursor = {input.resval.rpoint[0], input.resval.rpoint[1], input.resval.rpoint[2]};
            if (kind == kInputPick || sds_distance(arcStart_, cursor) > CloudArcLength) {
                FixArc(cursor);
            } else {
                PreviewArc(cursor);
            }
            if (sds_distance(arcStart_, cursor) - sds_distance(first_, cursor) > 1e-07) {
                sds_command(RTPOINT, first_, RTSTR, "_cl", RTNONE);
                sds_prompt("\n云線完成。");
                return;
            }
            continue;
        }
        bool enterKey = kind == kInputKey && (input.resval.rint == 13 || input.resval.rint == 32);
        bool auxButton = kind == kInputAuxButton && input.resval.rint == 0;
        if (enterKey || auxButton) {
            sds_command(RTPOINT, arcStart_, RTSTR, "_u", RTSTR, "", RTNONE);
            if (HostCommandActive()) EndPolyline();
            return;
        }
        sds_prompt("\n移動指針來繪制云線");
    }
}

}  // namespace

double CloudIncludedAngle(double dimscale) {
    double scale = std::isfinite(dimscale) && dimscale != 0 ? std::fabs(dimscale) : 1.0;
    // Beyond a full turn the host refuses the angle: it is taken once round,
    // and a whole number of turns gives the plain angle again.
    double angle = std::fmod(kBaseAngle * scale, 360.0);
    if (!(angle > 1e-9)) angle = kBaseAngle;
    return angle;
}

void RevcloudCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("blipmode", 0);
    saved.Set("osmode", 0);
    saved.Set("limcheck", 0);
    saved.Set("plinewid", 0.0);
    double dimscale = 1;
    GetRealVar("dimscale", &dimscale);
    const double angle = CloudIncludedAngle(dimscale);
    if (CloudArcLength == 0) CloudArcLength = 15.0;
    if (CloudArcStyle.empty()) CloudArcStyle = "Normal";

    sds_point first = {0, 0, 0};
    for (;;) {
        sds_initget(0, "Options Arc eXit");
        char length[SDS_MAX_STRING] = {};
        sds_rtos(CloudArcLength, -1, -1, length);
        sds_printf("\n圓弧長度 = %s，圓弧樣式 = %s", length, CloudArcStyle.c_str());
        int status = sds_getpoint(nullptr, "\n指定云線的起點或 [退出(X)/選項(O)] <退出>: ", first);
        if (status == RTNORM) break;
        if (status == RTKWORD) {
            char keyword[SDS_MAX_STRING] = {};
            sds_getinput(keyword);
            if (std::strcmp(keyword, "eXit") == 0) return;
            if (std::strcmp(keyword, "Options") == 0 || std::strcmp(keyword, "Arc") == 0)
                EditCloudOptions(&CloudArcLength, &CloudArcStyle);
            continue;
        }
        // cancel, Enter, and an input that has ended
        if (status == RTCAN || status == RTNONE || status == RTERROR) return;
    }
    CloudRun(angle, first).Track();
}
