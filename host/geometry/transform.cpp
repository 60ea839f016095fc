/*
 * Implements the vector and affine matrix helpers and the entity coordinate systems. Matrices
 * compose by operator*, where the right factor acts first, and Mat4::Point applies the translation
 * column. ArbitraryAxis builds the object axes that OcsToWcsMatrix, OcsToWcs and WcsToOcs share.
 * InsertTransform and DimensionTransform chain these pieces into one object-to-world matrix,
 * reading block records and the BLOCK entity's base point through Database lookups.
 */
#include "geometry/transform.h"

#include <algorithm>

namespace torvel {

Vec3 Normalized(const Vec3 &a, const Vec3 &fallback) {
    double len = Length(a);
    // Written as !(len > 1e-300) so NaN is rejected too; infinite lengths also return the
    // fallback.
    if (!(len > 1e-300) || !std::isfinite(len)) return fallback;
    return a * (1.0 / len);
}

Mat4 Mat4::Identity() {
    Mat4 r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

Vec3 Mat4::Point(const Vec3 &p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vec3 Mat4::Vector(const Vec3 &v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

bool Mat4::IsIdentity() const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != (i == j ? 1.0 : 0.0)) return false;
    return true;
}

// In each of the three rows, entries below 1e-14 of the row's largest count as zero. A second
// non-zero entry means that axis maps between axes. The translation column is ignored, and an
// exact RotationZ(90°) passes.
bool Mat4::KeepsAxes() const {
    for (int i = 0; i < 3; ++i) {
        double big = std::max({std::fabs(m[i][0]), std::fabs(m[i][1]), std::fabs(m[i][2])});
        int nonzero = 0;
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m[i][j]) > big * 1e-14) ++nonzero;
        if (nonzero > 1) return false;
    }
    return true;
}

// (a*b) applied to p equals a applied to (b applied to p), so the rightmost factor acts first.
Mat4 operator*(const Mat4 &a, const Mat4 &b) {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Mat4 Translation(const Vec3 &t) {
    Mat4 r = Mat4::Identity();
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Mat4 Scaling(double sx, double sy, double sz) {
    Mat4 r = Mat4::Identity();
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Mat4 RotationZ(double a) {
    Mat4 r = Mat4::Identity();
    double c = std::cos(a), s = std::sin(a);
    // exact quarter turns keep axis-aligned boxes exact
    double q = a / (kPi / 2);
    // std::cos(kPi/2) is not exactly zero, so angles within 1e-13 of a quarter turn take exact
    // values from the table instead.
    if (std::fabs(q - std::round(q)) < 1e-13) {
        // % keeps the sign in C++, so -1 quarter turn becomes k = 3, giving (0, -1).
        long k = std::lround(q) % 4;
        if (k < 0) k += 4;
        static const double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        c = cs[k][0];
        s = cs[k][1];
    }
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

Mat4 FromAxes(const Vec3 &ax, const Vec3 &ay, const Vec3 &az, const Vec3 &o) {
    Mat4 r = Mat4::Identity();
    const Vec3 *cols[4] = {&ax, &ay, &az, &o};
    for (int j = 0; j < 4; ++j) {
        r.m[0][j] = cols[j]->x;
        r.m[1][j] = cols[j]->y;
        r.m[2][j] = cols[j]->z;
    }
    return r;
}

// Inverts the 3x3 part by cofactors. Determinants that are tiny in absolute terms, or tiny
// relative to the cube of the largest entry, are rejected, which makes the test independent of
// scale. The translation becomes -R⁻¹t, so a pure shift by (5,0,0) inverts to a shift by (-5,0,0).
bool Invert(const Mat4 &a, Mat4 *out) {
    const double(*m)[4] = a.m;
    double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    double scale = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) scale = std::max(scale, std::fabs(m[i][j]));
    if (!(std::fabs(det) > 1e-300) || std::fabs(det) <= 1e-14 * scale * scale * scale) return false;
    double inv = 1.0 / det;
    Mat4 r = Mat4::Identity();
    r.m[0][0] = c00 * inv;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r.m[1][0] = c01 * inv;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r.m[2][0] = c02 * inv;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    Vec3 t(m[0][3], m[1][3], m[2][3]);
    Vec3 it = r.Vector(t);
    r.m[0][3] = -it.x;
    r.m[1][3] = -it.y;
    r.m[2][3] = -it.z;
    *out = r;
    return true;
}

void ArbitraryAxis(const Vec3 &normal, Vec3 *ax, Vec3 *ay, Vec3 *az) {
    // A zero normal becomes world z through Normalized's default fallback.
    Vec3 n = Normalized(normal);
    Vec3 x;
    // Near world z (|x| and |y| under 1/64) the x axis is world Y × n; otherwise it is world Z ×
    // n.
    if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) x = Cross(Vec3(0, 1, 0), n);
    else x = Cross(Vec3(0, 0, 1), n);
    x = Normalized(x, Vec3(1, 0, 0));
    if (n.x == 0 && n.y == 0 && n.z > 0) x = Vec3(1, 0, 0);   // exactly the world system
    if (ax) *ax = x;
    if (ay) *ay = Cross(n, x);
    if (az) *az = n;
}

Mat4 OcsToWcsMatrix(const Vec3 &normal) {
    Vec3 ax, ay, az;
    ArbitraryAxis(normal, &ax, &ay, &az);
    // The columns are the object axes, so this maps OCS points to world. The axes are orthonormal,
    // so WcsToOcs inverts it by dot products.
    return FromAxes(ax, ay, az, Vec3());
}

Vec3 OcsToWcs(const Vec3 &p, const Vec3 &normal) {
    Vec3 ax, ay, az;
    ArbitraryAxis(normal, &ax, &ay, &az);
    return ax * p.x + ay * p.y + az * p.z;
}

Vec3 WcsToOcs(const Vec3 &p, const Vec3 &normal) {
    Vec3 ax, ay, az;
    ArbitraryAxis(normal, &ax, &ay, &az);
    return {Dot(p, ax), Dot(p, ay), Dot(p, az)};
}

Vec3 ExtrusionOf(const GroupList &groups) {
    const Group *g = FindGroup(groups, 210);
    // A missing, non-point or non-finite group gives world z. A zero vector also ends as world z
    // through Normalized's default.
    if (!g || g->kind != ValueKind::Point) return Vec3(0, 0, 1);
    Vec3 n(g->point);
    if (!IsFinite(n)) return Vec3(0, 0, 1);
    return Normalized(n);
}

Vec3 PointOf(const GroupList &groups, int code, const Vec3 &fallback) {
    const Group *g = FindGroup(groups, code);
    if (!g || g->kind != ValueKind::Point) return fallback;
    return Vec3(g->point);
}

ObjectId ReferencedBlock(const Database &db, const DbObject &obj) {
    const Group *g = FindGroup(obj.groups, 2);
    if (!g || g->Text().empty()) return 0;
    ObjectId rec = db.BlockByName(g->TextString());
    // Returns the looked-up record only when a live block definition exists for it.
    return db.Block(rec) ? rec : 0;
}

Vec3 BlockBasePoint(const Database &db, ObjectId record) {
    const BlockDef *def = db.Block(record);
    if (!def) return Vec3();
    const DbObject *begin = db.Get(def->begin);
    if (!begin) return Vec3();
    Vec3 base = PointOf(begin->groups, 10);
    // A non-finite base becomes the origin rather than spreading NaN through every insert
    // transform.
    return IsFinite(base) ? base : Vec3();
}

void InsertGrid(const DbObject &insert, int *columns, int *rows) {
    // Counts are clamped to 1..32767, so zero or negative values still give one copy.
    int64_t c = GroupInt(insert.groups, 70, 1), r = GroupInt(insert.groups, 71, 1);
    *columns = int(std::clamp<int64_t>(c, 1, 32767));
    *rows = int(std::clamp<int64_t>(r, 1, 32767));
}

bool InsertTransform(const Database &db, const DbObject &insert, Mat4 *out, int column, int row) {
    ObjectId rec = ReferencedBlock(db, insert);
    if (!rec) return false;
    const GroupList &g = insert.groups;
    auto real = [&](int code, double fallback) {
        const Group *p = FindGroup(g, code);
        if (!p || p->kind != ValueKind::Real || !std::isfinite(p->real)) return fallback;
        return p->real;
    };
    double sx = real(41, 1), sy = real(42, 1), sz = real(43, 1);
    double rot = Radians(real(50, 0));
    Vec3 ins = PointOf(g, 10);
    Vec3 base = BlockBasePoint(db, rec);
    // Read right to left for a block point: shift by -base, scale, add the array offset, rotate,
    // move to the insertion point, map OCS to world. With base (1,0,0), scale 2, 90° and ins
    // (10,0,0), the point (2,0,0) goes to (1,0,0), then (2,0,0), then (0,2,0), then (10,2,0).
    Mat4 m = OcsToWcsMatrix(ExtrusionOf(g)) * Translation(ins) * RotationZ(rot);
    // The grid offset sits after the rotation in the product, so it acts before it. Rows and
    // columns therefore follow the insert's rotation, and the spacing is not scaled.
    if (column || row) m = m * Translation(Vec3(column * real(44, 0), row * real(45, 0), 0));
    *out = m * Scaling(sx, sy, sz) * Translation(-base);
    return true;
}

Mat4 DimensionTransform(const DbObject &dimension) {
    Vec3 n = ExtrusionOf(dimension.groups);
    Vec3 clone = PointOf(dimension.groups, 12);
    if (!IsFinite(clone)) clone = Vec3();
    // The dimension's block is shifted by group 12 in the OCS, then mapped to world; a non-finite
    // point counts as the origin.
    return OcsToWcsMatrix(n) * Translation(clone);
}

}  // namespace torvel
