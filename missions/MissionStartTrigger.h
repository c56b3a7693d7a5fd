#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A checkpoint mission's start point on the street: the player car driving in opens the start
// panel and makes this mission the one the panel's start button begins.
class MissionStartTrigger : public Component {
    CD_COMPONENT(MissionStartTrigger, Component)
public:
    int MissionIndex = 0;

    static void Reflect(Reflector<MissionStartTrigger>& r);
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
};

} // namespace cd
