/*
 * Holds the entry and exit steps that mission start points share. OfferMission refuses by
 * returning an empty optional, and its caller opens the panel; WithdrawMission closes the panel
 * that the caller names by member pointer.
 */
#include "missions/MissionOffer.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/MissionsParent.h"
#include "platform/physics/Collider.h"

namespace cd {

std::optional<MissionOffer> OfferMission(Collider* other, MissionList list, int index,
                                         const char* listName, const Component& startPoint) {
    if (!other || !other->CompareTag("Player")) {
        return std::nullopt;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (!hud || !handler) {
        return std::nullopt;
    }
    MissionsParent* missions = MissionsParent::instance.get();
    const std::string who = startPoint.Type().name + " " + startPoint.gameObject()->Path();
    // The index is checked against the list only when a MissionsParent exists; without one the
    // offer goes through unchecked.
    if (missions && !MissionsParent::Entry(missions->*list, index, listName, who)) {
        return std::nullopt;
    }
    // Played after the last check, so a refused offer stays silent.
    if (hud->ItemsFx && hud->MissionsTrigger) {
        hud->ItemsFx->PlayOneShot(hud->MissionsTrigger);
    }
    return MissionOffer{hud, handler};
}

void WithdrawMission(Collider* other, Ref<GameObject> GameplayUIManager::*panel) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (hud && hud->*panel) {
        (hud->*panel)->SetActive(false);
    }
}

} // namespace cd
