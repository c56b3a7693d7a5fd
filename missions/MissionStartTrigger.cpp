#include "missions/MissionStartTrigger.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/MissionsParent.h"
#include "platform/physics/Collider.h"

namespace cd {

void MissionStartTrigger::Reflect(Reflector<MissionStartTrigger>& r) {
    r.Field("MissionIndex", &MissionStartTrigger::MissionIndex);
}

void MissionStartTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (!hud || !handler) {
        return;
    }
    // A start point that offers no mission would open a panel whose start does nothing.
    if (MissionsParent::instance &&
        !MissionsParent::Entry(MissionsParent::instance->Missions, MissionIndex, "Missions",
                               "MissionStartTrigger " + gameObject()->Path())) {
        return;
    }
    if (hud->ItemsFx && hud->MissionsTrigger) {
        hud->ItemsFx->PlayOneShot(hud->MissionsTrigger);
    }
    if (hud->MissionStartPanel) {
        hud->MissionStartPanel->SetActive(true);
    }
    handler->currentMissionIndex = MissionIndex;
}

void MissionStartTrigger::OnTriggerExit(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (hud && hud->MissionStartPanel) {
        hud->MissionStartPanel->SetActive(false);
    }
}

CD_REGISTER(MissionStartTrigger)

} // namespace cd
