#pragma once

#include <vector>

#include "platform/runtime/Component.h"

namespace cd {

// Once in the scene: every frame, the traffic vehicles' colliders within `Radius` that the
// main camera can see have their vehicle shown again.
class TrafficHandler : public Component {
    CD_COMPONENT(TrafficHandler, Component)
public:
    bool HandleVehicles = false;
    float Radius = 300;
    int VehiclesLayer = 0; // layer mask, bit N for layer N

    static void Reflect(Reflector<TrafficHandler>& r);
    void Update() override;

    // How many vehicles the last scan showed.
    int shownLastScan = 0;

    void Scan();
};

} // namespace cd
