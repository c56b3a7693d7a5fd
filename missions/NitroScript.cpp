/*
 * Runs the nitro button through press, boost and cooldown. StartNitroBoost clears CanUseNitro,
 * pushes the car and starts Delay, which ends the blur and calls ResetTimer. Meanwhile Update
 * counts down through CoolDownTick, which sets CanUseNitro again at the end. The counters are
 * shared, so the reset in Delay restarts a count that is already running.
 */
#include "missions/NitroScript.h"

#include "gameplay/DashboardSpeed.h"
#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Time.h"

namespace cd {

void NitroScript::Reflect(Reflector<NitroScript>& r) {
    r.Field("NitroBtnAnim", &NitroScript::NitroBtnAnim)
        .Field("NitroBtn", &NitroScript::NitroBtn)
        .Field("Boost", &NitroScript::Boost)
        .Field("CanUseNitro", &NitroScript::CanUseNitro)
        .Field("speed", &NitroScript::speed)
        .Field("secondCount", &NitroScript::secondCount)
        .Field("milliCount", &NitroScript::milliCount)
        .Op("StartNitroBoost", &NitroScript::StartNitroBoost)
        .Op("ResetTimer", &NitroScript::ResetTimer);
}

// A step ends when milliCount, falling by 10 per second of game time, reaches zero. After
// ResetTimer the first step lasts 20 / 10 = 2 s and the other 14 last 0.9 s, so nitro returns
// after about 14.6 s.
void NitroScript::CoolDownTick() {
    milliCount -= 10 * Time::deltaTime();
    if (milliCount <= 0) {
        secondCount -= 1;
        milliCount = 9;
    }
    if (secondCount <= 0) {
        CanUseNitro = true;
        secondCount = 15;
    }
}

void NitroScript::Update() {
    if (!CanUseNitro) {
        CoolDownTick();
    }
    // The cooldown above goes on without a speed reading; only the button keeps its last state.
    std::optional<int> dashboard = DashboardSpeed();
    if (!dashboard) {
        return;
    }
    bool ready = CanUseNitro && *dashboard >= kLowestSpeed;
    if (NitroBtnAnim) {
        NitroBtnAnim->SetActive(ready);
    }
    if (NitroBtn) {
        NitroBtn->interactable = ready;
    }
}

void NitroScript::StartNitroBoost() {
    std::optional<int> dashboard = DashboardSpeed();
    if (!dashboard) {
        return;
    }
    speed = *dashboard;
    if (speed < kLowestSpeed) {
        return;
    }
    CanUseNitro = false;
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (handler && handler->playerCar) {
        if (auto* body = handler->playerCar->GetComponent<Rigidbody>()) {
            // Acceleration mode leaves mass out, so Boost acts alike on light and heavy cars.
            body->AddForce(handler->playerCar->transform().forward() * Boost,
                           ForceMode::Acceleration);
        }
    }
    if (handler && handler->MotionBlur) {
        handler->MotionBlur->set_enabled(true);
    }
    if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
        if (hud->NitroAudio && hud->NitroSfx) {
            hud->NitroAudio->PlayOneShot(hud->NitroSfx);
        }
        if (hud->BoosterAudio && hud->BoosterSfx) {
            hud->BoosterAudio->PlayOneShot(hud->BoosterSfx);
        }
    }
    StartCoroutine(Delay());
}

Task<> NitroScript::Delay() {
    float soundLength = 0;
    if (GameplayUIManager* hud = GameplayUIManager::instance.get(); hud && hud->NitroSfx) {
        soundLength = hud->NitroSfx->length();
    }
    // The blur ends one second before the sound: a 3 s clip gives 2 s of blur.
    co_await WaitForSeconds{soundLength - 1};
    // Looked up anew, as the handler may have gone during the wait.
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (handler && handler->MotionBlur) {
        handler->MotionBlur->set_enabled(false);
    }
    ResetTimer();
}

void NitroScript::ResetTimer() {
    milliCount = 20;
    secondCount = 15;
}

CD_REGISTER(NitroScript)

} // namespace cd
