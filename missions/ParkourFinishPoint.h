#pragma once

#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Component.h"

namespace cd {

// The finish of a course: fireworks, the cinematic camera, and the mission-complete panel a
// moment later with the car held in place.
class ParkourFinishPoint : public Component {
    CD_COMPONENT(ParkourFinishPoint, Component)
public:
    Ref<BoxCollider> FinishPointCollider;

    static void Reflect(Reflector<ParkourFinishPoint>& r);
    void OnTriggerEnter(Collider* other) override;

private:
    Task<> delay();
};

} // namespace cd
