#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A start point of the obstacle courses: the player car driving in opens the course's start
// panel and makes this course the one the panel's start button begins.
class DestructionStartTrigger : public Component {
    CD_COMPONENT(DestructionStartTrigger, Component)
public:
    static inline Ref<DestructionStartTrigger> instance;

    int missionIndex = 0;

    static void Reflect(Reflector<DestructionStartTrigger>& r);
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void DisableThisObject();
};

} // namespace cd
