/*
 * Judges the dashboard speed of the player's car as it enters the trigger. OnTriggerEnter stores
 * the reading in speed, then picks Pay, ShowFailure or nothing; both outcomes go through Flash and
 * write their result to the HUD. Paying switches Parent off, while a failed pass leaves the camera
 * there for another try.
 */
#include "missions/SpeedCameraTrigger.h"

#include "core/PlayerRecord.h"
#include "gameplay/DashboardSpeed.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Collider.h"

namespace cd {

void SpeedCameraTrigger::Reflect(Reflector<SpeedCameraTrigger>& r) {
    r.Field("Parent", &SpeedCameraTrigger::Parent)
        .Field("SpeedText", &SpeedCameraTrigger::SpeedText)
        .Field("RewardText", &SpeedCameraTrigger::RewardText)
        .Field("reward", &SpeedCameraTrigger::reward)
        .Field("MaxSpeed", &SpeedCameraTrigger::MaxSpeed)
        .Field("speed", &SpeedCameraTrigger::speed);
}

// The sign is written once here, so a later change to MaxSpeed or reward does not show on it.
void SpeedCameraTrigger::Awake() {
    if (SpeedText) {
        SpeedText->text = std::to_string(MaxSpeed) + " KMH";
    }
    if (RewardText) {
        RewardText->text = "Reward: " + std::to_string(reward) + " $";
    }
}

void SpeedCameraTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    std::optional<int> measured = DashboardSpeed();
    if (!measured) {
        return;
    }
    speed = *measured;
    // With MaxSpeed 100, a reading of 100 pays, 99 and 40 show the failure, and 39 does nothing.
    if (speed >= MaxSpeed) {
        Pay();
    } else if (speed >= kLowestJudgedSpeed) {
        ShowFailure();
    }
}

// Needs a live HUD: Pay and ShowFailure check for one before they call.
void SpeedCameraTrigger::Flash() {
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (hud->flashScreen) {
        hud->flashScreen->SetActive(true);
    }
    if (hud->flashAudio) {
        hud->flashAudio->Play();
    }
}

void SpeedCameraTrigger::Pay() {
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    // Without a HUD no cash is paid either, and the camera stays.
    if (!hud) {
        return;
    }
    Flash();
    if (hud->SpeedCamRewardText) {
        hud->SpeedCamRewardText->text = "+" + std::to_string(reward);
    }
    hud->ShowSpeedCamAnim();
    // Added before UpdateUI, so that the refresh comes after the balance has changed.
    PlayerRecord::AddCash(reward);
    hud->UpdateUI();
    if (Parent) {
        Parent->SetActive(false);
    }
}

void SpeedCameraTrigger::ShowFailure() {
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (!hud) {
        return;
    }
    Flash();
    if (hud->SpeedCamCurrentSpeedText) {
        hud->SpeedCamCurrentSpeedText->text = std::to_string(speed) + " KM/h";
    }
    if (hud->SpeedCamRequiredSpeedText) {
        hud->SpeedCamRequiredSpeedText->text = std::to_string(MaxSpeed) + " KM/h";
    }
    if (hud->SpeedCamFailedAnim) {
        hud->SpeedCamFailedAnim->SetActive(true);
    }
}

CD_REGISTER(SpeedCameraTrigger)

} // namespace cd
