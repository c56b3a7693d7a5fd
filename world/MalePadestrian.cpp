/*
 * Passes each trigger entry to ReadyToShout, which also fills in the speed field, and reacts only
 * when it returns true.
 */
#include "world/MalePadestrian.h"

#include "gameplay/GameplayUIManager.h"
#include "world/PedestrianShout.h"

namespace cd {

void MalePadestrian::Reflect(Reflector<MalePadestrian>& r) {
    r.Field("speed", &MalePadestrian::speed);
}

void MalePadestrian::OnTriggerEnter(Collider* other) {
    if (ReadyToShout(other, transform(), kShoutSpeed, speed)) {
        // No null check is needed here: ReadyToShout returns true only when the HUD instance
        // exists.
        GameplayUIManager::instance->PlayMaleSound();
        ShowFright(*this);
    }
}

CD_REGISTER(MalePadestrian)

} // namespace cd
