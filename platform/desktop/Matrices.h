#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/runtime/Math.h"

namespace cd {

// The renderer's matrices are GLM's (column-major, as OpenGL takes them). These build them from
// the game's left-handed poses: +X right, +Y up, +Z forward.

// A scene object's pose: scale, then rotation, then translation.
glm::mat4 PoseMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
// World to OpenGL eye space for a viewer at `position` with `rotation`: its forward axis looks
// down eye space's -Z, its right stays +X (the flip of Z turns our left-handed world into
// OpenGL's right-handed eye space).
glm::mat4 EyeMatrix(const Vector3& position, const Quaternion& rotation);
// The 3x3 that carries normals: the inverse transpose of the pose's upper-left block.
glm::mat3 NormalMatrix(const glm::mat4& pose);
// The point moved by the matrix, with the perspective divide.
Vector3 TransformPoint(const glm::mat4& m, const Vector3& p);

} // namespace cd
