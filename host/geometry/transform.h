// Vectors, 4x4 affine matrices and the coordinate systems of entities: the
// object coordinate system of an extrusion direction (the arbitrary-axis
// rule) and the transform that places a block's objects through an insert.
#pragma once

#include <array>
#include <cmath>

#include "database/database.h"

namespace torvel {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(double x_, double y_, double z_ = 0) : x(x_), y(y_), z(z_) {}
    explicit Vec3(const std::array<double, 3> &a) : x(a[0]), y(a[1]), z(a[2]) {}
    Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 &operator+=(const Vec3 &o) { x += o.x; y += o.y; z += o.z; return *this; }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    std::array<double, 3> Array() const { return {x, y, z}; }
};

inline double Dot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3 &a, const Vec3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3 &a) { return std::sqrt(Dot(a, a)); }
inline bool IsFinite(const Vec3 &a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// Unit vector, or `fallback` when `a` has no usable direction.
Vec3 Normalized(const Vec3 &a, const Vec3 &fallback = Vec3(0, 0, 1));

// Row-major affine matrix; a point p maps to m * [p 1]^T.
struct Mat4 {
    double m[4][4];
    static Mat4 Identity();
    Vec3 Point(const Vec3 &p) const;    // with translation
    Vec3 Vector(const Vec3 &v) const;   // linear part only
    bool IsIdentity() const;
    // True when every axis maps onto an axis (boxes stay boxes).
    bool KeepsAxes() const;
};

Mat4 operator*(const Mat4 &a, const Mat4 &b);
Mat4 Translation(const Vec3 &t);
Mat4 Scaling(double sx, double sy, double sz);
Mat4 RotationZ(double radians);
// Columns: the images of the x, y and z axes, then the origin.
Mat4 FromAxes(const Vec3 &ax, const Vec3 &ay, const Vec3 &az, const Vec3 &origin);
// Inverse of an affine matrix; false when it is singular.
bool Invert(const Mat4 &a, Mat4 *out);

// The arbitrary-axis rule: the x and y axes of the object coordinate system
// whose z axis is `normal` (normalized; a zero normal means the world z).
void ArbitraryAxis(const Vec3 &normal, Vec3 *ax, Vec3 *ay, Vec3 *az);
Mat4 OcsToWcsMatrix(const Vec3 &normal);
Vec3 OcsToWcs(const Vec3 &p, const Vec3 &normal);
Vec3 WcsToOcs(const Vec3 &p, const Vec3 &normal);

// Group 210 of an entity (the world z axis when absent or unusable).
Vec3 ExtrusionOf(const GroupList &groups);
// Point group `code`, or `fallback`.
Vec3 PointOf(const GroupList &groups, int code, const Vec3 &fallback = Vec3());

// The block record an INSERT (or a dimension, through its group 2) refers to,
// or 0 when it names no live block.
ObjectId ReferencedBlock(const Database &db, const DbObject &obj);
// Base point of a block definition (group 10 of its BLOCK entity).
Vec3 BlockBasePoint(const Database &db, ObjectId record);

// Object-to-world transform of an INSERT's block contents: the block's base
// point to the origin, the scales 41/42/43, the rotation 50 (degrees), the
// insertion point 10 (OCS) and the extrusion 210. For the copies of a
// multiple insert (70 columns, 71 rows, spacing 44/45) `column` and `row`
// pick the copy. False when the object is not an insert of a live block.
bool InsertTransform(const Database &db, const DbObject &insert, Mat4 *out, int column = 0, int row = 0);
// Number of columns and rows of a (multiple) insert, each at least 1.
void InsertGrid(const DbObject &insert, int *columns, int *rows);
// The world transform of a dimension's block: its geometry lies in the
// dimension's object coordinate system.
Mat4 DimensionTransform(const DbObject &dimension);

constexpr double kPi = 3.14159265358979323846;
inline double Radians(double degrees) { return degrees * kPi / 180.0; }

}  // namespace torvel
