#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The end of the warning stage's animation: on to the measured speed.
class SpeedCamFailed : public Component {
    CD_COMPONENT(SpeedCamFailed, Component)
public:
    Ref<GameObject> SpeedCamWarning;
    Ref<GameObject> currentSpeed;

    static void Reflect(Reflector<SpeedCamFailed>& r);
    void ShowCurrentSpeedAnim();
};

} // namespace cd
