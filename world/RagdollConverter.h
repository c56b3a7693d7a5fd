#pragma once

#include <memory>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"

namespace cd {

// On a pedestrian's body volume: the player car touching it pays a bounty and makes the
// pedestrian scream; the car, when fast enough, throws it as a ragdoll.
class RagdollConverter : public Component {
    CD_COMPONENT(RagdollConverter, Component)
public:
    static constexpr int kBounty = 100;

    bool Male = false;
    bool Female = false;
    Ref<GameObject> Pedestrian;
    std::shared_ptr<Prefab> Ragdoll;

    static void Reflect(Reflector<RagdollConverter>& r);
    void OnTriggerEnter(Collider* other) override;

private:
    void PayBounty();
    void Scream();
};

} // namespace cd
