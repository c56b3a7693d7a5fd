/*
 * Makes one physics call at Start to switch off contacts between the two layers; nothing runs per
 * frame.
 */
#include "world/IgnoreBoundries_forPedestrians.h"

#include "platform/physics/Physics.h"

namespace cd {

void IgnoreBoundries_forPedestrians::Reflect(Reflector<IgnoreBoundries_forPedestrians>&) {}

void IgnoreBoundries_forPedestrians::Start() {
    Physics::IgnoreLayerCollision(kOwnLayer, kBoundaryLayer, true);
}

CD_REGISTER(IgnoreBoundries_forPedestrians)

} // namespace cd
