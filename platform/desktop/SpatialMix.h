#pragma once

#include "platform/runtime/Math.h"

namespace cd {

// How loud a placed sound is in each ear: quieter with distance from the listener, and panned
// towards the side it is on. A blend of 0 is a flat sound, heard the same everywhere.
struct SpatialMix {
    static constexpr float kMinDistance = 5;   // metres heard at full volume
    static constexpr float kMaxDistance = 500; // metres beyond which nothing is heard

    float left = 1;
    float right = 1;

    static SpatialMix Compute(const Vector3& listener, const Quaternion& listenerRotation,
                              const Vector3& source, float spatialBlend);
    // 1 inside kMinDistance, falling as kMinDistance / distance, 0 beyond kMaxDistance.
    static float Attenuation(float distance);
};

} // namespace cd
