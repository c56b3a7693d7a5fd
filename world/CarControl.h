#pragma once

#include "platform/demo/ArcadeVehicle.h"
#include "platform/runtime/Component.h"

namespace cd {

// Drives the demo vehicle on its object with the virtual "Horizontal" and "Vertical" axes.
class CarControl : public Component {
    CD_COMPONENT(CarControl, Component)
public:
    Ref<ArcadeVehicle> m_Car;

    static void Reflect(Reflector<CarControl>& r);
    void Awake() override;
    void FixedUpdate() override;
};

} // namespace cd
