#pragma once

#include <array>

#include "platform/runtime/Math.h"

namespace cd {

// A 4x4 matrix, column-major as OpenGL takes it: m[column * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Mat4() = default;
    explicit Mat4(const std::array<float, 16>& values) : m(values) {}

    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }
    const float* data() const { return m.data(); }

    Mat4 operator*(const Mat4& o) const;
    Vector3 TransformPoint(const Vector3& p) const; // with the perspective divide

    // A scene object's pose: scale, then rotation, then translation, in world axes.
    static Mat4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    // World to OpenGL eye space for a viewer at `position` with `rotation` (looking along its Z).
    static Mat4 View(const Vector3& position, const Quaternion& rotation);
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    static Mat4 Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane);
    Mat4 Inverse() const;
    // The 3x3 that carries normals: the inverse transpose of the upper-left block, column-major.
    std::array<float, 9> NormalMatrix() const;
};

} // namespace cd
