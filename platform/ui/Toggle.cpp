/*
 * Flips a boolean on a completed click or a submit, and keeps the check graphic's enabled flag
 * equal to it. set_isOn notifies listeners after the check is updated, and only on a real change.
 */
#include "platform/ui/Toggle.h"

namespace cd {

CD_REGISTER(Toggle)

void Toggle::Reflect(Reflector<Toggle>& r) {
    r.Field("isOn", &Toggle::isOn_);
    CD_FIELDS(r, checkGraphic, onValueChanged);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // isOn may have come from scene data, which sets the field without the check mark.
    ShowCheck();
}

void Toggle::set_isOn(bool on) {
    if (on == isOn_) {
        return;
    }
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke();
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowCheck();
}

void Toggle::ShowCheck() {
    if (Graphic* check = checkGraphic.get()) {
        check->set_enabled(isOn_);
    }
}

void Toggle::OnPointerUp(Vector2 point, bool releasedOver) {
    // Read before the base call, which clears the pressed flag and would make each release look
    // unpressed.
    bool wasPressed = IsPressed();
    Selectable::OnPointerUp(point, releasedOver);
    if (wasPressed && releasedOver && IsInteractable()) {
        set_isOn(!isOn_);
    }
}

void Toggle::OnSubmit() {
    if (IsInteractable()) {
        set_isOn(!isOn_);
    }
}

} // namespace cd
