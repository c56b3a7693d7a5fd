/*
 * Start turns off contacts between the vehicle layer and the boundary layer with one call; no
 * later step is needed.
 */
#include "world/IgnoreBoundries_forTrafficVehicles.h"

#include "platform/physics/Physics.h"

namespace cd {

void IgnoreBoundries_forTrafficVehicles::Reflect(Reflector<IgnoreBoundries_forTrafficVehicles>&) {}

void IgnoreBoundries_forTrafficVehicles::Start() {
    Physics::IgnoreLayerCollision(kOwnLayer, kBoundaryLayer, true);
}

CD_REGISTER(IgnoreBoundries_forTrafficVehicles)

} // namespace cd
