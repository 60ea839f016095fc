// sds_trans: points between the world, the current user system, the display
// (taken as the user system: the console's view looks straight down), and an
// object's own system (from an entity or an extrusion direction).
#include <cmath>

#include "api/host.h"
#include "geometry/transform.h"

using namespace torvel;

namespace {

// Axes of a coordinate system given as a result buffer; false when unknown.
bool SystemAxes(const sds_resbuf *rb, Vec3 *ax, Vec3 *ay, Vec3 *az, Vec3 *origin) {
    Host &h = Host::Get();
    *origin = Vec3(0, 0, 0);
    if (!rb) return false;
    if (rb->restype == RTSHORT) {
        int code = rb->resval.rint;
        if (code == 0) {
            *ax = Vec3(1, 0, 0);
            *ay = Vec3(0, 1, 0);
            *az = Vec3(0, 0, 1);
            return true;
        }
        if (code == 1 || code == 2 || code == 3) {
            Group org, xd, yd;
            h.GetVar("UCSORG", &org);
            h.GetVar("UCSXDIR", &xd);
            h.GetVar("UCSYDIR", &yd);
            *ax = Normalized(Vec3(xd.point), Vec3(1, 0, 0));
            *ay = Normalized(Vec3(yd.point), Vec3(0, 1, 0));
            *az = Normalized(Cross(*ax, *ay));
            *origin = Vec3(org.point);
            return true;
        }
        return false;
    }
    Vec3 normal(0, 0, 1);
    if (rb->restype == RTENAME) {
        const DbObject *o = h.Db().Get(h.IdOf(rb->resval.rlname));
        if (!o) return false;
        normal = PointOf(o->groups, 210, Vec3(0, 0, 1));
    } else if (rb->restype == RT3DPOINT || rb->restype == RTPOINT) {
        normal = Vec3(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        if (Length(normal) == 0) return false;
    } else {
        return false;
    }
    ArbitraryAxis(Normalized(normal), ax, ay, az);
    return true;
}

}  // namespace

extern "C" {

int SDS_CALL sds_trans(const sds_point point, const struct sds_resbuf *from, const struct sds_resbuf *to,
                       int displacement, sds_point result) {
    if (!point || !result) return RTERROR;
    Vec3 fx, fy, fz, fo, tx, ty, tz, to_;
    if (!SystemAxes(from, &fx, &fy, &fz, &fo) || !SystemAxes(to, &tx, &ty, &tz, &to_)) return RTERROR;
    Vec3 w = Vec3(fx.x * point[0] + fy.x * point[1] + fz.x * point[2], fx.y * point[0] + fy.y * point[1] + fz.y * point[2],
                  fx.z * point[0] + fy.z * point[1] + fz.z * point[2]);
    if (!displacement) w = Vec3(w.x + fo.x, w.y + fo.y, w.z + fo.z);
    if (!displacement) w = Vec3(w.x - to_.x, w.y - to_.y, w.z - to_.z);
    result[0] = Dot(w, tx);
    result[1] = Dot(w, ty);
    result[2] = Dot(w, tz);
    return RTNORM;
}

}  // extern "C"
