#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The end of the measured-speed stage's animation: on to the asked speed.
class CurrentSpeedResult : public Component {
    CD_COMPONENT(CurrentSpeedResult, Component)
public:
    Ref<GameObject> CurrentSpeed;
    Ref<GameObject> RequiredSpeed;

    static void Reflect(Reflector<CurrentSpeedResult>& r);
    void ShowRequiredSpeed();
};

} // namespace cd
