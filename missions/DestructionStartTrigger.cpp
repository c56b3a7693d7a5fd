/*
 * Opens the start panel of an obstacle course when the player enters and closes it when the player
 * leaves. The checks are shared with other code through OfferMission and WithdrawMission; this
 * trigger adds its own list, index and panel.
 */
#include "missions/DestructionStartTrigger.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/MissionOffer.h"
#include "missions/MissionsParent.h"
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
    // Nothing is changed until this succeeds, so a refused offer leaves the earlier instance and
    // mission index in place. An offer carries a handler and a HUD that are both non-null.
    std::optional<MissionOffer> offer =
        OfferMission(other, &MissionsParent::Destruction, missionIndex, "Destruction", *this);
    if (!offer) {
        return;
    }
    instance = this;
    offer->handler->currentMissionIndex = missionIndex;
    if (offer->hud->DestructionMissionStartPanel) {
        offer->hud->DestructionMissionStartPanel->SetActive(true);
    }
}

void DestructionStartTrigger::OnTriggerExit(Collider* other) {
    // Only the panel is closed; `instance` and the chosen index stay as they were set on entry.
    WithdrawMission(other, &GameplayUIManager::DestructionMissionStartPanel);
}

void DestructionStartTrigger::DisableThisObject() {
    gameObject()->SetActive(false);
}

CD_REGISTER(DestructionStartTrigger)

} // namespace cd
