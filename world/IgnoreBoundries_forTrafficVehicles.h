#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Lets traffic vehicles (layer 8) pass through the city's boundary walls (layer 13), scene-wide
// from its first frame on: they walk and drive their own ways and must not be caught on the edge.
class IgnoreBoundries_forTrafficVehicles : public Component {
    CD_COMPONENT(IgnoreBoundries_forTrafficVehicles, Component)
public:
    static constexpr int kOwnLayer = 8;
    static constexpr int kBoundaryLayer = 13;

    static void Reflect(Reflector<IgnoreBoundries_forTrafficVehicles>& r);
    void Start() override;
};

} // namespace cd
