#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A checkpoint of the current course: passing it moves the respawn point one entry on.
class ParkourCheckpoint_Trigger : public Component {
    CD_COMPONENT(ParkourCheckpoint_Trigger, Component)
public:
    static void Reflect(Reflector<ParkourCheckpoint_Trigger>& r);
    void OnTriggerEnter(Collider* other) override;
};

} // namespace cd
