/*
 * One trigger entry by the player car runs a fixed sequence: hand this pedestrian's details to
 * CarController, pay the bounty, check the dashboard, then call the car's PlayDeath and play a
 * scream. The car and the HUD may each be absent, and the remaining steps still run.
 */
#include "world/RagdollConverter.h"

#include "core/PlayerRecord.h"
#include "gameplay/DashboardSpeed.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Collider.h"
#include "world/CarController.h"
#include "world/WorldRandom.h"

namespace cd {

void RagdollConverter::Reflect(Reflector<RagdollConverter>& r) {
    r.Field("Male", &RagdollConverter::Male)
        .Field("Female", &RagdollConverter::Female)
        .Field("Pedestrian", &RagdollConverter::Pedestrian)
        .Field("Ragdoll", &RagdollConverter::Ragdoll);
}

void RagdollConverter::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    CarController* car = CarController::instance.get();
    // The car receives this pedestrian's ragdoll, figure and collider before PlayDeath is called
    // below.
    if (car) {
        car->ragDollTemplate = Ragdoll;
        car->Pedestrian = Pedestrian;
        car->col = GetComponent<Collider>();
    }
    PayBounty();
    // An unreadable dashboard stops the hit here: paid, but neither killed nor screaming.
    if (!DashboardSpeed()) {
        return;
    }
    if (car) {
        car->PlayDeath();
    }
    Scream();
}

// The cash is added even without a HUD; only the sound, the animation and the refresh depend on
// it. UpdateUI comes after AddCash so that the refresh follows the new total.
void RagdollConverter::PayBounty() {
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (hud && hud->ItemsFx && hud->Cash) {
        hud->ItemsFx->PlayOneShot(hud->Cash, 1);
    }
    if (hud && hud->CashCollectedAnim) {
        hud->CashCollectedAnim->SetActive(true);
    }
    PlayerRecord::AddCash(kBounty);
    if (hud) {
        hud->UpdateUI();
    }
}

void RagdollConverter::Scream() {
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    // The HUD holds the scream's source as PeopleDeathFx, the source of the kill sounds too.
    if (!hud || !hud->PeopleDeathFx) {
        return;
    }
    // Male wins if both flags are set; with neither set there is no scream.
    const auto* clips = Male ? &hud->MenDeathScreamFx : Female ? &hud->WomenDeathScreamFx : nullptr;
    if (!clips || clips->empty()) {
        return;
    }
    // The upper bound is the last valid index: three clips give a range of 0 to 2. The empty list
    // was ruled out above.
    auto& clip = (*clips)[size_t(WorldRandomRange(0, int(clips->size()) - 1))];
    hud->PeopleDeathFx->PlayOneShot(clip, 1);
}

CD_REGISTER(RagdollConverter)

} // namespace cd
