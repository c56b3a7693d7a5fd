#pragma once

#include <vector>

#include "platform/runtime/Math.h"

namespace cd {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;
    // Points out of the other collider, towards the one receiving the hit.
    Vector3 normal;
    float separation = 0; // negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A hit as the receiving side sees it: everything names the other side.
struct Collision {
    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // the other collider's body, or null for a static one
    // The other body's object, or the other collider's object when it has no body.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // The other side's velocity relative to this side at the contact, as they met (m/s).
    Vector3 relativeVelocity;
    // The impulse the step applied at the contacts, pushing this side (N·s).
    Vector3 impulse;
    std::vector<ContactPoint> contacts;
};

} // namespace cd
