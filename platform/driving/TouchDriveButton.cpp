/*
 * Tells whether an on-screen drive button is held, by a press on the control or by a live touch
 * inside its screen rectangle.
 */
#include "platform/driving/TouchDriveButton.h"

#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace cd {

CD_REGISTER(TouchDriveButton)

void TouchDriveButton::Reflect(Reflector<TouchDriveButton>& r) {
    CD_FIELDS(r, action);
}

bool TouchDriveButton::IsHeld() const {
    if (!IsInteractable()) {
        return false;
    }
    if (IsPressed()) {
        return true;
    }
    const std::vector<Touch>& touches = Input::touches();
    if (touches.empty()) {
        return false; // the button's place on screen is only worked out for a finger
    }
    const Rect rect = RectTransform::ScreenRectOf(*gameObject());
    for (const Touch& touch : touches) {
        // Where the touch began does not matter: a finger that slides onto the button counts as
        // holding it.
        if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled &&
            rect.Contains(touch.position)) {
            return true;
        }
    }
    return false;
}

} // namespace cd
