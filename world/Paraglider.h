#pragma once

#include "platform/animation/Animator.h"
#include "platform/demo/ArcadeVehicle.h"
#include "platform/runtime/Component.h"

namespace cd {

// Opens the paraglider of the demo vehicle: the animator's "Rise" is on while the vehicle moves
// faster than 5 m/s.
class Paraglider : public Component {
    CD_COMPONENT(Paraglider, Component)
public:
    static constexpr float kRiseSpeed = 5;
    Ref<Animator> paraglider;
    Ref<ArcadeVehicle> carMotor;

    static void Reflect(Reflector<Paraglider>& r);
    void Start() override;
    void Update() override;
};

} // namespace cd
