/*
 * Counts a passed checkpoint and takes it out of the course until RestartCourse brings it back.
 */
#include "missions/ParkourCheckpoint_Trigger.h"

#include "gameplay/GameplayUIManager.h"
#include "missions/ParkourMissionScript.h"
#include "platform/physics/BoxCollider.h"

namespace cd {

void ParkourCheckpoint_Trigger::Reflect(Reflector<ParkourCheckpoint_Trigger>&) {}

void ParkourCheckpoint_Trigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (hud && hud->ItemsFx && hud->Checkpoint) {
        hud->ItemsFx->PlayOneShot(hud->Checkpoint);
    }
    if (auto* box = GetComponent<BoxCollider>()) {
        box->set_enabled(false);
    }
    if (ParkourMissionScript::instance) {
        // Progress is a plain count, not tied to which checkpoint was hit: from -1 the first pass
        // gives 0, the first entry of Checkpoints.
        ++ParkourMissionScript::instance->currentCheckpoint;
    }
    gameObject()->SetActive(false);
}

CD_REGISTER(ParkourCheckpoint_Trigger)

} // namespace cd
