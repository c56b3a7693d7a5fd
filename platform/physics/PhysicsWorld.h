#pragma once

#include <cstdint>
#include <memory>

namespace cd {

class BulletScene;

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

private:
    PhysicsWorld();
    std::unique_ptr<BulletScene> scene_;
};

} // namespace cd
