#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The cover shown while the car is moved to a mission's start; its own animation calls these
// two when the screen is black and when it has faded out again.
class BlackoutCanvas : public Component {
    CD_COMPONENT(BlackoutCanvas, Component)
public:
    static void Reflect(Reflector<BlackoutCanvas>& r);
    void DisableMissionStartPanel();
    void DisableCanvas();
};

} // namespace cd
