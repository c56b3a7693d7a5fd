#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A sign or billboard that keeps its face (forward axis) turned to `player`, upright.
class lookAt : public Component {
    CD_COMPONENT(lookAt, Component)
public:
    Ref<GameObject> player;

    static void Reflect(Reflector<lookAt>& r);
    void Update() override;
};

} // namespace cd
