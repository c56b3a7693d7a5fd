/*
 * Passes each sweep to the physics query for the last step and returns its result unchanged.
 */
#include "platform/traffic/TrafficSensor.h"

namespace cd {

bool TrafficSensor::SweepSphere(const Vector3& origin, float radius, const Vector3& direction,
                                float distance, int layerMask, RaycastHit& hit) {
    return Physics::SphereCastAsOfLastStep(origin, radius, direction, distance, hit, layerMask);
}

} // namespace cd
