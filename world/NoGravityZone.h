#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A zone where the player car floats: inside it the car has no gravity and cannot turn, and is
// pushed forwards and upwards; the HUD sounds its way in and out.
class NoGravityZone : public Component {
    CD_COMPONENT(NoGravityZone, Component)
public:
    float zeroGravityForwardForce = 0;
    float zeroGravityUpwardForce = 0;
    bool inZeroGravityZone = false;

    static void Reflect(Reflector<NoGravityZone>& r);
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void FixedUpdate() override;
};

} // namespace cd
