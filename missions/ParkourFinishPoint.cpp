/*
 * Ends a course in two stages once the player's car enters the finish. OnTriggerEnter disarms the
 * collider, starts the show and hands over to delay, which hides the controls, waits 0.3 s, then
 * freezes the car and opens the panel. ParkourMissionScript::RestartCourse arms the collider again
 * for another run.
 */
#include "missions/ParkourFinishPoint.h"

#include "gameplay/CarAudioMixer.h"
#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/driving/DrivingCamera.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Time.h"

namespace cd {
namespace {

// Skips references left unset, so callers need no checks of their own.
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

} // namespace

void ParkourFinishPoint::Reflect(Reflector<ParkourFinishPoint>& r) {
    r.Field("FinishPointCollider", &ParkourFinishPoint::FinishPointCollider);
}

void ParkourFinishPoint::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    // Disarmed first, so that another contact with this collider does not start delay again.
    if (FinishPointCollider) {
        FinishPointCollider->set_enabled(false);
    }
    if (DrivingCamera* camera = DrivingCamera::Current()) {
        camera->SetCinematicMode();
    }
    if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
        SetShown(hud->ParkourCompleteFireWorks, true);
        SetShown(hud->PlayerResetButton, false);
    }
    StartCoroutine(delay());
}

Task<> ParkourFinishPoint::delay() {
    if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
        SetShown(hud->MobileControls, false);
    }
    co_await WaitForSeconds{0.3f};
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (handler && handler->playerCar) {
        if (auto* body = handler->playerCar->GetComponent<Rigidbody>()) {
            // A kinematic body ignores forces, so the car stays put behind the panel;
            // ResetPlayerPosition clears the flag.
            body->isKinematic = true;
        }
    }
    if (CarAudioMixer::instance) {
        CarAudioMixer::instance->PauseCarAudio();
    }
    // Fetched again, since the pointer from before the wait may no longer hold.
    if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
        SetShown(hud->missionCompletePanel, true);
        if (hud->ItemsFx && hud->ParkourFinishPoint) {
            hud->ItemsFx->PlayOneShot(hud->ParkourFinishPoint);
        }
    }
}

CD_REGISTER(ParkourFinishPoint)

} // namespace cd
