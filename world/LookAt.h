#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A sign or billboard that keeps its face (forward axis) turned to `target`, upright.
class LookAt : public Component {
    CD_COMPONENT(LookAt, Component)
public:
    Ref<GameObject> target;

    static void Reflect(Reflector<LookAt>& r);
    void Update() override;
};

} // namespace cd
