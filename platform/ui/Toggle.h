#pragma once

#include "platform/runtime/Binding.h"
#include "platform/ui/Selectable.h"

namespace cd {

// An on/off switch: a click flips isOn, shows or hides its check graphic and calls
// onValueChanged (listeners read isOn()).
class Toggle : public Selectable {
    CD_COMPONENT(Toggle, Selectable)
public:
    Ref<Graphic> checkGraphic;
    Event onValueChanged;

    static void Reflect(Reflector<Toggle>& r);

    bool isOn() const { return isOn_; }
    void set_isOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerUp(Vector2 point, bool releasedOver) override;
    void OnSubmit() override;

protected:
    void OnEnable() override;

private:
    void ShowCheck();

    bool isOn_ = false;
};

} // namespace cd
