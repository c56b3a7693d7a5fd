/*
 * Counts down in steps of game time and asks for a video advertisement when the count runs out.
 * Update counts while timer is set; at the end it clears timer and starts Reset, which waits,
 * refills the counters and sets timer again.
 */
#include "missions/TimeManager.h"

#include "ads/AdsManager.h"
#include "gameplay/GameplayHandler.h"
#include "platform/app/Application.h"
#include "platform/runtime/Time.h"
#include "platform/ui/Text.h"

namespace cd {

void TimeManager::Reflect(Reflector<TimeManager>& r) {
    r.Field("adsUI", &TimeManager::adsUI)
        .Field("secondBox", &TimeManager::secondBox)
        .Field("minuteCount", &TimeManager::minuteCount)
        .Field("secondCount", &TimeManager::secondCount)
        .Field("milliCount", &TimeManager::milliCount)
        .Field("timer", &TimeManager::timer);
}

void TimeManager::OnEnable() {
    timer = true;
    // Gives 120 steps: the first takes 10 / 10 = 1 s and the others 0.9 s, about 108 s in all.
    minuteCount = 1;
    secondCount = 60;
    milliCount = 10;
}

void TimeManager::Update() {
    bool online = Application::internetReachability() != NetworkReachability::NotReachable;
    bool missionRunning = GameplayHandler::instance && GameplayHandler::instance->isMissionStarted;
    if (!online || !timer || missionRunning) {
        return;
    }
    milliCount -= 10 * Time::deltaTime();
    if (milliCount <= 0) {
        secondCount -= 1;
        milliCount = 9;
    }
    if (secondCount <= 0) {
        if (minuteCount <= 0) {
            // Cleared at once, so the next frame does not start a second Reset.
            timer = false;
            StartCoroutine(Reset());
        }
        minuteCount -= 1;
        // Refilled before the warning test and the label, so the label goes from 1 back to 60 and
        // the warning is not switched on in the closing frame.
        secondCount = 60;
    }
    if (minuteCount <= 0 && secondCount <= 5 && adsUI) {
        adsUI->SetActive(true);
    }
    if (secondBox) {
        if (auto* label = secondBox->GetComponentInChildren<Text>(true)) {
            label->text = std::to_string(secondCount);
        }
    }
}

Task<> TimeManager::Reset() {
    if (adsUI) {
        adsUI->SetActive(false);
    }
    if (AdsManager::instance) {
        AdsManager::instance->ShowVideoAd();
    }
    co_await WaitForSeconds{3};
    timer = true;
    secondCount = 60;
    milliCount = 10;
    minuteCount = 2;
}

CD_REGISTER(TimeManager)

} // namespace cd
