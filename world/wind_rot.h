#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A windmill's rotor or a turning sign: a twentieth of a degree about its own up axis every
// frame, however long the frame.
class wind_rot : public Component {
    CD_COMPONENT(wind_rot, Component)
public:
    static void Reflect(Reflector<wind_rot>& r);
    void Update() override;
};

} // namespace cd
