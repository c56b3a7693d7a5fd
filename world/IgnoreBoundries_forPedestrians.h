#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Lets pedestrians (layer 12) pass through the city's boundary walls (layer 13), scene-wide from
// its first frame on: they walk and drive their own ways and must not be caught on the edge.
class IgnoreBoundries_forPedestrians : public Component {
    CD_COMPONENT(IgnoreBoundries_forPedestrians, Component)
public:
    static constexpr int kOwnLayer = 12;
    static constexpr int kBoundaryLayer = 13;

    static void Reflect(Reflector<IgnoreBoundries_forPedestrians>& r);
    void Start() override;
};

} // namespace cd
