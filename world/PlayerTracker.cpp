/*
 * Sets the camera's target again on each Update from the character's present state, so getting in
 * or out of a vehicle needs no event; if either reference is missing, the target stays unchanged.
 */
#include "world/PlayerTracker.h"

namespace cd {

void PlayerTracker::Reflect(Reflector<PlayerTracker>& r) {
    r.Field("camTarget", &PlayerTracker::camTarget)
        .Field("playerController", &PlayerTracker::playerController);
}

void PlayerTracker::Update() {
    if (!camTarget || !playerController) {
        return;
    }
    camTarget->target = playerController->IsInVehicle() ? playerController->Vehicle()
                                                        : playerController->gameObject();
}

CD_REGISTER(PlayerTracker)

} // namespace cd
