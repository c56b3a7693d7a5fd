#pragma once

#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cd {

class Rigidbody;

// The root of a figure made of bodies joined by RagdollJoints. Few may lie about at once: a
// new one beyond `maxLive` removes the oldest, and each goes by itself after `lifeTime`
// seconds of game time, so a long drive through crowds keeps the physics world small.
class Ragdoll : public Component {
    CD_COMPONENT(Ragdoll, Component)
public:
    static void Reflect(Reflector<Ragdoll>& r);

    float lifeTime = 20;
    // A figure that has all but stopped after this long is laid to rest, so the joints'
    // last trembling does not keep it awake (and costing steps) for the rest of its life.
    float settleAfter = 2;
    float restSpeed = 0.5f; // m/s
    static inline int maxLive = 12;
    float age = 0;

    // Every body of the figure moves off at this velocity (the push of what hit it).
    void Push(const Vector3& velocity);
    // At least two bodies and one joint: a figure that can fall apart at its joints.
    bool IsArticulated() const;
    // Every body at rest (asleep, or slower than 0.1 m/s).
    bool IsSettled() const;
    static int LiveCount();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<Rigidbody*> Bodies() const;
    void LayToRestWhenSlow();
};

} // namespace cd
