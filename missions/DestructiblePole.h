#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Component.h"

namespace cd {

// A knock-down pole by the road: the player car hitting it sounds it, a hard hit pushes it
// along the car's heading, and it is gone 6 s later.
class DestructiblePole : public Component {
    CD_COMPONENT(DestructiblePole, Component)
public:
    static constexpr float kHardHitSpeed = 10; // m/s of relative velocity
    static constexpr float kPush = 3;          // N·s along the car's heading
    static constexpr float kVanishSeconds = 6;

    Ref<AudioSource> aud;
    Ref<Rigidbody> rb;

    static void Reflect(Reflector<DestructiblePole>& r);
    void OnCollisionEnter(const Collision& hit) override;

private:
    Task<> DisableDelay();
};

} // namespace cd
