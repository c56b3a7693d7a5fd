#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Runs its object straight ahead along its own forward axis, `speed` metres a frame, the
// speed growing by `acceleration` a second until it reaches 1.
class Runner : public Component {
    CD_COMPONENT(Runner, Component)
public:
    float speed = 0.01f;
    float acceleration = 1;

    static void Reflect(Reflector<Runner>& r);
    void Update() override;
};

} // namespace cd
