#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Removes its own object once it has lived longer than `Time_To_Destroy` seconds of game time.
class AutoDestroy : public Component {
    CD_COMPONENT(AutoDestroy, Component)
public:
    float Time_To_Destroy = 0.5f;
    float time = 0;

    static void Reflect(Reflector<AutoDestroy>& r);
    void Update() override;
};

} // namespace cd
