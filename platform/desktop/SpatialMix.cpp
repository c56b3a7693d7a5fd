/*
 * Turns a sound's place relative to the listener into a gain for each ear, mixed with the flat
 * sound by the blend.
 */
#include "platform/desktop/SpatialMix.h"

#include <algorithm>
#include <cmath>

namespace cd {

float SpatialMix::Attenuation(float distance) {
    if (distance >= kMaxDistance) {
        return 0;
    }
    return kMinDistance / std::max(distance, kMinDistance);
}

SpatialMix SpatialMix::Compute(const Vector3& listener, const Quaternion& listenerRotation,
                               const Vector3& source, float spatialBlend) {
    float blend = Mathf::Clamp01(spatialBlend);
    if (blend <= 0) {
        return {};
    }
    Vector3 local = Quaternion::Inverse(listenerRotation) * (source - listener);
    float distance = local.Magnitude();
    // A source at the listener has no direction, so it stays centred instead of dividing by zero.
    float pan = distance > 1e-4f ? Mathf::Clamp(local.x / distance, -1.0f, 1.0f) : 0;
    // Equal power: the sound keeps its loudness as it moves from one side to the other.
    float angle = (pan + 1) * Mathf::PI * 0.25f;
    float gain = Attenuation(distance);
    // Straight ahead, cos(45°) times the root of 2 is 1; fully sideways it reaches 1.41, hence the
    // cap below.
    float left = std::cos(angle) * std::sqrt(2.0f) * gain;
    float right = std::sin(angle) * std::sqrt(2.0f) * gain;
    return {1 - blend + blend * std::min(left, 1.0f), 1 - blend + blend * std::min(right, 1.0f)};
}

} // namespace cd
