#pragma once

#include <glm/mat4x4.hpp>

#include "platform/render/Frustum.h"

namespace cd {

class Camera;
class Light;

// The sun's shadow: a depth picture of the world seen from the light, covering a box around
// the part of the camera's view that lies within the quality level's shadow distance.
class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    void Ensure(int size);
    // Aims the light's view at the camera's surroundings and binds the map for drawing.
    void Begin(const Light& sun, const Camera& camera, float shadowDistance);
    void End() const;

    const glm::mat4& lightViewProj() const { return lightViewProj_; }
    // The box the light sees: what lies outside it casts no shadow into the map.
    const Frustum& volume() const { return volume_; }
    unsigned texture() const { return texture_; }
    int size() const { return size_; }
    // Metres of the world one texel of the map covers.
    float texelSize() const { return texelSize_; }

private:
    int size_ = 0;
    unsigned fbo_ = 0;
    unsigned texture_ = 0;
    glm::mat4 lightViewProj_{1};
    float texelSize_ = 0;
    Frustum volume_;
};

// The frustum a view-projection matrix draws: its clip cube carried back into the world.
Frustum FrustumOf(const glm::mat4& viewProj);

} // namespace cd
