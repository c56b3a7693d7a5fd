#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/BulletScene.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {
PhysicsWorld* current = nullptr;
} // namespace

PhysicsWorld& PhysicsWorld::Current() {
    if (current) {
        return *current;
    }
    Runtime& runtime = Runtime::Current();
    std::shared_ptr<PhysicsWorld> world(new PhysicsWorld());
    current = world.get();
    // The hook holds the world: when the Runtime drops its hooks (it ends), the world ends,
    // after the Runtime has switched every object off.
    runtime.AddHook(FramePhase::FixedStep, [world, &runtime] {
        // Held for the whole step: a callback adding hooks may move this closure.
        const std::shared_ptr<PhysicsWorld> keep = world;
        keep->Step(static_cast<float>(runtime.clock().fixedDeltaTime));
    });
    return *current;
}

PhysicsWorld* PhysicsWorld::Existing() {
    return current;
}

PhysicsWorld::PhysicsWorld() : scene_(std::make_unique<BulletScene>()) {}

PhysicsWorld::~PhysicsWorld() {
    if (current == this) {
        current = nullptr;
    }
}

void PhysicsWorld::Step(float deltaTime) {
    scene_->Step(deltaTime);
}

uint64_t PhysicsWorld::stepCount() const {
    return scene_->stepCount();
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return scene_->world();
}

btRigidBody* PhysicsWorld::BulletBodyOf(const Rigidbody& rigidbody) const {
    return scene_->BodyOf(rigidbody);
}

bool PhysicsWorld::PartOfBody(const btCollisionObject& object, const btRigidBody& body) const {
    if (&object == &body) {
        return true;
    }
    const int owner = body.getUserIndex3();
    return owner >= 0 && object.getUserIndex3() == owner;
}

int PhysicsWorld::CollisionMaskOf(int layer) const {
    return int(scene_->matrix().MaskOf(layer));
}

} // namespace cd
