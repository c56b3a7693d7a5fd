/*
 * Watches the player car's gear changes and shows the Exhaust object for a moment. Update turns a
 * change into canShow, uses that up in the same frame, switches the object on and starts the delay
 * coroutine that switches it off.
 */
#include "world/ExhaustEffect.h"

#include "gameplay/GameplayHandler.h"
#include "platform/driving/PlayerCarController.h"

namespace cd {
namespace {

PlayerCarController* PlayerController() {
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (handler && handler->playerCar) {
        return handler->playerCar->GetComponent<PlayerCarController>();
    }
    return nullptr;
}

} // namespace

void ExhaustEffect::Reflect(Reflector<ExhaustEffect>& r) {
    r.Field("Exhaust", &ExhaustEffect::Exhaust).Field("canShow", &ExhaustEffect::canShow);
}

void ExhaustEffect::Awake() {
    instance = this;
    if (Exhaust) {
        Exhaust->SetActive(false);
    }
}

void ExhaustEffect::Update() {
    PlayerCarController* controller = PlayerController();
    if (controller && controller->changingGear) {
        // The flag is public and reflected, so one set from elsewhere shows the flash as well.
        canShow = true;
    }
    if (!canShow) {
        return;
    }
    canShow = false;
    if (Exhaust) {
        Exhaust->SetActive(true);
    }
    // The waits overlap: in a change of 0.3 s the first one hides the object 1 s after the change
    // began.
    StartCoroutine(delay());
}

Task<> ExhaustEffect::delay() {
    co_await WaitForSeconds{1};
    if (Exhaust) {
        Exhaust->SetActive(false);
    }
}

CD_REGISTER(ExhaustEffect)

} // namespace cd
