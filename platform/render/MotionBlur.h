#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A full-screen blur of motion on the camera it sits on, while enabled: each frame keeps
// `amount` (0..1) of the frames before it.
class MotionBlur : public Component {
    CD_COMPONENT(MotionBlur, Component)
public:
    float amount = 0.8f;

    static void Reflect(Reflector<MotionBlur>& r);
};

} // namespace cd
