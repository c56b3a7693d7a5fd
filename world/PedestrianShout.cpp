/*
 * Splits a pedestrian's fright into a test and a reaction: ReadyToShout checks the tag, the
 * dashboard reading, the threshold and the HUD in turn, and ShowFright startles the figure.
 */
#include "world/PedestrianShout.h"

#include "gameplay/DashboardSpeed.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/pedestrians/WalkCycle.h"
#include "platform/physics/Collider.h"

namespace cd {

bool ReadyToShout(Collider* other, const Transform& pedestrian, int shoutSpeed, int& speed) {
    if (!other || !other->CompareTag("Player")) {
        return false;
    }
    std::optional<int> measured = DashboardSpeed();
    if (!measured) {
        return false;
    }
    // Stored before the threshold test, so the caller gets the reading even when the car is too
    // slow.
    speed = *measured;
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (speed < shoutSpeed || !hud) {
        return false;
    }
    if (hud->StreetFx) {
        hud->StreetFx->transform().set_position(pedestrian.position());
    }
    return true;
}

void ShowFright(const Component& awareness) {
    // The search goes up through the parents, so the awareness volume can be a child of the
    // walking figure.
    if (auto* walk = awareness.gameObject()->GetComponentInParent<WalkCycle>()) {
        walk->Startle();
    }
}

} // namespace cd
