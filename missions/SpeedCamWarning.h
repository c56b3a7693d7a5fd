#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Marks the failure banner's warning stage; it has no behaviour.
class SpeedCamWarning : public Component {
    CD_COMPONENT(SpeedCamWarning, Component)
public:
    static void Reflect(Reflector<SpeedCamWarning>& r);
};

} // namespace cd
