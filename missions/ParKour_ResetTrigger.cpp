/*
 * Answers the player's car entering the zone with an interstitial request, then resets the car on
 * the current course.
 */
#include "missions/ParKour_ResetTrigger.h"

#include "ads/AdsManager.h"
#include "missions/ParkourMissionScript.h"
#include "platform/physics/Collider.h"

namespace cd {

void ParKour_ResetTrigger::Reflect(Reflector<ParKour_ResetTrigger>&) {}

void ParKour_ResetTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    if (AdsManager::instance) {
        AdsManager::instance->ShowInterstitialAd();
    }
    // Checked apart from the ads manager, so the car is put back even without one.
    if (ParkourMissionScript::instance) {
        ParkourMissionScript::instance->ResetPlayerPosition();
    }
}

CD_REGISTER(ParKour_ResetTrigger)

} // namespace cd
