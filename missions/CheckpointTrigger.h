#pragma once

#include "platform/animation/Animator.h"
#include "platform/runtime/Component.h"

namespace cd {

// One checkpoint of the current checkpoint mission: passing it shows the next one, or, at the
// last one, completes the mission.
class CheckpointTrigger : public Component {
    CD_COMPONENT(CheckpointTrigger, Component)
public:
    Ref<Animator> SpriteAnimator;

    static void Reflect(Reflector<CheckpointTrigger>& r);
    void OnTriggerEnter(Collider* other) override;
    void EnableSpriteAnimator();

private:
    void ShowNext(int passed, int total);
    void Complete();
};

} // namespace cd
