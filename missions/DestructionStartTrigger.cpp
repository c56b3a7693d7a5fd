#include "missions/DestructionStartTrigger.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/MissionsParent.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

StaticReset resetInstance([] { DestructionStartTrigger::instance.Reset(); });

} // namespace

void DestructionStartTrigger::Reflect(Reflector<DestructionStartTrigger>& r) {
    r.Field("missionIndex", &DestructionStartTrigger::missionIndex)
        .Op("DisableThisObject", &DestructionStartTrigger::DisableThisObject);
}

void DestructionStartTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (!hud || !handler) {
        return;
    }
    if (MissionsParent::instance &&
        !MissionsParent::Entry(MissionsParent::instance->Destruction, missionIndex, "Destruction",
                               "DestructionStartTrigger " + gameObject()->Path())) {
        return;
    }
    instance = this;
    if (hud->ItemsFx && hud->MissionsTrigger) {
        hud->ItemsFx->PlayOneShot(hud->MissionsTrigger);
    }
    handler->currentMissionIndex = missionIndex;
    if (hud->DestructionMissionStartPanel) {
        hud->DestructionMissionStartPanel->SetActive(true);
    }
}

void DestructionStartTrigger::OnTriggerExit(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (hud && hud->DestructionMissionStartPanel) {
        hud->DestructionMissionStartPanel->SetActive(false);
    }
}

void DestructionStartTrigger::DisableThisObject() {
    gameObject()->SetActive(false);
}

CD_REGISTER(DestructionStartTrigger)

} // namespace cd
