#pragma once

#include "platform/physics/Physics.h"

namespace cd {

// What a traffic driver sees ahead: a sphere swept along its way through the physics world as
// the last step left it. Physics::SphereCast first brings the whole world up to date with
// every transform the game moved, which in a busy street costs many times the sweep; a driver
// glancing ahead can do with where things stood a fiftieth of a second ago. Trigger volumes
// are not seen.
class TrafficSensor {
public:
    static bool SweepSphere(const Vector3& origin, float radius, const Vector3& direction,
                            float distance, int layerMask, RaycastHit& hit);
};

} // namespace cd
