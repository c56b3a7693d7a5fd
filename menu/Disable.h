#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Hides its own object, from a button or an animation event.
class Disable : public Component {
    CD_COMPONENT(Disable, Component)
public:
    static void Reflect(Reflector<Disable>& r);
    void TurnOff();
};

} // namespace cd
