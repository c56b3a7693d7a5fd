/*
 * Turns a release over the pressed button, or a submit, into an onClick call, with Click() as the
 * shared check for usability.
 */
#include "platform/ui/Button.h"

namespace cd {

CD_REGISTER(Button)

void Button::Reflect(Reflector<Button>& r) {
    CD_FIELDS(r, onClick);
}

bool Button::Click() {
    if (!IsInteractable()) {
        return false;
    }
    onClick.Invoke();
    return true;
}

void Button::OnPointerUp(Vector2 point, bool releasedOver) {
    // Taken before the base call, which may end the pressed state that the test below needs.
    bool wasPressed = IsPressed();
    Selectable::OnPointerUp(point, releasedOver);
    if (wasPressed && releasedOver) {
        Click();
    }
}

void Button::OnSubmit() {
    Click();
}

} // namespace cd
