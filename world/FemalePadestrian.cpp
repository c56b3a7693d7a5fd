/*
 * Leaves the decision to ReadyToShout, given the collider, the shout speed and the speed field; if
 * it agrees, the sound plays first and the fright follows.
 */
#include "world/FemalePadestrian.h"

#include "gameplay/GameplayUIManager.h"
#include "world/PedestrianShout.h"

namespace cd {

void FemalePadestrian::Reflect(Reflector<FemalePadestrian>& r) {
    r.Field("speed", &FemalePadestrian::speed);
}

void FemalePadestrian::OnTriggerEnter(Collider* other) {
    if (ReadyToShout(other, transform(), kShoutSpeed, speed)) {
        GameplayUIManager::instance->PlayFemaleSound();
        ShowFright(*this);
    }
}

CD_REGISTER(FemalePadestrian)

} // namespace cd
