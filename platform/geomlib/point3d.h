// point3d.h - the point class of the geometry library: three doubles with
// the arithmetic drafting code needs, convertible to and from the host's
// sds_point arrays.
#pragma once

class Point3d {
public:
    double x = 0, y = 0, z = 0;

    Point3d() = default;
    Point3d(double px, double py, double pz = 0) : x(px), y(py), z(pz) {}
    // From an sds_point (three doubles).
    explicit Point3d(const double *p) : x(p[0]), y(p[1]), z(p[2]) {}

    // Into an sds_point.
    void CopyTo(double *p) const {
        p[0] = x;
        p[1] = y;
        p[2] = z;
    }

    Point3d operator+(const Point3d &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Point3d operator-(const Point3d &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Point3d operator*(double f) const { return {x * f, y * f, z * f}; }
    bool operator==(const Point3d &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Point3d &o) const { return !(*this == o); }

    // The point halfway to `o`.
    Point3d MidPoint(const Point3d &o) const { return {(x + o.x) / 2, (y + o.y) / 2, (z + o.z) / 2}; }
    double DistanceTo(const Point3d &o) const;
};
