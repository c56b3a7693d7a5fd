#pragma once

#include "platform/demo/FollowCamera.h"
#include "platform/demo/WalkingCharacter.h"
#include "platform/runtime/Component.h"

namespace cd {

// Points the demo's follow camera at the character, or at the vehicle it sits in.
class PlayerTracker : public Component {
    CD_COMPONENT(PlayerTracker, Component)
public:
    Ref<FollowCamera> camTarget;
    Ref<WalkingCharacter> playerController;

    static void Reflect(Reflector<PlayerTracker>& r);
    void Update() override;
};

} // namespace cd
