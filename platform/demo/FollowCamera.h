#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The follow camera of the character-and-vehicle demo: after every frame it eases to `offset`
// behind and above `target` (in the target's heading) and looks at it.
class FollowCamera : public Component {
    CD_COMPONENT(FollowCamera, Component)
public:
    Ref<GameObject> target;
    Vector3 offset{0, 4, -9};
    float smoothing = 6; // how quickly it catches up, per second
    float lookHeight = 1;

    static void Reflect(Reflector<FollowCamera>& r);
    void LateUpdate() override;
    // Jumps to its place behind the target at once.
    void Snap();
};

} // namespace cd
