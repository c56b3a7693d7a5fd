#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/BulletCommon.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/PhysicsRecords.h"

namespace cd {

class Transform;

// A joint's user id while it is in the world, and once a body leaving took it out.
constexpr int kJointInWorld = 1;
constexpr int kJointLeftWorld = 0;

// The Bullet side of one running game: the dynamics world and a record for every collider and
// body switched on. Game code changes plain fields and transforms; Sync() carries those
// changes into Bullet before each step and each query.
class BulletScene {
public:
    BulletScene();
    ~BulletScene();
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    void Add(Collider& collider);
    // announce: whether trigger pairs it was in report their end (not while it is destroyed).
    void Remove(Collider& collider, bool announce = true);
    void Add(Rigidbody& rigidbody);
    void Remove(Rigidbody& rigidbody);

    // One fixed step: sync, step, write dynamic poses back, then hit and trigger callbacks.
    void Step(float deltaTime);
    void Sync();
    // Applies a body's changed fields at once, before the next step.
    void RefreshSettings(BodyRecord& body);
    uint64_t stepCount() const { return steps_; }

    // The collider a Bullet object stands for; childIndex picks the child of a body's shape.
    const ColliderRecord* Resolve(const btCollisionObject* object, int childIndex) const;
    // A collider's velocity at a world point as the last step began.
    btVector3 VelocityAt(const ColliderRecord& record, const btVector3& point) const;

    void SetIgnoreLayers(int layerA, int layerB, bool ignore);
    const CollisionMatrix& matrix() const { return matrix_; }
    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& gravity);

    // The Bullet body of a switched-on Rigidbody while it rides in the world on a solid
    // collider, or null (PhysicsWorld hands it to the platform's Bullet packages).
    btRigidBody* BodyOf(const Rigidbody& rigidbody) const {
        const BodyRecord* record = rigidbody.record_;
        return record && record->inWorld && !record->solids.empty() ? record->body.get() : nullptr;
    }
    btDiscreteDynamicsWorld& world() { return *world_; }
    const std::vector<std::unique_ptr<BodyRecord>>& bodies() const { return bodies_; }
    // Every object in the broadphase whose own layer is this one (a body's children may sit on
    // other layers). Lets a query over a few sparse layers skip the city's thousands of others.
    const std::vector<btCollisionObject*>& ObjectsOnLayer(int layer) const {
        return byLayer_[size_t(layer)];
    }
    btOverlappingPairCache& pairCache() { return *broadphase_->getOverlappingPairCache(); }

private:
    struct Slot {
        int generation = 0;
        ColliderRecord* collider = nullptr;
        BodyRecord* body = nullptr;
    };
    struct PairFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);

    ObjectHandle Claim(ColliderRecord* collider, BodyRecord* body);
    void Release(ObjectHandle handle);
    void Tag(btCollisionObject& object, ObjectHandle handle, int ownerSlot) const;

    BodyRecord* NearestBody(const Collider& collider, const BodyRecord* excluded) const;
    void Attach(ColliderRecord& record, BodyRecord* body);
    void Detach(ColliderRecord& record);
    bool BuildShapeOf(ColliderRecord& record);
    void CreateOwnObject(ColliderRecord& record);
    void AddObject(btCollisionObject& object, int layer);
    void RemoveObject(btCollisionObject& object);
    void WakeAround(const btCollisionObject& object);
    void Index(btCollisionObject& object, int layer);
    void Unindex(btCollisionObject& object, int layer);

    void Rebuild(BodyRecord& body);
    void AdoptColliders(BodyRecord& body);
    void ApplySettings(BodyRecord& body, const BodySettings& settings);
    void ApplyKinematic(BodyRecord& body, bool kinematic);
    void ApplyGravity(BodyRecord& body) const;
    void AddBody(BodyRecord& body);
    void RemoveBody(BodyRecord& body);
    void Teleport(BodyRecord& body);
    void ApplyMoves(BodyRecord& body);
    void FollowBody(BodyRecord& body);

    void Watch(ColliderRecord& record);
    void Unwatch(ColliderRecord& record);
    void SyncColliders();
    void SyncBody(BodyRecord& body);
    void SyncCollider(ColliderRecord& record);
    void PlaceCollider(ColliderRecord& record);
    void PlaceTriggerBox(btCollisionObject& object);
    void RecordStepVelocities();
    static btTransform ObjectPoseOf(const BodyRecord& body);
    void WriteBack();

    btTransform ComFrame(const BodyRecord& body) const;
    btTransform LocalToBody(const ColliderRecord& record) const;
    BodySettings Read(const Rigidbody& rigidbody) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    PairFilter filter_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_; // in switch-on order
    // The colliders Sync checks, in switch-on order: all but those of static objects that do
    // not ride on a body. A city's thousands of static pickups and zones are not even visited.
    std::vector<ColliderRecord*> watched_;
    std::vector<std::unique_ptr<BodyRecord>> bodies_; // in switch-on order
    std::array<std::vector<btCollisionObject*>, 32> byLayer_;
    std::vector<Slot> slots_;
    std::vector<int> freeSlots_;
    uint32_t nextSerial_ = 1;

    CollisionMatrix matrix_;
    Vector3 gravity_{0, -9.81f, 0};
    float stepLength_ = 0.02f;
    uint64_t steps_ = 0;
    ContactTracker tracker_;
};

} // namespace cd
