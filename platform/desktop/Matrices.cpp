/*
 * Builds the renderer's matrices with GLM from the game's own vectors and quaternions. The two
 * helpers convert the types, and the pose and eye matrices share the same
 * translation-times-rotation order.
 */
#include "platform/desktop/Matrices.h"

#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cd {
namespace {

glm::vec3 ToGlm(const Vector3& v) {
    return {v.x, v.y, v.z};
}

glm::mat4 RotationMatrix(const Quaternion& q) {
    // GLM's quaternion constructor takes w first.
    return glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
}

} // namespace

glm::mat4 PoseMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    return glm::scale(glm::translate(glm::mat4(1), ToGlm(position)) * RotationMatrix(rotation),
                      ToGlm(scale));
}

glm::mat4 EyeMatrix(const Vector3& position, const Quaternion& rotation) {
    glm::mat4 pose = glm::translate(glm::mat4(1), ToGlm(position)) * RotationMatrix(rotation);
    // The flip is on the left, so it acts last, after the point is in the viewer's axes: a point 5
    // ahead at z = 5 ends at -5.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::mat3 NormalMatrix(const glm::mat4& pose) {
    return glm::inverseTranspose(glm::mat3(pose));
}

Vector3 TransformPoint(const glm::mat4& m, const Vector3& p) {
    glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1);
    return std::fabs(r.w) > 1e-12f ? Vector3(r.x / r.w, r.y / r.w, r.z / r.w)
                                   : Vector3(r.x, r.y, r.z);
}

} // namespace cd
