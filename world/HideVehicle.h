#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// On a traffic vehicle: `myRoot` (its body, wheels and lights) is switched off once the
// vehicle is farther than `clearDistance` from the player car. The scene's TrafficHandler
// switches it on again when the vehicle comes back into the camera's view.
class HideVehicle : public Component {
    CD_COMPONENT(HideVehicle, Component)
public:
    float clearDistance = 150;
    Ref<GameObject> myRoot;
    bool isHidden = false;

    static void Reflect(Reflector<HideVehicle>& r);
    void Start() override;
    void Update() override;

    void ShowVehicle();
    void HideWhenFar();
};

} // namespace cd
