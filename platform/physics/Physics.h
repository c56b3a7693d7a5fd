#pragma once

#include <limits>
#include <vector>

#include "platform/runtime/Math.h"

namespace cd {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the hit collider's body, null for a static collider
    Transform* transform() const;
};

// The running game's physics world, reached as components reach it: by static calls.
// Layer masks carry bit N for layer N. Queries skip trigger volumes unless asked.
class Physics {
public:
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The closest hit along the ray within maxDistance.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                        RaycastHit& hit, int layerMask = AllLayers, bool includeTriggers = false);
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = Infinity, int layerMask = AllLayers,
                        bool includeTriggers = false);
    // The closest hit on the segment from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         int layerMask = AllLayers, bool includeTriggers = false);
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = AllLayers,
                         bool includeTriggers = false);
    // The first collider a sphere of that radius touches when swept along the ray.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                           float maxDistance, RaycastHit& hit, int layerMask = AllLayers,
                           bool includeTriggers = false);
    // SphereCast against the world as the last fixed step left it, trigger volumes skipped:
    // what the game moved since is not brought up to date first, which in a busy street costs
    // many times the sweep. False while no physics world exists.
    static bool SphereCastAsOfLastStep(const Vector3& origin, float radius,
                                       const Vector3& direction, float maxDistance, RaycastHit& hit,
                                       int layerMask = AllLayers);
    // Every collider overlapping the sphere, each once, in the order they were switched on.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                int layerMask = AllLayers,
                                                bool includeTriggers = false);

    // The scene-wide collision matrix. It applies to bodies already in the world and to those
    // added later, and lasts as long as the running game.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    static Vector3 gravity();
    static void set_gravity(const Vector3& gravity);
};

} // namespace cd
