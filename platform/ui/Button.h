#pragma once

#include "platform/runtime/Binding.h"
#include "platform/ui/Selectable.h"

namespace cd {

// A push button: a press released over it, or a submit while it is selected, calls onClick.
class Button : public Selectable {
    CD_COMPONENT(Button, Selectable)
public:
    Event onClick;

    static void Reflect(Reflector<Button>& r);

    // Calls the listeners when the button is usable; false when it is not.
    bool Click();

    void OnPointerUp(Vector2 point, bool releasedOver) override;
    void OnSubmit() override;
};

} // namespace cd
