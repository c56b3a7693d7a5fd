#include "platform/desktop/ShadowMap.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/GlHeaders.h"
#include "platform/desktop/Matrices.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace cd {

ShadowMap::~ShadowMap() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &texture_);
}

void ShadowMap::Ensure(int size) {
    if (size == size_) {
        return;
    }
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &texture_);
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // 16 bits are ample: a step is a few millimetres of the light's depth range, far under the
    // comparison's bias, and half the bytes to clear, write and read every frame.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    // Compared in the sampler, with linear filtering: four depth tests blended per tap.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::Begin(const Light& sun, const Camera& camera, float shadowDistance) {
    const Transform& eye = camera.transform();
    float radius = shadowDistance * 0.5f;
    Vector3 centre = eye.position() + eye.forward() * radius;
    // Snap the centre to whole texels so the shadow's edges do not crawl as the camera moves.
    float texel = 2 * radius / static_cast<float>(size_);
    texelSize_ = texel;
    Quaternion rotation = sun.transform().rotation();
    Vector3 right = rotation * Vector3::right(), up = rotation * Vector3::up();
    Vector3 forward = rotation * Vector3::forward();
    float x = std::floor(Vector3::Dot(centre, right) / texel) * texel;
    float y = std::floor(Vector3::Dot(centre, up) / texel) * texel;
    float z = Vector3::Dot(centre, forward);
    Vector3 snapped = right * x + up * y + forward * z;
    // Deep enough that tall buildings behind the camera's box still cast into it.
    float depth = radius * 4;
    Vector3 lightPosition = snapped - forward * (depth * 0.5f);
    lightViewProj_ = glm::ortho(-radius, radius, -radius, radius, 0.1f, depth) *
                     EyeMatrix(lightPosition, rotation);
    volume_ = FrustumOf(lightViewProj_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::End() const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Frustum FrustumOf(const glm::mat4& viewProj) {
    glm::mat4 inverse = glm::inverse(viewProj);
    const float order[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 4; ++i) {
        corners[i] = TransformPoint(inverse, {order[i][0], order[i][1], -1});
        corners[i + 4] = TransformPoint(inverse, {order[i][0], order[i][1], 1});
    }
    return Frustum::FromCorners(corners);
}

} // namespace cd
