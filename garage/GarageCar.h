#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// On each car model the garage shows: the points on the body at which the door buttons float.
class GarageCar : public Component {
    CD_COMPONENT(GarageCar, Component)
public:
    // The car created last, which is the shown car.
    static inline Ref<GarageCar> instance;

    Ref<GameObject> Bonut_Pos;
    Ref<GameObject> FrontRightDoor_Pos;
    Ref<GameObject> Front_LeftDoor_Pos;
    Ref<GameObject> RareRightDoor_Pos;
    Ref<GameObject> RareLeftDoor_Pos;
    Ref<GameObject> Trunk_Pos;

    static void Reflect(Reflector<GarageCar>& r);
    void Awake() override;
};

} // namespace cd
