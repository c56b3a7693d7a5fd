#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The flash out of a car's exhaust: switched on for a second at each gear change of the player
// car (every frame of a change starts another second).
class ExhaustEffect : public Component {
    CD_COMPONENT(ExhaustEffect, Component)
public:
    static inline Ref<ExhaustEffect> instance;
    Ref<GameObject> Exhaust;
    bool canShow = false;

    static void Reflect(Reflector<ExhaustEffect>& r);
    void Awake() override;
    void Update() override;

private:
    Task<> delay();
};

} // namespace cd
