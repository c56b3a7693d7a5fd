#pragma once

#include <cstdint>
#include <memory>

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace cd {

class BulletScene;
class Rigidbody;

// The physics world of the running game. It is created the first time something needs it
// (a collider or body switched on, a query, a layer rule) and installs a FixedStep hook on the
// Runtime, so it steps only with fixed steps of scaled time: at time scale 0 nothing moves.
// The Runtime owns the hook and the hook owns the world, so the world goes with the Runtime.
class PhysicsWorld {
public:
    static PhysicsWorld& Current();
    // The world if one exists, without creating it.
    static PhysicsWorld* Existing();

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step with its hit and trigger callbacks. The hook calls it; benchmarks may too.
    void Step(float deltaTime);
    uint64_t stepCount() const;

    BulletScene& scene() { return *scene_; }

    // For packages built on Bullet inside the platform (the raycast vehicle); game code uses
    // Physics and the components.
    btDiscreteDynamicsWorld& bulletWorld();
    // The Bullet body of a switched-on Rigidbody while it rides in the world on a solid
    // collider, or null. It leaves and rejoins the world when its shape, kinematic flag or
    // layer changes, and is the same body throughout.
    btRigidBody* BulletBodyOf(const Rigidbody& rigidbody) const;
    // Whether the object is that body or one of its colliders' own objects (its triggers).
    bool PartOfBody(const btCollisionObject& object, const btRigidBody& body) const;
    // The layers a collider on `layer` collides with (bit N for layer N).
    int CollisionMaskOf(int layer) const;

private:
    PhysicsWorld();
    std::unique_ptr<BulletScene> scene_;
};

} // namespace cd
