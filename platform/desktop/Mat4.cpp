/*
 * Matrix arithmetic for column vectors: a point is multiplied from the right, so in a product the
 * right-hand matrix acts first. The static builders list their sixteen values column by column,
 * which means each group of four in the code is a column, not a row. Points normally go through a
 * pose, then View, then one of the projections, whose result TransformPoint divides by w.
 * NormalMatrix relies on Inverse and shares its answer for matrices that can't be inverted.
 */
#include "platform/desktop/Mat4.h"

#include <cmath>

namespace cd {

// The sums go into a separate result, so a matrix can be multiplied by itself or assigned to one
// of its operands.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += at(row, k) * o.at(k, c);
            }
            r.at(row, c) = sum;
        }
    }
    return r;
}

// For poses w is 1 and the division changes nothing; after a perspective matrix it does the
// foreshortening. A w near zero has no finite image, so the undivided coordinates are returned
// instead.
Vector3 Mat4::TransformPoint(const Vector3& p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    return std::fabs(w) > 1e-12f ? Vector3(x / w, y / w, z / w) : Vector3(x, y, z);
}

// The first three columns are the rotated axes, each stretched by its own scale, and the last is
// the position. A local point (1, 0, 0) therefore lands at the position plus the scaled x axis.
Mat4 Mat4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Vector3 x = rotation * Vector3::right() * scale.x;
    Vector3 y = rotation * Vector3::up() * scale.y;
    Vector3 z = rotation * Vector3::forward() * scale.z;
    return Mat4({x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y,
                 position.z, 1});
}

Mat4 Mat4::View(const Vector3& position, const Quaternion& rotation) {
    // Rows of the inverse rotation are the viewer's axes; eye space looks down -Z.
    Vector3 x = rotation * Vector3::right(), y = rotation * Vector3::up();
    // The game looks along +Z, so forward is negated to point down eye space's -Z. For an
    // unrotated viewer at (0, 0, -5) the world origin gets an eye z of -5, five units in front.
    Vector3 z = -(rotation * Vector3::forward());
    return Mat4({x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Vector3::Dot(x, position),
                 -Vector3::Dot(y, position), -Vector3::Dot(z, position), 1});
}

// Maps eye depth -n to -1 and -f to +1 after the divide by w, which the -1 entry sets to -z. With
// n = 1 and f = 3 the depth entries are -2 and -3: z = -1 gives -1 / 1 and z = -3 gives 3 / 3. A
// field of view of 90 degrees makes t equal to 1. n and f must differ, and aspect is width over
// height.
Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float n, float f) {
    float t = 1 / std::tan(fovYDegrees * 0.5f * Mathf::Deg2Rad);
    return Mat4({t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0,
                 -2 * f * n / (f - n), 0});
}

// Scales the box of half sizes hw and hh to -1..1 and depth -n..-f to -1..1. The last row is (0,
// 0, 0, 1), so w stays 1 and distance doesn't change size.
Mat4 Mat4::Orthographic(float hw, float hh, float n, float f) {
    return Mat4(
        {1 / hw, 0, 0, 0, 0, 1 / hh, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1});
}

// Fills inv with the adjugate, the transposed cofactors, then divides by the determinant.
Mat4 Mat4::Inverse() const {
    // Cofactor expansion; fine for the handful of inversions a frame needs.
    const auto& a = m;
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first column of the adjugate already holds the cofactors needed, so the determinant
    // costs four more products.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A determinant this small counts as singular and gives the identity instead of infinities.
    // The limit is absolute: a uniform scale of 1e-7 has determinant 1e-21 and is caught, though
    // it could be inverted on paper.
    if (std::fabs(det) < 1e-20f) {
        return Mat4();
    }
    for (float& v : inv) {
        v /= det;
    }
    return Mat4(inv);
}

// Keeps normals perpendicular to surfaces under uneven scale: with a scale of (2, 1, 1) a normal's
// x is halved, not doubled. The results aren't of unit length in general.
std::array<float, 9> Mat4::NormalMatrix() const {
    Mat4 inverse = Inverse();
    // The transpose of the inverse, taken as its upper-left 3x3, column-major.
    return {inverse.at(0, 0), inverse.at(0, 1), inverse.at(0, 2),
            inverse.at(1, 0), inverse.at(1, 1), inverse.at(1, 2),
            inverse.at(2, 0), inverse.at(2, 1), inverse.at(2, 2)};
}

} // namespace cd
