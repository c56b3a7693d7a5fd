/*
 * Opens the mission's start panel while the player is at the start point, once OfferMission has
 * returned an offer.
 */
#include "missions/MissionStartTrigger.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/MissionOffer.h"
#include "missions/MissionsParent.h"

namespace cd {

void MissionStartTrigger::Reflect(Reflector<MissionStartTrigger>& r) {
    r.Field("MissionIndex", &MissionStartTrigger::MissionIndex);
}

void MissionStartTrigger::OnTriggerEnter(Collider* other) {
    std::optional<MissionOffer> offer =
        OfferMission(other, &MissionsParent::Missions, MissionIndex, "Missions", *this);
    if (!offer) {
        return;
    }
    if (offer->hud->MissionStartPanel) {
        offer->hud->MissionStartPanel->SetActive(true);
    }
    // Set even when the HUD has no panel. Driving out does not undo it, as OnTriggerExit deals
    // with the panel alone.
    offer->handler->currentMissionIndex = MissionIndex;
}

void MissionStartTrigger::OnTriggerExit(Collider* other) {
    WithdrawMission(other, &GameplayUIManager::MissionStartPanel);
}

CD_REGISTER(MissionStartTrigger)

} // namespace cd
