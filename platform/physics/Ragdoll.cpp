/*
 * Bounds how many figures exist and brings each one to rest. Awake enters a figure in a shared
 * list and removes the overflow, Update ages it, lays it to rest once slow and finally destroys
 * it, and OnDestroy takes it off the list. Bodies are looked up afresh for each operation, so no
 * pointers to them are kept.
 */
#include "platform/physics/Ragdoll.h"

#include <algorithm>
#include <deque>

#include "platform/physics/RagdollJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace cd {

CD_REGISTER(Ragdoll)

namespace {

// Oldest first. Only live figures are listed: each leaves the list when it is destroyed.
std::deque<Ragdoll*>& Live() {
    static std::deque<Ragdoll*> live;
    return live;
}

StaticReset resetLive([] { Live().clear(); });

} // namespace

void Ragdoll::Reflect(Reflector<Ragdoll>& r) {
    r.Field("lifeTime", &Ragdoll::lifeTime)
        .Field("settleAfter", &Ragdoll::settleAfter)
        .Field("restSpeed", &Ragdoll::restSpeed)
        .Field("age", &Ragdoll::age);
}

int Ragdoll::LiveCount() {
    return int(Live().size());
}

void Ragdoll::Awake() {
    auto& live = Live();
    live.push_back(this);
    // At least one is kept, so the newcomer survives even a maxLive of 0. Popping before Destroy
    // lets the loop end whether or not OnDestroy runs at once.
    while (int(live.size()) > std::max(1, maxLive)) {
        Ragdoll* oldest = live.front();
        live.pop_front();
        Destroy(oldest->gameObject());
    }
}

void Ragdoll::Update() {
    age += Time::deltaTime();
    if (age > lifeTime) {
        Destroy(gameObject());
        return;
    }
    if (age > settleAfter) {
        LayToRestWhenSlow();
    }
}

void Ragdoll::LayToRestWhenSlow() {
    std::vector<Rigidbody*> bodies = Bodies();
    // All or nothing: one body still too fast means none is put to sleep in this call. With
    // restSpeed 0.5 the bounds are 0.5 m/s and 2 rad/s.
    for (Rigidbody* body : bodies) {
        if (body->IsSleeping()) {
            continue;
        }
        if (body->velocity().Magnitude() > restSpeed ||
            body->angularVelocity().Magnitude() > restSpeed * 4) {
            return;
        }
    }
    for (Rigidbody* body : bodies) {
        if (!body->IsSleeping()) {
            body->Sleep();
        }
    }
}

void Ragdoll::OnDestroy() {
    auto& live = Live();
    // Erases nothing when Awake has already popped this figure.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::vector<Rigidbody*> Ragdoll::Bodies() const {
    return gameObject()->GetComponentsInChildren<Rigidbody>(true);
}

void Ragdoll::Push(const Vector3& velocity) {
    for (Rigidbody* body : Bodies()) {
        body->set_velocity(velocity);
        body->WakeUp();
    }
}

bool Ragdoll::IsArticulated() const {
    return Bodies().size() >= 2 &&
           gameObject()->GetComponentInChildren<RagdollJoint>(true) != nullptr;
}

bool Ragdoll::IsSettled() const {
    // Spin is not looked at, and a figure without bodies counts as settled.
    for (Rigidbody* body : Bodies()) {
        if (!body->IsSleeping() && body->velocity().Magnitude() > 0.1f) {
            return false;
        }
    }
    return true;
}

} // namespace cd
