#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The asked-speed stage: the end of its animation closes the banner, and closing it sets the
// banner back to its warning stage for the next failure.
class RequiredSpeed : public Component {
    CD_COMPONENT(RequiredSpeed, Component)
public:
    Ref<GameObject> requiredSpeed;
    Ref<GameObject> Parent;
    Ref<GameObject> SpeedCamWarning;

    static void Reflect(Reflector<RequiredSpeed>& r);
    void DisableAnim();
    void OnDisable() override;
};

} // namespace cd
